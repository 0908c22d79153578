#pragma once
#include "engine/base/Math.h"  // down: fine
