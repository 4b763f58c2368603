// The sort layer: comparators of numbers and texts, the heapsort with positions and its tie
// order, sorts into positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "values/valuecell.h"
#include "matrix/sort/sortlayer.h"

namespace {

// Both values are NaNs, so == and < cannot tell them apart. The comparators have to look at the
// bits.
const double kMissing = std::bit_cast<double>(0x7FFFFFFF00000000ull);
const double kDefaultNan = std::bit_cast<double>(0xFFF8000000000000ull);

// Packs up to eight characters into the bytes of a double, padded with zeros. A text of eight or
// more characters fills all the bytes and has no terminator.
double text8(const char* s) {
    char b[8] = {};
    std::memcpy(b, s, std::strlen(s) < 8 ? std::strlen(s) : 8);
    double d;
    std::memcpy(&d, b, 8);
    return d;
}

// A comparator promises only the sign of its result, so results are reduced to -1, 0 or 1 before
// they are compared.
int sign(int x) { return (x > 0) - (x < 0); }

} // namespace

// Numbers rank the default NaN first, then missing, then all ordinary values, even -1e308. For
// texts both NaNs mean missing, so they are equal there and come before any text. The case "a["
// against "A{" also guards the folding: the two codes, 91 and 123, differ by 32 just as the cases
// of a letter do, so folding more than letters would make them equal.
TEST(SortLayer, ComparatorsOrderTextsAndMissing) {
    struct Case {
        SortComparator cmp;
        double a, b;
        int want;
    } cases[] = {
        {sortCompareChar8, text8("ab"), text8("abc"), -1},
        {sortCompareChar8, kMissing, text8("a"), -1},
        {sortCompareChar8, kMissing, kDefaultNan, 0},
        {sortCompareChar8Bytes, text8("\xe9"), text8("z"), 1}, // bytes compare unsigned
        {sortCompareChar8NoCase, text8("abc"), text8("ABC"), 0},
        {sortCompareChar8NoCase, text8("a["), text8("A{"), -1}, // '[' < '{' once folded
        {sortCompareNumeric, kDefaultNan, kMissing, -1},
        {sortCompareNumeric, kMissing, -1e308, -1},
        {sortCompareNumeric, 3.0, 3.0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(c.cmp(&c.a, &c.b)), c.want);
        // Swapping the operands must flip the sign. A comparator that breaks this gives a sort no
        // consistent order.
        EXPECT_EQ(sign(c.cmp(&c.b, &c.a)), -c.want);
    }
    // The length counts the terminator, so "ab" has 3. The byte 0xff must rank above 'a', which
    // fails if characters are compared as signed.
    SortTextRef ab{"ab", 3}, abc{"abc", 4}, hi{"\xff", 2};
    EXPECT_LT(sortCompareStrings(&ab, &abc), 0);
    EXPECT_GT(sortCompareStrings(&hi, &abc), 0);
    EXPECT_EQ(sortCompareStrings(&ab, &ab), 0);
}

// The arrays are 1-based: slot 0 is not sorted and n does not count it. The heapsort is not
// stable, and the order it leaves ties in is part of what is tested.
TEST(SortLayer, HeapSortWithIndexFollowsTheHeapsortOnTies) {
    // Two equal keys: the heapsort exchanges them.
    double k2[3] = {0, 5, 5};
    int64_t p2[3] = {0, 1, 2};
    EXPECT_EQ(heapSortWithIndex(k2, p2, 2, sortCompareNumeric), HEAPSORT_DONE);
    EXPECT_EQ(p2[1], 2);
    EXPECT_EQ(p2[2], 1);

    // Many ties: the same positions as heapSort moving whole records.
    std::mt19937 gen(3);
    // Keys come from six values, 0 to 4 and missing, so 300 of them are bound to tie often.
    std::uniform_int_distribution<int> d(0, 4);
    const int64_t n = 300;
    std::vector<double> keys(n + 1);
    std::vector<int64_t> pos(n + 1);
    std::vector<SortKeyRecord> recs(n + 1);
    for (int64_t i = 1; i <= n; i++) {
        keys[i] = d(gen) == 0 ? kMissing : double(d(gen));
        pos[i] = i;
        // The key is the first member of the record, so the same comparator can be handed a
        // pointer to a whole record or to a bare double.
        recs[i] = {keys[i], 0, i};
    }
    heapSortWithIndex(keys.data(), pos.data(), n, sortCompareNumeric);
    heapSort(recs.data(), n, sizeof(SortKeyRecord), sortCompareNumeric);
    for (int64_t i = 1; i <= n; i++) {
        EXPECT_EQ(pos[i], recs[i].position) << i;
        // Bits are compared because a missing value is a NaN and does not equal itself.
        EXPECT_EQ(std::bit_cast<uint64_t>(keys[i]), std::bit_cast<uint64_t>(recs[i].key));
    }
}

