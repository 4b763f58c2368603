// The grammar's actions: the thread-loop analysis of the second parser (srcparse.cpp).
#pragma once

#include <cstdint>

struct ScanResult;

void srcpTarget(int32_t token);                  // a whole variable assigned in a threadfor body
void srcpUse(int32_t token);                     // a whole variable read in a body
void srcpTargetSlice(int32_t first, int32_t end); // an indexed variable assigned: first..end-1
void srcpUseSlice(int32_t first);                // an indexed variable read, up to the lookahead
void srcpLoopOpen();
void srcpLoopClose();
void srcpThreadFor();
void srcpThreadEndFor();
// A syntax error or exhausted stack: error 8 on the token last supplied.
void srcParseMarkSyntaxError(ScanResult* result);
