// The configuration of the embedding interface: the system headers it stands on and the plain
// records, hook types and codes that cross it, which the interpreter's own headers take from here.
// C for the records and hooks; the C++ part (value codes, host hooks, the debugger's call-chain
// snapshot) only for C++ hosts. Includes no header of the kernel.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <pthread.h>

// ---- the formatted-error record: one error, warning or traceback line as the formatted-error
// hook hands it to a host

enum {
    ERR_NAME_LEN = 1024, // source-file name of a report
    ERR_TEXT_LEN = 2048  // message and detail of a report
};

// Kinds of report.
enum {
    ERR_KIND_ERROR = 0,
    ERR_KIND_TRACEBACK = 1,
    ERR_KIND_INFO = 2, // warnings and notes
    ERR_KIND_CONTINUATION = 3,
    ERR_KIND_NOTE = 4  // indented note; only the file writer lays it out
};

// One error, warning or traceback line; filled with zeros before use. Front ends receive it
// through the formatted-error hook, so its layout is fixed.
typedef struct formatted_error {
    uint32_t errnum;              // 0 for a message without number
    int32_t line;                 // source line, 0 when none
    int32_t kind;                 // ERR_KIND_*
    int32_t noQuotes;             // nonzero: detail written unchanged, else between single quotes
    char name[ERR_NAME_LEN];      // source-file name
    char message[ERR_TEXT_LEN];   // table text or message; procedure name of a traceback line
    char detail[ERR_TEXT_LEN];
} formatted_error;

#ifdef __cplusplus
static_assert(sizeof(formatted_error) == 16 + 1024 + 2048 + 2048, "formatted_error reaches front ends");
static_assert(offsetof(formatted_error, errnum) == 0);
static_assert(offsetof(formatted_error, line) == 4);
static_assert(offsetof(formatted_error, kind) == 8);
static_assert(offsetof(formatted_error, noQuotes) == 12);
static_assert(offsetof(formatted_error, name) == 16);
static_assert(offsetof(formatted_error, message) == 16 + 1024);
static_assert(offsetof(formatted_error, detail) == 16 + 1024 + 2048);
#endif

// ---- the hooks a host installs for a thread's output, input and errors

typedef void (*OutputHook)(const char* text);
typedef void (*FormattedErrorHook)(const struct formatted_error* report);
typedef void (*FlushHook)(void);
typedef int (*InputStringHook)(char* buffer, int size);
typedef int (*InputCharHook)(void);
typedef int (*CursorHook)(void);

#ifdef __cplusplus

// ---- the type codes of values (bits 0-6 of a cell's flags), which the value readers report

// Value type codes (bits 0-6).
enum ValueType : uint32_t {
    VT_KEYWORD = 5,
    VT_MAT = 6,
    VT_PROC = 8,
    VT_FUN = 9,
    VT_IND = 11,
    VT_STRING = 13,
    VT_STRARRAY = 15,
    VT_SCALAR = 16,
    VT_ARRAY = 17,
    VT_OSTRUCT = 19,
    VT_POSTRUCT = 23,
    VT_SPARSEMAT = 38,
};

// ---- the host's hooks behind the clear-screen, plotsave and showpqg built-ins

// The front end's clearing of its output window; without an installed clearer nothing happens.
using ClsHook = void (*)();
// Saves the host's last graph: file, the size vector's second and first elements, unit, dpi; a
// failed save may leave its reason (the file and why) in reason, reasonSize bytes with the zero.
using GraphSaveHook = int32_t (*)(const char* file, double second, double first, int32_t unit, int32_t dpi,
                                  char* reason, int32_t reasonSize);
// Shows a TKF graphics file with the option words: 0 shown or handed over, 1 no viewer program.
using GraphViewerHook = int32_t (*)(const char* file, const char* options);

// ---- the graph functions the plot built-ins hand their records to, as a table the host program
// fills (plotcore's exported functions in the console, the desktop's own in orvex)

struct qwtGraph;
struct plotAnnotation;

// Every entry answers a graph status: 0, or a negated error number of the table; a null entry
// answers the stub library's -ERR_GRAPH_WARNING_LINKED_GRAPHICS.
struct GraphInterface {
    int32_t (*addGraph)(qwtGraph* graph);
    int32_t (*addCurveToLastGraph)(qwtGraph* graph);
    int32_t (*existingCurveCount)(qwtGraph* graph); // a count, or a negative status
    int32_t (*addAnnotation)(plotAnnotation* annotation);
    int32_t (*closeAllGraphs)();
    int32_t (*clearGraphList)(); // the next graph opens a new window
};

// ---- the debugger's snapshot of a run's call chain

struct Workspace;
struct ExecState;
struct ValueCell;
struct CallFrame;

// One level of the call chain; every string and array is the snapshot's own.
struct CallStackLevel {
    char* name;         // "main" for level 0
    char* file;         // source file of the level's position; null when the table does not know it
    int32_t line;       // the level's current line
    int32_t argCount;
    int32_t localCount; // level 0: the number of global names
    int32_t returnCount;
    char** argNames;    // argCount entries, or null when it could not be made (entries may be null)
    char** localNames;  // localCount entries (level 0: the globals), or null likewise
    CallFrame* frame;   // null for level 0
};

struct CallStackSnapshot {
    Workspace* ws;
    ExecState* exec;
    ValueCell* stack;      // where the run's locals live
    int32_t levelCount;    // call depth + 1
    CallStackLevel* levels; // [0] main program ... [depth] innermost procedure
};

#endif // __cplusplus
