// The desktop's services of the embedding interface, for C++ hosts: the host hooks of the plot
// and clear-screen built-ins, held workspace tokens, value readers, scans of source text, library
// snapshots, and the debugger back end with its desktop services. Over orvex.h.
#pragma once

#include "engine/orvex.h"

struct uidebugSession;
struct ValueCell;

extern "C" {

// Desktop hosts. The source folder is the folder of "#includedir" without a name in compiled
// text (empty: the current folder): 0, 486 too long, 495 bad handle. Translation writes the
// dataloop translation of source into output: 0, or the number of errors (printed through the
// error-output hook). The three hooks are process-wide; null removes one.
using ORVEX_ClsHook = ClsHook;
using ORVEX_GraphSaveHook = GraphSaveHook;
using ORVEX_ViewerHook = GraphViewerHook;
int32_t ORVEX_SetSourceFolder(WorkspaceHandle* wh, const char* folder);
int32_t ORVEX_TranslateDataloopFile(const char* output, const char* source);
void ORVEX_SetClsHook(ORVEX_ClsHook hook);
void ORVEX_SetGraphSaveHook(ORVEX_GraphSaveHook hook);
void ORVEX_SetViewerHook(ORVEX_ViewerHook hook);
// The graph functions of the plot built-ins (copied; null: every graph call answers -726).
void ORVEX_SetGraphInterface(const GraphInterface* table);

} // extern "C"

// Held access to a workspace across several calls (a directory read, then a delete). A token
// must be released by the thread that took it, with the unlock of its mode. A thread holds at
// most one token: a second lock is refused with 217, never deadlocked. While the token is held
// the thread may call the interface's workspace functions on that workspace (under the write
// token every one; under the read token those that only read, the others refuse with 217) but
// no program-handle function (217): the engine takes a program's lock before its workspace's,
// so a thread that holds a workspace and waits for a program could wait on an interpreter
// thread that holds the program and waits for the workspace. A GUI thread takes a token only
// while no run of that workspace is under way, and never waits for an interpreter thread
// while it holds one.
struct WorkspaceToken;

extern "C" {

// Null with the last error set: 495 bad handle, 217 the thread already holds a token, 30 memory.
WorkspaceToken* ORVEX_WorkspaceLockRead(WorkspaceHandle* wh);
WorkspaceToken* ORVEX_WorkspaceLockWrite(WorkspaceHandle* wh);
// 0, or 217 for a token that is not this thread's token of that mode (it stays held).
int32_t ORVEX_WorkspaceUnlockRead(WorkspaceToken* token);
int32_t ORVEX_WorkspaceUnlockWrite(WorkspaceToken* token);

} // extern "C"

// Value readers. A value handle is a cell that a lookup handed out (uidebugFindVariable,
// uidebugLookupVariable, uidebugCallStackLocal, a structure member below); it reads the value in
// place and stays valid while the value is not changed: under a held token, or while the debugger
// stands still. Every reader returns 0 or an error number (and sets the last error): 471 a null
// handle or output, 71 a value of another kind, 58 an index outside the value, 470 no member of
// that name, 495 a bad workspace handle, 731 not a dataframe. Texts are copied into the caller's
// buffer of size bytes, cut there and terminated; *length (when given) receives the whole length.
struct ORVEX_ValueShape_s {
    int32_t type;      // VT_* (VT_SCALAR for a scalar, VT_MAT also for a dataframe)
    int32_t complex;
    int32_t empty;
    int32_t dataframe; // 1 for a matrix with column metadata
    int64_t rows;      // a string: 1; an N-dimensional array: its number of dimensions
    int64_t cols;      // a string: its length in bytes
    int64_t elements;  // elements in row order; an array: the product of its orders; sparse: rows x cols
};

// A sparse matrix's non-zero triplets: count entries in each of values (a complex matrix: count
// real parts, then count imaginary parts), rows and cols, indices from 1.
struct ORVEX_SparseTriplets_s {
    uint64_t count;
    double* values;
    double* rows;
    double* cols;
};

