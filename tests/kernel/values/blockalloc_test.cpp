#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <malloc.h>

#include "values/blockalloc.h"

namespace {

TEST(BlockAlloc, BlocksAreReleasedWithFree) {
    memManagerInit();
    memManagerInit(); // a second start changes nothing
    for (size_t bytes : {size_t(0), size_t(8), size_t(3) << 20, size_t(24) << 20}) {
        auto* p = static_cast<unsigned char*>(valBlockAlloc(bytes));
        ASSERT_NE(p, nullptr) << bytes;
        memset(p, 0xAB, bytes ? bytes : 1);
        EXPECT_EQ(p[bytes ? bytes - 1 : 0], 0xAB);
        free(p);
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// A 4000 x 4000 matrix comes from the heap and stays there when freed, so the next one reuses the
// memory instead of faulting in a fresh mapping.
TEST(BlockAlloc, FreedLargeBlockIsKept) {
    memManagerInit();
    const size_t bytes = size_t(4000) * 4000 * sizeof(double);
    const size_t mappedBefore = mallinfo2().hblkhd;
    void* a = valBlockAlloc(bytes);
    ASSERT_NE(a, nullptr);
    memset(a, 1, bytes);
    EXPECT_LT(mallinfo2().hblkhd - mappedBefore, bytes);
    free(a);
    EXPECT_GE(mallinfo2().arena, bytes);
    void* b = valBlockAlloc(bytes);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a, b);
    free(b);
}
#endif

} // namespace
