// Value helpers: string-array layout, readers' bounds, conversions, markers and imaginary-part trimming.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "state/callframe.h"
#include "values/valuecell.h"
#include "core/imagtrim.h"
#include "core/argmarker.h"
#include "state/execstate.h"

namespace {

// Builds cells of each kind, passes them to one helper and then checks the flags, orders, size and
// bytes that result. The small builders put malloc'd blocks into cells, and Freer releases
// whatever block a cell still owns when the scope ends. Sizes count 8-byte words, including the
// words that an array's orders or a string array's entries take up. A cell marked VF_STATIC
// borrows its block, so the tests on borrowed cells check whether the helper copied and then free
// the blocks by hand.
double* newDoubles(std::initializer_list<double> xs) {
    // The block has to come from malloc because the cells' blocks are released with free.
    auto* p = static_cast<double*>(malloc(xs.size() * sizeof(double)));
    std::copy(xs.begin(), xs.end(), p);
    return p;
}

ValueCell scalar(double x) {
    ValueCell c{};
    valSetScalar(&c, x);
    return c;
}

ValueCell matrix(int64_t r, int64_t cols, std::initializer_list<double> xs) {
    ValueCell c{};
    valSetMatrix(&c, newDoubles(xs), r, cols);
    return c;
}

// N-d array of the given orders, elements 1, 2, 3, ...
ValueCell ndArray(std::vector<double> orders) {
    uint64_t count = 1;
    // The conversion to an integer needs finite, non-negative orders, so a test that wants a NaN
    // order writes it into the finished block.
    for (double o : orders) count *= uint64_t(o);
    // The orders are stored as doubles ahead of the elements in one block: {1, 1, 2, 3} takes 4
    // words of orders and 6 of elements, 10 in all.
    auto* p = static_cast<double*>(malloc((orders.size() + count) * sizeof(double)));
    std::copy(orders.begin(), orders.end(), p);
    for (uint64_t k = 0; k < count; ++k) p[orders.size() + k] = double(k + 1);
    ValueCell c{};
    c.data = p;
    // For an N-d array rows holds the number of orders, not the first order, and cols stays 0.
    c.rows = int64_t(orders.size());
    c.size = orders.size() + count;
    c.flags = VT_ARRAY;
    return c;
}

ValueCell string(const char* s) {
    ValueCell c{};
    valSetStringDup(&c, s);
    return c;
}

// Keeps a pointer to the cell and looks at its flags and data only at scope end, so it also frees
// a block that a conversion put there after the guard was made. The guard must be declared after
// its cell, so that it is destroyed first.
struct Freer {
    ValueCell* c;
    ~Freer() {
        if (valOwnsBlock(c)) free(c->data);
    }
};

} // namespace

// ---------------------------------------------------------------- string arrays

struct StrArrayCase {
    const char* name;
    int64_t rows, cols;
    std::vector<const char*> strings;
    // Offsets count from the start of the character area, not of the block, and lengths include
    // the terminator.
    std::vector<StrArrayEntry> entries;
    uint64_t size;
};

class StringArrayLayout : public ::testing::TestWithParam<StrArrayCase> {};

TEST_P(StringArrayLayout, EntriesCharactersAndSize) {
    const StrArrayCase& k = GetParam();
    ValueCell c{};
    ASSERT_EQ(valSetStringArray(&c, k.rows, k.cols, k.strings.data()), 0);
    Freer f{&c};
    EXPECT_EQ(c.flags, uint32_t(VT_STRARRAY));
    EXPECT_EQ(c.size, k.size);
    const StrArrayEntry* e = valStrArrayEntries(&c);
    for (size_t i = 0; i < k.entries.size(); ++i) {
        EXPECT_EQ(e[i].offset, k.entries[i].offset) << i;
        EXPECT_EQ(e[i].length, k.entries[i].length) << i;
        // The entry table takes 16 bytes per element and the characters follow it. In the TwoByOne
        // case the second string starts at byte 32 + 3 = 35.
        const char* chars = static_cast<const char*>(c.data) + 16 * k.entries.size() + e[i].offset;
        EXPECT_STREQ(chars, k.strings[i]);
        EXPECT_STREQ(valStringElement(&c, i), k.strings[i]);
    }
}

