// The graph lane: the host keeps one last graph for the whole process, so graph calls of runs on
// several threads go one run at a time. A thread task takes the lane at its first graph call and
// keeps it until it ends, for itself and the tasks it starts: its graphs, added curves, notes
// and saves follow one another, never another task's. A run that is no task takes the lane for
// each call. Not the graph calls themselves (graphinterface.h, graphhosthooks.h).
#pragma once

#include <cstdint>

// The lane's record of the task running on this thread.
struct GraphLaneTask {
    uint64_t family;      // tasks of one family share the lane
    bool holding;         // this task took the lane
    GraphLaneTask* outer; // the task this thread ran before (a task run inside another's join)
};

// On the thread that starts a task: its family, the starting task's, or a new one.
uint64_t graphLaneFamilyOfNewTask();
// On the task's thread, around its run.
void graphLaneTaskBegin(GraphLaneTask* task, uint64_t family);
void graphLaneTaskEnd(GraphLaneTask* task);

// Holds the lane for one graph call.
class GraphLaneCall {
public:
    GraphLaneCall();
    ~GraphLaneCall();
    GraphLaneCall(const GraphLaneCall&) = delete;
    GraphLaneCall& operator=(const GraphLaneCall&) = delete;

private:
    bool transient_; // taken for this call only
};
