// The console's hooks: program output to standard output, error output to standard error and
// the batch log, keyboard input from standard input through one pending line shared by the
// three input hooks; and the SIGINT handler. Not the prompt loop, which reads standard input itself.
#include "consolehooks.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include <pthread.h>
#include <unistd.h>

#include "consolestate.h"
#include "engine/consoleapi.h"
#include "engine/orvex.h"

namespace {

constexpr const char* LOG_BASE_NAME = "orvex.log.";
constexpr int64_t ENDED_LOG_AGE_SECONDS = 24 * 60 * 60; // an ended run's log is kept a day for its reader
// The folder is swept for ended logs at most once in this time (a day's logs, looked at hourly):
// a look costs a check per log, which a start must not pay every time.
constexpr int64_t LOG_SWEEP_INTERVAL_SECONDS = 60 * 60;
constexpr const char* LOG_SWEEP_STAMP = "orvex.log.sweep"; // its time is the last sweep's; never a log's name

pthread_t interruptedThread; // the thread whose reads SIGINT must break (the console's main thread)
// Thread tasks report their errors at once: one report at a time keeps the log's name, its job
// header and the warned name whole, and each report's text together on standard error and in the log.
std::mutex errorReportMutex;

// Reads one line into the pending input; nothing is pending at end of input or when a signal
// broke the read.
void readPendingLine() {
    ConsoleState& s = consoleState;
    s.pendingCount = 0;
    if (!std::fgets(s.pending, CONSOLE_PENDING_LEN, stdin)) {
        std::clearerr(stdin); // a later read tries again
        s.pending[0] = '\0';
        return;
    }
    int32_t n = int32_t(std::strlen(s.pending));
    if (n > 1 && s.pending[n - 1] == '\n') s.pending[--n] = '\0';
    s.pendingCount = n;
}

// Removes the first pending character and returns it as an unsigned byte.
int takePending() {
    ConsoleState& s = consoleState;
    const int c = static_cast<unsigned char>(s.pending[0]);
    std::memmove(s.pending, s.pending + 1, size_t(s.pendingCount - 1));
    --s.pendingCount;
    s.pending[s.pendingCount] = '\0';
    return c;
}

// Terminal escape sequences of the keys that questions such as delete's read, and their extended
// key codes (1000 plus the keyboard scan code).
struct EscapeKey {
    const char* sequence;
    int code;
};
constexpr EscapeKey ESCAPE_KEYS[] = {
    {"\x1b[H", 1071}, {"\x1bOH", 1071}, {"\x1b[1~", 1071}, {"\x1b[7~", 1071}, // Home
    {"\x1b[A", 1072}, {"\x1bOA", 1072},                                       // Up
    {"\x1b[5~", 1073},                                                         // Page Up
    {"\x1b[D", 1075}, {"\x1bOD", 1075},                                       // Left
    {"\x1b[F", 1079}, {"\x1bOF", 1079}, {"\x1b[4~", 1079}, {"\x1b[8~", 1079}, // End
    {"\x1b[6~", 1081},                                                         // Page Down
    {"\x1b[3~", 1083},                                                         // Delete
};

// The next key of the pending input: an extended code for a known escape sequence, else one byte.
int takeKey() {
    ConsoleState& s = consoleState;
    if (s.pending[0] == '\x1b') {
        for (const EscapeKey& k : ESCAPE_KEYS) {
            const size_t n = std::strlen(k.sequence);
            if (size_t(s.pendingCount) >= n && std::memcmp(s.pending, k.sequence, n) == 0) {
                std::memmove(s.pending, s.pending + n, size_t(s.pendingCount) - n + 1);
                s.pendingCount -= int32_t(n);
                return k.code;
            }
        }
    }
    return takePending();
}

} // namespace

namespace {

// A program whose output cannot be written is stopped: its results would be lost. Thread tasks
// fail here at once: the first error is kept and stops the program once.
void outputFailed() {
    int32_t none = 0;
    if (consoleState.outputFailed.compare_exchange_strong(none, errno ? errno : EIO)) ORVEX_StopAll();
}

} // namespace

void consoleOutputHook(const char* text) {
    if (std::fputs(text, stdout) == EOF) outputFailed();
}

void consoleFlushHook() {
    if (std::fflush(stdout) != 0) outputFailed();
}

bool consoleOutputCheck() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) outputFailed();
    const int32_t failed = consoleState.outputFailed.exchange(0);
    if (!failed) return true;
    char error[ORVEX_ERROR_TEXT_LEN];
    char text[CONSOLE_PATH_LEN];
    std::snprintf(text, sizeof text, "%s: standard output: %s\n", ORVEX_ErrorText(error, ERR_WRITE_ERROR),
                  std::strerror(failed));
    ORVEX_WriteError(text);
    std::clearerr(stdout);
    return false;
}

void consoleDefaultLogName(char* dest, int32_t size, const char* folder, int64_t pid) {
    char dir[ORVEX_PATH_LEN];
    // Never the root folder: an unset err_path means the user's own folder in the temporary folder
    // (the temporary folder itself where that folder cannot be had private).
    if (folder && folder[0]) std::snprintf(dir, sizeof dir, "%s", folder);
    else ORVEX_GetRunFilesFolder(dir);
    const size_t n = std::strlen(dir);
    const char* sep = n && dir[n - 1] == '/' ? "" : "/";
    std::snprintf(dest, size_t(size), "%s%s%s%lld", dir, sep, LOG_BASE_NAME, (long long)pid);
}

