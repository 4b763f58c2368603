// The error exit: every live cell's block freed exactly once, aliases nulled, views and scalars untouched.
// Run under AddressSanitizer, a double free or a leak fails these tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "values/structdef.h"
#include "values/freedblocks.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "core/valsparse.h"
#include "state/execstate.h"

namespace {

constexpr int32_t kCells = 16;

class StackWhackTest : public ::testing::Test {
protected:
    void SetUp() override {
        stack_.assign(kCells, ValueCell{});
        ASSERT_EQ(freedBlockSetCreate(&set_), 0);
    }
    void TearDown() override { freedBlockSetDestroy(&set_); }

    void setBase(int32_t base) { stack_[0].size = uint64_t(uint32_t(base)); }

    // An owned 1x1 matrix block in cell i.
    void* own(int32_t i, double x = 1.0) {
        auto* p = static_cast<double*>(malloc(sizeof(double)));
        *p = x;
        valSetMatrix(&stack_[i], p, 1, 1);
        return p;
    }

    int32_t whack(int32_t top, int32_t code = 0) { return StackWhackError(nullptr, stack_.data(), &set_, top, code); }

    std::vector<ValueCell> stack_;
    FreedBlockSet* set_ = nullptr;
};

} // namespace

TEST_F(StackWhackTest, ResultCodes) {
    const std::pair<int32_t, int32_t> cases[] = {{0, -1}, {105, -105}, {-105, -105}, {30, -30}};
    for (auto [code, result] : cases) EXPECT_EQ(whack(0, code), result) << code;
}

TEST_F(StackWhackTest, TopAtOrBelowBaseReleasesNothing) {
    setBase(3);
    void* b = own(2);
    EXPECT_EQ(whack(3, 105), -105);
    EXPECT_EQ(whack(1, 105), -105);
    EXPECT_EQ(stack_[2].data, b);
    EXPECT_TRUE(valOwnsBlock(&stack_[2]));
    free(b);
}

TEST_F(StackWhackTest, SharedBlockFreedOnceBothPointersNulled) {
    void* b = own(1);
    stack_[2] = stack_[1];
    stack_[2].flags |= VF_METADATA;
    whack(2);
    for (int i : {1, 2}) {
        EXPECT_EQ(stack_[i].data, nullptr) << i;
        EXPECT_EQ(stack_[i].flags & VF_METADATA, 0u) << i;
    }
    EXPECT_EQ(stack_[2].flags & VF_OWNERSHIP, VF_OWNERSHIP);
    EXPECT_EQ(freedBlockSetContains(&set_, set_, b), 0); // forgotten once the exit is over
}

TEST_F(StackWhackTest, BlockSharedWithAStructureMemberFreedOnce) {
    // The alias sweep compares the structure's member block, not its members' blocks: only the set
    // keeps the lower cell from freeing the member's block a second time.
    void* b = own(1);
    auto* members = static_cast<StructMember*>(calloc(1, sizeof(StructMember)));
    members[0].cell = stack_[1];
    members[0].cell.flags |= VF_STATIC;
    ValueCell& s = stack_[2];
    s.flags = VT_OSTRUCT;
    s.value = std::bit_cast<double>(uint64_t(1) << 32);
    s.rows = s.cols = 1;
    s.data = members;
    whack(2);
    EXPECT_EQ(stack_[1].data, nullptr);
    EXPECT_EQ(stack_[2].data, nullptr);
    (void)b;
}

TEST_F(StackWhackTest, CellBelowBaseLosesOnlyPointerAndMetadata) {
    setBase(2);
    void* b = own(4);
    stack_[1] = stack_[4];
    stack_[1].flags |= VF_METADATA | VF_STATIC;
    stack_[1].rows = 7;
    whack(4);
    EXPECT_EQ(stack_[1].data, nullptr);
    EXPECT_EQ(stack_[1].flags, VT_MAT | VF_STATIC);
    EXPECT_EQ(stack_[1].rows, 7);
    (void)b;
}

TEST_F(StackWhackTest, ScalarsReferencesAndViewsLeftAlone) {
    double held = 4;
    valSetScalar(&stack_[1], 2.0);
    stack_[1].data = &held; // a scalar's data pointer is never read
    stack_[2].flags = 6 | VF_REFERENCE | VF_OWNERSHIP | VF_INDEXED;
    stack_[2].data = &held;
    stack_[2].rows = 42;
    valSetMatrix(&stack_[3], &held, 1, 1);
    stack_[3].flags |= VF_STATIC;
    const std::vector<ValueCell> before(stack_.begin(), stack_.begin() + 4);
    whack(3);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(0, memcmp(&before[i], &stack_[i], sizeof(ValueCell))) << i;
}

TEST_F(StackWhackTest, StaticCellClearedOnlyWhenSharingAReleasedBlock) {
    void* b = own(3);
    stack_[2] = stack_[3];
    stack_[2].flags |= VF_STATIC;
    whack(3);
    EXPECT_EQ(stack_[2].data, nullptr);
    EXPECT_EQ(stack_[2].flags & VF_OWNERSHIP, VF_STATIC); // not released itself
    (void)b;
}

TEST_F(StackWhackTest, BlockRecordedBeforeTheExitIsNotFreedAgain) {
    double released[1] = {0}; // stands for a block freed by another path; freeing it would crash
    valSetMatrix(&stack_[1], released, 1, 1);
    freedBlockSetAdd(&set_, set_, released);
    whack(1);
    EXPECT_EQ(stack_[1].data, nullptr);
    EXPECT_EQ(stack_[1].flags & VF_OWNERSHIP, VF_OWNERSHIP);
}

