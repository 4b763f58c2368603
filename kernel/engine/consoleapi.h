// What the console programs are granted beyond the embedding interface: the workspace settings
// that the configuration menus show and switch, the exit request, the workspace's paths, editor
// and library index, the configuration pre-read, a few path and process helpers, and the
// console's own forms of statements and built-ins. Not the configuration file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "compiler/dataloopentry.h" // dataloopTranslateFile, which the translator switch calls
#include "base/errortable.h" // the error numbers by name, which the interface's results carry

struct WorkspaceHandle;

// The run and compile switches of a workspace, as the configuration menus read and write them.
struct ConsoleSettings {
    int32_t translator;
    int32_t transtrack;
    int32_t lineNumbers;
    int32_t autoloadState;   // 0 off, 1 autoload and autodelete, 2 autoload only
    int32_t orvexLib;
    int32_t userLib;
    uint8_t declareWarn;
    uint8_t compilerTrace;   // 0 off, 1 file, 2 line, 3 symbol
};

// 0, or the bad-handle error number (the settings are then left as they were).
int32_t consoleReadSettings(WorkspaceHandle* wh, ConsoleSettings* settings);
int32_t consoleWriteSettings(WorkspaceHandle* wh, const ConsoleSettings* settings);

// The exit request a program (or the command line's -x) leaves on the workspace.
// consoleRequestExit: 0 or the bad-handle error number; consoleExitRequested: true with *code.
int32_t consoleRequestExit(WorkspaceHandle* wh, int32_t code);
bool consoleExitRequested(WorkspaceHandle* wh, int32_t* code);
// The process is to end with status: math-kit calls that a stop left running are not waited for
// at its exit (detachedcall.h).
void consoleEndWithoutWaiting(int32_t status);

// The collector file of a profiled run: the next free orvexprof_NNNN.oxp of the current folder,
// created exclusively, announced on standard output and begun with the workspace's file records.
// Null when none can be created (name ""). closeCollectorFile reports a truncated file once on
// standard error (false) after closing it, and counts it among the failed writes of the process.
FILE* openCollectorFile(WorkspaceHandle* wh, char* name, int32_t size);
bool closeCollectorFile(FILE* f, const char* name);

// The workspace's files and folders; a null or bad handle has empty paths.
// The name itself, then along src_path: true with the found path in name (size bytes).
bool consoleFindSourceFile(WorkspaceHandle* wh, char* name, int32_t size);
// A new empty file prefixXXXXXX in the tmp_path folder: 0, or 1 with dest "" when none can be made.
int32_t consoleTempFile(WorkspaceHandle* wh, char* dest, int32_t size, const char* prefix);
// A log file opened without following a link and never another user's in a sticky folder;
// truncate empties it. Null (errno set) when refused or failed.
FILE* consoleOpenLogFile(const char* name, bool truncate);
// The editor command line of the configuration ("" when none); the text is cut to size bytes.
void consoleEditor(WorkspaceHandle* wh, char* dest, int32_t size);
// text to the workspace's error file and the error hook.
void consoleWriteErrorFile(WorkspaceHandle* wh, const char* text);
// The session line of the workspace's log file, when it has one.
void consoleLogSession(WorkspaceHandle* wh);

// The definitions of the workspace's active library index, read under its lock.
std::vector<std::string> consoleLibrarySymbols(WorkspaceHandle* wh);
// The source file of the index's definition of name: true with it in file (size bytes).
bool consoleLibrarySymbolFile(WorkspaceHandle* wh, const char* name, char* file, int32_t size);

// What the console keeps of the configuration it reads before the engine starts.
struct ConsolePreConfig {
    char home[1024];      // the home entry, "" when none
    char errPath[1024];   // err_path, "" when none
    int32_t noDlclose;    // 1 when dlclose is suppressed
};
// Reads the configuration file at path into a scratch workspace: read_config_file's result.
int32_t consolePreReadConfig(const char* path, ConsolePreConfig* out);

