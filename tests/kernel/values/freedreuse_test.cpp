// A block allocated at the address of a block freed by an earlier exit is still freed by a later exit.
// This process asks AddressSanitizer to reuse freed memory at once, so the address really comes back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "values/freedblocks.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"

extern "C" const char* __asan_default_options() { return "quarantine_size_mb=0:thread_local_quarantine_size_kb=0:detect_leaks=1"; }

TEST(FreedBlockReuse, LaterExitFreesBlockAtReusedAddress) {
    FreedBlockSet* set = nullptr;
    ASSERT_EQ(freedBlockSetCreate(&set), 0);
    std::vector<ValueCell> stack(3, ValueCell{});
    constexpr size_t kBytes = 48;

    void* first = malloc(kBytes);
    valSetMatrix(&stack[1], first, 1, 6);
    StackWhack(nullptr, stack.data(), &set, 1);
    EXPECT_EQ(freedBlockSetContains(&set, set, first), 0);

    // Same size right after the free: both glibc and this ASan setting hand the address out again.
    void* second = malloc(kBytes);
    valSetMatrix(&stack[1], second, 1, 6);
    StackWhack(nullptr, stack.data(), &set, 1); // skipping it would leak: LeakSanitizer fails the test
    EXPECT_EQ(stack[1].data, nullptr);
    if (second != first) std::fprintf(stderr, "note: the allocator did not reuse the address\n");
    freedBlockSetDestroy(&set);
}
