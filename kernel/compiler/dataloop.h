// The dataloop translator: a source file whose dataloop ... endata blocks become calls of
// generated loop procedures. Not the entry that locks and reports (dataloopentry.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int32_t DATALOOP_BUFFER_LEN = 81891;   // each of the three text buffers
constexpr int32_t DATALOOP_UNIT_MAX = 81871;     // characters of one unit
constexpr int32_t DATALOOP_STMT_OUT_MAX = 81869; // characters of one generated statement line
constexpr int32_t DATALOOP_NAME_MAX = 32;        // characters of a variable name
constexpr int32_t DATALOOP_FILE_NAME_LEN = 1024; // input and output names, with the terminator
constexpr int32_t DATALOOP_MAX_ERRORS = 3;       // error records kept per translation
constexpr char DATALOOP_SPLIT = '\1';            // marks the next statement of a split unit

// Reader results.
constexpr int32_t DATALOOP_READ_STATEMENT = 0; // the next statement of a split unit
constexpr int32_t DATALOOP_READ_END = 1;       // end of the file, or a reading error
constexpr int32_t DATALOOP_READ_UNIT = 10;     // a whole unit
constexpr int32_t DATALOOP_READ_COMMENT = 20;  // a piece of an overlong comment

struct DataloopError {
    int32_t number;
    int32_t line;
    char file[DATALOOP_FILE_NAME_LEN];
    char detail[128];
    std::string words; // a failed write's own words (the file and the reason), for the table's text
};

struct DataloopName {
    std::string name;
    char mark; // see the marks below
};

// Marks of the variable and output lists.
constexpr char DL_USED = '-';     // used, still to be taken from the row block
constexpr char DL_KNOWN = ' ';    // nothing pending
constexpr char DL_NEWNUM = '#';   // new numeric column
constexpr char DL_NEWCHR = '$';   // new character column
constexpr char DL_ASSIGNED = '+'; // assigned, written back
constexpr char DL_FIRSTNUM = 'n'; // first seen as target of a numeric assignment
constexpr char DL_FIRSTCHR = 's'; // first seen as target of a character assignment
constexpr char DL_MADENUM = 'N';  // existing variable made numeric
constexpr char DL_MADECHR = 'S';  // existing variable made character

struct DataloopLag {
    std::string name;
    int32_t count;
};

struct DataloopLagPair {
    std::string newName;
    std::string oldName;
};

// The state of the unit-end machine (one per translation).
struct DataloopUnitState {
    bool inString = false;
    bool escape = false;
    bool inAt = false;
    bool inLine = false;
    bool pendingSlash = false; // a '/' outside comments whose meaning the next character decides
    bool pendingStar = false;  // a '*' inside a block comment
    int32_t parenDepth = 0;
    int32_t braceDepth = 0;
    int32_t blockDepth = 0;
    char expected = '\n';
    bool inComment() const { return inAt || inLine || blockDepth > 0; }
};

// Follows double-quoted strings one character at a time: true while c belongs to a string, its
// quotes included.
struct DataloopStringTracker {
    bool inString = false;
    bool escape = false;
    bool step(char c) {
        if (inString) {
            if (escape) escape = false;
            else if (c == '\\') escape = true;
            else if (c == '"') inString = false;
            return true;
        }
        inString = c == '"';
        return inString;
    }
};

struct DataloopContext {
    DataloopError errors[DATALOOP_MAX_ERRORS]{};
    int32_t errorsRecorded = 0;
    int32_t errorCount = 0;

    std::string source;
    std::string markers[4];
    int32_t track = 0;

    std::string stmt; // the current statement, or a split unit's statements after DATALOOP_SPLIT

    std::vector<DataloopName> vars;
    std::vector<std::string> funcs;
    std::vector<std::string> reserved;
    std::vector<DataloopName> outs;
    std::vector<std::string> drops;
    std::vector<DataloopLag> lags;
    std::vector<DataloopLagPair> pairs;
    std::vector<std::string> locals;

