// The engine log: one time-stamped line per event, to a stream and a file ("mteng.<pid>.log"
// in the temporary folder by default). Not the workspace's error file.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int32_t ENG_LOG_LINE_LEN = 2048;   // one log line, cut to fit
constexpr int32_t ENG_LOG_NAME_LEN = 1024;   // log file name buffer
constexpr int32_t ENG_TIMESTAMP_LEN = 80;
constexpr int32_t ENG_LOG_MESSAGE_LEN = 120;  // an error text in a log line, cut to fit

// Passes text (when given) to the thread's error-output hook, then appends one line to the log.
void mtengLog(int32_t errnum, const char* text);
// Local time as "%Y-%m-%d %H:%M:%S" into a buffer of ENG_TIMESTAMP_LEN bytes.
char* engTimeStamp(char* buffer);
// Standard error and "<temp>mteng.<pid>.log"; called by ORVEX_GlobalInit.
void engLogSetDefaults(const char* tempDir);

// The log file and stream behind ORVEX_SetLogFile and its companions; the same results.
int32_t engLogSetFile(const char* name, const char* mode);
char* engLogGetFile(char* buffer);
void engLogSetStream(FILE* stream);
FILE* engLogGetStream();