// Paths and programs, as the interpreter treats them.
constexpr int32_t CONSOLE_PATH_ABS_MAX = 1028;   // characters of a normalised path
constexpr int32_t CONSOLE_PROGRAM_PATH_MAX = 4096; // a found program's path
void consolePathToNative(char* path);
bool consolePathHasFolder(const char* path);
// 0, or 1 for an invalid path or one longer than CONSOLE_PATH_ABS_MAX characters.
int32_t consolePathMakeAbsolute(char* path);
// The user's own folder in the temporary folder (TEMP, TMPDIR, /tmp) for the files of runs
// (engUserTempDir) into a buffer of ORVEX_PATH_LEN bytes; null (buffer "") where there is none
// that is private.
char* consoleUserTempDir(char* buffer);
// Removes from dir this user's files named prefix and a process id, nothing after it, whose
// process has ended and which nothing changed for minAgeSeconds (the batch logs of ended runs);
// at most once in intervalSeconds, by the time of the stamp file dir/stamp.
void consoleRemoveEndedLogs(const char* dir, const char* prefix, int64_t minAgeSeconds, const char* stamp,
                            int64_t intervalSeconds);
// Splits text in place into at most maxArgs words (double quotes group): 0, or 1 when unmatched.
int32_t consoleSplitArguments(char* text, char** argv, int32_t maxArgs, int32_t* argc);
// The program's path along PATH: true with it in path (size bytes).
bool consoleFindProgram(const char* name, char* path, int32_t size);
// Starts the program with the null-terminated argv (no shell); waits for it when wait.
int32_t consoleStartProgram(const char* path, char* const* argv, bool wait);
// The descriptor-view check of the banner; writes to standard error only when a view disagrees.
void consoleLayoutCheck();

// Async-signal-safe: the stop request of ORVEX_StopAll as lock-free stores, for a signal handler.
void consoleSignalStop();
// Empties the interrupt list before a new command.
void consoleClearInterrupts();

// The console's own forms of statements and built-ins. A form reads its call's arguments and
// returns what one of the consoleCall results below returns.
struct ConsoleCall;
using ConsoleForm = int32_t (*)(ConsoleCall& call);

// Replaces the handler of the built-in or statement name with form, before any run; false when
// neither has the name.
bool consoleReplaceForm(const char* name, ConsoleForm form);

enum class ConsoleArg { Scalar, Matrix, Reference, Other };

// Cells above the call frame: a statement's arguments.
int32_t consoleArgCount(const ConsoleCall& call);
// Arguments above the call's own marker, at most maxArgs looked at; -1 without a marker.
int32_t consoleMarkedArgCount(const ConsoleCall& call, int32_t maxArgs);
// The argument back cells below the top (0 the last one).
ConsoleArg consoleArgKind(const ConsoleCall& call, int32_t back);
// The number of a scalar or a 1x1 real matrix argument: 0, or ERR_MISSING_ARGS for a reference,
// ERR_ARG_TYPE for neither kind, ERR_NOT_SCALAR for another matrix.
int32_t consoleArgScalar(const ConsoleCall& call, int32_t back, double* value);

// Results. consoleCallFail: the stack is released and errnum reported at the call.
int32_t consoleCallFail(ConsoleCall& call, int32_t errnum);
// The n last arguments released; no value left (ERR_MISSING_ARGS when fewer are there).
int32_t consoleCallDrop(ConsoleCall& call, int32_t n);
// The n last arguments and the marker below them released; no value left.
int32_t consoleCallDropMarked(ConsoleCall& call, int32_t n);
// The n last arguments released and value left in their place (ERR_MISSING_ARGS when fewer).
int32_t consoleCallAnswer(ConsoleCall& call, int32_t n, double value);
// A warning with errnum at the running line; the run goes on.
void consoleCallWarn(ConsoleCall& call, int32_t errnum);

// The console debugger's run of a program, kept by the console between its commands; the
// stepping engine's results (0 stopped, -1 ended, -2 failed, -3 interrupted or quit).
struct ConsoleDebugRun;
struct ProgramHandle;
struct ExecState;
struct ValueCell;

// A run of ph with its value stack and freed-block set, not yet started; null when memory runs
// out. When the freed-block set cannot be made, the failure notice is printed and the run goes on.
ConsoleDebugRun* consoleDebugRunCreate(ProgramHandle* ph);
// Ends the run if it is started and frees it: the blocks its state holds, the line breakpoints,
// the freed-block set and the stack. Null does nothing.
void consoleDebugRunFree(ConsoleDebugRun* run);

enum class ConsoleDebugCmd { Start, End, Step, Next, Out, Go, GoTo, JumpTo, GoToProc, JumpToProc, GoToCount, JumpToCount };
// One run operation under the program's locks. name: the file (GoTo, JumpTo; null for the
// current one) or the procedure (GoToProc, JumpToProc); count: the lines, calls or count.
int32_t consoleDebugCommand(ConsoleDebugRun* run, ConsoleDebugCmd cmd, const char* name, int32_t line, int32_t count);

