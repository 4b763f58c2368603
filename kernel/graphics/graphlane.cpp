// The graph lane: one owner family at a time, waited for under a mutex.
#include "graphics/graphlane.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex laneMutex;
std::condition_variable laneFree;
uint64_t owner = 0;   // the family holding the lane, 0 none
int32_t holders = 0;  // its tasks (or the one call) that took it
std::atomic<uint64_t> nextFamily{1};

thread_local GraphLaneTask* current = nullptr;

uint64_t newFamily() { return nextFamily.fetch_add(1, std::memory_order_relaxed); }

void take(uint64_t family) {
    std::unique_lock<std::mutex> lock(laneMutex);
    laneFree.wait(lock, [family] { return owner == 0 || owner == family; });
    owner = family;
    ++holders;
}

void give() {
    {
        std::lock_guard<std::mutex> lock(laneMutex);
        if (--holders > 0) return;
        owner = 0;
    }
    laneFree.notify_all();
}

} // namespace

uint64_t graphLaneFamilyOfNewTask() { return current ? current->family : newFamily(); }

void graphLaneTaskBegin(GraphLaneTask* task, uint64_t family) {
    *task = GraphLaneTask{family, false, current};
    current = task;
}

void graphLaneTaskEnd(GraphLaneTask* task) {
    if (task->holding) give();
    task->holding = false;
    current = task->outer;
}

GraphLaneCall::GraphLaneCall() : transient_(current == nullptr) {
    if (transient_) {
        take(newFamily());
    } else if (!current->holding) {
        take(current->family);
        current->holding = true;
    }
}

GraphLaneCall::~GraphLaneCall() {
    if (transient_) give();
}