extern "C" {

int32_t ORVEX_ValueType(const ValueCell* v, int32_t* type);
int32_t ORVEX_ValueGetShape(const ValueCell* v, ORVEX_ValueShape_s* shape);
// The orders of an N-dimensional array, slowest first, into orders (room for size of them).
int32_t ORVEX_ValueOrders(const ValueCell* v, int64_t* orders, int64_t size);
// Element index (row order; scalars: 0) of a scalar, matrix or array; imag 0 for a real value.
int32_t ORVEX_ValueElement(const ValueCell* v, int64_t index, double* real, double* imag);
// The text of a string (index 0), a string-array element or a dataframe element of a string,
// category or date column.
int32_t ORVEX_ValueElementText(WorkspaceHandle* wh, const ValueCell* v, int64_t index, char* buffer,
                               int64_t size, int64_t* length);
// Element index (row order) of a string array in place: its bytes and their count without the terminator.
int32_t ORVEX_ValueStringArrayElement(const ValueCell* v, int64_t index, const char** text, int64_t* length);
// Structures: members per element, and member k (from 0) of element (row order) with its name and type.
int32_t ORVEX_ValueStructMemberCount(const ValueCell* v, uint32_t* count);
int32_t ORVEX_ValueStructMember(const ValueCell* v, uint64_t element, uint32_t k, const ValueCell** member,
                                const char** name, int32_t* type);
// The member of that name (letter case ignored) of element, with its position in *k.
int32_t ORVEX_ValueStructMemberByName(const ValueCell* v, uint64_t element, const char* name,
                                      const ValueCell** member, uint32_t* k, int32_t* type);
// Sparse matrices: the non-zero count (0 for an empty one), and the triplets into arrays of
// out->count entries each, which must be the non-zero count.
int32_t ORVEX_ValueSparseCount(const ValueCell* v, uint64_t* count);
int32_t ORVEX_ValueSparseTriplets(const ValueCell* v, const ORVEX_SparseTriplets_s* out);
// Dataframe column col (from 0): name, kind (COLTYPE_*), labels of a string or category column
// (label i from 0 in ascending code order, with its code) and the date format of a date column.
int32_t ORVEX_ValueColumnName(WorkspaceHandle* wh, const ValueCell* v, int64_t col, char* buffer, int64_t size,
                              int64_t* length);
int32_t ORVEX_ValueColumnKind(WorkspaceHandle* wh, const ValueCell* v, int64_t col, int32_t* kind);
int32_t ORVEX_ValueColumnLabelCount(WorkspaceHandle* wh, const ValueCell* v, int64_t col, int64_t* count);
int32_t ORVEX_ValueColumnLabel(WorkspaceHandle* wh, const ValueCell* v, int64_t col, int64_t i, int32_t* code,
                               char* buffer, int64_t size, int64_t* length);
// The label of code (constant time; the index-range error when the column has none for it), and every label in ascending
// code order in one pass: each(context, code, text) with a text valid during the call, which must not
// call this interface. ORVEX_ValueColumnLabel sorts the table on each call.
int32_t ORVEX_ValueColumnLabelOf(WorkspaceHandle* wh, const ValueCell* v, int64_t col, int32_t code, char* buffer,
                                 int64_t size, int64_t* length);
typedef void (*ORVEX_LabelVisitor)(void* context, int32_t code, const char* text);
int32_t ORVEX_ValueColumnLabels(WorkspaceHandle* wh, const ValueCell* v, int64_t col, ORVEX_LabelVisitor each,
                                void* context);
// The code of text among the labels of string column col, the text added under a new code when it
// is none (the frame takes a new column record; other values that shared the labels keep theirs).
// 71 for a column of another kind, 30 when memory runs out, 217 without a wait while another
// thread holds the workspace.
int32_t ORVEX_ValueColumnAddLabel(WorkspaceHandle* wh, ValueCell* v, int64_t col, const char* text, int32_t* code);
int32_t ORVEX_ValueColumnDateFormat(WorkspaceHandle* wh, const ValueCell* v, int64_t col, char* buffer,
                                    int64_t size, int64_t* length);

// The elements of a scalar, matrix or N-dimensional array in place, for a table editor that reads
// and writes them one at a time: *real the real parts (an array: after its orders), *imag the
// imaginary parts (equal to *real for a real value), *count their number. slot 1 takes the cell's
// own double as a 1x1 value, whatever the cell holds. 71 another kind, 58 a block too short.
int32_t ORVEX_ValueElements(ValueCell* v, int32_t slot, double** real, double** imag, int64_t* count);
// The workspace's text for missing values (msym), with the text conventions above.
int32_t ORVEX_MissingText(WorkspaceHandle* wh, char* buffer, int64_t size, int64_t* length);
// The class of a double's bit pattern as the number formatter sees it: -1 the missing value and
// every quiet NaN, 0 zero, 2 normal, 5 another NaN, 7 infinite, 9 subnormal; negative for a
// negative 5, 7 or 9.
int32_t ORVEX_ClassifyDouble(double x);
// The text of seconds since 1970 (UTC, milliseconds kept) in a date format of the language ("%Y",
// "%L" milliseconds; null or empty: the default date format): 0, or 71 when it cannot be written.
int32_t ORVEX_FormatDate(double seconds, const char* format, char* buffer, int64_t size, int64_t* length);
// *seconds since 1970 (UTC) of text read whole by a date format of the language (null or empty: the
// default date format), fields the format has not at their start (midnight for a date alone): 0,
// or 71 when text is no date of that format (a day the month has not, characters left over).
int32_t ORVEX_ParseDate(const char* text, const char* format, double* seconds);

} // extern "C"

