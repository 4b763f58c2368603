// Process-wide set-up of the engine: hooks per thread, the home folder and its variable,
// numeric constants. Not initialisation of the engine proper (engineinit.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

struct Workspace;

constexpr int32_t ENG_HOME_LEN = 1024;
constexpr int32_t ENG_HOMEVAR_LEN = 128;

extern double engNegInf;
extern double engPosInf;
extern double engNegNaN;
extern double engPosNaN;
extern double engMaxValue;
extern double engMinValue;
extern double engLn10;
extern double engMissingValue;

void engInitConstants();

// 0, or 486 (logged with the name, last error set) for a name too long for the home buffer.
int32_t engSetHome(const char* name, int32_t explicitly);
bool engHomeSetExplicitly();

// Copy, append and measure texts while holding the given mutex.
char* engStrCpyLocked(char* dest, const char* src, size_t destSize, std::mutex& m);
char* engStrCatLocked(char* dest, const char* src, size_t destSize, std::mutex& m);
size_t engStrLenLocked(const char* text, std::mutex& m);

// The home folder and the name of its variable, copied under homeMutex.
char* engCopyHome(char* buffer);          // ENG_HOME_LEN bytes
char* engCopyHomeVarName(char* buffer);   // ENG_HOMEVAR_LEN bytes

// Deletes "<tmp>orvex_used.<pid>.<ws>"; a missing file is no error.
void engDeleteUsedFileList(Workspace* ws);
