// The last step of a console tool that writes its results to standard output: flush and close it,
// and say on standard error when a write or the close failed. Header-only, shared by the tools of
// this folder. Not the interpreter's own output sinks.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>

// True when everything written reached standard output; else false after "PROGRAM: cannot write
// WHAT: reason" (a full disk, a closed pipe): the output is incomplete.
inline bool closeStandardOutput(const char* program, const char* what) {
    const bool failedBefore = std::ferror(stdout) != 0;
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    int err = errno;
    const bool closed = std::fclose(stdout) == 0;
    if (!failedBefore && flushed && closed) return true;
    if (flushed && !closed) err = errno;
    std::fprintf(stderr, "%s: cannot write %s: %s\n", program, what, err ? std::strerror(err) : "a write failed");
    return false;
}
