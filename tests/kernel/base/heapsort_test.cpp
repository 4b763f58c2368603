/*
 * Checks the heap sorts against independent results: std::sort for doubles, a count of tags for
 * records, and the plain sift loop for the packed bottom-up variant. The sorts take arrays whose
 * elements start at slot 1, so the tests keep a spare slot 0 and several check that it is
 * unchanged. The failure test redirects this thread's error slots to a capturing function and puts
 * them back. Two further tests cover the atomic counters, alone and under four threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "base/errortable.h"
#include "base/heapsort.h"
#include "matrix/sort/sortlayer.h"
#include "base/katomic.h"
#include "state/execstate.h"
#include "state/threadslots.h"

// The element buffer of an oversized element must fail as null (error 30), not abort under ASan.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

std::vector<formatted_error> reports;
void captureReport(const formatted_error* r) { reports.push_back(*r); }

// A NaN on either side gives 0, as both comparisons are false, so inputs with NaN would have no
// consistent order.
int compareDouble(const void* a, const void* b) {
    double x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    return x < y ? -1 : x > y ? 1 : 0;
}

// Shared by all runs of countingCompare, so a test must zero it first.
int calls = 0;
int countingCompare(const void* a, const void* b) {
    calls++;
    return compareDouble(a, b);
}

// Twelve bytes, unlike the 8-byte doubles; tag tells apart records whose keys are equal.
struct Rec12 {
    int32_t key;
    int32_t tag;
    int32_t pad;
};
static_assert(sizeof(Rec12) == 12);

int compareRec(const void* a, const void* b) {
    int32_t x = static_cast<const Rec12*>(a)->key, y = static_cast<const Rec12*>(b)->key;
    // A plain x - y could overflow, for instance with INT32_MIN and 1.
    return (x > y) - (x < y);
}

// Sorts v through the 1-based interface: slot 0 of the array handed over is never an element.
int32_t sortDoubles(std::vector<double>& v, SortComparator cmp = compareDouble) {
    // Three values give a buffer of four, with the elements in slots 1 to 3. The odd value in slot
    // 0 shows up any write before the first element.
    std::vector<double> oneBased(v.size() + 1, -12345.0);
    std::copy(v.begin(), v.end(), oneBased.begin() + 1);
    int32_t rc = heapSort(oneBased.data(), int64_t(v.size()), 8, cmp);
    EXPECT_EQ(oneBased[0], -12345.0);
    std::copy(oneBased.begin() + 1, oneBased.end(), v.begin());
    return rc;
}

} // namespace

TEST(HeapSort, FewerThanTwoElementsReturnAtOnce) {
    for (int64_t n : {int64_t(-3), int64_t(0), int64_t(1)}) {
        double one[2] = {-1.0, 42.0}; // slot 0 is before the first element
        calls = 0;
        EXPECT_EQ(heapSort(one, n, 8, countingCompare), HEAPSORT_DONE) << n;
        EXPECT_EQ(calls, 0) << n;
        EXPECT_EQ(one[0], -1.0);
        EXPECT_EQ(one[1], 42.0);
        Rec12 r[2] = {{-1, 0, 0}, {7, 1, 0}};
        EXPECT_EQ(heapSort(r, n, sizeof(Rec12), compareRec), HEAPSORT_DONE);
        EXPECT_EQ(r[0].key, -1);
        EXPECT_EQ(r[1].key, 7);
    }
}

TEST(HeapSort, DoublesComeOutAscending) {
    struct Case {
        const char* name;
        std::vector<double> in;
    } cases[] = {
        {"two descending swap", {2.0, 1.0}},
        {"two ascending stay", {1.0, 2.0}},
        {"three", {3.0, -1.0, 2.0}},
        {"duplicates", {5, 1, 5, 1, 3, 3, 0}},
        {"already sorted", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"reversed", {8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"signed zero and negatives", {0.0, -0.5, -1e300, 1e-300, 7}},
    };
    for (auto& c : cases) {
        std::vector<double> v = c.in;
        ASSERT_EQ(sortDoubles(v), HEAPSORT_DONE) << c.name;
        std::vector<double> expect = c.in;
        std::sort(expect.begin(), expect.end());
        EXPECT_EQ(v, expect) << c.name;
    }
}

TEST(HeapSort, LargeRandomMatchesStdSort) {
    // A fixed seed gives the same input on each run.
    std::mt19937_64 gen(12345);
    std::uniform_real_distribution<double> d(-1e6, 1e6);
    std::vector<double> v(5001);
    for (double& x : v) x = d(gen);
    std::vector<double> expect = v;
    std::sort(expect.begin(), expect.end());
    ASSERT_EQ(sortDoubles(v), HEAPSORT_DONE);
    EXPECT_EQ(v, expect);
}

TEST(HeapSort, OtherSizesTakeTheByteCopyPath) {
    std::vector<Rec12> v{Rec12{-99, -99, -99}}; // slot 0
    // 37 % 11 is 4, so the keys run 0, 4, 8, 1 and so on; 50 records over 11 keys give each key
    // four or five ties.
    for (int i = 0; i < 50; i++) v.push_back(Rec12{(i * 37) % 11, i, -1});
    ASSERT_EQ(heapSort(v.data(), 50, sizeof(Rec12), compareRec), HEAPSORT_DONE);
    EXPECT_EQ(v[0].key, -99);
    v.erase(v.begin());
    std::vector<int> tags(50, 0);
    for (size_t i = 0; i < v.size(); i++) {
        if (i) {
            EXPECT_LE(v[i - 1].key, v[i].key);
        }
        EXPECT_EQ(v[i].pad, -1);
        tags[size_t(v[i].tag)]++;
    }
    for (int t : tags) EXPECT_EQ(t, 1); // a permutation: no element lost or doubled
}

TEST(AtomicCounters, ReturnPreviousValueAndWrap) {
    int32_t c = 5;
    // Returns the 5 from before the addition; the next call then sees 8 and leaves -2.
    EXPECT_EQ(atomicAddInt(&c, 3), 5);
    EXPECT_EQ(atomicSubInt(&c, 10), 8);
    EXPECT_EQ(c, -2);
    int32_t top = INT32_MAX;
    EXPECT_EQ(atomicAddInt(&top, 1), INT32_MAX);
    EXPECT_EQ(top, INT32_MIN);
}

TEST(AtomicCounters, ConcurrentChangesAllLand) {
    int32_t c = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([&c, t] {
            for (int i = 0; i < 20000; i++) (t % 2) ? atomicSubInt(&c, 1) : atomicAddInt(&c, 2);
        });
    for (auto& th : threads) th.join();
    // Threads 0 and 2 add 40000 each, threads 1 and 3 take away 20000 each, which leaves 40000. A
    // lost update would change the sum.
    EXPECT_EQ(c, 2 * 20000 * 2 - 20000 * 2);
}

TEST(HeapSort, NoMemoryForTheHeldElementReportsError30) {
    auto es = std::make_unique<ExecState>();
    es->line = 17;
    EngineThreadSlots saved = engThreadSlots();
    engThreadSlots().formattedError = captureReport;
    engThreadSlots().errorOutput = nullptr;
    reports.clear();
    char array[16] = {};
    // An element too large to allocate: the sort must fail before touching the array.
    int32_t rc = sortHeap(nullptr, es.get(), array, 2, uint64_t(1) << 62, compareRec);
    EXPECT_EQ(std::count(array, array + 16, 0), 16);
    // Restored before the ASSERT below, which can leave the test early and would otherwise keep
    // captureReport installed for later tests.
    engThreadSlots() = saved;
    EXPECT_EQ(rc, HEAPSORT_FAILED);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].errnum, uint32_t(ERR_NOMEM));
    EXPECT_EQ(reports[0].kind, ERR_KIND_ERROR);
    EXPECT_EQ(reports[0].line, 17);
    EXPECT_STREQ(reports[0].message, "Insufficient memory");
    EXPECT_EQ(es->errorCounter, 1);
}

TEST(HeapSort, BottomUpSiftsMakeTheSameMovesAsTheSiftLoop) {
    // Integer keys with many ties, few ties and none, every size up to 300 (odd and even counts,
    // a last node with one child) and larger heaps: the bottom-up sort leaves every tied key's
    // position where the sift loop's comparisons put it.
    std::mt19937 gen(11);
    // Words of W: the key above keyShift bits, the position below (keys cut to what is left).
    auto checkWords = []<typename W>(W, const std::vector<uint32_t>& keys, int keyShift, const char* what) {
        const int64_t n = int64_t(keys.size());
        // The bits left for the key: 14 for a 32-bit word with a shift of 18, so the mask is
        // 0x3FFF.
        const W keyMask = W(W(-1) >> keyShift);
        std::vector<W> wantKeys(size_t(n) + 1), words(size_t(n) + 1);
        std::vector<int64_t> wantPos(size_t(n) + 1);
        for (int64_t i = 0; i < n; i++) {
            wantKeys[size_t(i) + 1] = W(keys[size_t(i)]) & keyMask;
            wantPos[size_t(i) + 1] = i;
            // Key 5 at position 3 with a shift of 18 becomes 5 * 262144 + 3 = 1310723. Positions
            // must stay below 1 << keyShift or they would run into the key; the largest n, 200001,
            // still fits in 18 bits.
            words[size_t(i) + 1] = W(wantKeys[size_t(i) + 1] << keyShift | W(i));
        }
        // Compares keys alone. A packed sort that compared whole words would break ties by
        // position and so leave tied positions in another order than this reference.
        auto threeWay = [](W a, W b) { return a < b ? -1 : (b < a ? 1 : 0); };
        heapSortTypedWithIndex(wantKeys.data(), wantPos.data(), n, threeWay);
        ASSERT_EQ(heapSortPackedBottomUp(words.data(), n, keyShift), HEAPSORT_DONE);
        for (int64_t i = 1; i <= n; i++) {
            ASSERT_EQ(W(words[size_t(i)] >> keyShift), wantKeys[size_t(i)]) << what << " n=" << n << " i=" << i;
            ASSERT_EQ(int64_t(words[size_t(i)] & ((W(1) << keyShift) - 1)), wantPos[size_t(i)])
                << what << " n=" << n << " i=" << i;
        }
    };
    auto check = [&](const std::vector<uint32_t>& keys, const char* what) {
        // The first argument is there just to choose the word type W; its value is not used.
        checkWords(uint64_t(0), keys, 32, what);
        checkWords(uint32_t(0), keys, 18, what); // 14-bit keys
    };
    // One distinct key makes everything tie, while four thousand million leaves almost no ties in
    // the 64-bit words. The 14-bit cut brings ties back for the 32-bit ones.
    for (int64_t n = 0; n <= 300; n++)
        for (uint32_t distinct : {1u, 3u, 40u, 60000u, 4000000000u}) {
            std::vector<uint32_t> keys(static_cast<size_t>(n));
            for (auto& k : keys) k = uint32_t(gen() % distinct);
            check(keys, "random");
        }
    // 4095 nodes fill twelve levels exactly; 4096 puts a single node on a new level, under a
    // parent with one child.
    for (int64_t n : {4095, 4096, 65537, 200001}) {
        std::vector<uint32_t> keys(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; i++) keys[size_t(i)] = uint32_t(gen() % 1000);
        check(keys, "thousand keys");
        // Integer division makes ties of seven: for n = 4095 the keys are 585 once, then 584 seven
        // times. At n = 200001 they start at 28571, beyond 14 bits, so the cut keys fall, jump up
        // once and fall again.
        for (int64_t i = 0; i < n; i++) keys[size_t(i)] = uint32_t(n - i) / 7; // descending runs
        check(keys, "runs");
    }
}
