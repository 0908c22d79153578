// Fixtures of the suites whose tests live in more than one file (the reward flows and the
// economy's limits): one type per suite, so that their tests form one suite on both backends.
// RewardFlowTest.cpp instantiates them.
#pragma once

#include "ServerFixture.h"

namespace pellumo::server::test {

class AdRewards : public BackendTest {};
class Slot : public BackendTest {};

}  // namespace pellumo::server::test
