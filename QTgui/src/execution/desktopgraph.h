// The desktop's implementations of the graph functions that the plot built-ins call; the console
// links plotcore's instead. Not the records (graphrecords.h).
#pragma once

#include "guigraph.h"

extern "C" {
int32_t GUI_ApplyGraphPreferences(qwtGraph* graph, const char* profile, int32_t flag);
}
