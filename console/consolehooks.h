// The console's hooks of the embedding interface (output, flush, error output with the batch
// log, three input hooks over one pending line) and its SIGINT handler. Not the command loop.
#pragma once

#include <cstdint>

void consoleOutputHook(const char* text);
void consoleFlushHook();
// Flushes standard output; after a failed write reports it on the error output, forgets it and
// returns false.
bool consoleOutputCheck();
void consoleErrorHook(const char* text);
int consoleInputCharHook();
int consoleInputCharWaitHook();
// One line of the pending input (its line end kept); -1 at end of input.
int consoleInputStringHook(char* buffer, int size);
void consoleSigintHandler(int signum);

// Nanoseconds within which a second SIGINT ends torvex: a built-in that does not stop at the first
// cannot keep the user waiting.
constexpr int64_t CONSOLE_SECOND_INTERRUPT_NS = 2'000'000'000;
constexpr int CONSOLE_INTERRUPT_EXIT = 130; // the shells' status of a run ended by SIGINT
// Whether a SIGINT at monotonic time nowNs ends the process: the one at *lastNs (0: none) is still
// pending (nothing has honoured it yet) and came less than CONSOLE_SECOND_INTERRUPT_NS before.
// *lastNs becomes nowNs. Async-signal-safe.
bool consoleSecondInterrupt(int64_t nowNs, int64_t* lastNs, bool firstPending);

// Installs the six hooks for the calling thread.
void consoleInstallHooks();
// Installs consoleSigintHandler for SIGINT; the calling thread is the one whose reads it interrupts.
void consoleInstallSigint();

// The default batch-log name: the folder (when empty the user's own folder in the temporary folder,
// else the temporary folder itself), "orvex.log." and the pid.
void consoleDefaultLogName(char* dest, int32_t size, const char* folder, int64_t pid);
// Removes the default folder's batch logs of runs that ended more than a day ago, at most once an
// hour (the stamp file orvex.log.sweep in that folder keeps the last sweep's time).
void consoleRemoveEndedBatchLogs();

// Empties the pending input (tests).
void consoleClearPending();
