// Parallel sorts of doubles and keyed records, and the hash tables of the grouping built-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "hashpool/hashtables.h"
#include "hashpool/sort.h"
#include "hashpool/sorttables.h"
#include "../operators/failingalloc.h"

#if !ORVEX_MALLOC_HOOK
// Pins down how NaNs of different bit patterns and signed zeros are ordered by the sorts and
// matched as keys by the hash tables. The compare test fixes the order, and the array and record
// sorts are then held to it or to std::sort. The table tests create, fill, query and free a table
// in turn. counting and live form the allocation tally that the large text-set test switches on
// around the calls it measures; here they are plain variables, so that test builds without the
// hook.
static bool counting = false; // the sanitizer owns malloc: no block is counted
static long live = 0;
#endif

namespace {

// Builds a NaN from its exact bits, because the sort tells NaNs apart by pattern and a computed
// NaN would leave sign and payload to the platform.
double bitsToDouble(uint64_t b) { return std::bit_cast<double>(b); }
const double kMissing = bitsToDouble(0x7FFFFFFF00000000ull);
const double kDefaultNan = bitsToDouble(0xFFF8000000000000ull); // what 0/0 gives on x86
// Shares its upper 32 bits with kMissing and differs in the lower word: two patterns that the
// compare must treat as equal.
const double kErrorCode = bitsToDouble(0x7FFFFFFF00000022ull);

} // namespace

TEST(HashpoolSort, ClassesAndThreeWayCompare) {
    const double inf = std::numeric_limits<double>::infinity();
    // The rows give the order default NaN, other NaNs, -infinity, then the numbers, with -0.0
    // equal to 0.0. The sign of the default NaN does not count: 0x7FF8000000000000 compares equal
    // to kDefaultNan.
    struct Case {
        double a, b;
        int32_t want;
    } cases[] = {
        {kDefaultNan, kMissing, -1}, {kMissing, -inf, -1}, {kMissing, kErrorCode, 0},
        {-inf, inf, -1},             {-0.0, 0.0, 0},       {bitsToDouble(0x7FF8000000000000ull), kDefaultNan, 0},
        // keys 2^62 apart would truncate to 0 in an int difference
        {-4.6e18, 4.6e18, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sortKeyCompare(c.a, c.b), c.want) << c.a << " " << c.b;
        // Swapping the operands must negate the result; a compare that broke this would give the
        // sort no consistent order.
        EXPECT_EQ(sortKeyCompare(c.b, c.a), -c.want);
    }
}

TEST(HashpoolSort, DoublesPutDefaultNanFirstThenOtherNans) {
    std::vector<double> v = {2.0, kMissing, -1.0, kDefaultNan, kErrorCode, -std::numeric_limits<double>::infinity()};
    tbb_sort(v.data(), int64_t(v.size()), 1);
    // Compared by bits because a NaN is unequal to itself under ==.
    EXPECT_EQ(std::bit_cast<uint64_t>(v[0]), std::bit_cast<uint64_t>(kDefaultNan));
    // kMissing and kErrorCode are equal to the compare, so either may come first and both slots
    // are checked for NaN alone.
    EXPECT_TRUE(std::isnan(v[1]) && std::isnan(v[2]));
    EXPECT_EQ(v[3], -std::numeric_limits<double>::infinity());
    EXPECT_EQ(v[4], -1.0);
    EXPECT_EQ(v[5], 2.0);
}

TEST(HashpoolSort, LargeInputMatchesStdSort) {
    // The fixed seed repeats the same input on each run. Its 2001 possible values spread over
    // 200000 entries give about 100 copies of each, so long stretches of equal keys are sorted
    // too.
    std::mt19937_64 gen(7);
    std::uniform_int_distribution<int> d(-1000, 1000);
    std::vector<double> v(200000);
    for (double& x : v) x = d(gen) / 8.0;
    std::vector<double> want = v;
    std::sort(want.begin(), want.end());
    tbb_sort(v.data(), int64_t(v.size()), 0);
    EXPECT_EQ(v, want);
}