// The values are overwritten by the 1-based positions they came from. Sorted, the input is default
// NaN, missing, 10, 20, 30, which were elements 5, 2, 3, 4 and 1.
TEST(SortLayer, SortIndexDoublesGivesPositionsOfTheOrder) {
    std::vector<double> v = {30, kMissing, 10, 20, kDefaultNan};
    ASSERT_EQ(sortIndexDoubles(v.data(), int64_t(v.size())), 0);
    const std::vector<double> want = {5, 2, 3, 4, 1};
    EXPECT_EQ(v, want);
    std::vector<double> s = {2, kMissing, kDefaultNan, -1};
    // This sort leaves the values themselves, and unlike the heapsorts it takes a 0-based array.
    sortDoubles(s.data(), 4);
    EXPECT_EQ(std::bit_cast<uint64_t>(s[0]), std::bit_cast<uint64_t>(kDefaultNan));
    EXPECT_EQ(std::bit_cast<uint64_t>(s[1]), std::bit_cast<uint64_t>(kMissing));
    EXPECT_EQ(s[2], -1);
    EXPECT_EQ(s[3], 2);
}

// The rows are ordered by the real parts of column 0, and the same permutation moves the imaginary
// block. Had that block been sorted by its own values, -3 would come first instead of -1.
TEST(SortLayer, ComplexRowsCarryTheirImaginaryParts) {
    const double data[] = {3, 30, 1, 10, 2, 20, /* imaginary */ -3, -30, -1, -10, -2, -20};
    ValueCell x{};
    valSetMatrix(&x, memDup(data, sizeof data), 3, 2);
    x.flags |= VF_COMPLEX;
    // The size counts both blocks, 2 * 3 * 2 = 12 words, while rows and cols describe only one of
    // them.
    x.size = 12;
    ASSERT_EQ(sortMatrixRows(nullptr, nullptr, &x, 0, {false, false}), 0);
    const double want[] = {1, 10, 2, 20, 3, 30, -1, -10, -2, -20, -3, -30};
    const auto* d = static_cast<const double*>(x.data);
    for (int i = 0; i < 12; i++) EXPECT_EQ(d[i], want[i]) << i;
    std::free(x.data);
}

// Column 1 is the key, so "a", "b", "c" put the rows in the order two, three, one.
TEST(SortLayer, StringArrayRowsAreLaidOutCompactlyInTheNewOrder) {
    // A 3x2 array whose texts lie out of order with a gap: rows {"one","c"}, {"two","a"}, {"three","b"}.
    const char* texts[] = {"one", "c", "two", "a", "three", "b"};
    const uint64_t offsets[] = {40, 0, 20, 10, 30, 50};
    // Each of the six entries takes 16 bytes, and the character area starts right after them. The
    // offsets count from the start of that area, not of the block.
    const uint64_t table = 6 * 16, chars = 64;
    auto* block = static_cast<char*>(std::calloc(1, table + chars));
    auto* e = reinterpret_cast<StrArrayEntry*>(block);
    for (int i = 0; i < 6; i++) {
        // Lengths include the terminator, so adding up lengths gives the next free offset in a
        // compact layout.
        e[i] = {offsets[i], std::strlen(texts[i]) + 1};
        std::memcpy(block + table + offsets[i], texts[i], e[i].length);
    }
    ValueCell x{};
    x.flags = VT_STRARRAY;
    x.data = block;
    x.rows = 3;
    x.cols = 2;
    x.size = (table + chars) / 8;
    // The second pass gets the array already sorted and compact, and has to leave it so by the
    // other sorting method.
    for (bool heap : {false, true}) {
        ASSERT_EQ(sortStringArrayRows(nullptr, nullptr, &x, 1, {true, heap}), 0);
        const auto* s = valStrArrayEntries(&x);
        const char* c = valStrArrayChars(&x);
        const char* want[] = {"two", "a", "three", "b", "one", "c"};
        uint64_t offset = 0;
        for (int i = 0; i < 6; i++) {
            EXPECT_EQ(s[i].offset, offset) << i;
            EXPECT_STREQ(c + s[i].offset, want[i]) << i;
            offset += s[i].length;
        }
        // The texts take 4+2+6+2+4+2 = 20 bytes, so with the 96 bytes of the table 116 are in use,
        // and the size must shrink from the original 160 bytes.
        EXPECT_EQ(x.size, valWordsFor(table + offset));
    }
    // The block is released through the cell, which is where the current one is found after the
    // sorts.
    std::free(x.data);
}

