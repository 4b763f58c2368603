// A string that becomes a character element needs an owned 8-byte copy when its block is shared;
// when that allocation fails, ~ and | report error 30. Its own process: malloc is replaced here.
#include "idxfixture.h"

#include "indexing/catops.h"

#if defined(__SANITIZE_ADDRESS__)
#define ORVEX_MALLOC_HOOK 0 // the sanitizer owns malloc
#else
#define ORVEX_MALLOC_HOOK 1
extern "C" void* __libc_malloc(size_t n);
namespace {
int failNextMalloc = 0; // the test thread is the only one allocating while it is set
}
extern "C" void* malloc(size_t n) {
    if (failNextMalloc) {
        failNextMalloc = 0;
        return nullptr;
    }
    return __libc_malloc(n);
}
#endif

namespace {

using CharElementAllocTest = IdxFixture;

TEST_F(CharElementAllocTest, AFailedCopyReportsInsufficientMemory) {
#if !ORVEX_MALLOC_HOOK
    GTEST_SKIP() << "malloc cannot be replaced under the address sanitizer";
#else
    ValueCell s = str("ab");
    for (bool horizontal : {true, false}) {
        for (bool left : {true, false}) {
            int32_t t = left ? push({view(s), scalar(1)}) : push({scalar(1), view(s)});
            if (!left) { // the left scalar's own block comes first
                ASSERT_EQ(valScalarToMatrix(&stack[1]), 0);
            }
            failNextMalloc = 1;
            const int32_t r = horizontal ? op_hcat(ws, stack.data(), &freed, frame, t)
                                         : op_vcat(ws, stack.data(), &freed, frame, t);
            failNextMalloc = 0;
            EXPECT_EQ(r, -30) << (horizontal ? "~" : "|") << (left ? " left" : " right");
        }
    }
    EXPECT_STREQ(static_cast<const char*>(s.data), "ab"); // the shared string is untouched
    releaseCell(s);
#endif
}

} // namespace
