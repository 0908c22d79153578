#pragma once
#include "tests/core/Fixture.h"  // another test folder's fixture
