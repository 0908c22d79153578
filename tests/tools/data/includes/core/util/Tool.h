#pragma once
#include "hub/Screen.h"  // up: the hub is above the core
