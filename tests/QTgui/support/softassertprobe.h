// Test probes for soft assertions: the body runs in a child process with QTC_FATAL_ASSERTS set.
// Not for bodies that need the parent's state beyond what the test built before the probe.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

// Runs body with soft assertions made fatal, then ends the child process with code 0.
template <typename Body>
void softAssertProbe(Body body)
{
    setenv("QTC_FATAL_ASSERTS", "1", 1);
    body();
    std::_Exit(0);
}

// The body fails the soft assertion whose message matches regex.
#define EXPECT_SOFT_ASSERT(regex, ...) \
    EXPECT_DEATH(softAssertProbe([&] { __VA_ARGS__; }), "SOFT ASSERT made fatal: " regex)

// The body fails no soft assertion; it may end the child with another code to report a wrong result.
#define EXPECT_NO_SOFT_ASSERT(...) \
    EXPECT_EXIT(softAssertProbe([&] { __VA_ARGS__; }), testing::ExitedWithCode(0), "")
