#pragma once
#include "core/util/Tool.h"  // down: fine
#include "engine/render/Image.h"  // down: fine
