// Timed socket transfers, typed items and the debug report of the plot bridge.
// Not the host's sockets and requests (bridgehost.cpp) nor brg's handlers.
#include "graphics/bridgewire.h"

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include <poll.h>
#include <sys/socket.h>

// Moves words, strings and arrays over a connected socket within a time limit and keeps an
// optional debug report. A typed item is a type word, then a value or a length, then the bytes,
// and its words and blocks all pass through transfer. Lengths from the peer are checked before
// memory is taken for them. Item functions return 0 or a code for the part that failed, after
// which the stream may stand inside an item. Values travel as raw memory, so the build insists on
// a little-endian machine.
static_assert(std::endian::native == std::endian::little, "the wire's words and doubles are little-endian");

namespace {

constexpr int REPORT_BLANKS_PER_DEPTH = 3;
// A longer line is cut to 2047 characters, and its line break is then lost.
constexpr size_t REPORT_LINE_MAX = 2048;

using Clock = std::chrono::steady_clock;

// A deadline that has passed gives 0 and not a negative number, which would make poll wait without
// end.
int remainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Waits for the event until the deadline; false on a timeout or an error.
bool waitFor(int fd, short event, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, event, 0};
        int r = poll(&p, 1, remainingMs(deadline));
        if (r > 0) return true; // readable, writable or hung up: the transfer tells which
        if (r == 0) return false;
        // After a signal the loop polls again, but only for the time that remains.
        if (errno != EINTR) return false;
    }
}

// Moves size bytes with recv (peek keeps them) or send before the deadline.
bool transfer(int fd, char* buffer, const char* data, size_t size, int recvFlags) {
    // One deadline covers the whole block and not each chunk, so the largest double array has the
    // same two seconds as a single word.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(BRG_IO_LIMIT_MS);
    size_t done = 0;
    // A size of 0 succeeds without touching the socket, so empty arrays need no special case.
    while (done < size) {
        if (!waitFor(fd, data ? POLLOUT : POLLIN, deadline)) return false;
        // A non-null data selects sending. MSG_NOSIGNAL turns a vanished peer into an error
        // instead of a SIGPIPE that would end the process; MSG_DONTWAIT leaves the waiting to
        // poll, where the deadline applies.
        ssize_t n = data ? send(fd, data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT)
                         : recv(fd, buffer + done, size - done, recvFlags | MSG_DONTWAIT);
        if (n > 0) {
            // A peek starts at the front of the queue every time, so done must not advance. It
            // succeeds only once all the bytes are there together.
            if (recvFlags & MSG_PEEK) {
                if (size_t(n) >= size) return true;
                if (remainingMs(deadline) == 0) return false;
                // With zero descriptors poll is just a 10 ms sleep. Polling for POLLIN would
                // return at once because of the bytes still queued, and the loop would spin.
                pollfd p{fd, 0, 0};
                poll(&p, 0, 10); // the bytes stay queued: look again shortly
                continue;
            }
            done += size_t(n);
        } else if (n == 0) {
            return false; // the peer closed
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            return false;
        }
    }
    return true;
}

// Shows the line on standard output and appends it to the report file.
void reportAppend(const BridgeReport& rep, const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
    // The file is opened and closed for each line, so lines already written outlast a later crash.
    // If it cannot be opened, the line still shows on standard output.
    std::string path = bridgeTempFolder() + "/" + rep.fileName;
    if (FILE* f = std::fopen(path.c_str(), "a")) {
        std::fputs(line, f);
        std::fclose(f);
    }
}

void reportWrite(BridgeReport& rep, int32_t depth, const char* text) {
    // Errors come with depth 0 and get one blank; otherwise depth 2 gives 6. The blanks come from
    // padding an empty string to that width.
    int blanks = depth > 0 ? REPORT_BLANKS_PER_DEPTH * depth : 1;
    char line[REPORT_LINE_MAX];
    // The number is raised before it is printed, so with tag "(pgd)" a first line at depth 1
    // begins "(pgd)[ 1]" and three blanks.
    std::snprintf(line, sizeof line, "%s[%2d]%*s%s", rep.tag, ++rep.line, blanks, "", text);
    reportAppend(rep, line);
}

// Fails the step that reads a length beyond its limit, naming the item.
bool withinLimit(uint64_t length, uint64_t limit, const char* what, std::string* refusal) {
    if (length <= limit) return true;
    // refusal is optional. It is written only when the limit is exceeded, so a caller can tell a
    // refused length from a failed transfer.
    if (refusal) {
        char text[BRG_MESSAGE_LEN];
        std::snprintf(text, sizeof text, "brg: %s of %llu is beyond the limit of %llu", what,
                      (unsigned long long)length, (unsigned long long)limit);
        *refusal = text;
    }
    return false;
}

