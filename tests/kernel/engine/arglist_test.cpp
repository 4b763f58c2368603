// Argument lists and transfer-record constructors: positions, copy and take, gets, slot copies
// and moves, releases, and the constructors' layouts and refusals.
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "base/errortable.h"
#include "state/arglist.h"
#include "engine/orvex.h"

namespace {

// Builds a list of n matrices, each 1 x 1 and holding its own starting position: 1, 2, up to n.
// After slots are inserted, removed or moved, an item's value therefore tells where it came from.
// The double and its record live for one loop pass only, which works because the put copies the
// data into a block of the list. The caller ends the list with ORVEX_ReleaseArgList.
ArgList_s* listOfMatrices(int n) {
    ArgList_s* l = ORVEX_NewArgList();
    for (int i = 0; i < n; ++i) {
        double d = i + 1;
        ApiMatrix_s m{&d, 1, 1, 0, 0};
        EXPECT_EQ(ORVEX_PutArgMatrix(l, &m, 0), 0);
    }
    return l;
}

} // namespace

TEST(ArgLists, NewListIsEmptyAndReleasesCleanly) {
    ArgList_s* l = ORVEX_NewArgList();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->count, 0);
    EXPECT_EQ(l->items, nullptr);
    ORVEX_ReleaseArgList(l);
    ORVEX_ReleaseArgList(nullptr);
}

TEST(ArgLists, PositionsAppendReplaceAndRefuse) {
    ArgList_s* l = ORVEX_NewArgList();
    double d[2] = {1, 2};
    ApiMatrix_s m{d, 1, 2, 0, 0};
    EXPECT_EQ(ORVEX_PutArgMatrix(l, &m, 0), 0); // appending returns 0, not the position
    EXPECT_EQ(l->count, 1);
    // With one item in the list, position 2 is one past the end, and that is refused rather than
    // treated as an append.
    EXPECT_EQ(ORVEX_PutArgMatrix(l, &m, 2), 494); // only 0 appends
    EXPECT_EQ(ORVEX_GetError(), ERR_INVALID_ARGUMENT_NUMBER);
    EXPECT_EQ(ORVEX_PutArgDouble(l, 5, -1), 494);
    EXPECT_EQ(ORVEX_PutArgDouble(l, 5, 1), 0); // the copied matrix block is freed first
    EXPECT_EQ(ORVEX_GetArgType(l, 1), 16);
    // Positions count from 1 here, and the 0 that appends in a put is out of range in a get. The
    // -1 stays distinct from 0, the type of an empty slot.
    EXPECT_EQ(ORVEX_GetArgType(l, 0), -1);
    EXPECT_EQ(ORVEX_GetError(), ERR_ARG_RANGE);
    EXPECT_EQ(ORVEX_GetArgType(l, 2), -1);
    d[0] = 7; // the list copied: the caller's data is its own
    ORVEX_ReleaseArgList(l);
}

TEST(ArgLists, InsertAndRemoveMoveTheItems) {
    ArgList_s* l = listOfMatrices(3);
    // The new slot goes in before position 1 and is empty, so the values 1, 2, 3 move to positions
    // 2, 3, 4. The return value is the new slot's position, unlike a put, which returns 0.
    EXPECT_EQ(ORVEX_InsertArgSlot(l, 1), 1);
    ASSERT_EQ(l->count, 4);
    EXPECT_EQ(ORVEX_GetArgType(l, 1), 0);
    ApiMatrix_s* m = ORVEX_GetArgMatrix(l, 2);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->data[0], 1.0);
    ORVEX_ReleaseMatrix(m);
    // Position 0 appends an empty slot, here the fifth, which makes 7 out of range on the next
    // line.
    EXPECT_EQ(ORVEX_InsertArgSlot(l, 0), 5);
    EXPECT_EQ(ORVEX_InsertArgSlot(l, 7), 494);
    ArgListItem_s* items = l->items;
    EXPECT_EQ(ORVEX_RemoveArgSlot(l, 5), 0);
    EXPECT_EQ(l->count, 4);
    EXPECT_EQ(l->items, items); // never shrunk
    // This takes out the empty slot inserted first, so the matrix holding 1.0 is back at position
    // 1 and three items remain; position 4 is then refused.
    EXPECT_EQ(ORVEX_RemoveArgSlot(l, 1), 0);
    m = ORVEX_GetArgMatrix(l, 1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->data[0], 1.0);
    ORVEX_ReleaseMatrix(m);
    EXPECT_EQ(ORVEX_RemoveArgSlot(l, 4), 494);
    ORVEX_ReleaseArgList(l);
}