namespace {

// The orders as first written, through the C library: the inline comparisons must agree with them.
int topClass(double x) {
    // The top 16 bits without the sign decide the class. The default NaN gives 0x7ff8 and class 0,
    // missing gives 0x7fff and class 1, and infinity gives 0x7ff0, which still counts as a number,
    // class 2.
    const uint32_t t = uint32_t(std::bit_cast<uint64_t>(x) >> 48) & 0x7fff;
    return t == 0x7ff8 ? 0 : (t > 0x7ff0 ? 1 : 2);
}
// Classes are compared first and only numbers go on to <. Two NaNs of one class are equal whatever
// their bits, and so are 0.0 and -0.0.
int referenceNumeric(const void* pa, const void* pb) {
    double a, b;
    std::memcpy(&a, pa, 8);
    std::memcpy(&b, pb, 8);
    if (topClass(a) != topClass(b)) return topClass(a) < topClass(b) ? -1 : 1;
    if (topClass(a) != 2) return 0;
    return a < b ? -1 : (b < a ? 1 : 0);
}
// Returns 2 when neither text is missing, a value no comparison here yields, so the callers know
// they must compare the characters themselves.
int referenceMissing(const void* pa, const void* pb) {
    double a, b;
    std::memcpy(&a, pa, 8);
    std::memcpy(&b, pb, 8);
    const bool ma = topClass(a) < 2, mb = topClass(b) < 2; // the NaN classes are the missing texts
    return ma || mb ? (ma == mb ? 0 : (ma ? -1 : 1)) : 2;
}
// strncmp stops at the terminator, so texts that differ only behind it are equal.
int referenceText8(const void* a, const void* b) {
    const int m = referenceMissing(a, b);
    return m != 2 ? m : std::strncmp(static_cast<const char*>(a), static_cast<const char*>(b), 8);
}
// memcmp looks at all eight bytes, so what stands behind the terminator decides as well.
int referenceBytes(const void* a, const void* b) {
    const int m = referenceMissing(a, b);
    return m != 2 ? m : std::memcmp(a, b, 8);
}

} // namespace

TEST(SortLayer, InlineHeapsortsKeepTheOrderOfTiesNanAndMissing) {
    // Few distinct keys, so that ties abound: numbers with both zeros and an infinity, the default
    // NaN, the missing value, another NaN; texts with shared prefixes, a byte after the terminator,
    // a high byte and the missing text.
    const double numbers[] = {0.0, -0.0, 1, -1, 1e308 * 10, kDefaultNan, kMissing,
                              std::bit_cast<double>(0x7ff4000000000000ull), 2.5};
    // Equal to "ab" for referenceText8, but greater for referenceBytes because of the 'x' behind
    // the terminator.
    char tail[8] = {'a', 'b', 0, 'x'};
    double tailed;
    std::memcpy(&tailed, tail, 8);
    const double texts[] = {text8("ab"), text8("abc"), tailed, text8("\xe9"), text8("b"), kMissing, text8("")};
    struct Case {
        // The kind selects the inline comparison, and the reference is the comparator it has to
        // agree with.
        SortKeyKind kind;
        SortComparator reference;
        const double* pool;
        int poolSize;
    } cases[] = {
        {SortKeyKind::Numeric, referenceNumeric, numbers, 9},
        {SortKeyKind::Char8, referenceText8, texts, 7},
        {SortKeyKind::Char8Bytes, referenceBytes, texts, 7},
    };
    std::mt19937 gen(11);
    for (const Case& c : cases) {
        for (int64_t n : {2, 3, 17, 500}) {
            std::uniform_int_distribution<int> pick(0, c.poolSize - 1);
            std::vector<double> want(size_t(n) + 1), got;
            std::vector<int64_t> wantPos(size_t(n) + 1), gotPos;
            for (int64_t i = 1; i <= n; i++) want[size_t(i)] = c.pool[pick(gen)], wantPos[size_t(i)] = i;
            // The copies are taken before the reference sort, which reorders want and wantPos in
            // place.
            got = want;
            gotPos = wantPos;
            std::vector<double> plain = want;
            heapSortWithIndex(want.data(), wantPos.data(), n, c.reference);
            sortHeapKeysWithIndex(got.data(), gotPos.data(), n, c.kind);
            sortHeapKeys(plain.data(), n, c.kind);
            for (int64_t i = 1; i <= n; i++) {
                EXPECT_EQ(gotPos[size_t(i)], wantPos[size_t(i)]) << int(c.kind) << " n=" << n << " i=" << i;
                // Comparing bits also tells 0.0 from -0.0 and one NaN from another. These tie in
                // the order, so their places show which of the tied keys was moved.
                EXPECT_EQ(std::bit_cast<uint64_t>(got[size_t(i)]), std::bit_cast<uint64_t>(want[size_t(i)]));
                EXPECT_EQ(std::bit_cast<uint64_t>(plain[size_t(i)]), std::bit_cast<uint64_t>(want[size_t(i)]));
            }
        }
    }
}

