// The parent's side of a reader process: a program that reads one hostile file for us, so that a
// damaged file cannot harm the process that asked. Starting it on the file, the checked stream it
// writes back (every read bounded by what arrives), and the end that always waits for it.
// Not the reader programs themselves (readerchild.h gives them their side).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Whether the parent's wait for the reader should end (a stop request); checked between slices.
using ReaderStopTest = bool (*)();

// The exit status of a reader that ran out of memory (its allocations past its limit).
constexpr int READER_EXIT_NO_MEMORY = 3;
// The exit status of a reader whose parent ended as it started (no one reads its stream).
constexpr int READER_EXIT_PARENT_GONE = 4;

// The reader's process and the parent's end of its stream; the child is always waited for.
class ReaderProcess {
public:
    ReaderProcess() = default;
    ~ReaderProcess() { finish(false); }
    ReaderProcess(const ReaderProcess&) = delete;
    ReaderProcess& operator=(const ReaderProcess&) = delete;

    // Starts program on fileName (after option, when given): 0, or the error number. One-way: the
    // child's standard input is /dev/null and its output a pipe. Two-way: its standard input and
    // output are one socket, over which the parent sends requests (send never raises SIGPIPE on a
    // dead child).
    int start(const std::string& program, const std::string& fileName, bool twoWay = false,
              const char* option = nullptr);
    // Takes a reader that was started another way (a fuzz target starts the reader's code in
    // children of its own): the child's pid, which this process waits for, and this process's
    // end of its channel.
    void adopt(pid_t child, int channel) {
        finish(false);
        pid = child;
        fd = channel;
    }

    // The parent's end: the pipe's read end, or the socket.
    int channel() const { return fd; }

    // Writes all of p to a two-way child: false when it is gone.
    bool send(const void* p, size_t n);

    // Closes the channel and waits for the child, stopped first unless its stream was read to the
    // end; true when it exited with status 0.
    bool finish(bool readToEnd);
    // How the child ended, once finish waited for it: its wait status, and whether finish stopped
    // it (a stream it had not ended).
    int waitStatus() const { return status; }
    bool stoppedByParent() const { return killed; }

private:
    pid_t pid = -1;
    int fd = -1;
    int status = 0;
    bool killed = false;
};

// The stream from the reader, buffered; every read is bounded by what arrives. With a stop test
// the wait for data is cut into slices, and a stop ends the stream as if the reader had died.
class StreamIn {
public:
    explicit StreamIn(int fd, ReaderStopTest stop = nullptr) : fd(fd), stop(stop) {}

    bool bytes(void* p, size_t n);
    bool byte(uint8_t* v) { return bytes(v, 1); }
    bool u32(uint32_t* v) { return bytes(v, sizeof *v); }
    bool u64(uint64_t* v) { return bytes(v, sizeof *v); }
    bool f64(double* v) { return bytes(v, sizeof *v); }
    // A text of at most most bytes, its length first.
    bool text(std::string* s, uint32_t most);
    // True when nothing follows.
    bool atEnd() { return at == len && !fill(); }
    // Whether the stream ended at a stop request; whether it ended because the child closed it
    // (as it does when it ends).
    bool stopped() const { return wasStopped; }
    bool ended() const { return wasEnded; }

private:
    bool ready();                     // data or the end is there; false at a stop or an error
    size_t direct(char* to, size_t n); // one read of at most n bytes; 0 at the end
    bool fill();
    int fd;
    ReaderStopTest stop;
    bool wasStopped = false;
    bool wasEnded = false;
    std::vector<char> buf;
    size_t at = 0, len = 0;
};
