/*
 * Pins down the growth, ownership and refusal rules of the character buffer, string list, vectors,
 * bounded copies and byte comparers. A container starts as a zeroed struct, is filled through
 * calls that mostly return 0 or an error code, and is then freed or gives its block to a ValueCell
 * or a plain pointer. Struct fields are read directly and capacities are compared exactly, so a
 * changed growth formula or default size fails here even when the contents stay right.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/kcharbuf.h"
#include "base/kstring.h"
#include "base/kstrlist.h"
#include "values/kbufvalue.h"
#include "base/kvec.h"
#include "base/membytes.h"
#include "values/valuecell.h"

// Oversized requests must come back as null (error 30), not abort the sanitizer build.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// Conversions leave the cell owning a malloc block. Only the pointer is cleared; flags, rows, cols
// and size keep their old values until the next conversion.
void freeCell(ValueCell& c) {
    std::free(c.data);
    c.data = nullptr;
}

} // namespace

TEST(KCharBuf, AppendBeyondCapacityGrowsOnceByHalf) {
    KCharBuf b{};
    ASSERT_EQ(kbufInit(&b, 256), 0);
    std::string text(300, 'x');
    ASSERT_EQ(kbufAppend(&b, text.c_str()), 0);
    // The need counts the old capacity, not the used length of 0: 557 x 1.5 = 835.5, rounded up.
    // The later "abc" needs 304 bytes and so must not grow it again.
    EXPECT_EQ(b.capacity, 836u); // ceil((256 + 300 + 1) x 1.5)
    EXPECT_EQ(b.length, 300u);
    ASSERT_EQ(kbufAppend(&b, "abc"), 0);
    EXPECT_EQ(b.capacity, 836u);
    kvecFree(&b);
    EXPECT_EQ(b.data, nullptr);
}

TEST(KCharBuf, BufferWithoutDataStartsAt256) {
    KCharBuf b{};
    ASSERT_EQ(kbufPutChar(&b, 'a'), 0);
    EXPECT_EQ(b.capacity, 256u);
    // Written as a subtraction because 2147483648 does not fit an int. The value has no positive
    // int32 counterpart, so a conversion that simply negates it would overflow.
    ASSERT_EQ(kbufAppendInt(&b, -2147483647 - 1), 0);
    ASSERT_EQ(kbufAppendN(&b, "xyz", 2), 0);
    // Detaching passes the terminated block to the caller and zeroes the buffer, hence std::free
    // on the text and no kvecFree.
    char* text = kbufDetach(&b);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "a-2147483648xy");
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.length, 0u);
    EXPECT_EQ(b.capacity, 0u);
    std::free(text);
}

TEST(KCharBuf, NullArgumentsAreInternalErrors) {
    KCharBuf b{};
    EXPECT_EQ(kbufAppend(&b, nullptr), ERR_INTERNAL);
    EXPECT_EQ(kbufAppendN(&b, nullptr, 3), ERR_INTERNAL);
    EXPECT_EQ(kbufReserve(nullptr, 1), ERR_INTERNAL);
    EXPECT_EQ(kbufAppend(nullptr, "a"), ERR_INTERNAL);
    // Passes by returning. The cast is needed because a bare nullptr does not say which container
    // type is meant.
    kvecFree(static_cast<KCharBuf*>(nullptr));
}

TEST(KCharBuf, OverflowingReserveFailsWithoutDamage) {
    KCharBuf b{};
    ASSERT_EQ(kbufAppend(&b, "keep"), 0);
    // Adding the 4 bytes in use to this request wraps past 2^64 to 1, so an unchecked sum would
    // look like a tiny need that already fits.
    EXPECT_EQ(kbufReserve(&b, UINT64_MAX - 2), ERR_NOMEM);
    // This sum does not wrap, even times 1.5, so the refusal has to come from a size limit or a
    // failed allocation.
    EXPECT_EQ(kbufReserve(&b, uint64_t(1) << 62), ERR_NOMEM);
    EXPECT_EQ(b.length, 4u);
    EXPECT_EQ(std::memcmp(b.data, "keep", 4), 0);
    kvecFree(&b);
}

TEST(KCharBuf, ToStringValueRoundsBlockAndZeroPads) {
    struct Case {
        const char* text;
        int64_t cols;
        // Counts 8-byte words, while cols counts characters plus the terminator: "12345678" has
        // cols 9 and takes 2 words, "1234567" has cols 8 and fits in 1.
        uint64_t size;
    } cases[] = {{"", 1, 1}, {"1234567", 8, 1}, {"12345678", 9, 2}, {"hello world", 12, 2}};
    for (const Case& c : cases) {
        KCharBuf b{};
        ASSERT_EQ(kbufAppend(&b, c.text), 0);
        ValueCell cell{};
        ASSERT_EQ(kbufToStringValue(&b, &cell), 0) << c.text;
        EXPECT_EQ(cell.flags, uint32_t(VT_STRING));
        EXPECT_EQ(cell.rows, 1);
        EXPECT_EQ(cell.cols, c.cols) << c.text;
        EXPECT_EQ(cell.size, c.size) << c.text;
        const char* p = static_cast<const char*>(cell.data);
        EXPECT_STREQ(p, c.text);
        // Starts at the terminator and runs to the end of the last word, so leftover bytes of the
        // buffer may not leak into the value.
        for (uint64_t k = std::strlen(c.text); k < cell.size * 8; k++) EXPECT_EQ(p[k], 0);
        EXPECT_EQ(b.data, nullptr);
        freeCell(cell);
    }
}

TEST(KStrList, OneStringBecomesStringValue) {
    KStrList l{};
    ASSERT_EQ(kstrlistAppend(&l, "hello"), 0);
    EXPECT_EQ(l.tableCapacity, 5u);
    EXPECT_EQ(l.poolCapacity, 1024u);
    ValueCell cell{};
    ASSERT_EQ(kstrlistToValue(&l, &cell, 1), 0);
    EXPECT_EQ(cell.flags, uint32_t(VT_STRING));
    EXPECT_EQ(cell.rows, 1);
    EXPECT_EQ(cell.cols, 6);
    EXPECT_EQ(cell.size, 1u);
    EXPECT_STREQ(static_cast<char*>(cell.data), "hello");
    EXPECT_EQ(l.table, nullptr);
    EXPECT_EQ(l.pool, nullptr);
    EXPECT_EQ(l.count, 0u);
    freeCell(cell);
}

TEST(KStrList, ThreeStringsBecomeColumnWithTableThenCharacters) {
    KStrList l{};
    ASSERT_EQ(kstrlistInit(&l, 2), 0);
    ASSERT_EQ(kstrlistAppend(&l, "ab"), 0);
    ASSERT_EQ(kstrlistAppendN(&l, "cdef", 1), 0); // only "c"
    ASSERT_EQ(kstrlistAppend(&l, ""), 0);
    EXPECT_EQ(l.tableCapacity, 3u); // ceil(2 x 1.5)
    ValueCell cell{};
    ASSERT_EQ(kstrlistToValue(&l, &cell, 3), 0);
    EXPECT_EQ(cell.flags, uint32_t(VT_STRARRAY));
    EXPECT_EQ(cell.rows, 3);
    EXPECT_EQ(cell.cols, 1);
    EXPECT_EQ(cell.size, 7u); // (48 + 6) / 8 rounded up
    const uint64_t* entries = static_cast<const uint64_t*>(cell.data);
    // Pairs of offset and length, the length including the terminator: "ab" is (0, 3), "c" is (3,
    // 2), "" is (5, 1). Offsets count from the first character, which follows the 48-byte table.
    const uint64_t expected[] = {0, 3, 3, 2, 5, 1};
    for (int k = 0; k < 6; k++) EXPECT_EQ(entries[k], expected[k]) << k;
    const char* chars = static_cast<const char*>(cell.data) + 48;
    // memcmp, since a string comparison would stop at the first terminator. The last two zeros are
    // padding up to 56 bytes.
    EXPECT_EQ(std::memcmp(chars, "ab\0c\0\0\0\0", 8), 0);
    freeCell(cell);
}

TEST(KStrList, ShapesAndRefusals) {
    KStrList l{};
    for (const char* s : {"a", "b", "c", "d", "e", "f"}) ASSERT_EQ(kstrlistAppend(&l, s), 0);
    EXPECT_EQ(l.tableCapacity, 8u); // 5, then ceil(7.5)
    ValueCell cell{};
    EXPECT_EQ(kstrlistToStringArray(&l, &cell, 0), ERR_INTERNAL);
    EXPECT_EQ(kstrlistToStringArray(&l, &cell, 4), ERR_INTERNAL); // 6 strings do not make 4 rows
    EXPECT_EQ(l.count, 6u);                                       // list left as it was
    // The refusals above must not consume the list, because this call converts the same six
    // strings into 2 x 3.
    ASSERT_EQ(kstrlistToStringArray(&l, &cell, 2), 0);
    EXPECT_EQ(cell.rows, 2);
    EXPECT_EQ(cell.cols, 3);
    freeCell(cell);

    KStrList empty{};
    EXPECT_EQ(kstrlistToColumn(&empty, &cell), ERR_INTERNAL);
    EXPECT_EQ(kstrlistAppend(nullptr, "a"), ERR_INTERNAL);
    EXPECT_EQ(kstrlistAppend(&empty, nullptr), ERR_INTERNAL);
}

TEST(KStrList, PoolGrowsByHalfOfNeed) {
    KStrList l{};
    ASSERT_EQ(kstrlistInitSized(&l, 1, 8), 0);
    ASSERT_EQ(kstrlistAppend(&l, "1234"), 0);
    ASSERT_EQ(kstrlistAppend(&l, "5678"), 0); // 5 + 5 > 8
    EXPECT_EQ(l.poolCapacity, 20u);           // ceil((8 + 4 + 1) x 1.5)
    EXPECT_EQ(l.tableCapacity, 2u);           // ceil(1 x 1.5)
    // The table holds offsets rather than pointers, so entries stay valid when growth moves the
    // pool.
    EXPECT_STREQ(l.pool + l.table[1].offset, "5678");
    kstrlistFree(&l);
    EXPECT_EQ(l.table, nullptr);
}

TEST(KStrVec, GrowsAndOwnsCopies) {
    KStrVec v{};
    EXPECT_EQ(kstrvecLast(&v), nullptr);
    char text[8] = "s0";
    for (int i = 0; i < 6; i++) {
        text[1] = char('0' + i);
        ASSERT_EQ(kstrvecAppend(&v, text), 0);
    }
    // All six appends used this one array; had the vector stored its address, every entry would
    // now read "sx".
    text[1] = 'x';
    EXPECT_EQ(v.capacity, 8u); // 5, then ceil(7.5)
    EXPECT_STREQ(kstrvecLast(&v), "s5");
    EXPECT_STREQ(v.data[0], "s0");
    EXPECT_EQ(kstrvecAppend(nullptr, "a"), ERR_INTERNAL);
    kstrvecFree(&v);
    EXPECT_EQ(v.data, nullptr);
    EXPECT_EQ(kstrvecLast(nullptr), nullptr);
}

TEST(KIntVec, PushGrowthAndShrink) {
    KIntVec v{};
    // Unlike the character buffer, this vector does not allocate on first use and must be
    // initialised before a push.
    EXPECT_EQ(kintvecPush(&v, 1), ERR_INTERNAL); // no data
    EXPECT_EQ(kintvecShrink(&v), nullptr);
    ASSERT_EQ(kintvecInitDefault(&v), 0);
    EXPECT_EQ(v.capacity, 8u);
    for (int i = 0; i < 9; i++) ASSERT_EQ(kintvecPush(&v, i * 10), 0);
    EXPECT_EQ(v.capacity, 14u); // ceil((8 + 1) x 1.5)
    // The returned pointer is still the vector's own block, released by kvecFree below; it must
    // not be freed separately.
    int32_t* a = kintvecShrink(&v);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(v.capacity, 9u);
    EXPECT_EQ(a[8], 80);
    kvecFree(&v);
    EXPECT_EQ(v.data, nullptr);
}

TEST(KPtrVec, ShrinkOnlyWhenPartlyFilled) {
    KPtrVec v{};
    ASSERT_EQ(kptrvecInit(&v, 10), 0);
    EXPECT_EQ(kptrvecShrink(&v), 0);
    EXPECT_EQ(v.capacity, 10u); // empty: left alone
    // Slots are written directly, so count has to be set by hand. The null entry counts as filled,
    // giving capacity 2.
    v.data[0] = &v;
    v.data[1] = nullptr;
    v.count = 2;
    EXPECT_EQ(kptrvecShrink(&v), 0);
    EXPECT_EQ(v.capacity, 2u);
    EXPECT_EQ(v.data[0], &v);
    // Releases the array only, not what the entries point to: the first one is the address of a
    // local variable.
    kvecFree(&v);
}

TEST(KString, DuplicatesAreBoundedAndZeroFilled) {
    // The size includes the terminator, so 4 leaves room for three characters.
    char* p = kstrDupSized("0123456789", 4);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "012");
    std::free(p);

    // Size 9 is rounded up to 16 bytes, and everything after the text must be zero.
    p = kstrDupPad8("abc", 9);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "abc");
    for (int k = 3; k < 16; k++) EXPECT_EQ(p[k], 0) << k; // 16 bytes, readable to the end under ASan
    std::free(p);

    p = kstrDup("copy");
    EXPECT_STREQ(p, "copy");
    std::free(p);
    EXPECT_EQ(kstrDup(nullptr), nullptr);
    EXPECT_EQ(kstrDupSized(nullptr, 8), nullptr);
    EXPECT_EQ(kstrDupSized("a", 0), nullptr);
}

TEST(KString, CopyIsBoundedBySize) {
    struct Case {
        const char* name;
        const char* src;
        uint64_t size;
        const char* expect;
        uint64_t copied;
    } cases[] = {
        {"size one writes only the terminator", "abc", 1, "", 0},
        {"fits with room", "abc", 8, "abc", 3},
        {"exact fit", "abc", 4, "abc", 3},
        {"cut to size minus one", "abcdef", 4, "abc", 3},
        {"empty source", "", 4, "", 0},
    };
    for (const Case& c : cases) {
        char dst[12];
        // The fill leaves no terminator in dst, so the string comparison relies on kstrCopy
        // writing one. With 12 bytes and sizes up to 8, dst[c.size] stays in range.
        std::memset(dst, 'Z', sizeof dst);
        EXPECT_EQ(kstrCopy(dst, c.src, c.size), c.copied) << c.name;
        EXPECT_STREQ(dst, c.expect) << c.name;
        EXPECT_EQ(dst[c.size], 'Z') << c.name; // nothing written at or past size
    }
    char one = 'Z';
    // With size 0 not even the terminator may be written.
    EXPECT_EQ(kstrCopy(&one, "abc", 0), 0u);
    EXPECT_EQ(one, 'Z');
}

TEST(MemBytes, CtrlZAndComparers) {
    // The literal is split because "\x1acd" would be read as one long hex escape.
    const char text[] = "ab\x1a" "cd";
    // Gives the index of the first Ctrl-Z, or the full length when none lies within it, as with
    // length 2 below.
    EXPECT_EQ(memLenToCtrlZ(text, 5), 2u);
    EXPECT_EQ(memLenToCtrlZ(text, 2), 2u);
    EXPECT_EQ(memLenToCtrlZ(text, 0), 0u);
    // Despite the name, 0 means equal and 1 means different.
    EXPECT_EQ(memEqualN("abc", "abd", 2), 0);
    EXPECT_EQ(memEqualN("abc", "abd", 3), 1);
    EXPECT_EQ(memEqualNoCase("AbC", "aBc", 3), 0);
    EXPECT_EQ(memEqualNoCase("AbC", "aBd", 3), 1);
}