TEST(HashpoolSort, RecordsOfEqualKeysKeepPositionOrder) {
    std::vector<SortKeyRecord> r;
    const double keys[] = {3, kMissing, 1, 3, kDefaultNan, 1, kMissing};
    for (int64_t i = 0; i < 7; i++) r.push_back({keys[i], 0, i + 1});
    tbb_sort_struct_robust(r.data(), 7, 0);
    // Position 5 holds the default NaN, 2 and 7 the missing values, 3 and 6 the ones, 1 and 4 the
    // threes. Within a pair the lower position leads.
    const int64_t want[] = {5, 2, 7, 3, 6, 1, 4};
    for (int i = 0; i < 7; i++) EXPECT_EQ(r[i].position, want[i]) << i;
}

TEST(HashpoolTables, DoubleIntTellsZerosTogetherAndNansByBits) {
    DoubleIntHash* t = tbbGenericDoubleIntHashCreate();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(tbbGenericDoubleIntHashInsert(t, 0.0, 1), 0);
    // -0.0 finds the entry made for 0.0 and replaces its value, so the lookup of 0.0 gives 2 and
    // the table ends with two keys, not three.
    EXPECT_EQ(tbbGenericDoubleIntHashInsert(t, -0.0, 2), 0);
    EXPECT_EQ(tbbGenericDoubleIntHashInsert(t, kMissing, 3), 0);
    EXPECT_EQ(tbbGenericDoubleIntHashValue(t, 0.0), 2);
    EXPECT_EQ(tbbGenericDoubleIntHashValue(t, kMissing), 3);
    EXPECT_EQ(tbbGenericDoubleIntHashValue(t, 5.0), HASHPOOL_ABSENT);
    int64_t n = 0;
    // The keys come back in a heap block that the caller frees, with their count in n.
    double* keys = tbbGenericDoubleIntHashKeys(t, &n);
    EXPECT_EQ(n, 2);
    std::free(keys);
    tbbGenericDoubleIntHashFree(t);
}

