// The graph functions the plot built-ins hand their records to, as a table the host program
// fills (plotcore's exported functions in the console, the desktop's own in orvex), and the
// statuses they answer. Not the records (plotcore/graphrecords.h) nor the drawing.
#pragma once

#include <cstdint>

#include "engine/orvexconf.h" // GraphInterface

struct ExecState;
struct qwtGraph;
struct plotAnnotation;

// Process-wide, installed by the host before any run; null restores the stub answers.
void graphSetInterface(const GraphInterface* table);
int32_t graphAddGraph(qwtGraph* graph);
int32_t graphAddCurveToLastGraph(qwtGraph* graph);
int32_t graphExistingCurveCount(qwtGraph* graph);
int32_t graphAddAnnotation(plotAnnotation* annotation);
int32_t graphCloseAllGraphs();
int32_t graphClearGraphList();

// 0 for 0; the stub's and the missing screen's statuses raise their warning at the running line
// and give 0; any other status s gives -s.
int32_t graphStatusToError(ExecState* st, int32_t status);
