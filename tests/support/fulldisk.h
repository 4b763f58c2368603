// A full disk for one test's scope: the process's file-size limit is lowered to `bytes`, so every
// write that would grow a regular file past it fails (EFBIG) as a write to a full disk does, with
// SIGXFSZ ignored; the limit and the signal's handling are restored when the scope ends.
// Header-only. Not a file system: the machine's devices and other folders are left alone.
#pragma once

#include <csignal>

#include <sys/resource.h>

struct FullDisk {
    rlimit previous{};
    struct sigaction previousAction{};
    bool limited = false;

    explicit FullDisk(rlim_t bytes = 0) {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &previousAction);
        if (getrlimit(RLIMIT_FSIZE, &previous) != 0) return;
        rlimit lowered = previous;
        lowered.rlim_cur = bytes;
        limited = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FullDisk() {
        if (limited) setrlimit(RLIMIT_FSIZE, &previous);
        sigaction(SIGXFSZ, &previousAction, nullptr);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};
