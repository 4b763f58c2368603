// Handlers of the string built-ins and the text helpers they share (search, replace, token
// splitting, case). Not the string operators (indexing/catops.h) nor the number-text built-ins.
#pragma once

#include <cstdint>

#include "core/opcodes.h"

struct Workspace;
struct ExecState;
struct ValueCell;
struct CallFrame;
struct FreedBlockSet;

#define ORVEX_BUILTIN(name)                                                                                   \
    int32_t name(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,     \
                 int32_t top)
ORVEX_BUILTIN(intr_strindx);
ORVEX_BUILTIN(intr_strrindx);
ORVEX_BUILTIN(intr_strsect);
ORVEX_BUILTIN(intr_strreplace);
ORVEX_BUILTIN(intr_cvtos);
ORVEX_BUILTIN(intr_stocv);
ORVEX_BUILTIN(intr_cvtosa);
ORVEX_BUILTIN(intr_satocv);
ORVEX_BUILTIN(intr_chrs);
ORVEX_BUILTIN(intr_vals);
ORVEX_BUILTIN(intr_convertsatostr);
ORVEX_BUILTIN(intr_convertstrtosa);
ORVEX_BUILTIN(intr___strsplit);
ORVEX_BUILTIN(intr_strsplitpad);
ORVEX_BUILTIN(intr_parse);
ORVEX_BUILTIN(intr_strlen);
ORVEX_BUILTIN(intr_strtrunc);
ORVEX_BUILTIN(intr_strtruncpad);
ORVEX_BUILTIN(intr_lower);
ORVEX_BUILTIN(intr_upper);
#undef ORVEX_BUILTIN

// Bytes before the first NUL among the first n (n when there is none).
uint64_t strnlenBounded(const void* bytes, uint64_t n);
// 1-based position of the first needle starting in the haystack's first hayLen bytes; 0 when
// none; an empty needle is found at 1.
uint64_t strFindForward(const char* needle, const char* hay, uint64_t needleLen, uint64_t hayLen);
// 1-based position of the last needle starting at or before start (truncated toward zero; a
// negative start or one that truncates to 0 means from the end); 0 when none or a length is 0.
uint64_t strFindBackward(const char* hay, const char* needle, uint64_t hayLen, uint64_t needleLen, double start);
// Non-overlapping occurrences of old (oldLen > 0) in text, left to right.
uint64_t strCountOccurrences(const char* text, uint64_t len, const char* old, uint64_t oldLen);
// Writes text with every non-overlapping old replaced by repl into out and terminates it; returns
// the position just past the terminator.
char* strReplaceAll(char* out, const char* text, uint64_t len, const char* old, uint64_t oldLen, const char* repl,
                    uint64_t replLen);

// Token rules of the splitters: number of tokens of text (0 when none); *open receives the
// opening character's offset of an unclosed quote or parenthesis, else -1.
uint64_t splitCountTokens(const char* text, uint64_t len, int64_t* open);
// Delimiter rules: tokens of text cut at delim.
uint64_t splitCountDelimited(const char* text, const char* delim, uint64_t len, uint64_t delimLen);

// One parse token: at most 8 characters.
constexpr uint64_t PARSE_TOKEN_MAX = 8;
// Tokens of text not in the drop list (character elements of drop[0..dropCount)) appended to out
// (room for len + 1 elements); 0, or the 1-based index of a token longer than 8 characters.
uint64_t parseTokens(const char* text, uint64_t len, const double* drop, uint64_t dropCount, double* out,
                     uint64_t* outCount);
