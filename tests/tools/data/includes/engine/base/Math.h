#pragma once
#include "engine/render/Image.h"  // up: render is above base