void consoleRemoveEndedBatchLogs() {
    char dir[ORVEX_PATH_LEN];
    if (consoleUserTempDir(dir))
        consoleRemoveEndedLogs(dir, LOG_BASE_NAME, ENDED_LOG_AGE_SECONDS, LOG_SWEEP_STAMP, LOG_SWEEP_INTERVAL_SECONDS);
}

void consoleErrorHook(const char* text) {
    const std::lock_guard<std::mutex> oneReport(errorReportMutex);
    ConsoleState& s = consoleState;
    if (s.batchLogName[0] == '\0')
        consoleDefaultLogName(s.batchLogName, CONSOLE_PATH_LEN, s.batchLogFolder, int64_t(getpid()));
    // What the program printed before the error comes before it where both streams meet.
    if (std::fflush(stdout) != 0) outputFailed();
    std::fputs(text, stderr);
    FILE* f = consoleOpenLogFile(s.batchLogName, false);
    if (f && s.jobHeader[0]) {
        std::fputs(s.jobHeader, f);
        s.jobHeader[0] = '\0';
    }
    bool written = f && std::fputs(text, f) != EOF;
    if (f && std::fclose(f) != 0) written = false;
    if (written) {
        s.logWarned[0] = '\0';
        return;
    }
    // Warned once for each log name, on a line of its own.
    if (std::strcmp(s.logWarned, s.batchLogName) == 0) return;
    static_assert(sizeof s.logWarned == sizeof s.batchLogName, "the warned name is a whole log name");
    std::memcpy(s.logWarned, s.batchLogName, sizeof s.logWarned);
    const int saved = errno;
    const size_t n = std::strlen(text);
    char error[ORVEX_ERROR_TEXT_LEN];
    std::fprintf(stderr, "%s%s: %s: %s\n", n && text[n - 1] != '\n' ? "\n" : "",
                 ORVEX_ErrorText(error, ERR_CANNOT_WRITE_LOG_FILE), s.batchLogName, std::strerror(saved));
}

int consoleInputCharHook() {
    if (consoleState.pendingCount <= 0) return 0;
    return takeKey();
}

int consoleInputCharWaitHook() {
    if (consoleState.pendingCount <= 0) readPendingLine();
    if (consoleState.pendingCount <= 0) return 0;
    return takeKey();
}

int consoleInputStringHook(char* buffer, int size) {
    if (size <= 0 || !buffer) return 0;
    ConsoleState& s = consoleState;
    if (s.pendingCount <= 0) readPendingLine();
    if (s.pendingCount <= 0) { // end of input, or a read broken by a signal
        buffer[0] = '\0';
        return -1;
    }
    int n = s.pendingCount < size - 1 ? s.pendingCount : size - 1;
    if (n < 0) n = 0;
    std::memcpy(buffer, s.pending, size_t(n));
    buffer[n] = '\0';
    std::memmove(s.pending, s.pending + n, size_t(s.pendingCount - n));
    s.pendingCount -= n;
    s.pending[s.pendingCount] = '\0';
    return n;
}

// Async-signal-safe: stores lock-free atomics only (consoleSignalStop: the same two words
// ORVEX_StopAll sets under the interrupt mutex, which this thread may already hold). A signal that lands on another
// thread is only passed on to the console's thread, which makes the request once and whose
// read it breaks; storing it on both threads could renew a request the prompt has just cleared.
bool consoleSecondInterrupt(int64_t nowNs, int64_t* lastNs, bool firstPending) {
    const bool second = firstPending && *lastNs != 0 && nowNs - *lastNs < CONSOLE_SECOND_INTERRUPT_NS;
    *lastNs = nowNs;
    return second;
}

// A second SIGINT soon after the first ends the process at once with the output flushed: the
// flush is the one step here that is not async-signal-safe, taken because nothing runs after it.
void consoleSigintHandler(int signum) {
    static_assert(std::atomic<int32_t>::is_always_lock_free);
    if (!pthread_equal(pthread_self(), interruptedThread)) {
        pthread_kill(interruptedThread, signum);
        return;
    }
    static int64_t lastNs = 0; // only the console's thread gets here
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const bool pending = consoleState.interrupt.load() != 0; // cleared where the first was honoured
    if (consoleSecondInterrupt(int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec, &lastNs, pending)) {
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(CONSOLE_INTERRUPT_EXIT);
    }
    consoleSignalStop();
    consoleState.interrupt.store(1);
}

void consoleInstallHooks() {
    ORVEX_SetOutputHook(consoleOutputHook);
    ORVEX_SetFlushOutputHook(consoleFlushHook);
    ORVEX_SetErrorOutputHook(consoleErrorHook);
    ORVEX_SetInputCharHook(consoleInputCharHook);
    ORVEX_SetInputCharWaitHook(consoleInputCharWaitHook);
    ORVEX_SetInputStringHook(consoleInputStringHook);
}

void consoleInstallSigint() {
    interruptedThread = pthread_self();
    struct sigaction sa {};
    sa.sa_handler = consoleSigintHandler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: a read at the prompt returns so that the prompt is shown again
    sigaction(SIGINT, &sa, nullptr);
}

void consoleClearPending() {
    consoleState.pendingCount = 0;
    consoleState.pending[0] = '\0';
}
