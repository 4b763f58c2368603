// The graph lane: the host keeps one last graph for the whole process, so graph calls of runs on
// several threads go one run at a time. A thread task takes the lane at its first graph call and
// keeps it until it ends; the tasks it starts take it from it in turn while it waits for them at
// their join, each in the same way, and give it back as they end: a task's graphs, added curves,
// notes and saves follow one another, never another task's. A run that is no task takes the lane
// for each call. Not the graph calls themselves (graphinterface.h, graphhosthooks.h).
#pragma once

#include <cstdint>

// The lane's record of the task running on this thread.
struct GraphLaneTask {
    const GraphLaneTask* parent;   // the task that started this one, null for a task of a run
    const GraphLaneTask* previous; // the holder it took the lane from (one it runs under), or none
    bool holding;                  // this task took the lane
    GraphLaneTask* outer;          // the task this thread ran before (a task run inside another's join)
};

// On the thread that starts a task: the task running there, the new task's parent (null for none).
const GraphLaneTask* graphLaneCurrentTask();
// On the task's thread, around its run.
void graphLaneTaskBegin(GraphLaneTask* task, const GraphLaneTask* parent);
void graphLaneTaskEnd(GraphLaneTask* task);

// Holds the lane for one graph call.
class GraphLaneCall {
public:
    GraphLaneCall();
    ~GraphLaneCall();
    GraphLaneCall(const GraphLaneCall&) = delete;
    GraphLaneCall& operator=(const GraphLaneCall&) = delete;

private:
    GraphLaneTask call_{}; // the lane's record of a call of no task, taken for this call only
    bool transient_;
};
