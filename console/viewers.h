// The debugger's paging viewers of a run's variables: matrices, sparse matrices, planes of
// N-dimensional arrays, string arrays, strings and structures, each with its own prompt on
// standard input and output. They read the values in place and never change them.
// Not the debugger's command reading, which hands the text of `v` and `v$` here.
#pragma once

#include <cstdint>

struct WorkspaceHandle;
struct ExecState;
struct ValueCell;

constexpr int32_t VIEW_MODE_CHARS = 0;   // v$: each element's eight bytes as characters
constexpr int32_t VIEW_MODE_NUMBERS = 1; // v: numbers

// Results of the viewers.
constexpr int32_t VIEW_BACK = 0;
constexpr int32_t VIEW_QUIT = -1;

constexpr int32_t VIEW_NAME_MAX = 32;       // longest name looked up
constexpr int32_t VIEW_QUOTE_BUF = 4096;    // viewQuoteText's buffer

// Process-wide settings: a choice made in one view holds for every later view.
struct ViewerSettings {
    int32_t width = 14;          // W
    int32_t precision = 6;       // P
    char format = 'g';           // 'g' Auto, 'f' Decimal, 'e' Scientific
    int64_t rows = 4;            // matrix, array plane and sparse lines
    int64_t cols = 4;
    int64_t strRows = 4;         // string array window
    int64_t strCols = 4;
    int32_t field = 18;          // F: string-array field width
    int32_t shown = 14;          // S: string-array characters shown
};
ViewerSettings& viewSettings();

// Views every white-space separated name of text in turn: a local of the procedure the run is in
// (exec's call depth not 0), else a global. exec and stack may be null: globals only.
void consoleViewSymbols(WorkspaceHandle* wh, ExecState* exec, ValueCell* stack, const char* text, int32_t mode);
void consoleViewSymbol(WorkspaceHandle* wh, ExecState* exec, ValueCell* stack, const char* name, int32_t mode);

// The display form of the first n characters of text: quoted, unprintable bytes as <%d>, cut
// after S characters with a closing "+". Points into a process-wide buffer.
const char* viewQuoteText(const char* text, int32_t shown, int64_t n);
