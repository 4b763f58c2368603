// The registered stop test behind baseStopPoll and the waits a stop request breaks.
// Not the pending flag (globallocks.cpp).
#include "base/stoppoll.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <mutex>
#include <thread>

#include <semaphore.h>
#include <sys/single_threaded.h>
#include <sys/syscall.h>
#include <unistd.h>

std::atomic<StopRequestTest> stopRequestTest{nullptr}; // constant-initialised: set during static start-up

StopRequestTest baseSetStopRequestTest(StopRequestTest test) { return stopRequestTest.exchange(test); }

namespace {

constexpr int WAIT_SLOTS = 256;
constexpr int WAKE_SIGNAL = SIGURG; // ignored by default: a stray one harms no thread
constexpr long REWAKE_NS = 5'000'000;

std::atomic<pid_t> waiters[WAIT_SLOTS]; // the kernel ids of the waiting threads; 0 a free slot
std::atomic<bool> handlerInstalled{false};
std::atomic<bool> watcherStarted{false};
sem_t wakeRequests; // posted by baseWakeStopWaiters, once the watcher runs
std::once_flag handlerOnce, watcherOnce;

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

// The handler, at the first wait.
void installHandler() {
    struct sigaction sa {};
    sa.sa_handler = ignoreWake;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: the waiting call returns EINTR
    sigaction(WAKE_SIGNAL, &sa, nullptr);
    handlerInstalled.store(true);
}

// The watcher, at the first wait of a process with more than one thread (a thread of its own would
// cost a single-threaded process the C library's single-thread paths; its one thread is the one a
// signal's handler runs on, whose open the signal breaks itself).
void startWatcher() {
    if (sem_init(&wakeRequests, 0, 0) != 0) return;
    sigset_t all, previous; // the watcher takes none of the process's signals
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    std::thread(watch).detach();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    watcherStarted.store(true);
}

// The thread's kernel id, 0 until its first wait.
__attribute__((tls_model("initial-exec"))) thread_local pid_t ownId = 0;

pid_t threadId() {
    if (ownId == 0) ownId = pid_t(syscall(SYS_gettid));
    return ownId;
}

} // namespace

StopWakeableWait::StopWakeableWait() {
    if (!handlerInstalled.load(std::memory_order_acquire)) std::call_once(handlerOnce, installHandler);
    if (!__libc_single_threaded && !watcherStarted.load(std::memory_order_acquire)) std::call_once(watcherOnce, startWatcher);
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
    if (!handlerInstalled.load()) return; // no wait was ever registered
    signalWaiters();
    if (watcherStarted.load()) sem_post(&wakeRequests);
}
