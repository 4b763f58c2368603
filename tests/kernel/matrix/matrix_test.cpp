// The matrix built-ins through their handlers: creation, shape queries, adoption of lent blocks,
// value tests, and the frame they share.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "cells.h"
#include "handlerfixture.h"
#include "state/callframe.h"
#include "base/errortable.h"
#include "values/lentblocks.h"
#include "engine/orvexhost.h"
#include "matrix/create/createhandlers.h"
#include "matrix/mathandlers.h"
#include "state/execstate.h"
#include "state/threadslots.h"
#include "state/workspace.h"

namespace {

// Calls the matrix built-ins by their handlers and checks the cell they leave. The fixture's call
// places the arguments on the stack from cell 2 on and returns the index of the result, or minus
// the error code, so a success shows as r == 2 and a refusal as -ERR_... A handler uses up its
// argument cells, so tests that run several handlers on one value build it anew for each call.
// Blocks that a handler adopts belong to the result cell until clear() frees them.
constexpr int32_t STACK_CELLS = 16;
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();
const double DENORMAL = std::numeric_limits<double>::denorm_min();

// NaNs are compared by their bits, since a NaN never equals itself and == can't tell 0.0 from
// -0.0.
uint64_t bits(double d) { return std::bit_cast<uint64_t>(d); }
double fromBits(uint64_t b) { return std::bit_cast<double>(b); }
double errorCode(uint32_t code) { return nanCode(code); }

// Adds shortcuts to the shared handler fixture for reading the result cell.
struct Matrix : HandlerFixture {
    const ValueCell& cell(int32_t r) { return stack[r]; }
    // The result as a scalar; NaN when the handler failed or left something else.
    double scalar(MatBuiltin h, ValueCell x) {
        int32_t r = call(h, {x});
        // EXPECT_EQ against NaN is false for any expected number, so a failed handler can't pass
        // as a value.
        return r >= 0 && valType(&stack[r]) == VT_SCALAR ? stack[r].value : NaN;
    }
};

// A scalar that would be valid but for the reference flag, so a refusal comes from the flag alone.
ValueCell referenceCell() {
    ValueCell c = scalarCell(2);
    c.flags |= VF_REFERENCE;
    return c;
}

// ---- the frame ------------------------------------------------------------------------------------

TEST_F(Matrix, FrameRefusesMissingArgumentsAndReferences) {
    // One argument fewer than the built-in takes.
    EXPECT_EQ(call(intr_zeros, {scalarCell(2)}), -ERR_MISSING_ARGS);
    EXPECT_EQ(call(intr_seqa, {scalarCell(1), scalarCell(1)}), -ERR_MISSING_ARGS);
    EXPECT_EQ(call(intr_rows, {referenceCell()}), -ERR_MISSING_ARGS);
    EXPECT_EQ(call(intr_zeros, {referenceCell(), scalarCell(2)}), -ERR_MISSING_ARGS);
}

TEST_F(Matrix, ResultReplacesArgumentsInTheFirstCell) {
    // The arguments sit in cells 2, 3 and 4, and the result goes into cell 2. The 1x2 fill
    // supplies its first element, 7, for all six places.
    int32_t r = call(intr_matinit, {scalarCell(2), scalarCell(3), matCell(1, 2, {7, 8})});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(valType(&cell(r)), VT_MAT);
    EXPECT_EQ(words(r), std::vector<double>(6, 7.0));
    EXPECT_EQ(stack[4].data, nullptr); // the fill cell was released
}

TEST_F(Matrix, OwnBlockCopiesABorrowedBlockAndNeverWritesIt) {
    std::vector<double> data{1, 2, 3};
    ValueCell c = viewCell(1, 3, data);
    // Asks for room for five words while the borrowed block holds three: the three are copied and
    // the size becomes 5.
    ASSERT_EQ(matOwnBlock(&c, 5), 0);
    EXPECT_NE(c.data, data.data());
    EXPECT_TRUE(valOwnsBlock(&c));
    EXPECT_EQ(c.size, 5u);
    auto* d = static_cast<double*>(c.data);
    EXPECT_EQ(d[2], 3.0);
    // Writing to the copy must not show in the caller's vector.
    d[0] = 9;
    EXPECT_EQ(data[0], 1.0);
    ASSERT_EQ(matOwnBlock(&c, 2), 0); // an owned block is resized in place
    // The 9 written above survives the resize from five words to two.
    EXPECT_EQ(static_cast<double*>(c.data)[0], 9.0);
    // This cell was never put on the fixture's stack, so the test frees it itself.
    freeCell(c);
}

// ---- creation -------------------------------------------------------------------------------------

TEST_F(Matrix, FilledMatricesShapesAndErrors) {
    // The array would pass as a one-element size of 5. The flag alone makes it empty, which gives
    // a different error from a wrong type.
    ValueCell emptyArray = arrayCell({1, 1}, {5});
    emptyArray.flags |= VF_EMPTY;
    struct Case {
        const char* name;
        ValueCell rows, cols;
        int32_t error; // 0: a rows x cols result of ones
        int64_t r, c;
    } cases[] = {
        {"2.9 truncates", scalarCell(2.9), scalarCell(3), 0, 2, 3},
        {"1x1 matrix size", matCell(1, 1, {4}), scalarCell(1), 0, 4, 1},
        {"one-element array size", arrayCell({1, 1, 1}, {3}), scalarCell(2), 0, 3, 2},
        {"zero rows", scalarCell(0), scalarCell(3), ERR_OUT_OF_RANGE, 0, 0},
        {"0.5 truncates to 0", scalarCell(2), scalarCell(0.5), ERR_OUT_OF_RANGE, 0, 0},
        {"negative", scalarCell(-2), scalarCell(3), ERR_OUT_OF_RANGE, 0, 0},
        {"NaN", scalarCell(NaN), scalarCell(3), ERR_OUT_OF_RANGE, 0, 0},
        {"1x2 matrix", scalarCell(2), matCell(1, 2, {1, 2}), ERR_NOT_SCALAR, 0, 0},
        {"array of order 2", arrayCell({2}, {1, 1}), scalarCell(2), ERR_NOT_SCALAR, 0, 0},
        {"empty array", emptyArray, scalarCell(2), ERR_MATRIX_EMPTY, 0, 0},
        {"string", stringCell("2"), scalarCell(2), ERR_ARG_TYPE, 0, 0},
        {"too large", scalarCell(1e8), scalarCell(1e8), ERR_TOO_LARGE, 0, 0},
    };
    for (Case& k : cases) {
        SCOPED_TRACE(k.name);
        int32_t r = call(intr_ones, {k.rows, k.cols});
        // A nonzero error is the code that call returns negated; there is no result cell to look
        // at then.
        if (k.error) {
            EXPECT_EQ(r, -k.error);
            continue;
        }
        ASSERT_EQ(r, 2);
        EXPECT_EQ(valType(&cell(r)), VT_MAT);
        EXPECT_EQ(cell(r).rows, k.r);
        EXPECT_EQ(cell(r).cols, k.c);
        // All r * c elements are checked, so a block of the wrong size fails as well as a wrong
        // value.
        EXPECT_EQ(words(r), std::vector<double>(size_t(k.r * k.c), 1.0));
    }
}

TEST_F(Matrix, OneByOneResultsAreInlineScalars) {
    for (MatBuiltin h : {intr_zeros, intr_ones}) {
        // 1.7 truncates to 1, so this is a 1x1 result too.
        int32_t r = call(h, {scalarCell(1), scalarCell(1.7)});
        ASSERT_EQ(r, 2);
        // The whole flag word is compared: the value lives in the cell itself, with no block to
        // free.
        EXPECT_EQ(cell(r).flags, VF_SCALAR_STATIC);
    }
    int32_t r = call(intr_eye, {scalarCell(1)});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(valType(&cell(r)), VT_MAT); // eye always gives a matrix
    EXPECT_EQ(words(r), std::vector<double>{1});
}

TEST_F(Matrix, MatinitCopiesTheFillBitForBit) {
    // A missing value, an error code and a signalling NaN. Arithmetic on the last would set its
    // quiet bit, so the fill has to be moved as it is, not computed with.
    const uint64_t patterns[] = {bits(missingValue()), bits(errorCode(34)), 0x7ff4000000000001ull};
    for (uint64_t p : patterns) {
        SCOPED_TRACE(p);
        int32_t r = call(intr_matinit, {scalarCell(2), scalarCell(2), scalarCell(fromBits(p))});
        ASSERT_EQ(r, 2);
        for (double w : words(r)) EXPECT_EQ(bits(w), p);
    }
    int32_t r = call(intr_matinit, {scalarCell(1), scalarCell(1), arrayCell({2}, {6, 7})});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(cell(r).value, 6.0); // an array gives its first element
    EXPECT_EQ(call(intr_matinit, {scalarCell(2), scalarCell(2), emptyCell()}), -ERR_MATRIX_EMPTY);
    EXPECT_EQ(call(intr_matinit, {scalarCell(2), scalarCell(2), stringCell("x")}), -ERR_ARG_TYPE);
}

TEST_F(Matrix, EyeLimits) {
    // The order 3.5 truncates to 3.
    int32_t r = call(intr_eye, {matCell(1, 1, {3.5})});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(words(r), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    // 0.5 truncates to 0, and a NaN is no positive order either.
    EXPECT_EQ(call(intr_eye, {scalarCell(0.5)}), -ERR_ARGUMENT_MUST_POSITIVE);
    EXPECT_EQ(call(intr_eye, {scalarCell(NaN)}), -ERR_ARGUMENT_MUST_POSITIVE);
    // 94906266 is the smallest order whose square, the number of elements, exceeds 2^53.
    EXPECT_EQ(call(intr_eye, {scalarCell(94906266)}), -ERR_ARGUMENT_TOO_LARGE);
    EXPECT_EQ(call(intr_eye, {matCell(1, 2, {2, 2})}), -ERR_NOT_SCALAR);
}

TEST_F(Matrix, SequencesAccumulateStepByStep) {
    int32_t r = call(intr_seqa, {scalarCell(1), scalarCell(0.1), scalarCell(11)});
    ASSERT_EQ(r, 2);
    std::vector<double> w = words(r);
    ASSERT_EQ(w.size(), 11u);
    // The expected values come from the same repeated addition, so rounding errors build up alike
    // and the bits can be compared. After ten steps x is slightly above 2.
    double x = 1;
    for (size_t k = 0; k < w.size(); k++, x += 0.1) EXPECT_EQ(bits(w[k]), bits(x)) << k;
    EXPECT_NE(w[10], 1.0 + 10 * 0.1); // successive additions, not start + k * inc

    // The start is the first element of the matrix, 3, and the count 4.9 truncates to 4: 3, 6, 12,
    // 24 as a column.
    r = call(intr_seqm, {matCell(1, 2, {3, 9}), scalarCell(2), scalarCell(4.9)});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(words(r), (std::vector<double>{3, 6, 12, 24}));
    EXPECT_EQ(cell(r).cols, 1);

    // A sequence of one element becomes an inline scalar, like the 1x1 results of zeros and ones.
    r = call(intr_seqa, {matCell(1, 2, {5, 6}), scalarCell(1), scalarCell(1)});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(cell(r).flags, VF_SCALAR_STATIC);
    EXPECT_EQ(cell(r).value, 5.0);

    // 0.5 truncates to a count of 0, and 1e300 fits no 64-bit integer.
    for (double n : {0.0, 0.5, -3.0, NaN, 1e300})
        EXPECT_EQ(call(intr_seqa, {scalarCell(1), scalarCell(1), scalarCell(n)}), -ERR_ARG_RANGE) << n;
    EXPECT_EQ(call(intr_seqa, {scalarCell(1), stringCell("a"), scalarCell(3)}), -ERR_ARG_TYPE);
}

TEST_F(Matrix, IdentityArrays) {
    int32_t r = call(intr_aeye, {scalarCell(3)});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(valType(&cell(r)), VT_ARRAY);
    // For an array, rows holds the number of orders, not of elements. The block starts with the
    // orders, here a single 3, and the elements 1, 0, 0 follow.
    EXPECT_EQ(cell(r).rows, 1);
    EXPECT_EQ(words(r), (std::vector<double>{3, 1, 0, 0}));

    r = call(intr_aeye, {matCell(3, 1, {2, 2.5, 3})});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(cell(r).rows, 3);
    // 2.5 truncates to 2, so the orders are 2, 2, 3. Two planes of 2 x 3 follow, both with ones on
    // their diagonal: 3 + 12 = 15 words.
    EXPECT_EQ(words(r), (std::vector<double>{2, 2, 3, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0}));

    // The orders must form a column; a row of the same two numbers is refused.
    EXPECT_EQ(call(intr_aeye, {matCell(1, 2, {2, 2})}), -ERR_NOT_COLUMN);
    EXPECT_EQ(call(intr_aeye, {stringCell("2")}), -ERR_NOT_COLUMN);
    EXPECT_EQ(call(intr_aeye, {matCell(2, 1, {2, 0})}), -ERR_ARGUMENT_MUST_POSITIVE);
    EXPECT_EQ(call(intr_aeye, {scalarCell(0)}), -ERR_ARGUMENT_MUST_POSITIVE);
    EXPECT_EQ(call(intr_aeye, {scalarCell(9007199254740992.0)}), -ERR_ARGUMENT_TOO_LARGE);
    // No single order is large, but their product is 1e18 elements.
    EXPECT_EQ(call(intr_aeye, {matCell(3, 1, {1e6, 1e6, 1e6})}), -ERR_ARGUMENT_TOO_LARGE);
}

// ---- shape and kind -------------------------------------------------------------------------------

TEST_F(Matrix, RowsColsAndType) {
    struct Case {
        const char* name;
        // A maker instead of a cell: up to three handlers run per case, and each call uses up its
        // cell.
        ValueCell (*make)();
        double rows, cols, type; // NaN: type mismatch
    } cases[] = {
        {"scalar", [] { return scalarCell(4); }, 1, 1, 6},
        {"matrix", [] { return matCell(2, 3, {1, 2, 3, 4, 5, 6}); }, 2, 3, 6},
        {"empty", [] { return emptyCell(); }, 0, 0, 0},
        {"string", [] { return stringCell("abc"); }, 1, 1, 13},
        {"string array", [] { return stringArrayCell(3, 2, {"a", "b", "c", "d", "e", "f"}); }, 3, 2, 15},
        {"sparse", [] { return sparseCell(4, 5, std::vector<double>(20, 0.0)); }, 4, 5, 38},
        {"array", [] { return arrayCell({2, 2}, {1, 2, 3, 4}); }, NaN, NaN, 21},
    };
    for (Case& k : cases) {
        SCOPED_TRACE(k.name);
        // An array has no single row or column count, so both queries refuse it, while intr_type
        // still answers.
        if (std::isnan(k.rows)) {
            EXPECT_EQ(call(intr_rows, {k.make()}), -ERR_TYPE_MISMATCH);
            EXPECT_EQ(call(intr_cols, {k.make()}), -ERR_TYPE_MISMATCH);
        } else {
            EXPECT_EQ(scalar(intr_rows, k.make()), k.rows);
            EXPECT_EQ(scalar(intr_cols, k.make()), k.cols);
        }
        EXPECT_EQ(scalar(intr_type, k.make()), k.type);
    }
    // An empty matrix has type 0, so this shows that the sparse kind is decided before the empty
    // flag. The cell carries no data at all.
    ValueCell placeholder{};
    placeholder.flags = VT_SPARSEMAT | VF_EMPTY | VF_STATIC;
    EXPECT_EQ(scalar(intr_type, placeholder), 38.0); // a sparse matrix is always 38
}

// ---- adoption of lent blocks ----------------------------------------------------------------------

double addressOf(void* p) { return std::bit_cast<double>(reinterpret_cast<uintptr_t>(p)); }

TEST_F(Matrix, CommandeermAdoptsOnlyRecordedBlocksLargeEnough) {
    // ORVEX_Malloc records the block with its size, 48 bytes. The built-in gets the address as the
    // bit pattern of a scalar, not as a number.
    auto* lent = static_cast<double*>(ORVEX_Malloc(6 * sizeof(double)));
    for (int k = 0; k < 6; k++) lent[k] = k + 1;
    // Too small for 3 x 3: refused, and the block stays lent.
    EXPECT_EQ(call(intr_commandeerm, {scalarCell(3), scalarCell(3), scalarCell(addressOf(lent))}),
              -ERR_TYPE_MISMATCH);
    // The sizes are read as 2 and 3, and 2 * 3 doubles fill the 48 bytes exactly.
    int32_t r = call(intr_commandeerm, {scalarCell(2.5), matCell(1, 1, {3}), scalarCell(addressOf(lent))});
    ASSERT_EQ(r, 2);
    // The same pointer shows that the block was adopted without a copy.
    EXPECT_EQ(cell(r).data, lent);
    EXPECT_EQ(cell(r).rows, 2);
    EXPECT_EQ(cell(r).cols, 3);
    EXPECT_TRUE(valOwnsBlock(&cell(r)));
    EXPECT_EQ(words(r), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    clear(); // frees the adopted block
    // Adopted once: the address is no longer lent.
    EXPECT_EQ(call(intr_commandeerm, {scalarCell(1), scalarCell(1), scalarCell(addressOf(lent))}),
              -ERR_TYPE_MISMATCH);

    double own[4] = {1, 2, 3, 4}; // never handed out: refused, never freed
    EXPECT_EQ(call(intr_commandeerm, {scalarCell(2), scalarCell(2), scalarCell(addressOf(own))}),
              -ERR_TYPE_MISMATCH);
    // The scalar 0 has all bits clear, so it stands for a null address.
    EXPECT_EQ(call(intr_commandeerm, {scalarCell(1), scalarCell(1), scalarCell(0)}), -ERR_TYPE_MISMATCH);
    EXPECT_EQ(call(intr_commandeerm, {scalarCell(1), scalarCell(1), stringCell("x")}), -ERR_TYPE_MISMATCH);
}

TEST_F(Matrix, LentBlocksFollowReallocAndFree) {
    void* p = ORVEX_Malloc(8);
    // The record has to move to the new address and size. The 2 x 2 result below needs 32 bytes,
    // which the first 8 would not allow.
    void* q = ORVEX_Realloc(p, 32);
    ASSERT_NE(q, nullptr);
    int32_t r = call(intr_commandeerm, {scalarCell(2), scalarCell(2), scalarCell(addressOf(q))});
    ASSERT_EQ(r, 2);
    clear();
    size_t bytes = 0;
    void* f = ORVEX_Malloc(16);
    ORVEX_Free(f);
    // Freeing a block ends its record, so the address can't be adopted later.
    EXPECT_FALSE(lentBlockTake(f, &bytes));
    // A lent block that the embedding interface frees as a record's data is no longer lent.
    ApiMatrix_s* m = ORVEX_AllocMatrix();
    m->data = static_cast<double*>(ORVEX_Malloc(16));
    // Marks the data as the record's own, so that releasing the record frees it too.
    m->freeable = 1;
    // The address is kept because m can't be read after the release.
    void* data = m->data;
    ORVEX_ReleaseMatrix(m);
    EXPECT_FALSE(lentBlockTake(data, &bytes));
}

// A string-array block: entry table {offset, length} then the characters with terminators.
void* lentStringArray(const std::vector<std::string>& items, size_t* bytes) {
    std::string chars;
    std::vector<StrArrayEntry> entries;
    for (const std::string& s : items) {
        // Offsets count from the start of the characters, not of the block, and lengths include
        // the terminator. For "ab", "", "xyz" the entries are (0, 3), (3, 1) and (4, 4).
        entries.push_back({chars.size(), s.size() + 1});
        chars += s;
        chars.push_back('\0');
    }
    *bytes = entries.size() * sizeof(StrArrayEntry) + chars.size();
    auto* block = static_cast<char*>(ORVEX_Malloc(*bytes));
    std::memcpy(block, entries.data(), entries.size() * sizeof(StrArrayEntry));
    std::memcpy(block + entries.size() * sizeof(StrArrayEntry), chars.data(), chars.size());
    return block;
}

TEST_F(Matrix, CommandeersaChecksTheElementTable) {
    size_t bytes = 0;
    void* block = lentStringArray({"ab", "", "xyz"}, &bytes); // 48 + 8 bytes: exactly 7 words
    int32_t r = call(intr_commandeersa, {scalarCell(1), scalarCell(3), scalarCell(addressOf(block))});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(valType(&cell(r)), VT_STRARRAY);
    EXPECT_EQ(cell(r).size, 7u);
    // Element 2 sits at offset 4 of the characters, so reading it back shows that the table is
    // kept intact.
    EXPECT_STREQ(valStringElement(&stack[r], 2), "xyz");
    clear();

    block = lentStringArray({"abcd"}, &bytes); // 21 bytes: the last word is padded
    r = call(intr_commandeersa, {scalarCell(1), scalarCell(1), scalarCell(addressOf(block))});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(cell(r).size, 3u);
    EXPECT_STREQ(valStringElement(&stack[r], 0), "abcd");
    clear();

    block = lentStringArray({"ab", "cd"}, &bytes);
    auto* e = static_cast<StrArrayEntry*>(block);
    // The block has 32 bytes of table and 6 of characters, so a length of 1000 can't fit.
    e[0].length = 1000; // runs past the block
    EXPECT_EQ(call(intr_commandeersa, {scalarCell(1), scalarCell(2), scalarCell(addressOf(block))}),
              -ERR_TYPE_MISMATCH);
    // The true length of "ab" with its terminator is put back, so the next refusal is due to the
    // shape alone.
    e[0].length = 3;
    EXPECT_EQ(call(intr_commandeersa, {scalarCell(2), scalarCell(2), scalarCell(addressOf(block))}),
              -ERR_TYPE_MISMATCH); // four entries do not fit
    // Refusals leave the block lent: it is adopted with the right shape.
    r = call(intr_commandeersa, {scalarCell(2), scalarCell(1), scalarCell(addressOf(block))});
    // A column of two has the two entries that the block really holds.
    ASSERT_EQ(r, 2);
    EXPECT_STREQ(valStringElement(&stack[r], 1), "cd");
}

// ---- value tests ----------------------------------------------------------------------------------

TEST_F(Matrix, TestsOfSingleValues) {
    struct Case {
        const char* name;
        double x;
        // The expected results of the missing tests, the tests that also take in infinities, and
        // the error code. The NaN with only low fraction bits set separates the first two: 0 for
        // missing, 1 for the wider test.
        double miss, infnan, code;
    } cases[] = {
        {"missing", missingValue(), 1, 1, 0},
        {"error code 34", errorCode(34), 1, 1, 34},
        {"quiet NaN", fromBits(0x7ff8000000000000ull), 1, 1, 0},
        {"negative quiet NaN", -NaN, 1, 1, 0},
        {"NaN with low fraction bits only", fromBits(0x7ff0000000000001ull), 0, 1, 0},
        {"infinity", INF, 0, 1, 0},
        {"minus infinity", -INF, 0, 1, 0},
        {"five", 5, 0, 0, 0},
        {"negative error code", errorCode(0xffffffffu), 1, 1, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The same value goes in as a scalar, a 1x1 matrix and a 1x1 array, so the different ways
        // to store a single element are covered.
        EXPECT_EQ(scalar(intr_ismiss, scalarCell(k.x)), k.miss);
        EXPECT_EQ(scalar(intr_scalmiss, matCell(1, 1, {k.x})), k.miss);
        EXPECT_EQ(scalar(intr_isinfnanmiss, scalarCell(k.x)), k.infnan);
        EXPECT_EQ(scalar(intr_scalinfnanmiss, arrayCell({1, 1}, {k.x})), k.infnan);
        // The code comes back as a signed 32-bit number: 0xffffffff gives -1. Values without a
        // code give 0.
        EXPECT_EQ(scalar(intr_scalerr, scalarCell(k.x)), k.code);
    }
    // A 1x1 sparse matrix answers for its element.
    EXPECT_EQ(scalar(intr_scalerr, sparseCell(1, 1, {errorCode(34)})), 34.0);
    EXPECT_EQ(scalar(intr_scalmiss, sparseCell(1, 1, {missingValue()})), 1.0);
    EXPECT_EQ(scalar(intr_scalmiss, sparseCell(1, 2, {missingValue(), 0})), 0.0);
}

TEST_F(Matrix, ScalarTestsAgainstLargerValues) {
    const double m = missingValue();
    // The scal... tests say yes to a single element only, so two missing values give 0, while
    // ismiss is content with one missing element anywhere.
    EXPECT_EQ(scalar(intr_scalmiss, matCell(1, 2, {m, m})), 0.0);
    EXPECT_EQ(scalar(intr_ismiss, matCell(1, 2, {m, m})), 1.0);
    // The first element does hold code 3, but a 2x2 matrix is no scalar.
    EXPECT_EQ(scalar(intr_scalerr, matCell(2, 2, {errorCode(3), 1, 2, 3})), 0.0);
    EXPECT_EQ(scalar(intr_scalmiss, stringCell("x")), 0.0);
    EXPECT_EQ(scalar(intr_scalerr, stringArrayCell(1, 2, {"a", "b"})), 0.0);
    EXPECT_EQ(scalar(intr_scalinfnanmiss, matCell(1, 2, {INF, INF})), 0.0);
    EXPECT_EQ(scalar(intr_scalinfnanmiss, stringCell("x")), 0.0);
    // A plain string answers 0 above, but a string array is a type error, even with one element.
    EXPECT_EQ(call(intr_scalinfnanmiss, {stringArrayCell(1, 1, {"x"})}), -ERR_ARG_TYPE);
    EXPECT_EQ(call(intr_ismiss, {stringCell("x")}), -ERR_ARG_TYPE);
    // The imaginary parts of a complex value are not tested.
    EXPECT_EQ(scalar(intr_ismiss, complexCell(1, 2, {1, 2}, {m, m})), 0.0);
    // Arrays: the elements after the orders.
    EXPECT_EQ(scalar(intr_ismiss, arrayCell({2}, {1, m})), 1.0);
    // The order 2 at the head of the block is not an element and plays no part in the test.
    EXPECT_EQ(scalar(intr_ismiss, arrayCell({2}, {1, 2})), 0.0);
    EXPECT_EQ(scalar(intr_scalmiss, arrayCell({2}, {m, m})), 0.0);
}

TEST_F(Matrix, ScalerrOfAnArrayGivesEachPlanesCode) {
    // Orders 3, 1, 2 make three planes of 1x2: (code 7, 0), (1, 1) and (code 9, 0). The result is
    // an array of order 3 with 7, 0 and 9.
    int32_t r = call(intr_scalerr, {arrayCell({3, 1, 2}, {errorCode(7), 0, 1, 1, errorCode(9), 0})});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(valType(&cell(r)), VT_ARRAY);
    EXPECT_EQ(cell(r).rows, 1);
    EXPECT_EQ(words(r), (std::vector<double>{3, 7, 0, 9}));
    // A two-dimensional array is one plane, so the result has order 1 and the single code 5.
    r = call(intr_scalerr, {arrayCell({2, 2}, {errorCode(5), 1, 2, 3})});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(words(r), (std::vector<double>{1, 5}));
}

TEST_F(Matrix, Isempty) {
    struct Case {
        const char* name;
        // A fresh cell for the call, built when the case runs.
        ValueCell (*make)();
        double empty; // NaN: type error
    } cases[] = {
        {"empty matrix", [] { return emptyCell(); }, 1},
        {"zero", [] { return scalarCell(0); }, 0},
        {"matrix", [] { return matCell(1, 1, {0}); }, 0},
        {"empty string", [] { return stringCell(""); }, 1},
        {"string", [] { return stringCell("a"); }, 0},
        {"1x1 string array of an empty string", [] { return stringArrayCell(1, 1, {""}); }, 1},
        {"1x2 string array of empty strings", [] { return stringArrayCell(1, 2, {"", ""}); }, 0},
        {"array", [] { return arrayCell({1}, {1}); }, NaN},
    };
    for (Case& k : cases) {
        SCOPED_TRACE(k.name);
        // NaN in the table marks a kind that isempty refuses. A string array counts as empty just
        // when it is 1x1 and its string is empty.
        if (std::isnan(k.empty)) EXPECT_EQ(call(intr_isempty, {k.make()}), -ERR_ARG_TYPE);
        else EXPECT_EQ(scalar(intr_isempty, k.make()), k.empty);
    }
}

TEST_F(Matrix, ComplexFlagAgainstImaginaryPartsAtTheTolerance) {
    // iscplx goes by the complex flag, even with zero imaginary parts; hasimag looks at their
    // size.
    EXPECT_EQ(scalar(intr_iscplx, complexCell(1, 2, {1, 2}, {0, 0})), 1.0);
    EXPECT_EQ(scalar(intr_hasimag, complexCell(1, 2, {1, 2}, {0, 0})), 0.0);
    EXPECT_EQ(scalar(intr_hasimag, complexCell(1, 2, {1, 2}, {0, 1e-16})), 0.0);
    // The sign is ignored, and a part of exactly 1e-15 already counts while 1e-16 does not.
    EXPECT_EQ(scalar(intr_hasimag, complexCell(1, 2, {1, 2}, {-1e-15, 0})), 1.0);
    // A NaN compares false with the tolerance, so it does not count as an imaginary part.
    EXPECT_EQ(scalar(intr_hasimag, complexCell(1, 1, {1}, {NaN})), 0.0);
    // The real parts 1, 2 come first and the imaginary parts 0, 1e-15 after them.
    EXPECT_EQ(scalar(intr_hasimag, arrayCell({2}, {1, 2, 0, 1e-15}, true)), 1.0);
    EXPECT_EQ(scalar(intr_iscplx, matCell(1, 1, {1})), 0.0);
    EXPECT_EQ(scalar(intr_iscplx, scalarCell(1)), 0.0);
    st->linalg.imagTol = 1e-14; // the run's copy of the tolerance decides
    // The same value gave 1 above; the larger tolerance now hides it.
    EXPECT_EQ(scalar(intr_hasimag, complexCell(1, 2, {1, 2}, {-1e-15, 0})), 0.0);
    EXPECT_EQ(call(intr_hasimag, {stringCell("x")}), -ERR_ARG_TYPE);
    EXPECT_EQ(call(intr_iscplx, {stringCell("x")}), -ERR_ARG_TYPE);
}

TEST_F(Matrix, DenormalsAreFoundAndCleared) {
    // A negative denormal counts too, while zeros of either sign do not.
    EXPECT_EQ(scalar(intr_isden, matCell(1, 3, {1, -DENORMAL, 0})), 1.0);
    EXPECT_EQ(scalar(intr_isden, matCell(1, 3, {1, 0, -0.0})), 0.0);
    EXPECT_EQ(scalar(intr_isden, complexCell(1, 1, {1}, {DENORMAL})), 0.0); // imaginary parts untouched
    EXPECT_EQ(scalar(intr_dentozero, scalarCell(DENORMAL)), 0.0);

    std::vector<double> data{DENORMAL, 2, -DENORMAL};
    int32_t r = call(intr_dentozero, {viewCell(1, 3, data)});
    ASSERT_EQ(r, 2);
    EXPECT_NE(cell(r).data, data.data()); // the borrowed block was copied
    EXPECT_EQ(words(r), (std::vector<double>{0, 2, 0}));
    // The comparison above takes -0.0 for 0, so the bits show that the negative denormal lost its
    // sign as well.
    EXPECT_EQ(bits(words(r)[2]), 0u); // +0.0
    // The caller's vector still holds its denormal, so the clearing took place in the copy.
    EXPECT_EQ(data[0], DENORMAL);
    // The two built-ins refuse a string with different codes.
    EXPECT_EQ(call(intr_dentozero, {stringCell("x")}), -ERR_MISSING_ARGS);
    EXPECT_EQ(call(intr_isden, {stringCell("x")}), -ERR_ARG_TYPE);
}

} // namespace
