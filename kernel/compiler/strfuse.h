// The fused append of `v = v $+ w`: the join before the store becomes the word that appends w to
// v's own block where it may (core/strappend.h), else joins as before.
#pragma once

#include <cstdint>

struct CompileSession;

// Turns the join of the assignment compiled from byte offset start (of the code buffer) to code
// into the fused append when the statement is `v = v $+ w` with v a plain global or local, and
// the joins before it of a chain `v = v $+ a $+ b ...` into chain words (core/assign.h); the code
// keeps its length and every other word.
void strAppendFuseAssignment(CompileSession* cp, uint8_t* code, int64_t start);
