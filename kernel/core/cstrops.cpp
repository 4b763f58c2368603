// In-place operations on zero-terminated strings: reverse, upper-case, find a character.
// Not the language's string operators; callers guarantee valid terminated strings.
#include "core/cstrops.h"

#include <cctype>
#include <cstring>

char* strReverse(char* s) {
    size_t n = std::strlen(s);
    if (n < 2) return s;
    for (size_t i = 0, j = n - 1; i < j; i++, j--) {
        char t = s[i];
        s[i] = s[j];
        s[j] = t;
    }
    return s;
}

char* strUpper(char* s) {
    asciiCaseBytes(s, std::strlen(s), true);
    return s;
}

void asciiCaseBytes(char* p, uint64_t n, bool toUpper) {
    const char from = toUpper ? 'a' : 'A';
    for (uint64_t i = 0; i < n; ++i)
        if (p[i] >= from && p[i] <= from + 25) p[i] = char(toUpper ? p[i] - 32 : p[i] + 32);
}

int32_t strIndexOfChar(const char* s, char c) {
    const char* p = std::strchr(s, c); // c = 0 finds the terminator: the length
    return int32_t(p ? p - s : std::strlen(s));
}
