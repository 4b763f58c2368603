// The reader program's side of a reader process: its output stream and its memory limit.
// Not the parent's side (readerproc.cpp).
#include "readerchild.h"

#include "readerproc.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <new>

namespace {

// Bytes gathered before they go out.
constexpr size_t OUT_CHUNK = size_t(1) << 16;

} // namespace

namespace {

// Writes all of p; false when a write failed.
bool writeAll(const char* p, size_t n) {
    while (n > 0) {
        const ssize_t k = ::write(STDOUT_FILENO, p, n);
        if (k > 0) p += k, n -= size_t(k);
        else if (k < 0 && errno != EINTR) return false;
    }
    return true;
}

} // namespace

void StreamOut::put(const void* p, size_t n) {
    if (n >= OUT_CHUNK) { // a long run goes out from where it is
        flush();
        if (!failed && !writeAll(static_cast<const char*>(p), n)) failed = true;
        return;
    }
    buf.append(static_cast<const char*>(p), n);
    if (buf.size() >= OUT_CHUNK) flush();
}

bool StreamOut::flush() {
    if (!failed && !writeAll(buf.data(), buf.size())) failed = true;
    buf.clear();
    return !failed;
}

void readerEndWithParent() {
    const pid_t parent = getppid();
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(READER_EXIT_PARENT_GONE);
}

void readerLimitMemory() {
    std::set_new_handler([] { _exit(READER_EXIT_NO_MEMORY); }); // told apart from a crash on the file
#ifndef READER_ASAN // the sanitizer's shadow needs terabytes of address space: its own limits stand in
    rlimit lim{};
    const auto most = rlim_t(READER_MEMORY_MB) << 20;
    if (getrlimit(RLIMIT_AS, &lim) == 0 && (lim.rlim_max == RLIM_INFINITY || lim.rlim_max > most)) {
        lim.rlim_cur = lim.rlim_max = most;
        setrlimit(RLIMIT_AS, &lim);
    }
#endif
}
