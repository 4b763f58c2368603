// The parent's side of a reader process: spawn, the checked stream, the wait.
// Not a reader of any format.
#include "readerproc.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

// Bytes asked of the channel at a time.
constexpr size_t IN_CHUNK = size_t(1) << 16;
// Milliseconds of one wait for data when a stop test is given: well within a user's patience.
constexpr int STOP_SLICE_MS = 20;

} // namespace

int ReaderProcess::start(const std::string& program, const std::string& fileName, bool twoWay, const char* option) {
    int ends[2];
    if (twoWay ? socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0 : pipe2(ends, O_CLOEXEC) != 0)
        return errno;
    const int mine = ends[0], theirs = ends[1];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs, STDOUT_FILENO); // first: theirs may be 0 or 2
    if (twoWay) posix_spawn_file_actions_adddup2(&actions, theirs, STDIN_FILENO);
    else posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    char* file = const_cast<char*>(fileName.c_str());
    char* argv[] = {const_cast<char*>(program.c_str()), option ? const_cast<char*>(option) : file, option ? file : nullptr,
                    nullptr};
    const int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(theirs); // the child holds the only other end: its exit ends the stream
    if (err != 0) {
        close(mine);
        pid = -1;
        return err;
    }
    fd = mine;
    return 0;
}

bool ReaderProcess::send(const void* p, size_t n) {
    const char* from = static_cast<const char*>(p);
    while (n > 0 && fd >= 0) {
        const ssize_t k = ::send(fd, from, n, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        from += k;
        n -= size_t(k);
    }
    return n == 0;
}

bool ReaderProcess::finish(bool readToEnd) {
    if (fd >= 0) close(fd);
    fd = -1;
    if (pid <= 0) return false;
    killed = !readToEnd;
    if (killed) kill(pid, SIGKILL);
    status = 0;
    pid_t r;
    while ((r = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    pid = -1;
    return r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool StreamIn::bytes(void* p, size_t n) {
    char* to = static_cast<char*>(p);
    while (n > 0) {
        if (at == len && n >= IN_CHUNK) { // a long run goes straight to its place
            const size_t k = direct(to, n);
            if (k == 0) return false;
            to += k;
            n -= k;
            continue;
        }
        if (at == len && !fill()) return false;
        const size_t k = std::min(n, len - at);
        std::memcpy(to, buf.data() + at, k);
        at += k;
        to += k;
        n -= k;
    }
    return true;
}

bool StreamIn::text(std::string* s, uint32_t most) {
    uint32_t n = 0;
    if (!u32(&n) || n > most) return false;
    s->clear();
    for (uint32_t got = 0; got < n;) { // held as it arrives: a length the stream does not back costs nothing
        const auto k = uint32_t(std::min<size_t>(IN_CHUNK, n - got));
        s->resize(got + k);
        if (!bytes(s->data() + got, k)) return false;
        got += k;
    }
    return true;
}

bool StreamIn::ready() {
    if (wasStopped) return false;
    if (stop && stop()) { // also while data keeps coming: a long answer stops at each piece
        wasStopped = true;
        return false;
    }
    while (stop) { // wait in slices, so that a stop request is seen
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, STOP_SLICE_MS);
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
        if (stop()) {
            wasStopped = true;
            return false;
        }
    }
    return true;
}

size_t StreamIn::direct(char* to, size_t n) {
    if (!ready()) return 0;
    ssize_t k;
    while ((k = read(fd, to, n)) < 0 && errno == EINTR) {
    }
    if (k == 0) wasEnded = true;
    return k > 0 ? size_t(k) : 0;
}

bool StreamIn::fill() {
    if (buf.empty()) buf.resize(IN_CHUNK);
    at = len = 0;
    len = direct(buf.data(), buf.size());
    return len > 0;
}
