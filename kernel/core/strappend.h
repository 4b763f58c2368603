// The growth of a string block by appended characters, by half again its room when it must move:
// what `s = s $+ t` does to a string variable's own block. Not the join of $+ itself.
#pragma once

#include <cstdint>

// Appends rn bytes to the string of ln characters in block (which may move); the terminator and
// the padding of the last word follow. Null when out of memory (the block unchanged).
char* strAppendBytes(char* block, uint64_t ln, const char* rp, uint64_t rn);
// The same for n pieces appended in turn, piece k of len[k] bytes at p[k]: one growth for all.
char* strAppendPieces(char* block, uint64_t ln, const char* const* p, const uint64_t* len, int32_t n);
