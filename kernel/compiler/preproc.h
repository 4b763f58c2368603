// The preprocessor: defines and their substitution, conditional compilation, #include,
// #includedir, line marking switches and source-file records. Not the statement reader.
#pragma once

#include <cstddef>
#include <cstdint>

struct CompileSession;

constexpr int32_t PP_DEFINE_MAX = 300;
constexpr int32_t PP_NAME_BUF = 32;          // name and terminator: at most 31 characters
constexpr int32_t PP_VALUE_BUF = 1024;
constexpr int32_t PP_VALUE_MAX = 1022;       // characters of a #DEFINE value
constexpr int32_t PP_FILE_DIR_MAX = 1023;    // characters of the __FILE_DIR value
constexpr int32_t PP_STMT_MAX = 81886;       // a substitution never makes a statement longer
constexpr int32_t PP_IF_LEVELS = 500;        // level 0 and 499 nested levels (COMP_IF_LEVELS)
constexpr int32_t PP_INCLUDE_DEPTH_MAX = 64; // files included within each other
constexpr int32_t PP_VERSION_TEXT_MAX = 21;

// One define (1058 bytes; DEF_array holds PP_DEFINE_MAX of them).
struct DefineEntry {
    char name[PP_NAME_BUF];
    char value[PP_VALUE_BUF];
    uint8_t differs;    // the value is not the name itself
    uint8_t matchCase;  // 1: #DEFINECS, the name matches only in the same case
};
static_assert(sizeof(DefineEntry) == 1058);
static_assert(sizeof(DefineEntry) * PP_DEFINE_MAX == 317400);

// Every directive except #include, #includedir and the #S... lines: 0 or an error number.
int32_t ppDirective(CompileSession* cp, const char* line);
// The translator's tracking records: "#srcfile(NAME)" gives PP_TRACK_FILE and the name,
// "#srcline(N)" PP_TRACK_LINE and N (the last source line of the text that follows); else 0.
constexpr int32_t PP_TRACK_FILE = 1;
constexpr int32_t PP_TRACK_LINE = 2;
int32_t ppTrackingRecord(const char* line, char* name, size_t size, int32_t* srcLine);
// #SRCFILE and the other #S... lines: 0, or 50 when the buffer cannot grow.
int32_t ppSourceMarker(CompileSession* cp, const char* line, uint8_t** code);
// 1 when the line was #includedir (done, or skipped), else 0.
int32_t ppIncludeDir(CompileSession* cp, const char* line, int32_t fileId);
// Compiles the file a #include line names in place: 1 after a failure, 0 when compiled,
// -1 while skipping.
int32_t compIncludeFile(void* ph, CompileSession* cp, int32_t fileId, const char* line, int32_t* currentLine,
                        int32_t maxLen, uint8_t** code);
// __FILE_DIR: mode 2 before each statement of a file, any other mode once for program text.
void compDefineFileDir(CompileSession* cp, int32_t fileId, int32_t line, int32_t mode);
// Substitutes the defines in the statement, in place (its buffer holds PP_STMT_MAX + 1 bytes).
void ppSubstitute(CompileSession* cp, char* stmt);

// 0, 560 (table full) or 561 (the name is defined with another value).
int32_t ppDefineAdd(CompileSession* cp, const char* name, const char* value, int32_t matchCase);
// 0, or 559 when no define exists at all; a name that is not defined is ignored.
int32_t ppDefineRemove(CompileSession* cp, const char* name);
int32_t ppIsDefined(const CompileSession* cp, const char* name);
// The first occurrence of name outside string literals, or null.
const char* ppFindToken(const char* text, const char* name, int32_t matchCase);
int32_t ppSkipping(const CompileSession* cp);
// The table entry i (0 .. defineCount - 1).
const DefineEntry* ppDefineAt(const CompileSession* cp, int32_t i);
