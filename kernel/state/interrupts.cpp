// Stop codes and the interrupt list, all under interruptMutex. The pending flag is always
// recomputed from every request still set, so clearing one request never hides another.
#include "state/interrupts.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <new>

#include "state/execstate.h"
#include "base/globallocks.h"
#include "base/stoppoll.h"
#include "state/workspace.h"

std::atomic<int32_t> engStopAll{0};

namespace {
InterruptEntry* interruptList = nullptr; // guarded by interruptMutex
std::atomic<AnyStopTest> anyStopTest{nullptr}; // constant-initialised: set during static start-up

int32_t readStopCode(const ExecState* state) {
    if (!state || !state->stopCode) return 0;
    return std::atomic_ref<int32_t>(*state->stopCode).load(std::memory_order_relaxed);
}

unsigned long threadNumber(pthread_t t) { return (unsigned long)t; }
} // namespace

void engSetAnyStopTest(AnyStopTest test) { anyStopTest.store(test); }

void engRecomputePending() {
    AnyStopTest anyStop = anyStopTest.load();
    bool pending = engStopAll.load() != 0 || interruptList != nullptr || (anyStop && anyStop());
    engIntrPending.store(pending ? 1 : 0);
}

void engResetInterruptFlags() {
    std::lock_guard<std::recursive_mutex> g(interruptMutex);
    engStopAll.store(0);
    engIntrPending.store(0);
}

int32_t engInterruptPending(const ExecState* state) {
    std::lock_guard<std::recursive_mutex> g(interruptMutex);
    return readStopCode(state) | engIntrPending.load();
}

bool engStopRequested() {
    return engStopAll.load() != 0 || engInterruptListFind(pthread_self()) != 0;
}

namespace {
[[maybe_unused]] const bool stopTestInstalled = (baseSetStopRequestTest(engStopRequested), true);
} // namespace

int32_t engInterruptFlag() { return engIntrPending.load(std::memory_order_relaxed); }

int32_t engStopAllRequested() { return engStopAll.load(std::memory_order_relaxed); }

int32_t engCheckInterrupt(WorkspaceBody* wb, ProgramBody* pb, const ExecState* state, pthread_t thread) {
    {
        std::lock_guard<std::recursive_mutex> g(interruptMutex);
        if (engStopAll.load()) return ENG_INTR_STOP_ALL;
        if (wb && wb->stopFlag.load()) return ENG_INTR_WORKSPACE;
        if (pb && pb->stopFlag.load()) return ENG_INTR_PROGRAM;
        if (int32_t code = readStopCode(state)) return code;
    }
    return engInterruptListFind(thread) != 0 ? ENG_INTR_THREAD : 0;
}

void engSetStopCode(ExecState* state, int32_t code) {
    if (!state || !state->stopCode) return;
    std::lock_guard<std::recursive_mutex> g(interruptMutex);
    std::atomic_ref<int32_t>(*state->stopCode).store(code);
}

int32_t engGetStopCode(const ExecState* state) {
    std::lock_guard<std::recursive_mutex> g(interruptMutex);
    return readStopCode(state);
}

void engClearStopCode(ExecState* state) { engSetStopCode(state, 0); }

int64_t engInterruptListFind(pthread_t thread) {
    std::lock_guard<std::recursive_mutex> g(interruptMutex);
    int64_t count = 0;
    for (InterruptEntry* e = interruptList; e; e = e->next) {
        if (thread == pthread_t() ) { ++count; continue; }
        if (pthread_equal(e->thread, thread)) return e->entryTime;
    }
    return thread == pthread_t() ? count : 0;
}

int32_t engInterruptListRemove(pthread_t thread) {
    InterruptEntry* e = interruptList;
    while (e && !pthread_equal(e->thread, thread)) e = e->next;
    if (!e) return 1;
    if (e->previous) {
        e->previous->next = e->next;
        if (e->next) e->next->previous = e->previous;
    } else if (e->next) {
        interruptList = e->next;
        e->next->previous = nullptr;
    } else {
        if (interruptList != e)
            std::fprintf(stderr, "Internal interrupt list ERROR: [%lx]  ip=%p, intrlist=%p, tid=[%lx]\n",
                         threadNumber(pthread_self()), (void*)e, (void*)interruptList, threadNumber(e->thread));
        interruptList = nullptr;
    }
    delete e;
    if (!interruptList) engRecomputePending(); // the last entry's removal keeps other requests pending
    return 0;
}

int32_t engClearThreadInterrupt(pthread_t thread) {
    if (thread == pthread_t()) return engClearInterruptList();
    std::lock_guard<std::recursive_mutex> g(interruptMutex);
    if (!interruptList) return 0;
    return engInterruptListRemove(thread);
}

int32_t engClearInterruptList() {
    std::lock_guard<std::recursive_mutex> g(interruptMutex);
    while (interruptList) engInterruptListRemove(interruptList->thread);
    return 0;
}

int64_t engInterruptListAdd(pthread_t thread) {
    InterruptEntry* last = nullptr;
    for (InterruptEntry* e = interruptList; e; e = e->next) {
        if (pthread_equal(e->thread, thread)) return e->entryTime;
        last = e;
    }
    auto* entry = new (std::nothrow) InterruptEntry{last, nullptr, thread, int64_t(std::time(nullptr))};
    if (!entry) return -1;
    if (last)
        last->next = entry;
    else
        interruptList = entry;
    engIntrPending.store(1); // every new entry must reach the polling code
    baseWakeStopWaiters();
    return 0;
}