    int32_t maxLag = 0, minLag = 0;
    int32_t loopNumber = 1;
    int32_t pass = 0;
    int32_t lineCount = 0;
    int32_t outType = 0;
    bool interactive = false, listRead = false, listWrite = false;
    char inName[DATALOOP_FILE_NAME_LEN]{};
    char outName[DATALOOP_FILE_NAME_LEN]{};

    FILE* src = nullptr;
    FILE* out = nullptr;
    FILE* proc = nullptr;
    std::string outPath, procPath; // the files out and proc write, named when a write fails

    DataloopUnitState unit;
    int64_t unitStart = 0;    // source position of the unit being read
    int32_t unitIndex = 0;    // statement of that unit being handled (0 the first)
    int pendingChar = -1;     // a character read but not stored when a comment piece was cut
    std::string pieceOpener;  // comment openers that put a cut comment's tail back inside it
};

// Translates source into output: the error count (0 on success). markers are the four texts
// written at fixed places of every loop procedure (empty ones are left out).
int32_t dataloopTranslate(DataloopContext& ctx, const char* source, const char* output, int32_t track,
                          const char* const markers[4]);
// Frees the lists and buffers; the error records stay.
void dataloopFreeContext(DataloopContext& ctx);

// Reading and text helpers (dataloopread.cpp).
int32_t dataloopReadUnit(DataloopContext& ctx);
bool dataloopUnitEnd(DataloopUnitState& st, int c);
char dataloopUnitOpen(DataloopUnitState& st);
void dataloopStripComments(std::string& text);
void dataloopSplitUnit(std::string& text);
void dataloopFoldCase(std::string& text);
void dataloopMaskStrings(std::string& text);
// with, default and for, and the top-level commas, become DATALOOP_SPLIT; true when default stood.
bool dataloopMarkKeywords(std::string& text);
std::string dataloopTrim(const std::string& text);
std::string dataloopOutName(const std::string& name);
bool dataloopIsBlank(const std::string& text);
int32_t dataloopWriteText(DataloopContext& ctx, FILE* file, const std::string& text);
int32_t dataloopWrapLine(DataloopContext& ctx, FILE* file, const std::string& line);

// Statement kinds.
enum DataloopKind : int32_t {
    DLK_ASSIGN, DLK_DATALOOP, DLK_ENDATA, DLK_KEEP, DLK_DROP, DLK_SELECT, DLK_DELETE, DLK_EXTERN,
    DLK_RAW, DLK_OUTTYP, DLK_LISTWISE, DLK_LAG, DLK_MAKE, DLK_MAKE_CHR, DLK_VECTOR, DLK_VECTOR_CHR,
    DLK_CODE, DLK_CODE_CHR, DLK_RECODE, DLK_RECODE_CHR
};

// Errors, lists, classification and checks (dataloopstmt.cpp).
DataloopKind dataloopClassify(const std::string& statement);
// The statement's check; false when it recorded an error. Assignments give the position of their
// type marker in *marker (npos without one).
bool dataloopCheck(DataloopContext& ctx, DataloopKind kind, const std::string& statement, size_t* marker = nullptr);
bool dataloopInList(const std::vector<std::string>& list, const std::string& name);
bool dataloopInNames(const std::vector<DataloopName>& list, const std::string& name);
void dataloopRecordError(DataloopContext& ctx, int32_t number, const std::string& detail, bool withPlace = true);
// Records a failed write of path (the disk-full error), named with the reason err.
void dataloopWriteFailed(DataloopContext& ctx, const std::string& path, int err);
bool dataloopCheckName(DataloopContext& ctx, const std::string& name);
bool dataloopIsTyped(const DataloopContext& ctx, const std::string& name);
bool dataloopIsPending(const DataloopContext& ctx, const std::string& name);
void dataloopSetMark(std::vector<DataloopName>& list, const std::string& name, char mark);

// Generation (dataloopgen.cpp).
void dataloopEmitCall(DataloopContext& ctx, const std::string& endWord, int32_t headLine, bool lagged);
void dataloopEmitLoopHead(DataloopContext& ctx);
void dataloopEmitLoopTail(DataloopContext& ctx);
void dataloopGenerate(DataloopContext& ctx, int32_t kind, const std::string& statement);
void dataloopEmitComment(DataloopContext& ctx, const std::string& statement);
