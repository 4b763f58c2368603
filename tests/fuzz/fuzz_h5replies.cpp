// Fuzz target: the interpreter's side of the HDF5 reader's exchange (h5stream.h) on arbitrary
// answers, as a damaged or hostile reader could send them: every reply checked against its
// request, blocks placed from their pieces, attributes and shapes made into values, the stored
// column types and names of a handle. No reader and no HDF5 library: each reader the programs
// (h5programs.h) start is a socket that holds the input's bytes as its replies, then ends.
// Input: a selector byte (the program), then the replies.
// Not the reader's own code (the hdf5 target).
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "complisting.h"
#include "files/hdf5/h5reader.h"
#include "h5programs.h"

namespace {

const uint8_t* replies = nullptr;
size_t replyBytes = 0;
// The readers' other ends, which take the requests until the input's end.
std::vector<int> peers;

// A reader whose stream is the input's replies, then its end; no process (pid -1).
int startReplies(const char*, const char*, pid_t* child, int* channel) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return errno;
    // What the socket's buffer holds (far more than an input); the rest is cut, as a dead reader's.
    size_t at = 0;
    while (at < replyBytes) {
        const ssize_t k = send(ends[1], replies + at, replyBytes - at, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (k <= 0) break;
        at += size_t(k);
    }
    shutdown(ends[1], SHUT_WR);
    peers.push_back(ends[1]);
    *child = -1;
    *channel = ends[0];
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const bool hooked = (h5SetReaderStart(startReplies), true);
    (void)hooked;
    replies = data + 1;
    replyBytes = size - 1;
    if (CompSession* s = fuzzH5Compiled(data[0], "/nowhere/replies.h5")) s->run(); // each closes what it opened
    for (int fd : peers) close(fd);
    peers.clear();
    return 0;
}
