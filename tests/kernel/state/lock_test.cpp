// The engine lock: readers together, writers alone and re-entrant, waiting writers first.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "state/enginelock.h"

namespace {
// Spins (yielding, no sleep) until the lock's counters satisfy the predicate.
template <class Pred>
void waitUntil(EngineLock* lock, Pred pred) {
    while (!pred(engLockCounts(lock))) std::this_thread::yield();
}

// Each test gets a fresh lock and must have released every hold and joined every thread before
// TearDown destroys it.
struct LockFixture : ::testing::Test {
    EngineLock lock;
    void SetUp() override { engLockInit(&lock); }
    void TearDown() override { engLockDestroy(&lock); }
};
} // namespace

TEST_F(LockFixture, TwoReadersTogetherWriterWaitsForBoth) {
    engLockShared(&lock);
    // The thread ends while still holding the lock, which leaves a second hold for the main thread
    // to release.
    std::thread second([&] { engLockShared(&lock); });
    second.join();
    EXPECT_EQ(engLockCounts(&lock).readers, 2);

    std::atomic<bool> writerIn{false};
    std::thread writer([&] {
        engLockExclusive(&lock);
        writerIn = true;
        engLockRelease(&lock);
    });
    // Only once the writer is queued do the releases below show that it waits; before that, it
    // might simply not have started.
    waitUntil(&lock, [](EngineLockCounts c) { return c.waitingWriters == 1; });
    engLockRelease(&lock);
    // One of the two holds is left, so the writer must still be outside.
    EXPECT_FALSE(writerIn.load());
    engLockRelease(&lock); // the second reader's hold: the shared lock is not tied to a thread
    writer.join();
    EXPECT_TRUE(writerIn.load());
    EXPECT_EQ(engLockCounts(&lock).writerDepth, 0);
}

TEST_F(LockFixture, WaitingWriterKeepsNewReaderOutWhenNoReaderInside) {
    engLockExclusive(&lock); // main holds it; a second writer queues
    std::vector<int> order;
    // The two threads may note their turn from different cores, so the vector needs its own mutex
    // besides the lock under test.
    std::mutex orderMutex;
    auto note = [&](int who) {
        std::lock_guard<std::mutex> g(orderMutex);
        order.push_back(who);
    };
    std::thread writer([&] {
        engLockExclusive(&lock);
        note(1);
        engLockRelease(&lock);
    });
    // The reader starts only after the writer is queued, and the release comes only after both
    // are, so the order of arrival is fixed and the result does not depend on timing.
    waitUntil(&lock, [](EngineLockCounts c) { return c.waitingWriters == 1; });
    std::thread reader([&] {
        engLockShared(&lock);
        note(2);
        engLockRelease(&lock);
    });
    waitUntil(&lock, [](EngineLockCounts c) { return c.waitingReaders == 1; });
    engLockRelease(&lock);
    writer.join();
    reader.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(LockFixture, ReaderInsideAdmitsSecondReaderDespiteWaitingWriter) {
    engLockShared(&lock);
    std::thread writer([&] {
        engLockExclusive(&lock);
        engLockRelease(&lock);
    });
    waitUntil(&lock, [](EngineLockCounts c) { return c.waitingWriters == 1; });
    std::thread reader([&] { engLockShared(&lock); }); // returns at once
    // If a waiting writer kept this reader out, the join would never return, because the writer
    // itself waits for the main thread's hold.
    reader.join();
    EXPECT_EQ(engLockCounts(&lock).readers, 2);
    // Two releases for two holds, the second being the one the finished reader thread left behind.
    // Only then can the writer be joined.
    engLockRelease(&lock);
    engLockRelease(&lock);
    writer.join();
}

TEST_F(LockFixture, WriterReentersThreeTimesOnlyLastReleaseLetsOthersIn) {
    engLockExclusive(&lock);
    engLockExclusive(&lock);
    engLockExclusive(&lock);
    EXPECT_EQ(engLockCounts(&lock).writerDepth, 3);
    std::atomic<bool> readerIn{false};
    std::thread reader([&] {
        engLockShared(&lock);
        readerIn = true;
        engLockRelease(&lock);
    });
    waitUntil(&lock, [](EngineLockCounts c) { return c.waitingReaders == 1; });
    // Two of three releases bring the depth from 3 to 1, so the reader has to stay out until the
    // third.
    engLockRelease(&lock);
    engLockRelease(&lock);
    EXPECT_FALSE(readerIn.load());
    EXPECT_EQ(engLockCounts(&lock).writerDepth, 1);
    engLockRelease(&lock);
    reader.join();
    EXPECT_TRUE(readerIn.load());
}

TEST_F(LockFixture, ReleasingWriterHandsOverToWaitingWriterBeforeReaders) {
    engLockExclusive(&lock);
    std::atomic<int> readersIn{0};
    std::atomic<bool> secondWriterIn{false};
    // Starts true and is cleared by a reader that gets in before release2 is set, so one early
    // reader is enough to fail the test.
    std::atomic<bool> readerSawWriterDone{true};
    std::atomic<bool> release2{false};
    std::thread writer([&] {
        // The second writer stays inside until release2 is set, which gives the main thread time
        // to look at the counters while the readers wait.
        engLockExclusive(&lock);
        secondWriterIn = true;
        while (!release2.load()) std::this_thread::yield();
        engLockRelease(&lock);
    });
    waitUntil(&lock, [](EngineLockCounts c) { return c.waitingWriters == 1; });
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            engLockShared(&lock);
            if (!release2.load()) readerSawWriterDone = false;
            ++readersIn;
            engLockRelease(&lock);
        });
    waitUntil(&lock, [](EngineLockCounts c) { return c.waitingReaders == 3; });
    // At this point one writer and three readers are queued, so the handover has a real choice.
    engLockRelease(&lock);
    while (!secondWriterIn.load()) std::this_thread::yield();
    EXPECT_EQ(readersIn.load(), 0);
    EXPECT_EQ(engLockCounts(&lock).writerDepth, 1);
    // Set only after the checks above, since it lets the second writer leave and the readers in.
    release2 = true;
    writer.join();
    for (auto& t : readers) t.join();
    EXPECT_EQ(readersIn.load(), 3);
    EXPECT_TRUE(readerSawWriterDone.load());
}

TEST_F(LockFixture, ATryForTheWriterLockTakesItOnlyWhereNoOneElseIsInside) {
    EXPECT_TRUE(engLockTryExclusive(&lock));
    EXPECT_TRUE(engLockTryExclusive(&lock)); // its owner again
    // Starts true, so only a refused try on the other thread can make it false.
    bool other = true;
    std::thread([&] { other = engLockTryExclusive(&lock); }).join();
    EXPECT_FALSE(other);
    // Each successful try by the owner adds one level and needs its own release; the refused one
    // needs none.
    engLockRelease(&lock);
    engLockRelease(&lock);
    engLockShared(&lock);
    EXPECT_FALSE(engLockTryExclusive(&lock)); // a reader inside
    engLockRelease(&lock);
    EXPECT_TRUE(engLockTryExclusive(&lock));
    // A depth of 1 shows that the refused tries left nothing behind.
    EXPECT_EQ(engLockCounts(&lock).writerDepth, 1);
    engLockRelease(&lock);
}