TEST(ArgLists, TakingVariantsHandOverBlocksAndRecords) {
    ArgList_s* l = ORVEX_NewArgList();
    double row[3] = {1, 2, 3};
    ApiMatrix_s* m = ORVEX_MakeMatrix(1, 3, row); // freeable: the list takes the block
    // The address is saved before the put because the put frees the record, after which m must not
    // be read.
    double* block = m->data;
    ASSERT_EQ(ORVEX_PutFreeableArgMatrix(l, m, 0), 0); // the record is freed
    EXPECT_EQ(l->items[0].data, block);
    EXPECT_EQ(l->items[0].freeable, 1);
    // row is a local array, so the item has to carry the flag 0 on: releasing the list would
    // otherwise free memory that was never allocated. The array must also outlive the item that
    // points to it.
    ApiMatrix_s* view = ORVEX_ViewMatrix(1, 3, row); // not freeable: the list never frees it
    ASSERT_EQ(ORVEX_PutFreeableArgMatrix(l, view, 0), 0);
    EXPECT_EQ(l->items[1].data, row);
    EXPECT_EQ(l->items[1].freeable, 0);
    // A 0 x 5 record is the empty matrix item, also when taken.
    ApiMatrix_s* none = ORVEX_AllocMatrix();
    *none = ApiMatrix_s{nullptr, 0, 5, 0, 0};
    ASSERT_EQ(ORVEX_PutFreeableArgMatrix(l, none, 0), 0);
    // The item keeps the matrix kind 6, so an empty matrix differs from an empty slot, whose kind
    // is 0.
    EXPECT_EQ(l->items[2].kind, 6);
    EXPECT_EQ(l->items[2].rows, 0);
    EXPECT_EQ(l->items[2].data, nullptr);
    EXPECT_EQ(l->items[2].freeable, 0);
    // The string array record stays the caller's and no longer claims the block.
    char* texts[] = {const_cast<char*>("ab"), const_cast<char*>("c")};
    ApiStringArray_s* sa = ORVEX_MakeStringArray(1, 2, texts);
    ASSERT_EQ(ORVEX_PutFreeableArgStringArray(l, sa, 0), 0);
    EXPECT_EQ(l->items[3].data, sa->data);
    ORVEX_ReleaseStringArray(sa); // safe: the block is the list's now
    ORVEX_ReleaseArgList(l);      // frees block and the string array's block once each
}

TEST(ArgLists, GetsCopyOrClearAndCheckKinds) {
    ArgList_s* l = ORVEX_NewArgList();
    ASSERT_EQ(ORVEX_PutArgDouble(l, 2.5, 0), 0);
    ApiString_s str{const_cast<char*>("abc"), 4, 0};
    ASSERT_EQ(ORVEX_PutArgString(l, &str, 0), 0);
    double d[4] = {1, 2, 3, 4};
    ApiMatrix_s m{d, 2, 2, 0, 0};
    ASSERT_EQ(ORVEX_PutArgMatrix(l, &m, 0), 0);

    // The list holds a double, a string and a matrix. Positions 1 and 2 exist but have another
    // kind, which gives 71; positions 0 and 4 lie outside 1 to 3, which gives 94.
    const struct {
        int32_t position;
        int32_t err;
    } refused[] = {{1, 71}, {2, 71}, {0, 94}, {4, 94}};
    for (const auto& r : refused) {
        EXPECT_EQ(ORVEX_GetArgMatrix(l, r.position), nullptr) << r.position;
        EXPECT_EQ(ORVEX_GetError(), r.err) << r.position;
    }
    ApiString_s* s = ORVEX_GetArgString(l, 2);
    ASSERT_NE(s, nullptr);
    // The length counts the terminating zero: three characters and one more.
    EXPECT_EQ(s->length, 4);
    EXPECT_STREQ(s->data, "abc");
    ORVEX_ReleaseString(s);

    ApiMatrix_s* a = ORVEX_GetArgMatrix(l, 3);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->data, l->items[2].data);
    EXPECT_EQ(a->freeable, 1);
    ORVEX_ReleaseMatrix(a);
    // The block's address is noted first, to show that the clearing get hands over this very
    // block, where the plain get above made a copy.
    void* owned = l->items[2].data;
    ApiMatrix_s* c = ORVEX_GetArgMatrixAndClear(l, 3);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->data, owned);
    EXPECT_EQ(c->freeable, 1);
    // The slot itself remains and is only emptied, so a second take fails on the kind and not on
    // the range.
    EXPECT_EQ(ORVEX_GetArgType(l, 3), 0);
    EXPECT_EQ(ORVEX_GetArgMatrixAndClear(l, 3), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_TYPE_MISMATCH);
    ORVEX_ReleaseMatrix(c);
    ORVEX_ReleaseArgList(l);
}

