// The registered stop test behind baseStopPoll. Not the pending flag (globallocks.cpp).
#include "base/stoppoll.h"

std::atomic<StopRequestTest> stopRequestTest{nullptr}; // constant-initialised: set during static start-up

StopRequestTest baseSetStopRequestTest(StopRequestTest test) { return stopRequestTest.exchange(test); }