TEST(HashpoolTables, ModeOfCountsAndTies) {
    DoubleCountedDoubleHash* t = tbbDoubleCountedDoubleHashCreate();
    ASSERT_NE(t, nullptr);
    double mode = 0;
    // Starts at 1 so that the 0 expected from an empty table must have been written by the call.
    int32_t found = 1;
    tbbDoubleCountedDoubleHashMode(t, &mode, &found);
    EXPECT_EQ(found, 0);
    for (double x : {4.0, 2.0, 4.0, 2.0, 9.0}) tbbDoubleCountedDoubleHashInsert(t, x, 0.0);
    tbbDoubleCountedDoubleHashMode(t, &mode, &found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(mode, 2.0); // a tie goes to the smaller value
    tbbGenericDoubleCountedDoubleHashClear(t);
    // One 9 now wins with a count of 1; had the earlier two 2s survived the clear, they would
    // still beat it.
    tbbGenericDoubleCountedDoubleHashInsert(t, 9.0, 0.0);
    tbbDoubleCountedDoubleHashMode(t, &mode, &found);
    EXPECT_EQ(mode, 9.0);
    tbbDoubleCountedDoubleHashFree(t);
}

TEST(HashpoolTables, PairCountersAndTextValues) {
    IntToIntIntMapHash* c = tbbGenericIntToIntIntMapHashCreate();
    ASSERT_NE(c, nullptr);
    tbbGenericIntToIntIntMapHashIncrement(c, 1, -1);
    tbbGenericIntToIntIntMapHashIncrement(c, 1, -1);
    EXPECT_EQ(tbbGenericIntToIntIntMapHashValue(c, 1, -1), 2);
    // The pair is ordered: (1, -1) was counted, (-1, 1) was not, and asking for it with a default
    // gives the default.
    EXPECT_EQ(tbbGenericIntToIntIntMapHashValueExists(c, -1, 1), 0);
    EXPECT_EQ(tbbGenericIntToIntIntMapHashValueDefault(c, -1, 1, 7), 7);
    tbbGenericIntToIntIntMapHashInsert(c, -1, 1, 5);
    EXPECT_EQ(tbbGenericIntToIntIntMapHashValue(c, -1, 1), 5);
    tbbGenericIntToIntIntMapHashFree(c);

    StrDoubleHash* s = tbbGenericStrDoubleHashCreate();
    ASSERT_NE(s, nullptr);
    tbbGenericStrDoubleHashInsert(s, "ab", 1.5);
    EXPECT_EQ(tbbGenericStrDoubleHashValueDefault(s, "ab", 0), 1.5);
    EXPECT_EQ(tbbGenericStrDoubleHashValueDefault(s, "AB", -1), -1);
    tbbGenericStrDoubleHashFree(s);
}

// A set of many texts (each added twice, past several growths of its table) lists each once in
// byte order, and holds a few blocks whatever its count: its release frees them, not one a text.
TEST(HashpoolTables, ATextSetOfManyTextsListsEachOnceAndIsReleasedInAFewBlocks) {
    constexpr int n = 100000;
    std::vector<std::string> texts;
    // 7919 shares no factor with 100000, so i * 7919 % n takes each value below n once, in
    // scattered order. The largest product, 791892081, still fits an int.
    for (int i = 0; i < n; i++) texts.push_back("t" + std::to_string(i * 7919 % n));
    std::vector<std::string> sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    // The tally starts after the vectors are built, which keeps their own allocations out of it.
    live = 0;
    counting = ORVEX_MALLOC_HOOK;
    StrHash* t = tbbGenericStrHashCreateN(2 * n);
    ASSERT_NE(t, nullptr);
    for (int pass = 0; pass < 2; pass++)
        for (const std::string& s : texts) ASSERT_EQ(tbbGenericStrHashInsert(t, s.c_str()), 0);
    const long held = live;
    // Paused while the key listing is made and freed, so that live still stands for the table's
    // blocks when its release is counted.
    counting = false;
    StrHashKeyList* k = tbbGenericStrHashKeys(t, nullptr, nullptr);
    ASSERT_NE(k, nullptr);
    ASSERT_EQ(k->rows, n);
    const auto* pairs = static_cast<const uint64_t*>(k->data);
    // The characters follow the n pairs of 64-bit words; the first word of a pair is the text's
    // offset from here.
    const char* chars = reinterpret_cast<const char*>(pairs + 2 * n);
    for (int i = 0; i < n; i++) ASSERT_STREQ(chars + pairs[2 * i], sorted[size_t(i)].c_str()) << i;
    std::free(k->data);
    std::free(k);
    counting = ORVEX_MALLOC_HOOK;
    tbbGenericStrHashFree(t);
    counting = false;
#if ORVEX_MALLOC_HOOK
    EXPECT_LE(held, 8);
    EXPECT_EQ(live, 0);
#else
    (void)held;
#endif
}

TEST(HashpoolTables, TextKeyListingIsACompactStringArray) {
    StrHash* t = tbbGenericStrHashCreateN(4);
    ASSERT_NE(t, nullptr);
    // Inserting "pear" again also returns 0, so the duplicate shows in the row count alone: five
    // inserts, four rows.
    for (const char* s : {"pear", "", "apple", "pear", "ap"}) EXPECT_EQ(tbbGenericStrHashInsert(t, s), 0);
    StrHashKeyList* k = tbbGenericStrHashKeys(t, nullptr, nullptr);
    ASSERT_NE(k, nullptr);
    ASSERT_EQ(k->rows, 4);
    EXPECT_EQ(k->cols, 1);
    const auto* pairs = static_cast<const uint64_t*>(k->data);
    const char* chars = reinterpret_cast<const char*>(pairs + 2 * 4);
    const char* want[] = {"", "ap", "apple", "pear"};
    uint64_t offset = 0;
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(pairs[2 * i], offset);
        EXPECT_EQ(pairs[2 * i + 1], std::strlen(want[i]) + 1);
        EXPECT_STREQ(chars + pairs[2 * i], want[i]);
        offset += pairs[2 * i + 1];
    }
    // The pairs take 4 * 16 = 64 bytes and the texts with their terminators 1 + 3 + 6 + 5 = 15, so
    // (64 + 15 + 7) / 8 rounds up to 10 words.
    EXPECT_EQ(k->words, (64 + offset + 7) / 8);
    std::free(k->data);
    std::free(k);
    tbbGenericStrHashFree(t);
}
