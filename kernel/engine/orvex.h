// The embedding interface: what a host program (desktop, console, package tool) calls to set up
// the interpreter, make workspaces, compile and run programs and move values in and out. Plain C:
// C99 and C++ hosts include it alike. It includes only its configuration (orvexconf.h); the
// desktop's C++ services beside it are in orvexhost.h, the import services in orveximport.h.
// Not the interpreter's internal services; those live in the kernel's other headers.
#pragma once

#include "engine/orvexconf.h"

typedef struct WorkspaceHandle WorkspaceHandle;
typedef struct ProgramHandle ProgramHandle;
typedef struct ArgListItem_s ArgListItem_s;
typedef struct ApiMatrix_s ApiMatrix_s;
typedef struct ApiArray_s ApiArray_s;
typedef struct ApiString_s ApiString_s;
typedef struct ApiStringArray_s ApiStringArray_s;
typedef struct ApiMatrixInfo_s ApiMatrixInfo_s;
typedef struct ArgList_s ArgList_s;

// Transfer records: values that cross the interface. Blocks are C heap blocks; freeable 1 means
// the block belongs to whoever holds the record.
struct ApiMatrix_s {
    double* data;      // rows x cols in row order; a complex matrix: real parts, then imaginary parts
    int64_t rows;
    int64_t cols;
    int32_t complex;
    int32_t freeable;
};

struct ApiArray_s {
    double* data;      // the orders (slowest first), then the elements, then imaginary parts
    int64_t dims;
    int64_t elements;  // product of the orders, not doubled when complex
    int32_t complex;
    int32_t freeable;
};

struct ApiString_s {
    char* data;
    int64_t length;    // bytes with the terminator
    int32_t freeable;
};

struct ApiStringArray_s {
    void* data;        // pair table {offset, length} per element, then the characters
    int64_t rows;
    int64_t cols;
    int64_t size;      // 8-byte words of the block
    int64_t tableBytes;
    int32_t freeable;
};

struct ApiMatrixInfo_s {
    int64_t rows;
    int64_t cols;
    int32_t complex;
    double* data;      // borrowed: the symbol's own storage
};

struct ArgList_s {
    int32_t count;
    ArgListItem_s* items;
};

enum {
    ORVEX_ERROR_TEXT_LEN = 120, // buffer of ORVEX_ErrorText
    ORVEX_PATH_LEN = 1024,      // buffers of the path and name getters
    ORVEX_HOMEVAR_LEN = 128     // buffer of ORVEX_GetHomeVarName
};

