// The sort layer: comparators of numbers and texts, the heapsort with positions and its tie
// order, sorts into positions.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "values/valuecell.h"
#include "matrix/sort/sortlayer.h"

namespace {

const double kMissing = std::bit_cast<double>(0x7FFFFFFF00000000ull);
const double kDefaultNan = std::bit_cast<double>(0xFFF8000000000000ull);

double text8(const char* s) {
    char b[8] = {};
    std::memcpy(b, s, std::strlen(s) < 8 ? std::strlen(s) : 8);
    double d;
    std::memcpy(&d, b, 8);
    return d;
}

int sign(int x) { return (x > 0) - (x < 0); }

} // namespace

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
        EXPECT_EQ(sign(c.cmp(&c.b, &c.a)), -c.want);
    }
    SortTextRef ab{"ab", 3}, abc{"abc", 4}, hi{"\xff", 2};
    EXPECT_LT(sortCompareStrings(&ab, &abc), 0);
    EXPECT_GT(sortCompareStrings(&hi, &abc), 0);
    EXPECT_EQ(sortCompareStrings(&ab, &ab), 0);
}

TEST(SortLayer, HeapSortWithIndexFollowsTheHeapsortOnTies) {
    // Two equal keys: the heapsort exchanges them.
    double k2[3] = {0, 5, 5};
    int64_t p2[3] = {0, 1, 2};
    EXPECT_EQ(heapSortWithIndex(k2, p2, 2, sortCompareNumeric), HEAPSORT_DONE);
    EXPECT_EQ(p2[1], 2);
    EXPECT_EQ(p2[2], 1);

    // Many ties: the same positions as heapSort moving whole records.
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> d(0, 4);
    const int64_t n = 300;
    std::vector<double> keys(n + 1);
    std::vector<int64_t> pos(n + 1);
    std::vector<SortKeyRecord> recs(n + 1);
    for (int64_t i = 1; i <= n; i++) {
        keys[i] = d(gen) == 0 ? kMissing : double(d(gen));
        pos[i] = i;
        recs[i] = {keys[i], 0, i};
    }
    heapSortWithIndex(keys.data(), pos.data(), n, sortCompareNumeric);
    heapSort(recs.data(), n, sizeof(SortKeyRecord), sortCompareNumeric);
    for (int64_t i = 1; i <= n; i++) {
        EXPECT_EQ(pos[i], recs[i].position) << i;
        EXPECT_EQ(std::bit_cast<uint64_t>(keys[i]), std::bit_cast<uint64_t>(recs[i].key));
    }
}

TEST(SortLayer, SortIndexDoublesGivesPositionsOfTheOrder) {
    std::vector<double> v = {30, kMissing, 10, 20, kDefaultNan};
    ASSERT_EQ(sortIndexDoubles(v.data(), int64_t(v.size())), 0);
    const std::vector<double> want = {5, 2, 3, 4, 1};
    EXPECT_EQ(v, want);
    std::vector<double> s = {2, kMissing, kDefaultNan, -1};
    sortDoubles(s.data(), 4);
    EXPECT_EQ(std::bit_cast<uint64_t>(s[0]), std::bit_cast<uint64_t>(kDefaultNan));
    EXPECT_EQ(std::bit_cast<uint64_t>(s[1]), std::bit_cast<uint64_t>(kMissing));
    EXPECT_EQ(s[2], -1);
    EXPECT_EQ(s[3], 2);
}

TEST(SortLayer, ComplexRowsCarryTheirImaginaryParts) {
    const double data[] = {3, 30, 1, 10, 2, 20, /* imaginary */ -3, -30, -1, -10, -2, -20};
    ValueCell x{};
    valSetMatrix(&x, memDup(data, sizeof data), 3, 2);
    x.flags |= VF_COMPLEX;
    x.size = 12;
    ASSERT_EQ(sortMatrixRows(nullptr, nullptr, &x, 0, {false, false}), 0);
    const double want[] = {1, 10, 2, 20, 3, 30, -1, -10, -2, -20, -3, -30};
    const auto* d = static_cast<const double*>(x.data);
    for (int i = 0; i < 12; i++) EXPECT_EQ(d[i], want[i]) << i;
    std::free(x.data);
}

TEST(SortLayer, StringArrayRowsAreLaidOutCompactlyInTheNewOrder) {
    // A 3x2 array whose texts lie out of order with a gap: rows {"one","c"}, {"two","a"}, {"three","b"}.
    const char* texts[] = {"one", "c", "two", "a", "three", "b"};
    const uint64_t offsets[] = {40, 0, 20, 10, 30, 50};
    const uint64_t table = 6 * 16, chars = 64;
    auto* block = static_cast<char*>(std::calloc(1, table + chars));
    auto* e = reinterpret_cast<StrArrayEntry*>(block);
    for (int i = 0; i < 6; i++) {
        e[i] = {offsets[i], std::strlen(texts[i]) + 1};
        std::memcpy(block + table + offsets[i], texts[i], e[i].length);
    }
    ValueCell x{};
    x.flags = VT_STRARRAY;
    x.data = block;
    x.rows = 3;
    x.cols = 2;
    x.size = (table + chars) / 8;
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
        EXPECT_EQ(x.size, valWordsFor(table + offset));
    }
    std::free(x.data);
}
