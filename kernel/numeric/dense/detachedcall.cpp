// The detached calls: a job record that the calling thread and the call's thread share, the wait of
// the caller with its stop polls, and the count of calls running that the process waits for.
#include "numeric/dense/detachedcall.h"
#include "numeric/dense/testsettings.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include <unistd.h>
#include <vector>

#include "linalgkit/linalgkit.h"
#include "numeric/dense/panelfactor.h"
#include "numeric/dense/reallu.h"

namespace {

// The calls still running. At its exit the process waits for them, before the libraries they call
// are torn down under them (a stop leaves a call to the rest of its work), unless its host chose to
// end at once (detachedEndWithoutWaiting). Never destroyed: a call may end during the exit.
struct RunningCalls {
    std::mutex lock;
    std::condition_variable idle;
    int32_t count = 0;
    void add(int32_t n) {
        const std::lock_guard<std::mutex> hold(lock);
        count += n;
        if (count == 0) idle.notify_all();
    }
    void waitIdle() {
        std::unique_lock<std::mutex> hold(lock);
        idle.wait(hold, [this] { return count == 0; });
    }
};

RunningCalls& runningCalls() {
    static RunningCalls* const running = new RunningCalls;
    return *running;
}

std::atomic<bool> endWithoutWaiting{false};
std::atomic<int32_t> endStatus{0};

// Registered during start-up, so that it runs after the exit handlers registered later (HDF5's
// among them) and before the libraries' own teardown.
void atProcessExit() {
    // What the program printed (a stop's message among it) shows while the calls finish.
    std::fflush(stdout);
    std::fflush(stderr);
    if (endWithoutWaiting.load() && detachedCallsRunning() > 0) _exit(endStatus.load());
    detachedWaitIdle();
}
[[maybe_unused]] const bool exitHandlerSet = std::atexit(atProcessExit) == 0;

std::atomic<size_t> copyLimit{0};
std::atomic<double> minWork{0.0};
std::atomic<uint64_t> callsStarted{0};
std::atomic<DetachedStartHook> startHook{nullptr};

} // namespace

namespace {
// The abandon mark of the detached call running on this thread, null on other threads.
thread_local const std::atomic<bool>* callAbandoned = nullptr;
} // namespace

struct DetachedCall::Job {
    struct Copy {
        void* caller;
        void* own;
        size_t bytes;
        bool back;
    };
    std::vector<Copy> copies;
    std::vector<void**> adopted; // the caller's pointers to the blocks
    std::vector<void*> blocks;   // and the blocks, freed here when the caller has left
    std::vector<std::function<void()>> handBacks; // each holds a vector of the caller's and gives it back
    size_t copied = 0;
    std::function<int32_t()> call;
    int32_t threads = 1;
    lk_int dimensionLimit = 0;
    int32_t status = 0;
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::atomic<bool> abandoned{false}; // the caller has left: the blocks are the call's to free

    ~Job() {
        for (const Copy& c : copies) std::free(c.own);
        if (abandoned)
            for (void* p : blocks) std::free(p);
    }
    void execute() {
        MKL_Set_Num_Threads_Local(threads);
        lkSetDimensionLimit(dimensionLimit);
        callAbandoned = &abandoned;
        if (const DetachedStartHook hook = startHook.load()) hook();
        const int32_t rc = call();
        callAbandoned = nullptr;
        const std::lock_guard<std::mutex> hold(lock);
        status = rc;
        done = true;
        finished.notify_all();
    }
};

DetachedCall::DetachedCall(bool detach) {
    if (!detach || callAbandoned) return;
    try {
        job_ = std::make_shared<Job>();
    } catch (const std::bad_alloc&) {
        refused_ = true;
    }
}

DetachedCall::~DetachedCall() = default;

void DetachedCall::adoptBlock(void** p) {
    if (!job_ || refused_) return;
    try {
        job_->adopted.push_back(p);
        job_->blocks.push_back(*p);
    } catch (const std::bad_alloc&) {
        refused_ = true;
    }
}