// Each size is two words per entry plus the characters rounded up to whole words. TwoByOne has 4 +
// 1 = 5, since its 5 bytes fit one word; ExactWord has 4 + 2 = 6, since its 4 + 5 = 9 bytes spill
// into a second.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringArrayLayout,
    ::testing::Values(StrArrayCase{"OneEmptyString", 1, 1, {""}, {{0, 1}}, 3},
                      StrArrayCase{"TwoByOne", 2, 1, {"ab", "c"}, {{0, 3}, {3, 2}}, 5},
                      StrArrayCase{"ExactWord", 1, 2, {"abc", "defg"}, {{0, 4}, {4, 5}}, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringArray, TwoByOneCharactersFromByte32) {
    const char* s[] = {"ab", "c"};
    ValueCell c{};
    ASSERT_EQ(valSetStringArray(&c, 2, 1, s), 0);
    Freer f{&c};
    EXPECT_EQ(0, memcmp(static_cast<char*>(c.data) + 32, "ab\0c\0", 5));
}

TEST(StringArray, NoElementsIsEmptyErrorWithFlagsCleared) {
    ValueCell c{};
    // A type is set beforehand so that the check for 0 shows the failing call clearing it. The
    // strings pointer is null because with 0 x 3 elements there is nothing to read.
    c.flags = VT_MAT;
    EXPECT_EQ(valSetStringArray(&c, 0, 3, nullptr), ERR_MATRIX_EMPTY);
    EXPECT_EQ(c.flags, 0u);
}

TEST(StringArray, StringRoundTrip) {
    ValueCell c = string("hello");
    ASSERT_EQ(valStringToStrArray(&c), 0);
    EXPECT_EQ(c.flags, uint32_t(VT_STRARRAY));
    // Two words for the single entry and one for the 6 bytes of "hello" with its terminator. After
    // the way back the entry is gone and one word is left, with cols holding the 6 bytes.
    EXPECT_EQ(c.size, 2u + 1u);
    EXPECT_EQ(valStrArrayEntries(&c)[0].length, 6u);
    EXPECT_EQ(valStringLength(&c), 5);
    ASSERT_EQ(valStrArrayToString(&c), 0);
    Freer f{&c};
    EXPECT_EQ(c.flags, uint32_t(VT_STRING));
    EXPECT_EQ(c.cols, 6);
    EXPECT_EQ(c.size, 1u);
    EXPECT_STREQ(static_cast<char*>(c.data), "hello");
}

TEST(StringArray, StringToStrArrayRefusesNonString) {
    ValueCell c = scalar(1);
    EXPECT_EQ(valStringToStrArray(&c), ERR_TYPE_MISMATCH);
}

TEST(StringArray, BorrowedOneElementCopiedIntoOwnBlock) {
    const char* s[] = {"xyz"};
    ValueCell owner{};
    ASSERT_EQ(valSetStringArray(&owner, 1, 1, s), 0);
    // The struct copy shares the owner's block. VF_STATIC marks the view as a borrower, so the
    // conversion may not move the characters within that block and has to make its own.
    ValueCell view = owner;
    view.flags |= VF_STATIC;
    ASSERT_EQ(valStrArrayToString(&view), 0);
    EXPECT_NE(view.data, owner.data);
    EXPECT_STREQ(static_cast<char*>(view.data), "xyz");
    EXPECT_STREQ(valStringElement(&owner, 0), "xyz"); // the holder's block is untouched
    free(view.data);
    free(owner.data);
}

TEST(StringArray, StoreTakesOverOwnedSourceAndCopiesBorrowed) {
    const char* s[] = {"a", "bc"};
    ValueCell src{};
    ASSERT_EQ(valSetStringArray(&src, 1, 2, s), 0);
    void* block = src.data;
    ValueCell dst{};
    dst.flags = VF_SCALAR_STATIC; // released: its stale pointer is never freed or reallocated
    // An address that was never allocated: passing it to free or realloc would bring the test
    // down.
    dst.data = reinterpret_cast<void*>(0x10);
    ASSERT_EQ(valStoreStrArray(&dst, &src), 0);
    EXPECT_EQ(dst.data, block);
    EXPECT_EQ(dst.flags, uint32_t(VF_STATIC | VT_STRARRAY));
    // After the handover src carries all the ownership marks and dst holds the block, which is why
    // the block is freed once, through dst.
    EXPECT_EQ(src.flags & VF_OWNERSHIP, VF_OWNERSHIP);

    ValueCell copy{};
    copy.flags = VF_SCALAR_STATIC;
    ASSERT_EQ(valStoreStrArray(&copy, &dst), 0); // dst is a static holder: copied
    EXPECT_NE(copy.data, dst.data);
    EXPECT_STREQ(valStringElement(&copy, 1), "bc");
    free(copy.data);
    free(dst.data);
}

TEST(StringArray, ReplaceDataBoundsTheCopy) {
    const char* s[] = {"old"};
    ValueCell c{};
    ASSERT_EQ(valSetStringArray(&c, 1, 1, s), 0);
    c.flags |= VF_STATIC; // a member: replaced whatever the marks say
    // The limit of 4 counts the terminator, so only "abc" is copied. The size becomes 2 entry
    // words + 1 character word = 3, and the cell keeps its VF_STATIC mark.
    ASSERT_EQ(valReplaceStrArrayData(&c, "abcdef", 4), 0);
    EXPECT_EQ(c.size, 3u);
    EXPECT_EQ(valStrArrayEntries(&c)[0].length, 4u);
    EXPECT_STREQ(valStringElement(&c, 0), "abc");
    EXPECT_EQ(c.flags, uint32_t(VF_STATIC | VT_STRARRAY));
    free(c.data);
}

TEST(StringArray, PointersAndElementFallback) {
    const char* s[] = {"p", "q", "r"};
    ValueCell c{};
    ASSERT_EQ(valSetStringArray(&c, 3, 1, s), 0);
    Freer f{&c};
    char* out[3];
    EXPECT_EQ(valStrArrayPointers(&c, 3, 1, out), 3);
    EXPECT_STREQ(out[2], "r");
    EXPECT_STREQ(valStringElement(&c, 7), "p"); // beyond the count: element 0
    char* one = nullptr;
    EXPECT_EQ(valGetCString(&c, &one), 2);
    EXPECT_EQ(valElementCount(&c), 3);
}

// ---------------------------------------------------------------- readers

struct IntCase {
    const char* name;
    double x;
    int32_t expected;
};

class GetIntOfScalar : public ::testing::TestWithParam<IntCase> {};

TEST_P(GetIntOfScalar, TruncatesOrGivesIntMin) {
    ValueCell c = scalar(GetParam().x);
    int32_t out = 7;
    // The status is 0 even for a value that does not fit; only the INT32_MIN in out shows it. The
    // starting 7 is no expected value, so an output left unwritten would be noticed.
    ASSERT_EQ(valGetInt(&c, &out), 0);
    EXPECT_EQ(out, GetParam().expected);
}

// 2147483647.9 still fits because truncation comes first, but 2147483648.0 does not. Converting a
// double that is out of range to an integer is undefined in C++, so the reader needs its bounds
// check before the cast. The Min case shows that INT32_MIN can also be a genuine value.
INSTANTIATE_TEST_SUITE_P(
    Bounds, GetIntOfScalar,
    ::testing::Values(IntCase{"JustBelowLimit", 2147483647.9, 2147483647}, IntCase{"AtLimit", 2147483648.0, INT32_MIN},
                      IntCase{"NaN", std::nan(""), INT32_MIN}, IntCase{"BelowMin", -2147483648.5, INT32_MIN},
                      IntCase{"Min", -2147483648.0, INT32_MIN}, IntCase{"NegativeTruncatesUp", -2.9, -2},
                      IntCase{"Infinity", std::numeric_limits<double>::infinity(), INT32_MIN}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GetInt, ArraysOfOneElementOnly) {
    ValueCell one = ndArray({1, 1, 1});
    Freer f1{&one};
    int32_t out = 0;
    EXPECT_EQ(valGetInt(&one, &out), 0);
    EXPECT_EQ(out, 1);
    // The element count is the product of the orders, 1 x 2 = 2, so this is refused although its
    // leading order is 1.
    ValueCell two = ndArray({1, 2});
    Freer f2{&two};
    EXPECT_EQ(valGetInt(&two, &out), -1);
    ValueCell s = string("ab");
    Freer f3{&s};
    EXPECT_EQ(valGetInt(&s, &out), -1);
}

struct SizeCase {
    const char* name;
    double x;
    int32_t status;
    uint64_t expected;
};

class PositiveSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PositiveSize, RefusesNonPositiveAndNonFinite) {
    const SizeCase& k = GetParam();
    ValueCell c = scalar(k.x);
    uint64_t out = 99;
    EXPECT_EQ(valGetPositiveSize(&c, &out), k.status);
    // A refusal must leave the output as it was, which the starting 99 makes visible.
    EXPECT_EQ(out, k.status == 0 ? k.expected : 99u);
}

// 1e20 is finite and positive but above the largest 64-bit value, about 1.8e19, so it needs a
// bound of its own. 2.7 is truncated to 2.
INSTANTIATE_TEST_SUITE_P(
    Bounds, PositiveSize,
    ::testing::Values(SizeCase{"Zero", 0.0, -1, 0}, SizeCase{"MinusOne", -1.0, -1, 0},
                      SizeCase{"NaN", std::nan(""), -1, 0},
                      SizeCase{"Infinity", std::numeric_limits<double>::infinity(), -1, 0},
                      SizeCase{"Beyond64Bits", 1e20, -1, 0}, SizeCase{"Fraction", 2.7, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Readers, DoubleReadersAcceptTheirKinds) {
    double x = 0;
    ValueCell m = matrix(1, 2, {4, 5});
    Freer fm{&m};
    EXPECT_EQ(valGetDouble(&m, &x), 0);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(valGetSingleDouble(&m, &x), -1); // two elements

    ValueCell empty{};
    ASSERT_EQ(valSetEmptyMatrix(&empty), 0);
    Freer fe{&empty};
    // A known value goes in first, to show that the refused read does not touch it.
    x = 3;
    EXPECT_EQ(valGetDouble(&empty, &x), -1);
    EXPECT_EQ(x, 3);

    // The block holds the real part 1 and then the imaginary part 2. The orders describe one
    // element only, so the size and the complex flag are set by hand.
    ValueCell cplx = matrix(1, 1, {1, 2});
    cplx.size = 2;
    cplx.flags |= VF_COMPLEX;
    Freer fc{&cplx};
    EXPECT_EQ(valGetSingleDouble(&cplx, &x), -1);

    ValueCell arr = ndArray({1, 1});
    Freer fa{&arr};
    EXPECT_EQ(valGetSingleDouble(&arr, &x), 0);
    EXPECT_EQ(x, 1);

    int32_t err = 0;
    EXPECT_EQ(valElementAsDouble(&m, 1, &err), 5);
    // An index beyond the 2 elements falls back to the first word, and err stays 0, so a caller
    // cannot learn from err that the index was too large.
    EXPECT_EQ(valElementAsDouble(&m, 9, &err), 4); // beyond the size: word 0
    EXPECT_EQ(err, 0);
    ValueCell s = string("x");
    Freer fs{&s};
    EXPECT_EQ(valAsDouble(&s, &err), 0.0);
    EXPECT_EQ(err, 1);
}

TEST(Readers, ToCStringBounds) {
    // Room for the longest text and its terminator, then 16 guard bytes of 'z' that must survive
    // the call.
    std::vector<char> dest(VAL_CSTRING_MAX + 1 + 16, 'z');
    std::string big(2000, 'q');
    ValueCell s = string(big.c_str());
    Freer fs{&s};
    valToCString(dest.data(), &s);
    EXPECT_EQ(strlen(dest.data()), VAL_CSTRING_MAX);
    EXPECT_EQ(dest[VAL_CSTRING_MAX + 1], 'z'); // nothing written past the terminator

    const char* parts[] = {"first", "second"};
    ValueCell sa{};
    ASSERT_EQ(valSetStringArray(&sa, 2, 1, parts), 0);
    Freer fa{&sa};
    valToCString(dest.data(), &sa);
    EXPECT_STREQ(dest.data(), "first");

    ValueCell x = scalar(0);
    // The scalar's 8 value bytes are read as characters. All of them are in use here, so the
    // terminator has to be added by the reader as a ninth byte.
    memcpy(&x.value, "abcdefgh", 8);
    valToCString(dest.data(), &x);
    EXPECT_STREQ(dest.data(), "abcdefgh");

    ValueCell none{};
    // A matrix without a block still has to write an empty string, since dest holds the text of
    // the call before.
    none.flags = VT_MAT;
    valToCString(dest.data(), &none);
    EXPECT_STREQ(dest.data(), "");
}

TEST(Readers, ToCStrGivesStringTextOrFlagsMissing) {
    int32_t err = 0;
    ValueCell s = string("txt");
    Freer fs{&s};
    EXPECT_STREQ(valToCStr(nullptr, &s, &err), "txt");
    EXPECT_EQ(err, 0);
    ValueCell x = scalar(2);
    EXPECT_EQ(valToCStr(nullptr, &x, &err), nullptr);
    EXPECT_EQ(err, 1);
}

// ---------------------------------------------------------------- conversions

TEST(Conversions, ArrayToMatrix) {
    struct Case {
        std::vector<double> orders;
        int32_t status;
        int64_t rows, cols;
    };
    // Leading orders of 1 are dropped until two are left, so {1, 1, 2, 3} becomes 2 x 3. {2, 2, 2}
    // has no such order to drop and is refused, and the single order {5} becomes a row, 1 x 5.
    const Case cases[] = {
        {{1, 1, 2, 3}, 0, 2, 3},
        {{2, 2, 2}, ERR_ARRAY_HAS_TOO_MANY, 0, 0},
        {{5}, 0, 1, 5},
        {{4, 2}, 0, 4, 2},
    };
    for (const Case& k : cases) {
        ValueCell c = ndArray(k.orders);
        Freer f{&c};
        void* before = c.data;
        ASSERT_EQ(valArrayToMatrix(&c), k.status);
        if (k.status != 0) {
            // A refused array keeps its block and its type, so the caller can go on using it.
            EXPECT_EQ(c.data, before);
            EXPECT_EQ(valType(&c), uint32_t(VT_ARRAY));
            continue;
        }
        EXPECT_EQ(c.flags, uint32_t(VT_MAT));
        EXPECT_EQ(c.rows, k.rows);
        EXPECT_EQ(c.cols, k.cols);
        EXPECT_EQ(c.size, uint64_t(k.rows * k.cols));
        // The matrix has no orders in its block, so element 1 must now be at word 0. Checking the
        // last one too, 6 for the 2 x 3 case, shows that all the elements moved down.
        EXPECT_EQ(static_cast<double*>(c.data)[0], 1.0);
        EXPECT_EQ(static_cast<double*>(c.data)[k.rows * k.cols - 1], double(k.rows * k.cols));
    }
}

TEST(Conversions, ArrayToMatrixRefusesNaNLeadingOrder) {
    ValueCell c = ndArray({1, 2, 2});
    // NaN is neither equal to 1 nor greater than 1, so a check written as "greater than 1" would
    // drop this order as if it were 1.
    static_cast<double*>(c.data)[0] = std::nan("");
    Freer f{&c};
    EXPECT_EQ(valArrayToMatrix(&c), ERR_ARRAY_HAS_TOO_MANY);
}

TEST(Conversions, StringToCharElement) {
    struct Case {
        const char* text;
        const char bytes[8];
    };
    // The first 8 bytes of the text become the one element: shorter text is filled with zeros, and
    // "abcdefghij" is cut after 'h' with no terminator. That is why the bytes are compared with
    // memcmp and not as strings.
    const Case cases[] = {
        {"abc", {'a', 'b', 'c', 0, 0, 0, 0, 0}},
        {"abcdefghij", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}},
        {"", {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        ValueCell c = string(k.text);
        ASSERT_EQ(valStringToCharElement(&c), 0);
        Freer f{&c};
        EXPECT_EQ(c.flags, uint32_t(VT_MAT)) << k.text;
        EXPECT_EQ(c.rows, 1);
        EXPECT_EQ(c.cols, 1);
        EXPECT_EQ(c.size, 1u);
        EXPECT_EQ(0, memcmp(c.data, k.bytes, 8)) << k.text;
    }
}

TEST(Conversions, CharElementOfBorrowedShortStringCopies) {
    // A borrowed block with garbage after the terminator: the holder's bytes must stay as they are.
    char* held = static_cast<char*>(malloc(8));
    memcpy(held, "ab\0XXXXX", 8);
    ValueCell view{};
    // The length 3 covers "ab" and its terminator; the five X bytes lie beyond the text and must
    // come out as zeros in the copy.
    valSetString(&view, held, 3);
    view.flags |= VF_STATIC;
    ASSERT_EQ(valStringToCharElement(&view), 0);
    EXPECT_NE(view.data, held);
    EXPECT_EQ(0, memcmp(view.data, "ab\0\0\0\0\0\0", 8));
    EXPECT_EQ(0, memcmp(held, "ab\0XXXXX", 8));
    EXPECT_TRUE(valOwnsBlock(&view));
    free(view.data);
    free(held);
}

TEST(Conversions, ScalarToMatrixAndArray) {
    ValueCell m = scalar(2.5);
    ASSERT_EQ(valScalarToMatrix(&m), 0);
    Freer fm{&m};
    EXPECT_EQ(m.flags, uint32_t(VT_MAT));
    EXPECT_EQ(static_cast<double*>(m.data)[0], 2.5);
    ValueCell a = scalar(4);
    ASSERT_EQ(valScalarToArray(&a), 0);
    Freer fa{&a};
    EXPECT_EQ(a.flags, uint32_t(VT_ARRAY));
    // One word for the single order, 1, and one for the element, 4.
    EXPECT_EQ(a.size, 2u);
    EXPECT_EQ(static_cast<double*>(a.data)[0], 1.0);
    EXPECT_EQ(static_cast<double*>(a.data)[1], 4.0);
}

TEST(Setters, FlagsAndSpecialValues) {
    ValueCell m{};
    valSetMissing(&m);
    EXPECT_EQ(m.flags, VF_SCALAR_STATIC);
    // This pattern and the one for the empty matrix below are both NaNs, which differ only in
    // their low 32 bits. NaN never compares equal, so only the bits can tell them apart.
    EXPECT_EQ(std::bit_cast<uint64_t>(m.value), 0x7fffffff00000000ull);
    ValueCell e{};
    ASSERT_EQ(valSetEmptyMatrix(&e), 0);
    Freer fe{&e};
    EXPECT_EQ(e.flags, 0x4006u);
    EXPECT_EQ(std::bit_cast<uint64_t>(*static_cast<double*>(e.data)), 0x7fffffff0000ffffull);
    ValueCell s{};
    // The return value counts the 9 characters and the terminator, while size counts words: 10
    // bytes take 2.
    EXPECT_EQ(valSetStringDup(&s, "123456789"), 10u);
    Freer fs{&s};
    EXPECT_EQ(s.size, 2u);
    EXPECT_EQ(s.flags, uint32_t(VT_STRING));
    EXPECT_EQ(static_cast<char*>(s.data)[15], 0); // zero-filled to the word
}

// ---------------------------------------------------------------- argument markers

TEST(ArgMarkers, TakeOnlyRealMarkers) {
    ValueCell marker{};
    valMakeMarker(&marker, 1234);
    EXPECT_EQ(marker.flags, VF_MARKER);

    // Each of these three cells misses the marker form in one way: a flag removed, a flag added,
    // or the right flags over an ordinary number. The last shows that the value is checked as well
    // as the flags. A cell that is not a marker must keep its flags.
    ValueCell complexOnly = marker;
    complexOnly.flags &= ~VF_EMPTY;
    ValueCell reference = marker;
    reference.flags |= VF_REFERENCE;
    ValueCell ordinary = scalar(3.0);
    ordinary.flags = VF_MARKER;
    for (ValueCell* c : {&complexOnly, &reference, &ordinary}) {
        uint32_t before = c->flags;
        EXPECT_EQ(valTakeArgMarker(c), 0);
        EXPECT_EQ(c->flags, before);
    }
    EXPECT_EQ(valTakeArgMarker(&marker), 1234);
    // Taking a marker turns its cell into a plain scalar, so the same marker cannot be taken
    // twice.
    EXPECT_EQ(marker.flags, VF_SCALAR_STATIC);
    EXPECT_EQ(valTakeArgMarker(&marker), 0); // now a plain scalar
}

TEST(ArgMarkers, FindCountsArgumentsAboveTheMarker) {
    constexpr int32_t kCode = 1500;
    CallFrame frame{};
    frame.top = 2;
    ValueCell stack[10]{};
    // cells 3: marker of another built-in, 4: our marker, 5-6: arguments
    valMakeMarker(&stack[3], 999);
    valMakeMarker(&stack[4], kCode);
    stack[5] = scalar(1);
    stack[6] = scalar(2);
    // The search goes down from cell 6 and meets the marker at 4, so 6 - 4 = 2 arguments lie above
    // it.
    EXPECT_EQ(valFindArgMarker(1, 3, kCode, &frame, stack, 6), 2);
    EXPECT_EQ(stack[4].flags, VF_SCALAR_STATIC);

    // A marker of another code met first is consumed and the search goes on (to fail here).
    valMakeMarker(&stack[4], 999);
    // Cells 4 and 3 now both carry code 999. Each is consumed in turn, and the search stops above
    // the frame's top, cell 2, with -1.
    EXPECT_EQ(valFindArgMarker(1, 3, kCode, &frame, stack, 6), -1);
    EXPECT_EQ(stack[4].flags, VF_SCALAR_STATIC);
    EXPECT_EQ(stack[3].flags, VF_SCALAR_STATIC);
}

TEST(ArgMarkers, NothingAboveFrameTopReadsNoCell) {
    CallFrame frame{};
    // The frame's top equals the top index passed in, so the range to search is empty.
    frame.top = 5;
    // A null stack proves that no cell is read.
    EXPECT_EQ(valFindArgMarker(1, 3, 77, &frame, nullptr, 5), -1);
}

// ---------------------------------------------------------------- imaginary parts

TEST(DropZeroImag, InclusiveBoundAndNaN) {
    struct Case {
        const char* name;
        std::vector<double> imag;
        int32_t trimmed;
    };
    // The imaginary part is dropped as a whole or not at all. A size of exactly 1e-14 still counts
    // as zero, one element of 2e-14 keeps all three, and a NaN does not keep the part because it
    // does not compare greater than the bound.
    const Case cases[] = {
        {"AtBound", {0, 1e-15, -1e-14}, 1},
        {"AboveBound", {0, 2e-14, 0}, 0},
        {"NaNTrimmed", {0, std::nan(""), 0}, 1},
    };
    auto* exec = new ExecState{};
    exec->linalg.imagTol = 1e-14;
    for (const Case& k : cases) {
        // The three real parts come first and the three imaginary parts after them, so trimming
        // leaves the real parts in place and halves the size from 6 to 3.
        ValueCell c = matrix(1, 3, {1, 2, 3, k.imag[0], k.imag[1], k.imag[2]});
        c.size = 6;
        c.flags |= VF_COMPLEX;
        Freer f{&c};
        EXPECT_EQ(matDropZeroImag(exec, &c), k.trimmed) << k.name;
        EXPECT_EQ(valIsComplex(&c), !k.trimmed) << k.name;
        EXPECT_EQ(c.size, k.trimmed ? 3u : 6u) << k.name;
        EXPECT_EQ(static_cast<double*>(c.data)[2], 3.0);
    }
    delete exec;
}

TEST(DropZeroImag, BorrowedBlockIsCopiedAndArraysKeepOrders) {
    auto* exec = new ExecState{};
    // The swap hands back the tolerance it replaces, which is 0 in a fresh state.
    EXPECT_EQ(swapImagTolerance(exec, 1e-14), 0.0);
    // This block is on the stack, so it must never reach free or realloc; VF_STATIC on the view
    // makes the trim copy the real parts 7 and 8 into a new block.
    double held[4] = {7, 8, 0, 0};
    ValueCell view{};
    valSetMatrix(&view, held, 1, 2);
    view.size = 4;
    view.flags |= VF_COMPLEX | VF_STATIC;
    EXPECT_EQ(matDropZeroImag(exec, &view), 1);
    EXPECT_NE(view.data, static_cast<void*>(held));
    EXPECT_TRUE(valOwnsBlock(&view));
    free(view.data);

    ValueCell arr{};
    // Two orders, 1 and 2, then the real parts 5 and 6, then the imaginary parts 0 and 1e-20.
    // Trimming must leave the orders in the count, so the size becomes 2 + 2 = 4 and word 3 is
    // still 6.
    arr.data = newDoubles({1, 2, 5, 6, 0, 1e-20});
    arr.rows = 2;
    arr.size = 6;
    arr.flags = VT_ARRAY | VF_COMPLEX;
    EXPECT_EQ(arrayDropZeroImag(exec, &arr), 1);
    EXPECT_EQ(arr.size, 4u);
    EXPECT_EQ(static_cast<double*>(arr.data)[3], 6.0);
    free(arr.data);
    delete exec;
}
