// The registered stop test behind baseStopPoll. Not the pending flag (globallocks.cpp).
#include "base/stoppoll.h"

std::atomic<StopRequestTest> stopRequestTest{nullptr}; // constant-initialised: set during static start-up

void baseSetStopRequestTest(StopRequestTest test) { stopRequestTest.store(test); }
