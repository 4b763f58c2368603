// The selecting, shifting and reshaping built-ins through their handlers: what they may read and
// write of the stack and of blocks they do not own.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cells.h"
#include "handlerfixture.h"
#include "state/callframe.h"
#include "base/errortable.h"
#include "engine/orvexhost.h"
#include "matrix/select/selcommon.h"
#include "matrix/create/createhandlers.h"
#include "matrix/pv/pvhandlers.h"
#include "matrix/select/selhandlers.h"
#include "state/execstate.h"
#include "state/threadslots.h"
#include "state/workspace.h"

namespace {

constexpr int32_t STACK_CELLS = 16;

// Adds nothing of its own: the stack, base, frame and call used below come from HandlerFixture.
struct Sel : HandlerFixture {
};

// The last argument says how many columns to join, and the handler must compare it with what was
// really passed. Two columns are on the stack here, so a count of 3 would reach the caller's cell.
TEST_F(Sel, GdtfastcatCountMustNotReachBelowItsFrame) {
    // A caller's value sits at the frame top; a count beyond the passed columns must leave it alone.
    std::vector<double> callerData{42};
    // The frame starts above cell 0 so that there is a caller's cell right below the arguments.
    base = 2;
    frame->top = base;
    stack[2] = viewCell(1, 1, callerData);
    // One column too many, none, a negative count, and one beyond the range of int32_t, which must
    // be refused before it is narrowed.
    for (double k : {3.0, 0.0, -1.0, 2.5e9}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(call(intr_gdtfastcat, {matCell(2, 1, {1, 2}), matCell(2, 1, {3, 4}), scalarCell(k)}),
                  -ERR_MISSING_ARGS);
        // The pointer shows that the caller's cell was not replaced, and the value below that its
        // block was not written.
        EXPECT_EQ(stack[2].data, callerData.data());
        EXPECT_EQ(callerData[0], 42.0);
    }
    EXPECT_EQ(call(intr_gdtfastcat, {matCell(2, 1, {1, 2}), complexCell(2, 1, {3, 4}, {1, 1}), scalarCell(2)}),
              -ERR_COMPLEX);
    // With a matching count the columns (1, 2) and (3, 4) stand side by side, which is 1, 3, 2, 4
    // by rows.
    int32_t r = call(intr_gdtfastcat, {matCell(2, 1, {1, 2}), matCell(2, 1, {3, 4}), scalarCell(2)});
    ASSERT_EQ(r, base + 1);
    EXPECT_EQ(words(r), (std::vector<double>{1, 3, 2, 4}));
}

// A wrong column can still give an offset inside the 2x3 block: (1, 4) is 0*3 + 3 = 3, the place
// of (2, 1), and (2, 0) is offset 2, the place of (1, 3). Checking only the final offset would
// therefore write the wrong element, so row and column are each held to their own range.
TEST_F(Sel, PutvalsPairsCheckTheColumn) {
    struct Case {
        const char* name;
        double r, c;
        int32_t error;
    } cases[] = {
        {"inside", 2, 3, 0},
        {"column beyond cols", 1, 4, ERR_ILLEGAL_INDEX},
        {"row beyond rows", 3, 1, ERR_ILLEGAL_INDEX},
        {"column 0", 2, 0, ERR_ILLEGAL_INDEX},
        {"NaN column", 1, nanCode(0), ERR_ILLEGAL_INDEX},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int32_t r = call(intr_putvals, {matCell(2, 3, {0, 0, 0, 0, 0, 0}), matCell(1, 2, {k.r, k.c}), scalarCell(9)});
        // A refused call leaves no result index, so there is nothing to read from the stack.
        if (k.error) {
            EXPECT_EQ(r, -k.error);
            continue;
        }
        ASSERT_GE(r, 0);
        EXPECT_EQ(words(r), (std::vector<double>{0, 0, 0, 0, 0, 9}));
    }
}

// The first operand is a view of data, which the test keeps. The handler may build its result in
// place only in a block the cell owns, so here it has to work on another block.
TEST_F(Sel, BorrowedBlocksAreNeverWritten) {
    std::vector<double> data{1, 2, 3, 4, 5, 6};
    const std::vector<double> before = data;
    struct Case {
        const char* name;
        MatBuiltin h;
        // The arguments that follow the borrowed matrix.
        std::vector<ValueCell> rest;
        std::vector<double> result;
    };
    std::vector<Case> cases = {
        {"putvals", intr_putvals, {scalarCell(1), scalarCell(9)}, {9, 2, 3, 4, 5, 6}},
        {"delif", intr_delif, {matCell(3, 1, {1, 0, 0})}, {3, 4, 5, 6}},
        {"trimr", intr_trimr, {scalarCell(1), scalarCell(1)}, {3, 4}},
        {"rev", intr_rev, {}, {5, 6, 3, 4, 1, 2}},
        {"shiftc", intr_shiftc, {scalarCell(1), scalarCell(0)}, {0, 0, 1, 2, 3, 4}},
    };
    for (Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<ValueCell> args{viewCell(3, 2, data)};
        // A single position, not a row and column pair, is given here, so the data is viewed as a
        // 6x1 vector.
        if (std::string(k.name) == "putvals") args[0] = viewCell(6, 1, data);
        args.insert(args.end(), k.rest.begin(), k.rest.end());
        int32_t r = call(k.h, args);
        ASSERT_GE(r, 0);
        EXPECT_EQ(words(r), k.result);
        EXPECT_EQ(data, before);
    }
}

// The 1x3 condition is applied to both rows of the 2x3 operand. Its second entry is 0, so 2 and 5
// become the scalar -1.
TEST_F(Sel, WhereReusesAnOwnedOperandOfTheResultShape) {
    int32_t r = call(intr_where, {matCell(1, 3, {1, 0, 1}), matCell(2, 3, {1, 2, 3, 4, 5, 6}), scalarCell(-1)});
    ASSERT_EQ(r, base + 1);
    EXPECT_EQ(words(r), (std::vector<double>{1, -1, 3, 4, -1, 6}));
    EXPECT_EQ(stack[r].rows, 2);
}

// The picks are 0-based and may repeat.
TEST_F(Sel, PickStringsRepacksCharacters) {
    ValueCell src = stringArrayCell(3, 1, {"a", "bcd", ""});
    const uint64_t pick[] = {2, 1, 1, 0};
    ValueCell out{};
    ASSERT_EQ(selPickStrings(&src, pick, 2, 2, &out), 0);
    const StrArrayEntry* e = valStrArrayEntries(&out);
    const char* chars = valStrArrayChars(&out);
    std::vector<std::string> got;
    for (int k = 0; k < 4; k++) got.emplace_back(chars + e[k].offset);
    EXPECT_EQ(got, (std::vector<std::string>{"", "bcd", "bcd", "a"}));
    // Four entries of two words make 8. The characters take 1 + 4 + 4 + 2 = 11 bytes with
    // terminators, so the repeated "bcd" is stored twice rather than shared.
    EXPECT_EQ(out.size, 8u + valWordsFor(1 + 4 + 4 + 2));
    // The source still belongs to the caller after the call, so both blocks are released here.
    freeCell(src);
    freeCell(out);
}

// Each reordering must be applied alike to the real and the imaginary block. The exception is
// xpnd, which negates the imaginary part above the diagonal: 2+5i stays at (2, 1), and (1, 2) gets
// 2-5i.
TEST_F(Sel, ComplexValuesMoveBothBlocks) {
    struct Case {
        const char* name;
        MatBuiltin h;
        ValueCell x;
        std::vector<double> words; // real block, then imaginary block
    } cases[] = {
        {"rev", intr_rev, complexCell(2, 1, {1, 2}, {3, 4}), {2, 1, 4, 3}},
        {"vec", intr_vec, complexCell(2, 2, {1, 2, 3, 4}, {5, 6, 7, 8}), {1, 3, 2, 4, 5, 7, 6, 8}},
        {"vech", intr_vech, complexCell(2, 2, {1, 2, 3, 4}, {5, 6, 7, 8}), {1, 3, 4, 5, 7, 8}},
        {"xpnd is Hermitian", intr_xpnd, complexCell(3, 1, {1, 2, 3}, {0, 5, 0}), {1, 2, 2, 3, 0, -5, 5, 0}},
    };
    for (Case& k : cases) {
        SCOPED_TRACE(k.name);
        int32_t r = call(k.h, {k.x});
        ASSERT_GE(r, 0);
        EXPECT_TRUE(valIsComplex(&stack[r]));
        EXPECT_EQ(words(r), k.words);
    }
    // One column is chosen per row: column 2 of row 1 and column 1 of row 2, giving 2+6i and 3+7i.
    int32_t r = call(intr_subvec, {complexCell(2, 2, {1, 2, 3, 4}, {5, 6, 7, 8}), matCell(2, 1, {2, 1})});
    ASSERT_GE(r, 0);
    EXPECT_EQ(words(r), (std::vector<double>{2, 3, 6, 7}));
}

// The list has three leading words, the second being the number of offsets, then the offsets
// truncated to integers: 3.9 becomes 3.
TEST_F(Sel, OffsetListHoldsIntegerWords) {
    int32_t r = call(intr_pvoffsets, {matCell(2, 1, {0, 3.9})});
    ASSERT_GE(r, 0);
    ASSERT_EQ(stack[r].rows, 5);
    std::vector<int64_t> got(5);
    // The words are integers inside a matrix block, so their bytes are copied out. Reading them as
    // doubles would give other values.
    std::memcpy(got.data(), stack[r].data, sizeof(int64_t) * 5);
    EXPECT_EQ(got, (std::vector<int64_t>{6, 2, 1, 0, 3}));
    ValueCell list = stack[r];
    // The list is taken off the stack before it is passed in again, so that its block is not held
    // by two stack cells.
    stack[r] = scalarCell(0);
    r = call(intr_pvnumoffsets, {list});
    ASSERT_GE(r, 0);
    EXPECT_EQ(stack[r].value, 2.0);
    EXPECT_EQ(call(intr_pvnumoffsets, {matCell(2, 1, {6.0, 2.0})}), -ERR_ARG_TYPE); // a double 6 is no tag
}

} // namespace
