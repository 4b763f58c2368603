// The graph lane: one holder at a time, waited for under a mutex.
#include "graphics/graphlane.h"

#include <condition_variable>
#include <mutex>

namespace {

std::mutex laneMutex;
std::condition_variable laneFree;
const GraphLaneTask* owner = nullptr; // the task (or the one call) holding the lane, null none

thread_local GraphLaneTask* current = nullptr;

// The lane is free for a task when no one holds it or one of the tasks it runs under does: that one
// waits for it at their join and has the lane back when it ends.
void take(GraphLaneTask* task) {
    std::unique_lock<std::mutex> lock(laneMutex);
    laneFree.wait(lock, [task] {
        for (const GraphLaneTask* t = task->parent; t; t = t->parent)
            if (t == owner) return true;
        return owner == nullptr;
    });
    task->previous = owner;
    owner = task;
    task->holding = true;
}

void give(GraphLaneTask* task) {
    {
        std::lock_guard<std::mutex> lock(laneMutex);
        owner = task->previous;
    }
    task->holding = false;
    laneFree.notify_all();
}

} // namespace

const GraphLaneTask* graphLaneCurrentTask() { return current; }

void graphLaneTaskBegin(GraphLaneTask* task, const GraphLaneTask* parent) {
    *task = GraphLaneTask{parent, nullptr, false, current};
    current = task;
}

void graphLaneTaskEnd(GraphLaneTask* task) {
    if (task->holding) give(task);
    current = task->outer;
}

GraphLaneCall::GraphLaneCall() : transient_(current == nullptr) {
    if (transient_) take(&call_);
    else if (!current->holding) take(current);
}

GraphLaneCall::~GraphLaneCall() {
    if (transient_) give(&call_);
}
