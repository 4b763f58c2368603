// Background jobs on the global thread pool: their events, cancellation and their one deletion.
// Not a real job: the probe job only waits where the test tells it to.
#include <gtest/gtest.h>

#include "codeedit/abstractworker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <functional>

namespace {

// The owner: records the job events in arrival order, and runs a reaction to each.
struct Owner : QObject {
    QList<int> events;
    std::function<void(int)> onEvent;
    bool event(QEvent* e) override
    {
        const int t = e->type();
        if (t != AbstractWorker::StartedEvent && t != AbstractWorker::FinishedEvent) return QObject::event(e);
        events.append(t);
        if (onEvent) onEvent(t);
        return true;
    }
};

struct Counters {
    std::atomic<int> ran{0};
    std::atomic<int> destroyed{0};
    QSemaphore entered, proceed; // doWork has begun; doWork may return
    bool waitInWork = false;
};

class ProbeJob : public AbstractWorker
{
public:
    ProbeJob(QObject* owner, Counters& c) : AbstractWorker(owner), counters(c) {}
    ~ProbeJob() override { ++counters.destroyed; }

protected:
    void doWork() override
    {
        ++counters.ran;
        if (!counters.waitInWork) return;
        counters.entered.release();
        counters.proceed.acquire();
    }

private:
    Counters& counters;
};

QThreadPool& pool() { return *QThreadPool::globalInstance(); }

// Delivers the posted job events, then carries out the scheduled deletions.
void settle()
{
    pool().waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A job started on the pool and now inside its doWork, which returns when counters.proceed is released.
ProbeJob* jobInsideWork(Owner& owner, Counters& c)
{
    c.waitInWork = true;
    auto* job = new ProbeJob(&owner, c);
    pool().start(job);
    c.entered.acquire();
    return job;
}

const QList<int> startedOnly{AbstractWorker::StartedEvent};
const QList<int> both{AbstractWorker::StartedEvent, AbstractWorker::FinishedEvent};

} // namespace

TEST(AbstractWorker, ReleasedBeforeThePoolStartedItNeverRuns)
{
    const int threads = pool().maxThreadCount();
    pool().setMaxThreadCount(1);
    QSemaphore busy, gate;
    pool().start([&] { // holds the one thread until the job is released
        busy.release();
        gate.acquire();
    });
    busy.acquire();
    Owner owner;
    Counters c;
    auto* job = new ProbeJob(&owner, c);
    pool().start(job);
    job->release();
    gate.release();
    settle();
    pool().setMaxThreadCount(threads);
    EXPECT_EQ(c.ran, 0);
    EXPECT_EQ(c.destroyed, 1);
    EXPECT_TRUE(owner.events.isEmpty());
}

// Released by its owner, or cancelled without keep, while doWork runs: the job posts its start only and
// deletes itself once doWork returns.
TEST(AbstractWorker, StoppedDuringWorkPostsOnlyTheStartAndIsDeletedAfter)
{
    const std::pair<const char*, void (*)(AbstractWorker*)> stops[] = {
        {"release", [](AbstractWorker* job) { job->release(); }},
        {"cancel without keep", [](AbstractWorker* job) { job->cancel(false); }},
    };
    for (const auto& [name, stop] : stops) {
        Owner owner;
        Counters c;
        ProbeJob* job = jobInsideWork(owner, c);
        EXPECT_TRUE(job->isRunning()) << name;
        stop(job);
        EXPECT_TRUE(job->isCancelled()) << name;
        c.proceed.release();
        settle();
        EXPECT_EQ(owner.events, startedOnly) << name;
        EXPECT_EQ(c.destroyed, 1) << name;
    }
}

TEST(AbstractWorker, CancelledWithKeepPostsBothEventsAndLivesUntilReleased)
{
    Owner owner;
    Counters c;
    ProbeJob* job = jobInsideWork(owner, c);
    job->cancel(true);
    c.proceed.release();
    settle();
    EXPECT_EQ(owner.events, both);
    EXPECT_EQ(c.destroyed, 0);
    EXPECT_FALSE(job->isRunning());
    EXPECT_TRUE(job->isCancelled());
    job->release();
    settle();
    EXPECT_EQ(c.destroyed, 1);
}

// The owner releases the job as soon as the finished event arrives: the job is then no longer running,
// so release deletes it, once, however often the owner calls it.
TEST(AbstractWorker, ReleasedOnItsFinishedEventIsDeletedExactlyOnce)
{
    Owner owner;
    Counters c;
    auto* job = new ProbeJob(&owner, c);
    bool runningAtFinish = true;
    owner.onEvent = [&](int type) {
        if (type != AbstractWorker::FinishedEvent) return;
        runningAtFinish = job->isRunning();
        job->release();
        job->release();
    };
    pool().start(job);
    settle();
    EXPECT_EQ(owner.events, both);
    EXPECT_FALSE(runningAtFinish);
    EXPECT_EQ(c.ran, 1);
    EXPECT_EQ(c.destroyed, 1);
}

TEST(AbstractWorker, AGoneOwnerDropsTheEventsAndTheJobStillRuns)
{
    Counters c;
    auto owner = std::make_unique<Owner>();
    auto* job = new ProbeJob(owner.get(), c);
    owner.reset();
    pool().start(job);
    settle();
    EXPECT_EQ(c.ran, 1);
    job->release();
    settle();
    EXPECT_EQ(c.destroyed, 1);
}