// Breakpoints: -1 for a failure, anything else is success. file null or "" is the current file.
int32_t consoleDebugSetLineBreak(ConsoleDebugRun* run, const char* file, int32_t line, int32_t period);
int32_t consoleDebugDeleteLineBreak(ConsoleDebugRun* run, const char* file, int32_t line);
int32_t consoleDebugSetProcBreak(ConsoleDebugRun* run, const char* name, int32_t period);
int32_t consoleDebugDeleteProcBreak(const char* name);
void consoleDebugClearBreaks(); // both tables
int32_t consoleDebugLineBreakCount();
int32_t consoleDebugProcBreakCount();
// i from 1: i, or -1 outside the table.
int32_t consoleDebugGetLineBreak(int32_t i, char* file, int32_t size, int32_t* line, int32_t* period, int32_t* hits);
int32_t consoleDebugGetProcBreak(int32_t i, char* name, int32_t size, int32_t* period, int32_t* hits);

// Where the run stands: the line, the file's registered name, the procedure ("<mps>" at the main
// level), the executed-lines counter; and its state and stack for the viewers.
int32_t consoleDebugLine(ConsoleDebugRun* run);
void consoleDebugFileName(ConsoleDebugRun* run, char* name, int32_t size);
void consoleDebugProcName(ConsoleDebugRun* run, char* name, int32_t size);
int32_t consoleDebugExecutedLines();
ExecState* consoleDebugExec(ConsoleDebugRun* run);
ValueCell* consoleDebugStack(ConsoleDebugRun* run);

// The debugged run's variables, read in place for the console's viewers; nothing here changes a
// value. The cells stay opaque to the console.
enum class ConsoleValueKind { Matrix, Scalar, String, StringArray, Array, Struct, StructPointer, Sparse, Other };

struct ConsoleValueInfo {
    ConsoleValueKind kind;
    bool complex;
    bool empty;
    int64_t rows;          // an array: its dimension count
    int64_t cols;
    const double* data;    // a matrix's elements (a scalar: its one value); an array: the orders, then the elements
    const char* text;      // a string's characters
    int64_t length;        // a string's characters without the terminator
};
ConsoleValueInfo consoleValueInfo(const ValueCell* c);
// A scalar structure member's value: held in its cell, whether or not the cell carries the type.
double consoleScalarValue(const ValueCell* c);

// Missing values and the NaNs with one of the top four fraction bits set, as the formatter classes them.
bool consoleIsMissingClass(double x);

// The variable name of the run: a local of the current procedure when exec's call depth is not 0,
// else a global; null when neither. exec and stack may be null (globals only).
const ValueCell* consoleFindVariable(WorkspaceHandle* wh, ExecState* exec, ValueCell* stack, const char* name);

// Element k (row order) of a string array: false outside it.
bool consoleStringArrayElement(const ValueCell* c, int64_t k, const char** text, int64_t* length);

// The non-zero count of a sparse matrix (0 for an empty one).
uint64_t consoleSparseCount(const ValueCell* c);
// The count triplets with one-based indices into out: the values (a complex matrix: the real
// parts, then the imaginary parts), then the rows, then the columns. 0 or the library's status.
int32_t consoleSparseTriplets(const ValueCell* c, uint64_t count, double* out);

// A structure's (or structure pointer's) definition name, "" when the workspace has none.
const char* consoleStructTypeName(WorkspaceHandle* wh, const ValueCell* c);
uint32_t consoleStructMemberCount(const ValueCell* c);
// Member k (from 0) of element e (row order) of a structure: its cell, with its name and declared
// kind; null outside the structure.
const ValueCell* consoleStructMember(const ValueCell* c, uint64_t e, uint32_t k, const char** name,
                                     ConsoleValueKind* kind);

enum class ConsolePointerTarget { Found, Missing, NoTarget };
// The cell a structure pointer points at. Missing: a global offset or local stack index that
// names no cell of the value table or the value stack; NoTarget: another location kind.
const ValueCell* consoleStructPointerTarget(WorkspaceHandle* wh, ValueCell* stack, const ValueCell* ptr,
                                            ConsolePointerTarget* how);
