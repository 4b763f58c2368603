// The rewrite of a just-closed one-element index into its fused word (core/elemwords.h).
// Not the emitters (codebuf.h).
#pragma once

#include <cstdint>

struct CompileSession;

// refAt: byte offset from the code buffer's base of an indexed variable word (global or local,
// read or target); end: the end of the code, just after a `]`. When the code from refAt on is
// exactly that word, one plain index push and the `]`, the word becomes its fused word.
void compFuseElementIndex(CompileSession* cp, int64_t refAt, const uint8_t* end);