// The type word of an item; 1 when it cannot be read, 2 when it is another type.
int32_t readType(BridgeLink link, uint32_t expected, const char* readFailure) {
    // The word is consumed even when it is the wrong type. A caller that must choose by type looks
    // with bridgePeekWord first.
    uint32_t type = 0;
    if (!bridgeReadWord(link.fd, &type)) {
        bridgeReportError(*link.rep, readFailure);
        return 1;
    }
    if (type != expected) {
        bridgeReportError(*link.rep, "ERROR: Data type failure 2\n");
        return 2;
    }
    return 0;
}

// Turns a lack of memory into a result that the item functions can return as a step code, so that
// no bad_alloc leaves them.
template <class T> bool resizeBlock(std::vector<T>& block, size_t size) {
    try {
        block.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Ends an item function in one statement. Failures use only text, so callers pass an empty name;
// success uses only name and passes no text.
int32_t stepEnd(BridgeLink link, const char* name, int32_t code, const char* text) {
    if (code) bridgeReportError(*link.rep, text);
    else bridgeReportExit(*link.rep, link.depth, name);
    return code;
}

} // namespace

std::string bridgeTempFolder() {
    // TEMP wins over TMPDIR, and an empty variable counts as unset. Trailing slashes are dropped,
    // but "/" itself stays; with neither variable the current folder is used.
    for (const char* var : {"TEMP", "TMPDIR"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            std::string folder = v;
            while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
            return folder;
        }
    }
    return ".";
}

// Checks no level, so the caller must decide whether a report is wanted. The line carries no
// number and does not advance the count.
void bridgeReportHeader(BridgeReport& rep) {
    char line[REPORT_LINE_MAX];
    std::snprintf(line, sizeof line, "%s %lu ------------------\n", rep.tag, (unsigned long)std::time(nullptr));
    reportAppend(rep, line);
}

void bridgeReportLine(BridgeReport& rep, int32_t depth, const char* text) {
    // The second test matters for depth 0 or less, which would otherwise be written at level 0.
    if (rep.level >= depth && rep.level > 0) reportWrite(rep, depth, text);
}

void bridgeReportError(BridgeReport& rep, const char* text) {
    // A negative level also passes here, though not in the functions for ordinary lines, and so
    // gives a report of errors alone.
    if (rep.level != 0) reportWrite(rep, 0, text);
}

void bridgeReportEnter(BridgeReport& rep, int32_t depth, const char* name) {
    if (rep.level < depth || rep.level <= 0) return;
    std::string text = std::string(name) + "()\n";
    reportWrite(rep, depth, text.c_str());
}

void bridgeReportExit(BridgeReport& rep, int32_t depth, const char* name) {
    if (rep.level < depth || rep.level <= 0) return;
    std::string text = std::string(name) + "() exit\n";
    reportWrite(rep, depth, text.c_str());
}

// On false, part of the bytes may already be taken from the socket, so the same read cannot simply
// be repeated.
bool bridgeReadAll(int fd, void* buffer, size_t size) {
    return transfer(fd, static_cast<char*>(buffer), nullptr, size, 0);
}

bool bridgeWriteAll(int fd, const void* data, size_t size) {
    return transfer(fd, nullptr, static_cast<const char*>(data), size, 0);
}

bool bridgeReadWord(int fd, uint32_t* word) { return bridgeReadAll(fd, word, sizeof *word); }

bool bridgeWriteWord(int fd, uint32_t word) { return bridgeWriteAll(fd, &word, sizeof word); }

// Leaves the word queued, so the ReadData function called next still finds its type word.
bool bridgePeekWord(int fd, uint32_t* word) {
    return transfer(fd, reinterpret_cast<char*>(word), nullptr, sizeof *word, MSG_PEEK);
}

int32_t WriteDataUint(BridgeLink link, uint32_t value) {
    bridgeReportEnter(*link.rep, link.depth, "WriteDataUint");
    if (!bridgeWriteWord(link.fd, BRG_TYPE_UINT)) return stepEnd(link, "", 1, "ERROR: WriteType() failure 1\n");
    if (!bridgeWriteWord(link.fd, value)) return stepEnd(link, "", 2, "ERROR: WriteUint() failure 2\n");
    return stepEnd(link, "WriteDataUint", 0, nullptr);
}

int32_t WriteDataString(BridgeLink link, const char* text) {
    bridgeReportEnter(*link.rep, link.depth, "WriteDataString");
    // Null is sent as an empty string, which still has length 1 for its NUL.
    if (!text) text = "";
    // The length on the wire includes the NUL: "ab" is sent as 3 followed by three bytes. The
    // longest text is therefore 32767 bytes.
    size_t length = std::strlen(text) + 1;
    if (!bridgeWriteWord(link.fd, BRG_TYPE_STRING)) return stepEnd(link, "", 1, "ERROR: WriteType() failure 1\n");
    if (length > BRG_STRING_MAX) return stepEnd(link, "", 2, "ERROR: WriteDataString() failure 2\n");
    if (!bridgeWriteWord(link.fd, uint32_t(length))) return stepEnd(link, "", 3, "ERROR: WriteN() failure 3\n");
    if (!bridgeWriteAll(link.fd, text, length)) return stepEnd(link, "", 4, "ERROR: WriteCharArray() failure 4\n");
    return stepEnd(link, "WriteDataString", 0, nullptr);
}

int32_t ReadDataUint(BridgeLink link, uint32_t* value) {
    bridgeReportEnter(*link.rep, link.depth, "ReadDataUint");
    // Codes 1 and 2 come from readType, so this function's own failures begin at 3.
    if (int32_t rc = readType(link, BRG_TYPE_UINT, "ERROR: ReadType() failure 1\n")) return rc;
    if (!bridgeReadWord(link.fd, value)) return stepEnd(link, "", 3, "ERROR: ReadUint() failure 3\n");
    return stepEnd(link, "ReadDataUint", 0, nullptr);
}

int32_t ReadDataString(BridgeLink link, std::string* text, std::string* refusal) {
    bridgeReportEnter(*link.rep, link.depth, "ReadDataString");
    if (int32_t rc = readType(link, BRG_TYPE_STRING, "ERROR: ReadType() failure 1\n")) return rc;
    uint32_t length = 0;
    if (!bridgeReadWord(link.fd, &length)) return stepEnd(link, "", 3, "ERROR: ReadN() failure 3\n");
    std::vector<char> block;
    // The order matters: the limit is tested before memory is taken, and memory is taken before
    // the read. All three failures share code 4; only the first fills refusal.
    if (!withinLimit(length, BRG_STRING_MAX, "a string item's length", refusal) || !resizeBlock(block, length) ||
        !bridgeReadAll(link.fd, block.data(), length))
        return stepEnd(link, "", 4, "ERROR: ReadCharArray() failure 4\n");
    // The text ends at the first NUL or, if there is none, after length bytes, so the peer's
    // terminator is not relied on.
    text->assign(block.data(), strnlen(block.data(), length));
    return stepEnd(link, "ReadDataString", 0, nullptr);
}

int32_t ReadDataDoubleArray(BridgeLink link, std::vector<double>* values, std::string* refusal) {
    bridgeReportEnter(*link.rep, link.depth, "ReadDataDoubleArray");
    if (int32_t rc = readType(link, BRG_TYPE_DOUBLE_ARRAY, "ERROR: ReadType() failaure 1\n")) return rc;
    uint32_t count = 0;
    if (!bridgeReadWord(link.fd, &count)) return stepEnd(link, "", 3, "ERROR: ReadN() failure 3\n");
    // The count is limited before it is multiplied by 8 and before the vector grows. After a
    // failed read, values may hold only part of the data.
    if (!withinLimit(count, BRG_DOUBLES_MAX, "a double array's count", refusal) || !resizeBlock(*values, count) ||
        !bridgeReadAll(link.fd, values->data(), size_t(count) * sizeof(double)))
        return stepEnd(link, "", 4, "ERROR: ReadDoubleArray() failure 4\n");
    return stepEnd(link, "ReadDataDoubleArray", 0, nullptr);
}

int32_t ReadDataStringArray(BridgeLink link, BridgeStringArray* array, std::string* refusal) {
    bridgeReportEnter(*link.rep, link.depth, "ReadDataStringArray");
    if (int32_t rc = readType(link, BRG_TYPE_STRING_ARRAY, "ERROR: ReadType() failure 1\n")) return rc;
    uint32_t count = 0, total = 0;
    if (!bridgeReadWord(link.fd, &count) || !withinLimit(count, BRG_ARRAY_COUNT_MAX, "a string array's count", refusal))
        return stepEnd(link, "", 3, "ERROR: ReadN() failure 3\n");
    if (!bridgeReadWord(link.fd, &total) ||
        !withinLimit(total, BRG_ARRAY_CHARS_MAX, "a string array's character total", refusal))
        return stepEnd(link, "", 4, "ERROR: ReadN() failure 4\n");
    // Both sizes have passed their limits by now: at most 2 x 32700 = 65400 pair words and 32700 x
    // 129 = 4218300 characters.
    if (!resizeBlock(array->pairs, 2 * size_t(count)) || !resizeBlock(array->chars, total))
        return stepEnd(link, "", 5, "ERROR: malloc() failure 5\n");
    // The pairs precede the characters on the wire, so the two reads cannot change places.
    if (!bridgeReadAll(link.fd, array->pairs.data(), array->pairs.size() * sizeof(uint32_t)))
        return stepEnd(link, "", 6, "ERROR: ReadUintArray() failure 6\n");
    if (!bridgeReadAll(link.fd, array->chars.data(), total))
        return stepEnd(link, "", 7, "ERROR: ReadCharArray() failure 7\n");
    return stepEnd(link, "ReadDataStringArray", 0, nullptr);
}