void DetachedCall::keepVector(const std::function<void()>& handBack) {
    try {
        job_->handBacks.push_back(handBack);
    } catch (const std::bad_alloc&) {
        handBack();
        refused_ = true;
    }
}

void* DetachedCall::copyBlock(void* p, size_t bytes, bool back) {
    if (!job_ || !p) return p;
    if (refused_) return nullptr;
    const size_t limit = copyLimit.load();
    void* own = limit && job_->copied + bytes > limit ? nullptr : std::malloc(bytes ? bytes : 1);
    if (own) {
        try {
            job_->copies.push_back({p, own, bytes, back});
        } catch (const std::bad_alloc&) {
            std::free(own);
            own = nullptr;
        }
    }
    if (!own) {
        refused_ = true;
        return nullptr;
    }
    job_->copied += bytes;
    std::memcpy(own, p, bytes);
    return own;
}

int32_t DetachedCall::run(std::function<void()> call) {
    return runSteps([call = std::move(call)] {
        call();
        return int32_t(0);
    });
}

int32_t DetachedCall::runSteps(std::function<int32_t()> call) {
    const auto handBack = [this] {
        for (const std::function<void()>& give : job_->handBacks) give();
    };
    if (refused_) {
        if (job_) handBack();
        return LU_NO_MEMORY;
    }
    if (!job_) return call();
    Job& job = *job_;
    job.call = std::move(call);
    job.threads = lkThreadsThatFit(MKL_Get_Max_Threads()); // fewer under an address-space limit
    if (job.threads == 0) { // no room for one more thread's buffer: the library would retry without end
        handBack();
        return LU_NO_MEMORY;
    }
    job.dimensionLimit = lkDimensionLimit();
    RunningCalls& running = runningCalls();
    running.add(1);
    callsStarted.fetch_add(1);
    try {
        std::thread([held = job_, &running]() mutable {
            held->execute();
            held.reset(); // its blocks go before the count that the exit waits on
            running.add(-1);
        }).detach();
    } catch (...) { // no thread: nothing started
        running.add(-1);
        handBack();
        return LU_NO_MEMORY;
    }
    std::unique_lock<std::mutex> hold(job.lock);
    for (;;) {
        hold.unlock();
        const bool stop = panelPollNow();
        hold.lock();
        if (stop) {
            job.abandoned.store(true);
            for (void** p : job.adopted) *p = nullptr;
            return LU_STOPPED;
        }
        if (job.finished.wait_for(hold, DETACHED_POLL, [&] { return job.done; })) break;
    }
    hold.unlock();
    for (const Job::Copy& c : job.copies)
        if (c.back) std::memcpy(c.caller, c.own, c.bytes);
    handBack();
    return job.status;
}

bool detachedCallAbandoned() { return callAbandoned && callAbandoned->load(std::memory_order_relaxed); }

bool detachedOnCallThread() { return callAbandoned != nullptr; }

bool detachedPays(int64_t m, int64_t n, int64_t k) {
    const double least = minWork.load();
    return double(m) * double(n) * double(k) >=
           (least > 0.0 ? least : testSetting("ORVEX_TEST_DETACHED_WORK", DETACHED_MIN_WORK));
}

double detachedInstallMinWork(double work) { return minWork.exchange(work > 0.0 ? work : 0.0); }

int32_t detachedCallsRunning() {
    RunningCalls& running = runningCalls();
    const std::lock_guard<std::mutex> hold(running.lock);
    return running.count;
}

uint64_t detachedCallsStarted() { return callsStarted.load(); }

void detachedWaitIdle() { runningCalls().waitIdle(); }

size_t detachedInstallCopyLimit(size_t bytes) { return copyLimit.exchange(bytes); }

DetachedStartHook detachedInstallStartHook(DetachedStartHook hook) { return startHook.exchange(hook); }

void detachedEndWithoutWaiting(int32_t status) {
    endStatus.store(status);
    endWithoutWaiting.store(true);
}