TEST(ArgLists, ArrayItemsKeepTheirElementCount) {
    ArgList_s* l = ORVEX_NewArgList();
    // The block starts with the three orders 2, 3, 4; then come 2 * 3 * 4 = 24 real and 24
    // imaginary parts, 3 + 48 = 51 doubles in all.
    std::vector<double> block(3 + 48, 0.5);
    block[0] = 2, block[1] = 3, block[2] = 4;
    ApiArray_s* a = ORVEX_ViewComplexArray(3, block.data());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->elements, 24);
    ASSERT_EQ(ORVEX_PutArgArray(l, a, 0), 0);
    ORVEX_Free(a);
    // words covers the whole block with its orders, while elements counts a complex number once:
    // 51 against 24.
    EXPECT_EQ(l->items[0].words, 51u);
    ApiArray_s* back = ORVEX_GetArgArray(l, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->dims, 3);
    EXPECT_EQ(back->elements, 24);
    EXPECT_EQ(back->complex, 1);
    EXPECT_EQ(back->data[2], 4.0);
    ORVEX_ReleaseArray(back);
    ORVEX_ReleaseArgList(l);
}

TEST(ArgLists, CopiesAndMovesOfSlots) {
    ArgList_s* src = listOfMatrices(2);
    ArgList_s* dst = ORVEX_NewArgList();
    ASSERT_EQ(ORVEX_CopyArgSlot(dst, 0, src, 1), 0);
    EXPECT_NE(dst->items[0].data, src->items[0].data);
    EXPECT_EQ(dst->items[0].freeable, 1);
    void* block = src->items[1].data;
    ASSERT_EQ(ORVEX_MoveArgSlot(dst, 0, src, 2), 0);
    EXPECT_EQ(dst->items[1].data, block);
    EXPECT_EQ(dst->items[1].freeable, 1);
    EXPECT_EQ(src->items[1].kind, 0); // emptied, its block the destination's
    EXPECT_EQ(ORVEX_CopyArgSlot(dst, 3, src, 1), 94);
    EXPECT_EQ(ORVEX_MoveArgSlot(dst, 1, src, 3), 94);

    // A slot onto itself changes nothing, by copy or by move.
    void* own = dst->items[0].data;
    EXPECT_EQ(ORVEX_CopyArgSlot(dst, 1, dst, 1), 0);
    EXPECT_EQ(ORVEX_MoveArgSlot(dst, 1, dst, 1), 0);
    EXPECT_EQ(dst->items[0].data, own);
    EXPECT_EQ(dst->items[0].kind, 6);

    // A copied scalar stays a scalar without a block, so it is never pushed as freeable.
    ASSERT_EQ(ORVEX_PutArgDouble(src, 9, 0), 0);
    ASSERT_EQ(ORVEX_CopyArgSlot(dst, 0, src, 3), 0);
    EXPECT_EQ(dst->items[2].kind, 16);
    EXPECT_EQ(dst->items[2].freeable, 0);
    EXPECT_EQ(dst->items[2].data, nullptr);
    EXPECT_EQ(dst->items[2].value, 9.0);
    // Copying within one list to its end while the items array moves.
    ASSERT_EQ(ORVEX_CopyArgSlot(dst, 0, dst, 1), 0);
    EXPECT_EQ(dst->count, 4);
    ORVEX_ReleaseArgList(src);
    ORVEX_ReleaseArgList(dst); // each block freed once (the sanitizer build checks)
}

