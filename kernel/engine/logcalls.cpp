// The engine log's calls of the embedding interface.
#include <cstdio>

#include "base/logfile.h"
#include "engine/orvex.h"
#include "state/enginelog.h"

// Passes the log calls straight on to the engine log and the log file opener, and keeps no state
// of its own.
extern "C" int32_t ORVEX_SetLogFile(const char* name, const char* mode) { return engLogSetFile(name, mode); }

extern "C" char* ORVEX_GetLogFile(char* buffer) { return engLogGetFile(buffer); }

extern "C" void ORVEX_SetLogStream(FILE* stream) { engLogSetStream(stream); }

extern "C" FILE* ORVEX_GetLogStream(void) { return engLogGetStream(); }

// Any non-zero truncate counts as true, 2 as much as 1.
extern "C" FILE* ORVEX_OpenLogFile(const char* name, int32_t truncate) { return logFileOpen(name, truncate != 0); }