// A scan of source text as the editor reads it: tokens, the symbols they refer to, and errors.
// The workspace's symbols and active libraries decide which names are keywords.
struct ORVEX_Scan;

struct ORVEX_ScanToken_s {
    const char* text;  // the scan's own copy; null for a record without text
    int64_t kind;      // token kind (25 a comment, 7 a quoted string, 5 a name reference, ...)
    int64_t error;     // error number, 0 for none
    int64_t symbol;    // index of its symbol record, -1 for none
    int64_t startLine, startColumn, endLine, endColumn; // from 1, columns in bytes, the end just after
};

struct ORVEX_ScanSymbol_s {
    const char* name;
    int32_t kind;        // 29, 30, 32 user keyword, procedure, function; 41 loop variable; 5 local
    int32_t scopeClass;  // 1 main program, 2 inside a definition
    uint32_t scopeNumber;
    uint32_t line, column; // the defining occurrence
    const char* owner;   // the enclosing definition's name, or "main"
};

extern "C" {

// Scans (and, when the scan found no error, parses) length bytes of text under the name, with
// the workspace's keywords and active libraries; null with the last error set: 495 bad handle,
// 471 null text or name, 117 a negative length, 30 memory or a scan that stopped early.
ORVEX_Scan* ORVEX_ScanSource(WorkspaceHandle* wh, const char* name, const char* text, int64_t length);
// The same without waiting for the workspace, for a host's GUI thread (an interpreter thread may
// be waiting on it): while a compile or another writer holds or awaits the workspace, null at once
// with *busy set to 1 (and 217 as the last error); *busy is 0 otherwise.
ORVEX_Scan* ORVEX_ScanSourceNoWait(WorkspaceHandle* wh, const char* name, const char* text, int64_t length,
                                   int32_t* busy);
void ORVEX_ScanFree(ORVEX_Scan* scan); // null does nothing
// Counts; -1 for a null scan. Errors are the tokens that carry an error number.
int64_t ORVEX_ScanTokenCount(const ORVEX_Scan* scan);
int64_t ORVEX_ScanSymbolCount(const ORVEX_Scan* scan);
int64_t ORVEX_ScanErrorCount(const ORVEX_Scan* scan);
// Readers: 0, 471 a null scan or output, 58 an index outside the list.
int32_t ORVEX_ScanToken(const ORVEX_Scan* scan, int64_t i, ORVEX_ScanToken_s* token);
int32_t ORVEX_ScanSymbol(const ORVEX_Scan* scan, int64_t i, ORVEX_ScanSymbol_s* symbol);
// Error i: the index of its token.
int32_t ORVEX_ScanError(const ORVEX_Scan* scan, int64_t i, int64_t* token);

} // extern "C"

