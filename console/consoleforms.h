// The console forms of interpreter functions that differ from the desktop's: the batch job
// header, the viewer start, and the console answers of locate, csrtype, doswinopen and cls. Not the plot built-ins themselves.
#pragma once

#include <cstdint>

struct WorkspaceHandle;
struct ConsoleCall;

constexpr int32_t VIEWER_OPTIONS_MAX = 2047;   // options of this length or more start nothing
constexpr const char* VIEWER_DEFAULT = "tkfview";

// "\nJob: %s ( %s )\n%s\n\n" to standard error now and to the batch log before the first error.
void logJobHeader(const char* name);

// Starts the viewer on the file (an argument vector, no shell): 0, or 1 for over-long options.
int32_t launchViewer(const char* file, const char* options);
// The argument vector launchViewer would start, without starting it: 0, 1 for over-long options.
struct ViewerCommand {
    char program[1024];
    char args[2048];       // the arguments after the program, NUL-separated
    int32_t argCount;
};
int32_t viewerCommandFor(const char* file, const char* options, ViewerCommand* out);

int32_t console_stmt_locate(ConsoleCall& call);

// Replaces the desktop forms in the dispatch table with the console's.
void consoleRegisterForms();
