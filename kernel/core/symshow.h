// The symbol listing of `show` and `lshow`.
// Not the statements' own handlers, which pass the code position and destination here.
#pragma once

#include <cstddef>
#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;

constexpr int32_t SHOW_DEST_SCREEN = 1;  // show: screen and output file
constexpr int32_t SHOW_DEST_PRINTER = 4; // lshow: printer spool
constexpr int32_t SHOW_PATTERN_BYTES = 36;
constexpr size_t SHOW_LINE_LEN = 512;

// Selection-word bits.
constexpr uint32_t SHOW_SEL_PAGING = 1u << 0;
constexpr uint32_t SHOW_SEL_LOCAL_REFS = 1u << 1;
constexpr uint32_t SHOW_SEL_GLOBAL_REFS = 1u << 2;
constexpr uint32_t SHOW_SEL_STRINGS = 1u << 3;
constexpr uint32_t SHOW_SEL_PROCS = 1u << 4;
constexpr uint32_t SHOW_SEL_FUNCS = 1u << 5;
constexpr uint32_t SHOW_SEL_MATRICES = 1u << 6;
constexpr uint32_t SHOW_SEL_KEYWORDS = 1u << 7;
constexpr uint32_t SHOW_SEL_STRUCTS = 1u << 8;
constexpr uint32_t SHOW_SEL_ARRAYS = 1u << 9;

// Reads the selection word and the name pattern at *pc and moves *pc past them, then lists the
// symbols. programBytes is the running program's code length. top unchanged, or -1 after a report.
int32_t symShowListing(Workspace* ws, ExecState* exec, uint32_t programBytes, const uint32_t** pc, int32_t top,
                       int32_t destination);

// The definition name of a structure or structure pointer value, "" when the table has none.
const char* symShowStructTypeName(const Workspace* ws, const ValueCell* c);
// Formats the line of a structure symbol into line (SHOW_LINE_LEN bytes).
void symShowStructLine(Workspace* ws, const ValueCell* c, const char* name, int32_t width, char* line);