// A private copy of a workspace's library lists and structure definitions, for the editor,
// the library tool and member completion on any thread.
struct LibSnapshot;

// The snapshot's lists.
enum ORVEX_LibSnapshotList : int32_t {
    ORVEX_LIBSNAP_LIBRARIES = 0, // the active index files
    ORVEX_LIBSNAP_FILES = 1,     // their source files
    ORVEX_LIBSNAP_SYMBOLS = 2,
    ORVEX_LIBSNAP_DEFINITIONS = 3,
};

struct ORVEX_LibSymbol_s {
    const char* name;
    const char* structName; // the structure type of a struct symbol, else ""
    int32_t type;           // VT_* of the definition; 1 untyped, 40 structure definition
    int32_t line;
    int32_t file;           // index into the snapshot's files
};

extern "C" {

// Null with the last error set: 495 bad handle, 30 memory.
LibSnapshot* ORVEX_LibSnapshotCreate(WorkspaceHandle* wh);
// The same without waiting for the workspace: while a run or another writer holds or awaits it,
// null at once with *busy set to 1 (and 217 as the last error); *busy is 0 otherwise.
LibSnapshot* ORVEX_LibSnapshotCreateNoWait(WorkspaceHandle* wh, int32_t* busy);
void ORVEX_LibSnapshotFree(LibSnapshot* snap); // null does nothing
// The length of a list; -1 for a null snapshot or another list.
int64_t ORVEX_LibSnapshotCount(const LibSnapshot* snap, int32_t list);
// Readers: 0, 471 a null snapshot or output, 58 an index outside the list.
int32_t ORVEX_LibSnapshotLibrary(const LibSnapshot* snap, int64_t i, const char** path);
int32_t ORVEX_LibSnapshotFile(const LibSnapshot* snap, int64_t i, const char** path, int32_t* library);
// list: ORVEX_LIBSNAP_SYMBOLS or _DEFINITIONS (another gives 117).
int32_t ORVEX_LibSnapshotSymbol(const LibSnapshot* snap, int32_t list, int64_t i, ORVEX_LibSymbol_s* symbol);
// "struct NAME { ... }" into the snapshot: 0, 1 no snapshot, name or text or not a definition of
// name, 2 already defined, 3 a text that does not parse.
int32_t ORVEX_LibSnapshotDefineStruct(LibSnapshot* snap, const char* name, const char* text);
// A library statement's libraries ("library a, b;") made the snapshot's active lists, as the
// statement would: 0, 290 a library that does not open, 30 memory, 1 an unreadable index, no
// snapshot, an empty text or one that does not open with "library " (without case).
int32_t ORVEX_LibSnapshotLibraryStatement(LibSnapshot* snap, const char* text);
// The member paths of a type (".x", ".b.s"; "->x" for "*NAME"), a null-terminated list freed with
// ORVEX_FreeStringList; null when the type is unknown or memory runs out.
char** ORVEX_LibSnapshotMemberNames(LibSnapshot* snap, const char* name);
void ORVEX_FreeStringList(char** list);

} // extern "C"

// The debugger back end and the desktop services. Results: 0 or a count; -1 refused or failed,
// -2 bad argument, -3 null session or record, -4 out of memory, -5 not found, -6 not an
// N-dimensional array, -8 index out of range.
constexpr int32_t UIDEBUG_PATH_LEN = 1024;     // file names, library names, error-record fields
constexpr int32_t UIDEBUG_SYMBOL_NAME_LEN = 36;