TEST(ArgLists, RecordsWithImpossibleSizesAreRefused) {
    ArgList_s* l = ORVEX_NewArgList();
    double d = 1;
    // Each record must be refused before anything is appended. In the overflow case 2^40 * 2^40 =
    // 2^80 does not fit in 64 bits, so the sizes cannot simply be multiplied and then checked.
    const struct {
        const char* name;
        ApiMatrix_s m;
    } cases[] = {
        {"negative rows", {&d, -1, 2, 0, 0}},
        {"negative cols", {&d, 2, -3, 0, 0}},
        {"product overflows", {&d, int64_t(1) << 40, int64_t(1) << 40, 0, 0}},
        {"no data", {nullptr, 2, 2, 0, 0}},
    };
    for (const auto& c : cases) {
        ApiMatrix_s m = c.m;
        EXPECT_NE(ORVEX_PutArgMatrix(l, &m, 0), 0) << c.name;
        EXPECT_EQ(l->count, 0) << c.name; // nothing appended
    }
    // Since a length includes the terminating zero, even an empty string would have length 1, and
    // 0 is refused.
    ApiString_s s{const_cast<char*>("x"), 0, 0};
    EXPECT_EQ(ORVEX_PutArgString(l, &s, 0), 94);
    uint64_t pairs[2] = {0, 999}; // an element beyond the block
    // The single pair claims 999 bytes from offset 0, but the characters after the 16-byte table
    // take up only 2.
    ApiStringArray_s sa{pairs, 1, 1, 2, 16, 0};
    EXPECT_EQ(ORVEX_PutArgStringArray(l, &sa, 0), 94);
    EXPECT_EQ(ORVEX_MakeMatrix(-1, 2, &d), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_ARG_RANGE);
    EXPECT_EQ(l->count, 0);
    ORVEX_ReleaseArgList(l);
}

TEST(TransferRecords, ConstructorsLayOutTheirBlocks) {
    double inter[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Without a separate imaginary array the input is read as interleaved pairs (1,2), (3,4),
    // (5,6), (7,8). The record stores all real parts first and then all imaginary parts.
    ApiMatrix_s* c = ORVEX_MakeComplexMatrix(2, 2, inter, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::vector<double>(c->data, c->data + 8), std::vector<double>({1, 3, 5, 7, 2, 4, 6, 8}));
    EXPECT_EQ(c->complex, 1);
    ORVEX_ReleaseMatrix(c);

    char* texts[] = {const_cast<char*>("ab"), const_cast<char*>("c")};
    ApiStringArray_s* sa = ORVEX_MakeStringArray(1, 2, texts);
    ASSERT_NE(sa, nullptr);
    // The table has two 64-bit numbers per element, an offset and a length, so two elements take
    // 32 bytes. The characters follow: "ab" and "c" with their zeros make 5 bytes. Offsets count
    // from the end of the table, so "c" has offset 3 and length 2.
    EXPECT_EQ(sa->tableBytes, 32);
    EXPECT_EQ(sa->size, 5);
    const auto* pairs = static_cast<const uint64_t*>(sa->data);
    EXPECT_EQ(pairs[0], 0u);
    EXPECT_EQ(pairs[1], 3u);
    EXPECT_EQ(pairs[2], 3u);
    EXPECT_EQ(pairs[3], 2u);
    const char* chars = static_cast<const char*>(sa->data) + 32;
    EXPECT_STREQ(chars, "ab");
    EXPECT_STREQ(chars + 3, "c");
    ORVEX_ReleaseStringArray(sa);

    ApiString_s* s = ORVEX_MakeStringLen("abcdefgh", 9);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->length, 9);
    EXPECT_STREQ(s->data, "abcdefgh");
    ORVEX_ReleaseString(s);

    // Zero dimensions give a valid record without a block, not a null pointer.
    ApiArray_s* none = ORVEX_MakeArray(0, nullptr, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->data, nullptr);
    EXPECT_EQ(none->elements, 0);
    ORVEX_ReleaseArray(none);
    // Two orders, 2 and 3, stand before the 2 * 3 = 6 elements.
    double block[8] = {2, 3, 1, 2, 3, 4, 5, 6};
    ApiArray_s* v = ORVEX_ViewArray(2, block);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->elements, 6);
    ORVEX_ReleaseArray(v); // a view: only the record goes
    // With no separate orders given, they are taken from the front of the block, and all 8 doubles
    // are copied.
    ApiArray_s* a = ORVEX_MakeArray(2, nullptr, block);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::vector<double>(a->data, a->data + 8), std::vector<double>(block, block + 8));
    ORVEX_ReleaseArray(a);
    // The orders 1 x 1 x 2 give two elements, so the block holds 3 orders, 2 real and 2 imaginary
    // parts: 7 doubles.
    double orders[3] = {1, 1, 2}, re[2] = {1, 2}, im[2] = {3, 4};
    ApiArray_s* ca = ORVEX_MakeComplexArray(3, orders, re, im);
    ASSERT_NE(ca, nullptr);
    EXPECT_EQ(std::vector<double>(ca->data, ca->data + 7), std::vector<double>({1, 1, 2, 1, 2, 3, 4}));
    ORVEX_ReleaseArray(ca);
}
