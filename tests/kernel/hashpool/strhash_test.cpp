// The 32-bit FNV-1a string hash against the published test vectors.
#include <gtest/gtest.h>

#include "hashpool/strhash.h"

TEST(StrHash32, KnownValues) {
    EXPECT_EQ(strHash32(""), 0x811c9dc5u);
    EXPECT_EQ(strHash32("a"), 0xe40c292cu);
    EXPECT_EQ(strHash32("foobar"), 0xbf9cf968u);
    EXPECT_EQ(strHash32("foobar", 3), strHash32("foo"));
}