// The run and compile switches the desktop applies to its workspace.
struct RunOptions {
    int32_t user_lib;
    int32_t orvex_lib;
    int32_t autoload;
    int32_t autodelete;
    int32_t translator;
    int32_t transtrack;
    int32_t line_numbers;
    int32_t compiler_trace; // low byte: 0 off, 1 file, 2 line, 3 symbol
    uint8_t declare_warn;
};

struct uidebugErrorRecord {
    int32_t line;
    char file[UIDEBUG_PATH_LEN];
    char procedure[UIDEBUG_PATH_LEN];
    char text[UIDEBUG_PATH_LEN];
};

struct uidebugLibFile {
    char path[UIDEBUG_PATH_LEN];
    int32_t library; // 0-based number of its library
};

struct uidebugLibSymbol {
    char name[UIDEBUG_SYMBOL_NAME_LEN];
    int32_t line;   // 1 when the index gives none
    int32_t file;   // 0-based number of its source file
    int32_t kind;   // symbol kind; 1 untyped, 40 structure definition
};

// Lists handed to the caller: the pointer array is the caller's, the entries the session's.
struct uidebugNameList {
    int32_t count;
    char** names;
};
struct uidebugFileList {
    int32_t count;
    uidebugLibFile** files;
};
struct uidebugSymbolList {
    int32_t count;
    uidebugLibSymbol** symbols;
};

constexpr int32_t UIDEBUG_DESCRIBE_LINES = 7; // line buffers a description may fill

