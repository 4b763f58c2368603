// Byte helpers: the text end of a Ctrl-Z-terminated file and the element comparers of indnv and indcv.
// Not string functions; they take explicit lengths and never look for a terminator.
#pragma once

#include <cstdint>

constexpr unsigned char MEM_CTRL_Z = 26; // end of text of a file read in text mode

uint64_t memLenToCtrlZ(const void* bytes, uint64_t n); // index of the first Ctrl-Z, or n
int32_t memEqualN(const void* a, const void* b, uint64_t n);      // 0 when equal, else 1
int32_t memEqualNoCase(const void* a, const void* b, uint64_t n); // the same, upper-casing each byte
