// The interpreter's wrappers of the thread's input hooks and the front end's clear-screen entry.
// Not the hooks themselves, which the front ends install.
#pragma once

#include <cstdint>

#include "engine/orvexconf.h" // ClsHook

// The key of the no-wait input hook, or -1 without a hook.
int32_t inputKey();
// Flushes the program output, then the key of the waiting input hook, or -1.
int32_t inputKeyWait();
// Flushes the program output and reads a line through the input-string hook; on -1 the buffer
// becomes "". The first argument is not read.
int32_t inputString(void* unused, char* buffer, int32_t size);
// 0 when the user answers "n" or "q" (either case), else 1.
int32_t askContinue();

// The front end's clearing of its output window (ClsHook); without an installed clearer nothing happens.
void consoleSetClsHook(ClsHook hook);
void emitClsCommand();
