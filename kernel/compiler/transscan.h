// Scanning helpers that every statement translator shares: identifiers, the assignment finder,
// blank skippers and the operator-token reader. Not the translators themselves.
#pragma once

#include <cstdint>

struct CompileSession;
struct SourceFileTable;

constexpr int32_t TRANS_IDENT_MAX = 40;     // longest identifier a caller may ask for
constexpr int32_t TRANS_TOKEN_LEN = 34;     // destination of exprReadOperatorToken
constexpr int32_t TRANS_WORD_TOKEN_MAX = 33;

int32_t transReadIdentifier(CompileSession* cp, const char** cursor, char* dest, int32_t n,
                            int32_t fileId, int32_t line);
// The same reader for callers without a CompileSession; error 91 only when report is set.
int32_t readIdentifierCounted(SourceFileTable* files, const char* errorFile, const char** cursor,
                              char* dest, int32_t n, int32_t fileId, int32_t line, const char* procName,
                              int32_t procLine, int32_t* counter, int32_t inProc, int32_t* errors,
                              int32_t report);
// The local's index from 0, or -1; its reference count rises up to 3.
int32_t procLocalFindCounted(CompileSession* cp, const char* name);
const char* transFindAssignment(const char* text);
char* transUpperOutsideQuotes(char* text);
const char* skipSpaces(const char* text);
const char* skipBlanksCommas(const char* text);
int32_t skipExpect(const char** cursor, char c);
const char* exprBackOverBlanks(const CompileSession* cp, const char* pos);
// 0 when a token was read, 1 when none could be (error 8 reported when report is set).
int32_t exprReadOperatorToken(CompileSession* cp, const char** cursor, char* dest,
                              int32_t* wordFlag, int32_t report, int32_t fileId, int32_t line);
char* errorTextCopy(int32_t err, char* dest, int32_t size);
int32_t pathHasExtension(const char* path);
inline bool transIsIdentStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
inline bool transIsIdentChar(char c) { return transIsIdentStart(c) || (c >= '0' && c <= '9'); }