#ifdef __cplusplus
extern "C" {
#endif

// Set-up and hooks.
// Sets the process's handling of SIGXFSZ (below) and the hooks' defaults.
int32_t ORVEX_GlobalInit(void);
// Writes over the file-size limit fail with EFBIG, which their writers report, instead of killing
// the process with the file half written; a host calls it before it writes anything.
void ORVEX_IgnoreFileSizeSignal(void);
int32_t ORVEX_GlobalFree(void);
void ORVEX_SetOutputHook(OutputHook hook);
void ORVEX_SetFlushOutputHook(FlushHook hook);
void ORVEX_SetErrorOutputHook(OutputHook hook);
// The formatted-error hook's records of a program given as text carry no file name and, as
// line, the 1-based line within the text (the written error lines show no line for them).
void ORVEX_SetFmtErrorOutputHook(FormattedErrorHook hook);
void ORVEX_SetInputStringHook(InputStringHook hook);
void ORVEX_SetInputCheckHook(InputCharHook hook);
void ORVEX_SetInputCharHook(InputCharHook hook);
void ORVEX_SetInputCharWaitHook(InputCharHook hook);
void ORVEX_SetCursorPositionHook(CursorHook hook);
OutputHook ORVEX_GetOutputHook(void);
OutputHook ORVEX_GetErrorOutputHook(void);
FormattedErrorHook ORVEX_GetFmtErrorOutputHook(void);
// The text line of a formatted-error record as a host without that hook receives it ("error V0036 :
// ...", then the file and line on a line of their own; no line without a file), into buffer of
// size bytes, cut to fit.
void ORVEX_FormatErrorLine(const formatted_error* report, char* buffer, int64_t size);
void ORVEX_WriteOutput(const char* text);
void ORVEX_WriteError(const char* text);
int32_t ORVEX_GetInputString(char* buffer, int32_t size);

// Home folder and names.
int32_t ORVEX_SetHome(const char* name);
char* ORVEX_GetHome(char* buffer);
int32_t ORVEX_SetHomeVarName(const char* name);
char* ORVEX_GetHomeVarName(char* buffer);
void ORVEX_SetWorkspaceName(WorkspaceHandle* wh, const char* name);
char* ORVEX_GetWorkspaceName(WorkspaceHandle* wh, char* buffer);

// The folder of the files of runs (logs, scratch files, sockets), ending in '/': the user's own
// folder "orvex-<user id>" (mode 0700) in the temporary folder, else the temporary folder itself;
// buffer of ORVEX_PATH_LEN bytes.
char* ORVEX_GetRunFilesFolder(char* buffer);

// Small entry points.
double ORVEX_MissingValue(void);
int32_t ORVEX_IsMissing(double x);
int32_t ORVEX_MakeFullPath(char* path);
// A path's backslashes as separators, in place, but in the home or current folder it begins with.
void ORVEX_PathToNative(char* path);
// The entry of a ';'-separated search-path list that starts at list, its quotes taken off, into
// entry (size bytes, cut to fit); where the next entry starts, or null when this was the last.
const char* ORVEX_PathListEntry(const char* list, char* entry, int32_t size);
// The entry as the text of a search-path list (quoted where it holds a ';') into out (size bytes);
// the text's length, or -1 when it does not fit.
int32_t ORVEX_PathListQuote(const char* entry, char* out, int32_t size);
void* ORVEX_Malloc(size_t size);
void* ORVEX_Realloc(void* block, size_t size);
void ORVEX_Exit(int32_t status);

// Engine log and error numbers.
char* ORVEX_ErrorText(char* buffer, int32_t errnum);
int32_t ORVEX_SetError(int32_t errnum);
int32_t ORVEX_GetError(void);
int32_t ORVEX_SetLogFile(const char* name, const char* mode);
char* ORVEX_GetLogFile(char* buffer);
void ORVEX_SetLogStream(FILE* stream);
FILE* ORVEX_GetLogStream(void);
// A host's own log file: appended to, or emptied when truncate is non-zero; null (errno set) for a
// symbolic link, a file that is not regular, or another user's file in a sticky folder.
FILE* ORVEX_OpenLogFile(const char* name, int32_t truncate);

// Program handles' executor choice.
void ORVEX_SetAltExecutor(ProgramHandle* ph);
void ORVEX_ClearAltExecutor(ProgramHandle* ph);

// Interrupts and stop requests. The handle forms return 0, or 495/496 for a bad handle.
void ORVEX_StopAll(void);
// ORVEX_StopAll for a signal handler (async-signal-safe): 1 when that stop was already pending.
int32_t ORVEX_StopAllFromSignal(void);
void ORVEX_ClearStopAll(void);
int32_t ORVEX_StopWorkspace(WorkspaceHandle* wh);
int32_t ORVEX_ClearStopWorkspace(WorkspaceHandle* wh, int32_t clearPending);
int32_t ORVEX_StopProgram(ProgramHandle* ph);
int32_t ORVEX_ClearStopProgram(ProgramHandle* ph, int32_t clearPending);
int64_t ORVEX_InterruptThread(pthread_t thread);
int32_t ORVEX_CheckInterrupt(WorkspaceHandle* wh, ProgramHandle* ph, pthread_t thread);

// Initialisation and shutdown.
int32_t ORVEX_Initialize(void);
void ORVEX_Shutdown(void);
// answer (ORVEX_PATH_LEN bytes) for key: the home variable's name gives the home folder, then
// "KERNEL_VERSION", "KERNEL_TYPE", and "GUI_WORKING_DIR" ("cwd" or "last", the configuration's choice).
int32_t ORVEX_GetKernelInfo(char* answer, const char* key);

// Workspaces.
WorkspaceHandle* ORVEX_CreateWorkspace(const char* name);
void ORVEX_FreeWorkspace(WorkspaceHandle* wh);
// As ORVEX_FreeWorkspace for a process that ends next: the workspace's files are flushed and
// closed, its connections, cleanup handlers and temporary files ended as there, but the symbols'
// values are left to the process's end.
void ORVEX_FreeWorkspaceAtExit(WorkspaceHandle* wh);
// The process is to end with status: its exit waits for no math-kit call that a stop left running.
void ORVEX_EndWithoutWaiting(int32_t status);

// Program handles.
ProgramHandle* ORVEX_CompileFile(WorkspaceHandle* wh, const char* fileName, int32_t readOnly,
                                 int32_t noGlobalAssign);
// As ORVEX_CompileFile (writing), for a file run again in the workspace it ran in (a debugger's next
// session): a structure definition with the same members as the one of that name in the workspace is
// that definition, not a redefinition (505); one that differs still is.
ProgramHandle* ORVEX_CompileFileAgain(WorkspaceHandle* wh, const char* fileName);
ProgramHandle* ORVEX_CompileString(WorkspaceHandle* wh, const char* text, int32_t readOnly,
                                   int32_t noGlobalAssign);
ProgramHandle* ORVEX_CompileStringAsFile(WorkspaceHandle* wh, const char* text, int32_t readOnly,
                                         int32_t noGlobalAssign);
ProgramHandle* ORVEX_CompileEmpty(WorkspaceHandle* wh, int32_t noGlobalAssign);
ProgramHandle* ORVEX_LoadCompiledFile(WorkspaceHandle* wh, const char* path);
ProgramHandle* ORVEX_LoadCompiledImage(WorkspaceHandle* wh, const void* image);
int32_t ORVEX_SaveProgram(ProgramHandle* ph, const char* path);
int32_t ORVEX_SaveWorkspace(WorkspaceHandle* wh, const char* path);
WorkspaceHandle* ORVEX_LoadWorkspace(const char* path);
void ORVEX_FreeProgram(ProgramHandle* ph);

// Runs.
int32_t ORVEX_Execute(ProgramHandle* ph);
int32_t ORVEX_ExecuteProfiled(ProgramHandle* ph, FILE* profile);

// Evaluating text.
int32_t ORVEX_EvalFromForeign(const char* text);
int32_t ORVEX_EvalGlobalFromForeign(const char* text);
ProgramHandle* ORVEX_CompileExpression(WorkspaceHandle* wh, const char* text, int32_t readOnly,
                                       int32_t noGlobalAssign);
ArgList_s* ORVEX_ExecuteExpression(ProgramHandle* ph);

// Reading globals.
int32_t ORVEX_GetSymbolType(WorkspaceHandle* wh, const char* name);
ApiMatrix_s* ORVEX_GetMatrix(WorkspaceHandle* wh, const char* name);
ApiMatrix_s* ORVEX_GetMatrixAndClear(WorkspaceHandle* wh, const char* name);
ApiArray_s* ORVEX_GetArray(WorkspaceHandle* wh, const char* name);
ApiArray_s* ORVEX_GetArrayAndClear(WorkspaceHandle* wh, const char* name);
int32_t ORVEX_GetDouble(WorkspaceHandle* wh, double* out, const char* name);
int32_t ORVEX_GetMatrixInfo(WorkspaceHandle* wh, ApiMatrixInfo_s* info, const char* name);
ApiString_s* ORVEX_GetString(WorkspaceHandle* wh, const char* name);
ApiStringArray_s* ORVEX_GetStringArray(WorkspaceHandle* wh, const char* name);

// Writing and copying globals.
int32_t ORVEX_AssignFreeableMatrix(WorkspaceHandle* wh, int64_t rows, int64_t cols, int32_t complex, double* data,
                                   const char* name);
int32_t ORVEX_AssignFreeableArray(WorkspaceHandle* wh, int64_t dims, int32_t complex, double* data,
                                  const char* name);
int32_t ORVEX_PutDouble(WorkspaceHandle* wh, double value, const char* name);
int32_t ORVEX_PutMatrix(WorkspaceHandle* wh, ApiMatrix_s* m, const char* name);
int32_t ORVEX_PutFreeableMatrix(WorkspaceHandle* wh, ApiMatrix_s* m, const char* name);
int32_t ORVEX_PutArray(WorkspaceHandle* wh, ApiArray_s* a, const char* name);
int32_t ORVEX_PutFreeableArray(WorkspaceHandle* wh, ApiArray_s* a, const char* name);
int32_t ORVEX_PutString(WorkspaceHandle* wh, ApiString_s* s, const char* name);
int32_t ORVEX_PutFreeableString(WorkspaceHandle* wh, ApiString_s* s, const char* name);
int32_t ORVEX_PutStringArray(WorkspaceHandle* wh, ApiStringArray_s* sa, const char* name);
int32_t ORVEX_PutFreeableStringArray(WorkspaceHandle* wh, ApiStringArray_s* sa, const char* name);
int32_t ORVEX_CopyGlobal(WorkspaceHandle* dst, const char* dstName, WorkspaceHandle* src, const char* srcName);
// Deletes, without asking, every global of any kind whose name matches pattern (the delete
// statement's form: a name, or a prefix and "*"); writes the statement's listing to the output
// hook. The number deleted, or -1 with the last error set.
int32_t ORVEX_DeleteGlobals(WorkspaceHandle* wh, const char* pattern);

// Argument lists.
ArgList_s* ORVEX_NewArgList(void);
int32_t ORVEX_InsertArgSlot(ArgList_s* list, int32_t position);
int32_t ORVEX_RemoveArgSlot(ArgList_s* list, int32_t position);
int32_t ORVEX_PutArgDouble(ArgList_s* list, double value, int32_t position);
int32_t ORVEX_PutArgMatrix(ArgList_s* list, ApiMatrix_s* m, int32_t position);
int32_t ORVEX_PutFreeableArgMatrix(ArgList_s* list, ApiMatrix_s* m, int32_t position);
int32_t ORVEX_PutArgArray(ArgList_s* list, ApiArray_s* a, int32_t position);
int32_t ORVEX_PutFreeableArgArray(ArgList_s* list, ApiArray_s* a, int32_t position);
int32_t ORVEX_PutArgString(ArgList_s* list, ApiString_s* s, int32_t position);
int32_t ORVEX_PutFreeableArgString(ArgList_s* list, ApiString_s* s, int32_t position);
int32_t ORVEX_PutArgStringArray(ArgList_s* list, ApiStringArray_s* sa, int32_t position);
int32_t ORVEX_PutFreeableArgStringArray(ArgList_s* list, ApiStringArray_s* sa, int32_t position);
int32_t ORVEX_CopyArgSlot(ArgList_s* dst, int32_t dstPos, ArgList_s* src, int32_t srcPos);
int32_t ORVEX_MoveArgSlot(ArgList_s* dst, int32_t dstPos, ArgList_s* src, int32_t srcPos);
int32_t ORVEX_GetArgType(ArgList_s* list, int32_t position);
ApiMatrix_s* ORVEX_GetArgMatrix(ArgList_s* list, int32_t position);
ApiMatrix_s* ORVEX_GetArgMatrixAndClear(ArgList_s* list, int32_t position);
ApiArray_s* ORVEX_GetArgArray(ArgList_s* list, int32_t position);
ApiArray_s* ORVEX_GetArgArrayAndClear(ArgList_s* list, int32_t position);
ApiString_s* ORVEX_GetArgString(ArgList_s* list, int32_t position);
ApiString_s* ORVEX_GetArgStringAndClear(ArgList_s* list, int32_t position);
ApiStringArray_s* ORVEX_GetArgStringArray(ArgList_s* list, int32_t position);
ApiStringArray_s* ORVEX_GetArgStringArrayAndClear(ArgList_s* list, int32_t position);
void ORVEX_ReleaseArgList(ArgList_s* list);

// Transfer-record constructors, allocators and releases.
ApiMatrix_s* ORVEX_ViewMatrix(int64_t rows, int64_t cols, double* data);
ApiMatrix_s* ORVEX_ViewComplexMatrix(int64_t rows, int64_t cols, double* data);
ApiMatrix_s* ORVEX_MakeMatrix(int64_t rows, int64_t cols, const double* data);
ApiMatrix_s* ORVEX_MakeComplexMatrix(int64_t rows, int64_t cols, const double* real, const double* imag);
ApiArray_s* ORVEX_ViewArray(int64_t dims, double* data);
ApiArray_s* ORVEX_ViewComplexArray(int64_t dims, double* data);
ApiArray_s* ORVEX_MakeArray(int64_t dims, const double* orders, const double* values);
ApiArray_s* ORVEX_MakeComplexArray(int64_t dims, const double* orders, const double* real, const double* imag);
ApiString_s* ORVEX_ViewString(char* text);
ApiString_s* ORVEX_ViewStringLen(char* data, int64_t length);
ApiString_s* ORVEX_MakeString(const char* text);
ApiString_s* ORVEX_MakeStringLen(const char* data, int64_t length);
ApiStringArray_s* ORVEX_MakeStringArray(int64_t rows, int64_t cols, char** texts);
ApiStringArray_s* ORVEX_MakeStringArrayLen(int64_t rows, int64_t cols, char** strings, int64_t* lengths);
ApiMatrix_s* ORVEX_AllocMatrix(void);
ApiArray_s* ORVEX_AllocArray(void);
ApiString_s* ORVEX_AllocString(void);
ApiStringArray_s* ORVEX_AllocStringArray(void);
void ORVEX_ReleaseMatrix(void* m);
void ORVEX_ReleaseArray(void* a);
void ORVEX_ReleaseString(ApiString_s* s);
void ORVEX_ReleaseStringArray(ApiStringArray_s* sa);
void ORVEX_Free(void* block);

// Procedure calls.
ArgList_s* ORVEX_CallProc(ProgramHandle* ph, const char* name, ArgList_s* args);
ArgList_s* ORVEX_CallProcFreeArgs(ProgramHandle* ph, const char* name, ArgList_s* args);
ArgList_s* ORVEX_CallProcFromForeign(int64_t offset, ArgList_s* args, int32_t passOn);

#ifdef __cplusplus
} // extern "C"
#endif
