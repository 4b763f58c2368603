// The registered stop test behind baseStopPoll and the waits a stop request breaks.
// Not the pending flag (globallocks.cpp).
#include "base/stoppoll.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <mutex>
#include <thread>

#include <semaphore.h>
#include <sys/syscall.h>
#include <unistd.h>

std::atomic<StopRequestTest> stopRequestTest{nullptr}; // constant-initialised: set during static start-up

StopRequestTest baseSetStopRequestTest(StopRequestTest test) { return stopRequestTest.exchange(test); }

namespace {

constexpr int WAIT_SLOTS = 256;
constexpr int WAKE_SIGNAL = SIGURG; // ignored by default: a stray one harms no thread
constexpr long REWAKE_NS = 5'000'000;

std::atomic<pid_t> waiters[WAIT_SLOTS]; // the kernel ids of the waiting threads; 0 a free slot
std::atomic<bool> watcherStarted{false};
sem_t wakeRequests; // posted by baseWakeStopWaiters, once the watcher runs
std::once_flag started;

void ignoreWake(int) {}

// Signals every registered waiter: whether there was one.
bool signalWaiters() {
    const pid_t self = getpid();
    bool any = false;
    for (auto& w : waiters)
        if (const pid_t t = w.load()) {
            syscall(SYS_tgkill, self, t, WAKE_SIGNAL);
            any = true;
        }
    return any;
}

// The signals again while a stop is pending and a waiter is left, after each request.
[[noreturn]] void watch() {
    for (;;) {
        while (sem_wait(&wakeRequests) != 0 && errno == EINTR) {
        }
        for (;;) {
            timespec pause{0, REWAKE_NS};
            while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
            }
            if (interruptPending.load() == 0 || !signalWaiters()) break;
        }
    }
}

void start() {
    struct sigaction sa {};
    sa.sa_handler = ignoreWake;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: the waiting call returns EINTR
    sigaction(WAKE_SIGNAL, &sa, nullptr);
    if (sem_init(&wakeRequests, 0, 0) != 0) return;
    sigset_t all, previous; // the watcher takes none of the process's signals
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    std::thread(watch).detach();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    watcherStarted.store(true);
}

pid_t threadId() {
    thread_local const pid_t id = pid_t(syscall(SYS_gettid));
    return id;
}

} // namespace

StopWakeableWait::StopWakeableWait() {
    std::call_once(started, start);
    const pid_t id = threadId();
    for (int i = 0; i < WAIT_SLOTS; ++i) {
        pid_t expected = 0;
        if (waiters[i].compare_exchange_strong(expected, id)) {
            slot_ = i;
            return;
        }
    }
}

StopWakeableWait::~StopWakeableWait() {
    if (slot_ >= 0) waiters[slot_].store(0);
}

void baseWakeStopWaiters() {
    if (!watcherStarted.load()) return; // no wait was ever registered
    signalWaiters();
    sem_post(&wakeRequests);
}
