// The modes that fopen accepts.
#include <gtest/gtest.h>

#include "files/io/streamargs.h"

namespace {

// The + may stand before or after the b, but neither may be repeated and the mode letter must come
// first.
TEST(StreamModeValid, Table) {
    const char* valid[] = {"r", "w", "a", "r+", "rb", "rb+", "r+b", "w+b", "ab+"};
    const char* invalid[] = {"", "rbb", "r++", "rt", "x", "b", "+r", "r+b+", "rw"};
    for (const char* m : valid) EXPECT_TRUE(streamModeValid(m)) << m;
    for (const char* m : invalid) EXPECT_FALSE(streamModeValid(m)) << m;
}

} // namespace
