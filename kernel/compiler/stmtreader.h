// The statement reader: cuts source files and program text into single statements, removing
// comments and folding white space outside string literals. Not the translation of statements.
#pragma once

#include <cstdint>
#include <cstdio>

struct CompileSession;

constexpr int32_t SRC_DIRECTIVE_MAX = 8191; // characters of a `#` line

// Reader codes.
constexpr int32_t SRC_EOF = -1;
constexpr int32_t SRC_CTRL_Z = -2;
constexpr int32_t SRC_OPEN_AT_COMMENT = -3;
constexpr int32_t SRC_OPEN_BLOCK_COMMENT = -4;
constexpr int32_t SRC_NUL_IN_COMMENT = -5;
constexpr int32_t SRC_STRAY_NUL = -6;        // a NUL byte with more text after it
constexpr int32_t SRC_STRAY_CTRL_Z = -7;     // a Ctrl-Z byte with more text after it
constexpr int32_t SRC_TOO_LONG = -9;
constexpr int32_t SRC_OPEN_AT_IN_STATEMENT = -92;
constexpr int32_t SRC_OPEN_STRING = -97;

// Skips blanks, line ends and comments: 0 at the first character of a statement, else a code.
int32_t srcSkipToStatement(FILE* file, int32_t* secondLine, int32_t* currentLine);
// One statement of an open file into buf: its length, 0 when nothing but blanks and comments
// remained, or a negative code. maxLen counts the terminator. endLine (when given) receives the
// line the statement ends on, before the reader skips to the next one.
int32_t srcFetchStatement(char* buf, FILE* file, int32_t* stmtLine, int32_t* currentLine,
                          int32_t* endOfFile, int32_t maxLen, int32_t* endLine = nullptr);
// One statement of program text into out (STMT_BUF_SIZE bytes): the text after it, or null when
// the text is exhausted, a comment is left open (error 92) or the statement is too long (error 6).
const char* srcSplitTextStatement(CompileSession* cp, char* out, const char* text);
// srcSplitTextStatement plus the command logs.
const char* compNextTextStatement(CompileSession* cp, char* out, const char* text, uint8_t** code);
// Where the next statement of text begins: past blanks, line ends and comments.
const char* srcTextStatementStart(const char* text);
