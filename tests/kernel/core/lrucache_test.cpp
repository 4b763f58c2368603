/*
 * Drives the cache through puts and gets and checks three things together: which entry is evicted,
 * how the recency list is ordered, and which references are taken and given back. The fixture
 * swaps the cache's retain and release hooks for recorders that write to the shared refLog, so the
 * tests see reference changes in the order they happen. Lookups go through has(), which itself
 * refreshes recency, so the order in which a test asks its questions is part of what it tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/lrucache.h"
#include "state/workspace.h"

namespace {

// Reference changes the cache makes, as "+id" and "-id".
std::vector<std::string> refLog;
void recordRetain(Workspace*, uint32_t id) { refLog.push_back("+" + std::to_string(id)); }
void recordRelease(Workspace*, uint32_t id) { refLog.push_back("-" + std::to_string(id)); }

// Ids differ from the keys, so a mix-up of key and value would show in the log and in the lookups.
constexpr uint32_t A = 11, B = 12, C = 13;
constexpr uint64_t KA = 1, KB = 2, KC = 3;

class Lru : public ::testing::Test {
protected:
    std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();

    // The hooks go in before the first put, so no reference change of the cache escapes the log.
    // Clearing the log here keeps entries of an earlier cache out of the next case.
    void make(int32_t capacity) {
        ws->lruCache = lruCreate(capacity);
        ASSERT_NE(ws->lruCache, nullptr);
        ws->lruCache->retain = recordRetain;
        ws->lruCache->release = recordRelease;
        refLog.clear();
    }
    void TearDown() override { lruFree(ws.get()); }

    // A miss is recognised by the output staying at the marker, because lruGet returns 0 on a miss
    // too. A hit makes the key the most recent one; no test may store the marker value itself.
    bool has(uint64_t key, uint32_t* out = nullptr) {
        uint32_t v = 0xdeadbeef;
        lruGet(ws.get(), key, &v);
        if (out) *out = v;
        return v != 0xdeadbeef;
    }
    // Keys from the least recent end.
    std::vector<uint64_t> order() {
        std::vector<uint64_t> keys;
        for (LruNode* n = ws->lruCache->leastRecent; n; n = n->newer) keys.push_back(n->entry->key);
        return keys;
    }
};

} // namespace

TEST_F(Lru, CreateSizesBucketsAndSlots) {
    make(1024);
    EXPECT_EQ(ws->lruCache->freeSlots, 1024u);
    // Four buckets for three slots, rounded down: 1024 * 4 / 3 = 1365.
    EXPECT_EQ(ws->lruCache->bucketCount, 1365u);
    EXPECT_EQ(ws->lruCache->mostRecent, nullptr);
}

TEST_F(Lru, EvictionOrderAtCapacityTwo) {
    struct Case {
        const char* name;
        int touchBeforeC; // 0 none, else the key got before putting C
        uint64_t evicted;
        uint64_t kept;
        uint32_t evictedId;
    } cases[] = {
        {"no gets: A is least recent", 0, KA, KB, A},
        {"get B first: A still least recent", int(KB), KA, KB, A},
        {"get A first: B becomes least recent", int(KA), KB, KA, B},
    };
    for (const Case& c : cases) {
        make(2);
        ASSERT_EQ(lruPut(ws.get(), KA, A), 0);
        ASSERT_EQ(lruPut(ws.get(), KB, B), 0);
        if (c.touchBeforeC) {
            EXPECT_TRUE(has(uint64_t(c.touchBeforeC))) << c.name;
        }
        refLog.clear();
        ASSERT_EQ(lruPut(ws.get(), KC, C), 0);
        // The evicted id is released before the new one is retained.
        std::vector<std::string> expectLog = {"-" + std::to_string(c.evictedId), "+" + std::to_string(C)};
        EXPECT_EQ(refLog, expectLog) << c.name;
        EXPECT_FALSE(has(c.evicted)) << c.name;
        // The failed lookup of the evicted key just above must not disturb this order.
        std::vector<uint64_t> expectOrder = {c.kept, KC};
        EXPECT_EQ(order(), expectOrder) << c.name;
        uint32_t v;
        EXPECT_TRUE(has(c.kept, &v)) << c.name;
        EXPECT_TRUE(has(KC)) << c.name;
        EXPECT_NE(ws->lruCache->spare, nullptr) << c.name; // the evicted entry waits for reuse
        // Freed in each round, since make() overwrites the pointer. The call also nulls it, so
        // TearDown meets a workspace without a cache after the last round.
        lruFree(ws.get());
        EXPECT_EQ(ws->lruCache, nullptr);
    }
}

TEST_F(Lru, RecencyListFollowsGetsAndPuts) {
    make(4);
    for (uint64_t k = 1; k <= 4; k++) ASSERT_EQ(lruPut(ws.get(), k, uint32_t(100 + k)), 0);
    EXPECT_EQ(order(), (std::vector<uint64_t>{1, 2, 3, 4}));
    EXPECT_EQ(ws->lruCache->freeSlots, 0u);
    uint32_t v = 0;
    EXPECT_TRUE(has(2, &v));
    EXPECT_EQ(v, 102u);
    EXPECT_TRUE(has(1));
    EXPECT_TRUE(has(1)); // already most recent: nothing moves
    // From 1 2 3 4, getting 2 gives 1 3 4 2, and getting 1 then gives 3 4 2 1.
    EXPECT_EQ(order(), (std::vector<uint64_t>{3, 4, 2, 1}));
    // All four slots are taken, so this put evicts the least recent key, 3.
    ASSERT_EQ(lruPut(ws.get(), 9, 109), 0);
    EXPECT_EQ(order(), (std::vector<uint64_t>{4, 2, 1, 9}));
    EXPECT_FALSE(has(3));
    // Keys that share a bucket (bucket count 5) stay apart.
    ASSERT_EQ(lruPut(ws.get(), 9 + 5, 114), 0);
    // 9 and 14 both leave 4 when divided by 5, so a lookup that stopped at the bucket without
    // comparing keys would mix up 109 and 114.
    EXPECT_TRUE(has(9, &v));
    EXPECT_EQ(v, 109u);
    EXPECT_TRUE(has(14, &v));
    EXPECT_EQ(v, 114u);
}

TEST_F(Lru, ReplacingValueMovesTheReference) {
    make(2);
    ASSERT_EQ(lruPut(ws.get(), KA, A), 0);
    ASSERT_EQ(lruPut(ws.get(), KA, B), 0);
    ASSERT_EQ(lruPut(ws.get(), KA, B), 0); // same value: no change in references
    // The new value is retained before the old one is released.
    EXPECT_EQ(refLog, (std::vector<std::string>{"+11", "+12", "-11"}));
    uint32_t v;
    EXPECT_TRUE(has(KA, &v));
    EXPECT_EQ(v, B);
    // Every reference taken is given back once by eviction.
    ASSERT_EQ(lruPut(ws.get(), KB, A), 0);
    ASSERT_EQ(lruPut(ws.get(), KC, C), 0);
    EXPECT_EQ(refLog.back(), "+13");
    // KA was put before KB and is evicted by KC. It gives back 12, the value it held last, not the
    // 11 it began with.
    EXPECT_EQ(refLog[refLog.size() - 2], "-12");
}

TEST_F(Lru, TinyCapacitiesAreRaisedToTwo) {
    for (int32_t cap : {-5, 0, 1}) {
        make(cap);
        EXPECT_EQ(ws->lruCache->freeSlots, 2u) << cap;
        for (uint64_t k = 1; k <= 5; k++) ASSERT_EQ(lruPut(ws.get(), k, uint32_t(k)), 0) << cap;
        // With two slots, five puts leave just the last two keys.
        EXPECT_EQ(order(), (std::vector<uint64_t>{4, 5})) << cap;
        EXPECT_FALSE(has(3)) << cap;
        lruFree(ws.get());
    }
}

TEST_F(Lru, MissingCacheOrKeyLeavesOutputAlone) {
    uint32_t v = 7;
    EXPECT_EQ(lruGet(ws.get(), KA, &v), 0); // no cache
    EXPECT_EQ(lruPut(ws.get(), KA, A), 0);
    EXPECT_EQ(v, 7u);
    make(3);
    EXPECT_EQ(lruGet(ws.get(), KA, &v), 0);
    EXPECT_EQ(v, 7u);
    // A null workspace must be accepted as well.
    lruFree(nullptr);
}
