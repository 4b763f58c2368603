// The stub graph library: the same exported functions as plotcore, each returning
// GUI_NOT_AVAILABLE. Not a fallback renderer: nothing is drawn or kept.
#include "guigraph.h"

extern "C" {

int32_t GUI_InitApplication(int*, char**) { return GUI_NOT_AVAILABLE; }
int32_t GUI_AddGraph(qwtGraph*) { return GUI_NOT_AVAILABLE; }
int32_t GUI_AddCurveToLastGraph(qwtGraph*) { return GUI_NOT_AVAILABLE; }
int32_t GUI_ExistingCurveCount(qwtGraph*) { return GUI_NOT_AVAILABLE; }
int32_t GUI_AddGraphAnnotation(plotAnnotation*) { return GUI_NOT_AVAILABLE; }
int32_t GUI_CloseAllGraphs() { return GUI_NOT_AVAILABLE; }
int32_t GUI_ClearGraphList() { return GUI_NOT_AVAILABLE; }
int32_t GUI_SaveLastGraph(const char*, double, double, int32_t, int32_t, char*, int32_t) { return GUI_NOT_AVAILABLE; }
void GUI_ProcessEvents() {}

} // extern "C"
