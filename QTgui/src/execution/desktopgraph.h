// The desktop's implementations of the graph functions that the plot built-ins call; the console
// links plotcore's instead. Not the records (graphrecords.h).
#pragma once

#include "guigraph.h"

struct plotAnnotation;

extern "C" {
int32_t GUI_AddGraphAnnotation(plotAnnotation* annotation);
int32_t GUI_CloseAllGraphs();
int32_t GUI_ClearGraphList();
int32_t GUI_SaveLastGraph(const char* file, double a, double b, int32_t unit, int32_t dpi);
int32_t GUI_ApplyGraphPreferences(qwtGraph* graph, const char* profile, int32_t flag);
}