// Where no keys tie, there is only one sorted order and any method must give it. With ties the
// result depends on the exchanges the heapsort makes, so only the heapsort can reproduce it.
TEST(SortLayer, HeapRowSortTakesTheParallelSortOnlyWhereTheOrderIsUnique) {
    // Distinct keys (one order), tied keys, both zeros, a NaN: the result is the heapsort's.
    const double nan = std::bit_cast<double>(0x7ff4000000000000ull);
    const std::vector<std::vector<double>> keyCases = {
        {5, 3, 9, 1, -2, 7}, {2, 1, 2, 1, 2, 1}, {0.0, -0.0, 1, 0.0, -0.0}, {3, nan, 1, kMissing, 2}};
    for (const auto& keys : keyCases)
        for (int64_t cols : {1, 2}) {
            const int64_t n = int64_t(keys.size());
            std::vector<SortKeyRecord> recs(size_t(n) + 1);
            std::vector<double> data;
            for (int64_t i = 0; i < n; i++) {
                // Records are 1-based for heapSort, but the position stored is the 0-based row.
                recs[size_t(i) + 1] = {keys[size_t(i)], 0, i};
                data.push_back(keys[size_t(i)]);
                // The second column carries the original row number, which makes the order of tied
                // rows visible. With one column, rows with bit-equal keys look the same.
                if (cols == 2) data.push_back(double(i));
            }
            heapSort(recs.data(), n, sizeof(SortKeyRecord), referenceNumeric);
            ValueCell x{};
            valSetMatrix(&x, memDup(data.data(), data.size() * 8), n, cols);
            // The second option asks for the heapsort's order, as in the string array test above.
            ASSERT_EQ(sortMatrixRows(nullptr, nullptr, &x, 0, {false, true}), 0);
            const auto* d = static_cast<const double*>(x.data);
            for (int64_t i = 0; i < n; i++) {
                EXPECT_EQ(std::bit_cast<uint64_t>(d[i * cols]), std::bit_cast<uint64_t>(recs[size_t(i) + 1].key));
                if (cols == 2) { EXPECT_EQ(d[i * cols + 1], double(recs[size_t(i) + 1].position)) << i; }
            }
            std::free(x.data);
        }
}

