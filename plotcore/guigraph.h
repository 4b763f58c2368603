// The graph functions that plotcore exports to the interpreter's programs: application start,
// graph windows, curve counts. Not the graph records' contents, which the plot built-ins fill.
#pragma once

#include <cstdint>

struct qwtGraph;
struct plotAnnotation;

// Statuses of the graph functions besides 0 and a window count.
constexpr int32_t GUI_NOT_INITIALISED = -721; // no application object (no screen)
constexpr int32_t GUI_UNKNOWN_PROFILE = -722; // no graph preference profile of that name
constexpr int32_t GUI_NO_GRAPH = -723;        // no graph container yet
constexpr int32_t GUI_NO_ANNOTATION = -724;
constexpr int32_t GUI_NOT_AVAILABLE = -726;   // linked to the stub library
constexpr int32_t GUI_BAD_EXPORT_TYPE = -662; // a file suffix no export writes
constexpr int32_t GUI_SAVE_FAILED = -463;     // the file could not be written (the reason in the caller's buffer)

extern "C" {
int32_t GUI_InitApplication(int* argc, char** argv);
int32_t GUI_AddGraph(qwtGraph* graph);
int32_t GUI_AddCurveToLastGraph(qwtGraph* graph);
int32_t GUI_ExistingCurveCount(qwtGraph* graph);
int32_t GUI_AddGraphAnnotation(plotAnnotation* annotation);
int32_t GUI_CloseAllGraphs();
int32_t GUI_ClearGraphList();
// plotsave's file, the size vector's second and first elements (height, width), unit and dpi; a
// failed save writes its message (the file and why) into reason, reasonSize bytes with the zero.
int32_t GUI_SaveLastGraph(const char* file, double a, double b, int32_t unit, int32_t dpi, char* reason,
                          int32_t reasonSize);
// Handles the windows' pending events (the console's prompt calls it while it waits).
void GUI_ProcessEvents();
}