TEST_F(StackWhackTest, FrameOwnedCellIsReleased) {
    own(1);
    stack_[1].flags |= VF_FRAME | (3u << VF_DEPTH_SHIFT);
    whack(1);
    EXPECT_EQ(stack_[1].data, nullptr);
}

TEST_F(StackWhackTest, StructureAndFlatSparseCells) {
    constexpr uint32_t kMembers = 2;
    auto* members = static_cast<StructMember*>(calloc(kMembers, sizeof(StructMember)));
    auto* shared = static_cast<double*>(malloc(8));
    valSetMatrix(&members[0].cell, shared, 1, 1);
    members[0].cell.flags |= VF_STATIC;
    members[1].cell = members[0].cell; // two members sharing one block
    ValueCell& s = stack_[1];
    s.flags = VT_OSTRUCT;
    s.value = std::bit_cast<double>(uint64_t(kMembers) << 32);
    s.rows = 1;
    s.cols = 1;
    s.size = kMembers * sizeof(StructMember) / 8;
    s.data = members;
    stack_[2] = s; // the same structure twice on the stack

    auto* flat = static_cast<double*>(malloc(8));
    *flat = emptyPlaceholder();
    stack_[3].flags = VT_SPARSEMAT | VF_EMPTY;
    stack_[3].data = flat;
    stack_[3].rows = stack_[3].cols = 1;
    stack_[3].size = 1;
    whack(3);
    EXPECT_EQ(stack_[1].data, nullptr);
    EXPECT_EQ(stack_[2].data, nullptr);
    EXPECT_EQ(stack_[3].flags & VF_OWNERSHIP, VF_OWNERSHIP);
}

TEST(StackWhackNoSet, NoticeAndBlockFreedOnce) {
    std::vector<ValueCell> stack(4, ValueCell{});
    auto* p = static_cast<double*>(malloc(8));
    valSetMatrix(&stack[1], p, 1, 1);
    stack[2] = stack[1];
    FreedBlockSet* none = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(StackWhackError(nullptr, stack.data(), &none, 2, ERR_INVALID_ARG), -ERR_INVALID_ARG);
    std::string out = testing::internal::GetCapturedStdout();
    const std::string notice = "==================================================\n"
                               "==================================================\n"
                               "=========== local free list encountered ==========\n"
                               "==================================================\n"
                               "==================================================\n";
    EXPECT_EQ(out.substr(0, notice.size()), notice);
    EXPECT_EQ(stack[1].data, nullptr);
    EXPECT_EQ(none, nullptr);
}

TEST(FreedBlockSet, CreateDestroy) {
    FreedBlockSet* set = nullptr;
    ASSERT_EQ(freedBlockSetCreate(&set), 0);
    FreedBlockSet* first = set;
    EXPECT_EQ(freedBlockSetCreate(&set), FBS_ERR_EXISTS);
    EXPECT_EQ(set, first);
    void* p = malloc(16);
    EXPECT_EQ(freedBlockSetFreeOnce(nullptr, &set, set, p), 0);
    EXPECT_EQ(freedBlockSetContains(&set, set, p), 1);
    EXPECT_EQ(freedBlockSetFreeOnce(nullptr, &set, set, p), 1); // a second free would abort under ASan
    freedBlockSetDestroy(&set);
    EXPECT_EQ(set, nullptr);
    freedBlockSetDestroy(&set);
}

TEST(StackWhackThreads, TasksSharingTheRunSet) {
    // Thread tasks of one run release their own stacks through the one run set.
    FreedBlockSet* set = nullptr;
    ASSERT_EQ(freedBlockSetCreate(&set), 0);
    constexpr int kTasks = 4;
    constexpr int kDepth = 8;
    std::vector<std::thread> tasks;
    for (int t = 0; t < kTasks; ++t) {
        tasks.emplace_back([&set] {
            for (int round = 0; round < 50; ++round) {
                std::vector<ValueCell> stack(kDepth + 1, ValueCell{});
                for (int i = 1; i < kDepth; ++i) valSetMatrix(&stack[i], malloc(8), 1, 1);
                stack[kDepth] = stack[1]; // one shared block per stack
                StackWhack(nullptr, stack.data(), &set, kDepth);
            }
        });
    }
    for (auto& t : tasks) t.join();
    freedBlockSetDestroy(&set);
}

TEST_F(StackWhackTest, SparseTrapResultLeavesThroughTheExit) {
    auto* exec = new ExecState{};
    auto flatResult = [this] {
        auto* p = static_cast<double*>(malloc(8));
        *p = emptyPlaceholder();
        stack_[2].flags = VT_SPARSEMAT | VF_EMPTY;
        stack_[2].data = p;
        stack_[2].rows = stack_[2].cols = 1;
        stack_[2].size = 1;
    };
    own(1);
    flatResult();
    EXPECT_EQ(sparseTrapResult(exec, stack_.data(), &set_, 2, &stack_[2], 99, 58), -58);
    EXPECT_EQ(stack_[1].data, nullptr);

    exec->trapFlags = 1; // trapped: the result becomes a 1x1 sparse matrix holding the error code
    void* kept = own(1);
    flatResult();
    EXPECT_EQ(sparseTrapResult(exec, stack_.data(), &set_, 2, &stack_[2], 99, 58), 2);
    EXPECT_EQ(stack_[2].flags, uint32_t(VT_SPARSEMAT));
    EXPECT_EQ(stack_[2].rows, 1);
    EXPECT_EQ(stack_[2].cols, 1);
    EXPECT_EQ(stack_[1].data, kept); // the stack is not released
    free(kept);
    EXPECT_EQ(valFreeSparse(&stack_[2]), 0);
    delete exec;
}
