// Children killed or failed at a chosen system call (strace's fault injection) end on paths that
// leave blocks a normal end releases: under the sanitizers they are checked for memory errors,
// not leaks. Header-only; changes only the environment the test's later children get.
#pragma once

#include <cstdlib>

inline void faultChildrenWithoutLeakCheck() {
    setenv("ASAN_OPTIONS", "detect_leaks=0:allocator_may_return_null=1", 1);
}
