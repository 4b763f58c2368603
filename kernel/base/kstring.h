// Duplication and bounded copy of zero-terminated strings.
// Not the string operators of the language; these are the C-level helpers beneath them.
#pragma once

#include <cstdint>

char* kstrDup(const char* s);                       // null for null or on failure
char* kstrDupSized(const char* s, uint64_t size);   // zero-filled block of size bytes, at most size - 1 characters
char* kstrDupPad8(const char* s, uint64_t size);    // kstrDupSized with size rounded up to a multiple of 8
// Copies at most size - 1 characters and a terminator (nothing at all when size is 0);
// returns the characters copied.
uint64_t kstrCopy(char* dst, const char* src, uint64_t size);

// Compares two zero-terminated strings with ASCII letters folded to lower case (<0, 0, >0).
int kstrFoldCompare(const char* a, const char* b);
// Copies at most n characters, stopping at the source's end, and always terminates (dst holds
// n + 1 bytes); returns dst.
char* kstrCopyN(char* dst, const char* src, uint64_t n);
