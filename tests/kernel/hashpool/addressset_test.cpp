// The hashpool address set: insert, lookup, iteration that may change the set, clear, and shared use.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "hashpool/addressset.h"

// Exercises a set of raw addresses through its C-style calls, from creation to release. No test
// reads through a key, so locals, an address one byte into an int and plain integers cast to
// pointers all serve. Insertion tells a new key (1) from one already present (0) and from a null
// set (-1). The last test fills one set from four threads and looks the keys up after the joins.
TEST(AddressSet, InsertExistsClear) {
    AddressSet* s = tbbAddressHashCreate();
    ASSERT_NE(s, nullptr);
    int a, b;
    EXPECT_EQ(tbbAddressHashInsert(s, &a), 1);
    EXPECT_EQ(tbbAddressHashInsert(s, &a), 0);
    EXPECT_EQ(tbbAddressHashExists(s, &a), 1);
    EXPECT_EQ(tbbAddressHashExists(s, &b), 0);
    tbbAddressHashClear(s);
    EXPECT_EQ(tbbAddressHashExists(s, &a), 0);
    tbbAddressHashFree(s);
    EXPECT_EQ(tbbAddressHashExists(nullptr, &a), 0);
    EXPECT_EQ(tbbAddressHashInsert(nullptr, &a), -1);
}

TEST(AddressSet, IterateVisitsEachKeyAndMayInsert) {
    AddressSet* s = tbbAddressHashCreate();
    int keys[3];
    for (int& k : keys) tbbAddressHashInsert(s, &k);
    struct Ctx {
        AddressSet* set;
        std::set<const void*> seen;
    } ctx{s, {}};
    tbbAddressHashIterate(
        s,
        [](const void* key, void* c) {
            auto* x = static_cast<Ctx*>(c);
            x->seen.insert(key);
            tbbAddressHashInsert(x->set, static_cast<const char*>(key) + 1); // no deadlock
        },
        &ctx);
    // Exactly three: keys that the callback inserts during the walk are not visited by it.
    EXPECT_EQ(ctx.seen.size(), 3u);
    EXPECT_EQ(tbbAddressHashExists(s, reinterpret_cast<const char*>(&keys[0]) + 1), 1);
    tbbAddressHashFree(s);
}

TEST(AddressSet, ConcurrentInserts) {
    AddressSet* s = tbbAddressHashCreate();
    constexpr int kThreads = 4, kEach = 1000;
    std::vector<std::thread> ts;
    for (int t = 0; t < kThreads; ++t)
        ts.emplace_back([s, t] {
            // Thread t inserts t * 1000 + 1 to t * 1000 + 1000, so the ranges do not overlap, and
            // the + 1 keeps the null pointer out.
            for (int i = 0; i < kEach; ++i) tbbAddressHashInsert(s, reinterpret_cast<const void*>(uintptr_t(t * kEach + i + 1)));
        });
    for (auto& t : ts) t.join();
    for (int i = 1; i <= kThreads * kEach; ++i)
        ASSERT_EQ(tbbAddressHashExists(s, reinterpret_cast<const void*>(uintptr_t(i))), 1);
    tbbAddressHashFree(s);
}
