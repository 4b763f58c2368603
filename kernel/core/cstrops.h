// In-place operations on zero-terminated strings: reverse, upper-case, find a character.
// Not the language's string operators; callers guarantee valid terminated strings.
#pragma once

#include <cstdint>

char* strReverse(char* s);                      // the terminator stays in place
char* strUpper(char* s);                        // ASCII upper case up to the terminator
// ASCII case change of n bytes (NUL bytes included); bytes outside A-Z / a-z stay, whatever the locale.
void asciiCaseBytes(char* p, uint64_t n, bool toUpper);
int32_t strIndexOfChar(const char* s, char c);  // characters before the first c, or the length