TEST(SortLayer, HeapOrderRecordsAreTheHeapsortsForEveryKind) {
    // sorthcc, sortindc and rankindx take the parallel sort only where no two keys compare equal:
    // distinct keys (the parallel result stands), ties, both zeros, NaN, missing values and texts
    // that differ only after their terminator (ties for strncmp, distinct bytes) go back to the
    // heapsort. Every result is the reference heapsort's.
    std::mt19937 gen(5);
    std::vector<double> distinctNumbers, distinctTexts;
    // Steps of 1.5 keep all 6000 numbers different, so no tie sends this case back to the
    // heapsort.
    for (int i = 0; i < 6000; i++) distinctNumbers.push_back(double(i) * 1.5 - 700.25);
    for (int i = 0; i < 6000; i++) {
        // The three letters are the digits of i in base 26, so every text is different before its
        // terminator. With i below 6000 the third letter goes no further than 'i', since 5999 /
        // 676 is 8. The byte behind the terminator never has to decide.
        char b[8] = {char('a' + i % 26), char('a' + (i / 26) % 26), char('a' + i / 676), 0, char(i % 7)};
        double d;
        std::memcpy(&d, b, 8);
        distinctTexts.push_back(d);
    }
    std::shuffle(distinctNumbers.begin(), distinctNumbers.end(), gen);
    std::shuffle(distinctTexts.begin(), distinctTexts.end(), gen);
    // A tie for Char8 and two distinct keys for Char8Bytes, so the same list tests both outcomes.
    char tailA[8] = {'a', 'b', 0, 'x'}, tailB[8] = {'a', 'b', 0, 'y'};
    double ta, tb;
    std::memcpy(&ta, tailA, 8);
    std::memcpy(&tb, tailB, 8);
    const double nan = std::bit_cast<double>(0x7ff4000000000000ull);
    const std::vector<double> tiedNumbers = {2, 1, 2, 0.0, -0.0, 7, 1, 3};
    const std::vector<double> nanNumbers = {3, nan, 1, kMissing, 2, kDefaultNan};
    // more bit patterns than 16-bit ranks number (each twice, zeros of both signs among them)
    std::vector<double> manyPatterns;
    // 70000 different values, each twice, are more than the 65536 that 16 bits can number. The .5
    // keeps zero out of them, so the zeros come only from the next loop.
    for (int i = 0; i < 140000; i++) manyPatterns.push_back(double(i % 70000) - 35000.5);
    for (int i = 0; i < 100; i++) manyPatterns.push_back(i % 2 ? 0.0 : -0.0);
    std::shuffle(manyPatterns.begin(), manyPatterns.end(), gen);
    // ranks and a rank's count too wide to share 32 bits: 140000 ranks, 70001 keys of one
    std::vector<double> wideRanks;
    for (int i = 0; i < 140000; i++) wideRanks.push_back(double(i) * 0.25);
    // 7.0 is already there as 28 * 0.25, which makes 70001 keys of that value. The ranks need 18
    // bits and this count 17, together 35.
    for (int i = 0; i < 70000; i++) wideRanks.push_back(7.0);
    std::shuffle(wideRanks.begin(), wideRanks.end(), gen);
    const std::vector<double> tailTexts = {ta, text8("b"), tb, text8("a"), text8("c")};
    const std::vector<double> missingTexts = {text8("b"), kMissing, text8("a"), kMissing, text8("c")};
    struct Case {
        SortKeyKind kind;
        SortComparator reference;
        const std::vector<double>* keys;
    } cases[] = {
        {SortKeyKind::Numeric, referenceNumeric, &distinctNumbers},
        {SortKeyKind::Numeric, referenceNumeric, &tiedNumbers},
        {SortKeyKind::Numeric, referenceNumeric, &nanNumbers},
        {SortKeyKind::Numeric, referenceNumeric, &manyPatterns},
        {SortKeyKind::Numeric, referenceNumeric, &wideRanks},
        {SortKeyKind::Char8, referenceText8, &distinctTexts},
        {SortKeyKind::Char8, referenceText8, &tailTexts},
        {SortKeyKind::Char8Bytes, referenceBytes, &tailTexts},
        {SortKeyKind::Char8Bytes, referenceBytes, &missingTexts},
        {SortKeyKind::Char8Bytes, referenceBytes, &distinctTexts},
    };
    for (const Case& c : cases) {
        const std::vector<double>& keys = *c.keys;
        const int64_t n = int64_t(keys.size());
        std::vector<double> want(size_t(n) + 1);
        std::vector<int64_t> wantPos(size_t(n) + 1);
        // Slots are 1-based for the heapsort while the stored positions are 0-based, to match what
        // got.position returns.
        for (int64_t i = 0; i < n; i++) want[size_t(i) + 1] = keys[size_t(i)], wantPos[size_t(i) + 1] = i;
        heapSortWithIndex(want.data(), wantPos.data(), n, c.reference);
        SortHeapOrder got;
        // The order is returned apart from the keys, which stay as they are, so the same keys can
        // be copied for the in-place sort below.
        ASSERT_EQ(sortHeapOrder(keys.data(), n, 1, c.kind, got), 0);
        std::vector<double> inPlace = keys;
        ASSERT_EQ(sortHeapKeysInPlace(inPlace.data(), n, c.kind), 0);
        for (int64_t i = 0; i < n; i++) {
            EXPECT_EQ(got.position(i), wantPos[size_t(i) + 1]) << int(c.kind) << " n=" << n << " i=" << i;
            // The bits of the keys are checked too, since the in-place sort returns no positions
            // and tied zeros or NaNs would otherwise hide a different order.
            EXPECT_EQ(std::bit_cast<uint64_t>(inPlace[size_t(i)]), std::bit_cast<uint64_t>(want[size_t(i) + 1]));
        }
    }
}