extern "C" {

// Sessions and stepping. Step results: 0 stopped at a line, -1 the program ended, -2 it stopped
// on an error, -3 interrupted (or a null session).
uidebugSession* uidebugSessionCreate(WorkspaceHandle* wh, const RunOptions* options, int32_t skipTest);
void uidebugSessionFree(uidebugSession* s);
int32_t uidebugSetRunOptions(uidebugSession* s, const RunOptions* options);
int32_t uidebugGetRunOptions(uidebugSession* s, RunOptions* options);
int32_t uidebugStart(uidebugSession* s, ProgramHandle* ph);
int32_t uidebugStepInto(uidebugSession* s, int32_t count);
int32_t uidebugStepOver(uidebugSession* s, int32_t count);
int32_t uidebugStepOut(uidebugSession* s);
int32_t uidebugResume(uidebugSession* s);
int32_t uidebugRunToLine(uidebugSession* s, const char* file, int32_t line, int32_t count);
void uidebugReleaseValues(uidebugSession* s);
void uidebugStop(uidebugSession* s);

// Breakpoints; positions are 1-based.
int32_t uidebugSetLineBreak(uidebugSession* s, const char* file, int32_t line, int32_t period);
int32_t uidebugGetLineBreak(uidebugSession* s, int32_t position, char* file, int32_t* line, int32_t* period,
                            int32_t* hits);
int32_t uidebugLineBreakCount(uidebugSession* s);
int32_t uidebugFindLineBreak(uidebugSession* s, const char* file, int32_t line, int32_t* period, int32_t* hits);
int32_t uidebugClearLineBreak(uidebugSession* s, const char* file, int32_t line);
int32_t uidebugClearLineBreaks(uidebugSession* s);
int32_t uidebugSetProcBreak(uidebugSession* s, const char* name, int32_t period);
int32_t uidebugGetProcBreak(uidebugSession* s, int32_t position, char* name, int32_t nameSize, int32_t* period,
                            int32_t* hits);
int32_t uidebugProcBreakCount(uidebugSession* s);
int32_t uidebugFindProcBreak(uidebugSession* s, const char* name, int32_t* period, int32_t* hits);
int32_t uidebugClearProcBreak(uidebugSession* s, const char* name);
int32_t uidebugClearProcBreaks(uidebugSession* s);
int32_t uidebugClearAllBreaks(uidebugSession* s);

// Position, call stack and variables; the cells are live and valid until the next step command.
int32_t uidebugCurrentFile(uidebugSession* s, char* file);
int32_t uidebugCurrentLine(uidebugSession* s);
int32_t uidebugCurrentProc(uidebugSession* s, char* name);
int32_t uidebugLinesExecuted(uidebugSession* s);
int32_t uidebugGetErrorInfo(uidebugSession* s, int32_t* line, char* text, char* file, char* procedure,
                            int32_t length);
CallStackSnapshot* uidebugCallStack(uidebugSession* s);
void uidebugFreeCallStack(CallStackSnapshot* snapshot);
ValueCell* uidebugCallStackLocal(CallStackSnapshot* snapshot, int32_t level, const char* name, int32_t* member);
ValueCell* uidebugFindVariable(uidebugSession* s, const char* name, int32_t* local, int32_t* member);
ValueCell* uidebugLookupVariable(uidebugSession* s, const char* name, int32_t* local, int32_t* member,
                                 int32_t globalsOnly);

// Descriptions for display: lines of lineSize bytes each (at least UIDEBUG_DESCRIBE_LINES of them).
int32_t uidebugDescribeVariable(uidebugSession* s, const char* name, int32_t numeric, char** lines,
                                int32_t lineSize, int32_t* count, int64_t* rows, int64_t* cols);
void uidebugFormatMatrixRows(int32_t numeric, char** lines, int32_t lineSize, int32_t* count, const double* data,
                             int64_t rows, int64_t cols, int32_t complex);
const char* uidebugQuoteString(const char* text, int64_t displayLength, int64_t bytes);
void uidebugPadRight(char* text, int64_t length, int64_t size);
void uidebugBuildNumberFormats(void);
void uidebugBuildTextFormat(void);
void uidebugBuildCharFormat(void);
int64_t uidebugValueBytes(const ValueCell* cell);

// Desktop services.
int32_t uidebugGetExitRequest(uidebugSession* s, int32_t* code);
int32_t uidebugLogSessionHeader(uidebugSession* s);
int32_t uidebugGetSourcePath(uidebugSession* s, char** path);
int32_t uidebugGetLibraryPaths(uidebugSession* s, char* libPath, char** extraPath);
int32_t uidebugGetPackageDir(uidebugSession* s, char** path);
int32_t uidebugGetTempPath(uidebugSession* s, char* path);
int32_t uidebugResetPaths(uidebugSession* s);
int64_t uidebugFindOnSourcePath(uidebugSession* s, char* name);
int64_t uidebugFindFile(uidebugSession* s, char* name);
int32_t uidebugLoadLibraryIndex(uidebugSession* s, int32_t reserved, int32_t force);
int32_t uidebugListLibraries(uidebugSession* s, uidebugNameList* list);
int32_t uidebugListLibraryFiles(uidebugSession* s, const char* library, uidebugFileList* list);
int32_t uidebugListFileSymbols(uidebugSession* s, const char* file, uidebugSymbolList* list);
int32_t uidebugFreeLibraryList(uidebugNameList* list);
int32_t uidebugFreeFileList(uidebugFileList* list);
int32_t uidebugFreeSymbolList(uidebugSymbolList* list);
int32_t uidebugLocateSymbol(uidebugSession* s, const char* name, char* library, char* file, int32_t* line);
int32_t uidebugLibraryIndexOf(uidebugSession* s, const char* library);
int32_t uidebugFileIndexOf(uidebugSession* s, const char* file);
void uidebugFreeLibraryIndex(uidebugSession* s);
int32_t uidebugSymbolCount(uidebugSession* s);
int32_t uidebugSymbolInfo(uidebugSession* s, int32_t index, char* name, int32_t* kind, uint64_t* rows,
                          uint64_t* cols, uint64_t* nonZeros, int32_t* complex, int32_t* empty);
// The definition name of structure symbol index (as uidebugSymbolInfo counts) into name (size bytes,
// cut to fit): 0, -2 no buffer, -3 null session, -5 not a structure, -8 no such symbol.
int32_t uidebugStructTypeName(uidebugSession* s, int32_t index, char* name, int32_t size);
int32_t uidebugArrayDescription(uidebugSession* s, int32_t index, char* text, int32_t size, int32_t length);

} // extern "C"
