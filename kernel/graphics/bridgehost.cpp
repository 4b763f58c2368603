// The host side of the plot bridge over two Unix-domain stream sockets in a private folder.
// Not brg's side (tecplot/brg) nor the items' encoding (bridgewire.cpp).
#include "graphics/bridgehost.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/dblconvert.h"
#include "base/enginepaths.h"
#include "base/process.h"
#include "values/valuecell.h"

// Runs one request to a separately started brg process over two Unix-domain sockets. Each request
// function hands runRequest a callback that writes its own items; runRequest opens the connection,
// sends the shared opening, runs the callback and reads the reply. The steps share one
// BridgeSession and depend on their order: the listeners exist before brg starts, its pid is known
// before a connection is accepted, and the handshake precedes the first item. The first step that
// fails ends the request, and the session's destructor cleans up what is still open.
extern char** environ;

namespace {

// A report line appears only when the level reaches its depth: level 1 shows the request
// functions, level 2 adds the steps beneath them.
constexpr int32_t HOST_STEP_DEPTH = 2;
constexpr int32_t HOST_REQUEST_DEPTH = 1;
constexpr const char* BRG_PROGRAM = "brg";
constexpr const char* SOCKET_FOLDER_PREFIX = "brg";

// Atomic, so that it can be set while another thread's request loads it. Until it is set the home
// folder stays empty and LaunchBRG starts nothing.
std::atomic<BridgeHomeSource> homeSource{nullptr};

// Reports the text and hands the code back, so a step can fail in one return statement. It closes
// nothing: descriptors stay in the session for its destructor.
int32_t stepFail(BridgeSession& s, int32_t code, const char* text) {
    bridgeReportError(s.report, text);
    return code;
}

int32_t stepOk(BridgeSession& s, const char* name) {
    bridgeReportExit(s.report, HOST_STEP_DEPTH, name);
    return 0;
}

// A listening socket at path; -1 when the path does not fit or the socket cannot be made.
int makeListener(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path needs room for its NUL. On Linux sun_path holds 108 bytes, so 107 characters are
    // the longest path accepted.
    if (path.size() >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // bind creates the socket file. It is not removed here on a failure, because the session
    // already holds the path and releaseSession unlinks it.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 1) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// True once brg has ended (reaped here, its status kept).
bool brgEnded(BridgeSession& s) {
    // 0 means that brg was not started or has been reaped already; either way there is nothing to
    // wait for.
    if (s.child <= 0) return true;
    int status = 0;
    pid_t r = waitpid(s.child, &status, WNOHANG);
    if (r == 0) return false;
    // When waitpid fails, brg also counts as ended, with -1 as its status.
    s.childStatus = r == s.child ? procDecodeWaitStatus(status) : -1;
    // A reaped pid may be given to another process, so it must be forgotten before the destructor
    // or bridgeWaitBrg could wait on it.
    s.child = 0;
    return true;
}

// The peer is the brg this session started.
bool isOurBrg(const BridgeSession& s, int fd) {
    // The kernel fills in these credentials, not the peer. The comparison needs s.child, so
    // LaunchBRG must have run before a connection is accepted.
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.pid == s.child && cred.uid == getuid();
}

// Accepts one connection within BRG_CONNECT_LIMIT_MS; the descriptor, else -errno.
int acceptBrg(BridgeSession& s, int listenFd) {
    // The limit is counted in poll rounds, 10000 / 100 = 100 of them, not by a clock. A round cut
    // short by a signal or a rejected connection uses up its full step.
    for (int waited = 0; waited < BRG_CONNECT_LIMIT_MS; waited += BRG_POLL_STEP_MS) {
        pollfd p{listenFd, POLLIN, 0};
        int r = poll(&p, 1, BRG_POLL_STEP_MS);
        if (r > 0) {
            int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0 && isOurBrg(s, fd)) return fd;
            if (fd >= 0) {
                close(fd); // another process of this user: not the brg started for this request
                continue;
            }
            if (errno != EINTR && errno != EAGAIN) return -errno;
        } else if (r < 0 && errno != EINTR) {
            return -errno;
        }
        // Looking after each quiet round ends the wait about one step after brg dies, instead of
        // after the whole limit.
        if (brgEnded(s)) return -ECHILD;
    }
    return -ETIMEDOUT;
}

// The -1 makes a second call harmless, which matters because releaseSession runs in
// ServerClosePipes and again in the destructor.
void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Closes every descriptor and removes the sockets and the folder.
void releaseSession(BridgeSession& s) {
    closeFd(s.toBrg);
    closeFd(s.fromBrg);
    closeFd(s.toBrgListen);
    closeFd(s.fromBrgListen);
    // The socket files go first, since rmdir removes only an empty folder.
    if (!s.toBrgPath.empty()) unlink(s.toBrgPath.c_str());
    if (!s.fromBrgPath.empty()) unlink(s.fromBrgPath.c_str());
    if (!s.folder.empty()) rmdir(s.folder.c_str());
    s.folder.clear();
}

// Writes from the existing NUL onwards, so message must already be terminated and BRG_MESSAGE_LEN
// bytes long. Text that does not fit is cut.
void appendMessage(char* message, const char* text) {
    size_t n = std::strlen(message);
    std::snprintf(message + n, BRG_MESSAGE_LEN - n, "%s", text);
}

// Keeps the level within 0..INT32_MAX: a truncated value of 3000000000 becomes 2147483647 instead
// of turning negative.
int32_t clampLevel(double level) {
    uint64_t v = truncU64(level);
    return v > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(v);
}

// Saturates instead of wrapping: 5000000000 is sent as 4294967295, where a bare cast would give
// 705032704.
uint32_t clampWord(double value) {
    uint64_t v = truncU64(value);
    return v > UINT32_MAX ? UINT32_MAX : uint32_t(v);
}

// The items of one request after its code: nullptr, else the failure text for the message.
using RequestItems = std::function<const char*(BridgeSession&)>;

// What the shared opening needs to know of a request; everything else that differs is in its
// RequestItems callback.
struct RequestFrame {
    const char* name;            // the request function's name in the report
    const char* openingFailure;  // text when the opening string cannot be written
    uint32_t code;
};

// The connection, handshake and opening that every request shares.
const char* requestOpen(BridgeSession& s, const RequestFrame& f, int32_t level, int32_t reserved) {
    // A non-zero result of a step stops the opening here. The step's own code is dropped: it shows
    // only in the report, while the caller gets the text.
    if (CreatePipes(s)) return " : CreatePipes failed\n";
    if (LaunchBRG(s, level)) return " : LaunchBRG failed\n";
    if (ServerConnectPipes(s)) return " : ServerConnectPipes failed\n";
    if (ServerHandshake(s)) return " : Server-client handshake failed\n";
    char home[BRG_HOME_LEN] = "";
    if (BridgeHomeSource src = homeSource.load()) src(home);
    if (WriteDataString(s.out(HOST_STEP_DEPTH), home)) return f.openingFailure;
    if (WriteDataUint(s.out(HOST_STEP_DEPTH), uint32_t(reserved))) return " : WriteDataUint 1 failed\n";
    if (WriteDataUint(s.out(HOST_STEP_DEPTH), f.code)) return " : WriteDataFnum failed\n";
    return nullptr;
}

// The reply and the end of the exchange; the reply's status or BRG_HOST_FAILED_AT_REPLY.
int32_t requestClose(BridgeSession& s, char* message) {
    uint32_t status = 0;
    message[0] = '\0';
    // The chain below stops at the first failure, so the sockets are shut down only after the
    // whole reply has been read.
    const char* failure = nullptr;
    if (ReadDataStatus(s, &status, message)) failure = " : ReadDataStatus failed\n";
    else if (DisconnectPipes(s)) failure = " : DisconnectPipes failed\n";
    else if (ServerClosePipes(s)) failure = " : ServerClosePipes failed\n";
    if (!failure) return int32_t(status);
    // ReadDataStatus may already have stored the reply's message. When the shutdown or close then
    // fails, that text and the status are discarded in favour of the failure.
    message[0] = '\0';
    appendMessage(message, failure);
    return BRG_HOST_FAILED_AT_REPLY;
}

// Frames one request. The result stays BRG_HOST_FAILED_BEFORE_REPLY unless the opening and the
// items all went out; from then on requestClose decides it.
int32_t runRequest(const RequestFrame& f, double level, char* message, int32_t reserved, const RequestItems& items) {
    message[0] = '\0';
    // Local to this call, so its destructor releases sockets, folder and process on each way out,
    // after the exit line has been reported.
    BridgeSession s;
    s.report.level = clampLevel(level);
    if (s.report.level >= 1) bridgeReportHeader(s.report);
    bridgeReportEnter(s.report, HOST_REQUEST_DEPTH, f.name);
    int32_t result = BRG_HOST_FAILED_BEFORE_REPLY;
    const char* failure = requestOpen(s, f, s.report.level, reserved);
    if (!failure) failure = items(s);
    if (failure) appendMessage(message, failure);
    else result = requestClose(s, message);
    bridgeReportExit(s.report, HOST_REQUEST_DEPTH, f.name);
    return result;
}

} // namespace

void bridgeSetHomeSource(BridgeHomeSource source) { homeSource.store(source); }

// The connections are closed before brg is handed over for reaping, so brg can see their end, and
// the caller does not wait for it to exit. child is 0 if brg was never started or was reaped
// earlier.
BridgeSession::~BridgeSession() {
    releaseSession(*this);
    if (child > 0) procReapInBackground(child);
}

int32_t CreatePipes(BridgeSession& s) {
    bridgeReportEnter(s.report, HOST_STEP_DEPTH, "CreatePipes");
    char temp[ENG_PATH_LEN];
    // mkdtemp needs the six X at the very end and replaces them in place, so folder holds the real
    // name afterwards.
    std::string folder = std::string(engRunFilesDir(temp)) + SOCKET_FOLDER_PREFIX + "XXXXXX";
    if (!mkdtemp(folder.data())) return stepFail(s, 1, "ERROR: CreateSndPipe() failure 1\n"); // mode 0700
    s.folder = folder;
    // Both paths are stored before a socket is made, so that cleanup finds the first socket file
    // even when the second listener fails.
    s.toBrgPath = folder + "/" + BRG_PIPE_TO_BRG;
    s.fromBrgPath = folder + "/" + BRG_PIPE_FROM_BRG;
    s.toBrgListen = makeListener(s.toBrgPath);
    if (s.toBrgListen < 0) return stepFail(s, 1, "ERROR: CreateSndPipe() failure 1\n");
    s.fromBrgListen = makeListener(s.fromBrgPath);
    if (s.fromBrgListen < 0) return stepFail(s, 2, "ERROR: CreateRcvPipe() failure 2\n");
    return stepOk(s, "CreatePipes");
}

int32_t LaunchBRG(BridgeSession& s, int32_t level) {
    bridgeReportEnter(s.report, HOST_STEP_DEPTH, "LaunchBRG");
    char home[BRG_HOME_LEN] = "";
    if (BridgeHomeSource src = homeSource.load()) src(home);
    if (!home[0]) return stepFail(s, 1, "ERROR: LaunchBRG() no home folder\n"); // a bare name would search PATH
    // Joined without a separator, so the home source has to supply the trailing slash: "/opt/x/"
    // gives "/opt/x/brg".
    std::string program = std::string(home) + BRG_PROGRAM;
    std::string levelText = std::to_string(level > 0 ? level : 0);
    // posix_spawn takes non-const pointers, hence data() on named strings that outlive the call.
    // The null pointer ends the list.
    char* argv[] = {program.data(), s.toBrgPath.data(), s.fromBrgPath.data(), levelText.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 0 to 2 stay shared with brg. The listening sockets are among those closed, so
    // brg has to connect through the two paths in its arguments.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1); // brg inherits no handle
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so the result is tested and not errno.
    int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return stepFail(s, 1, "ERROR: LaunchBRG() failure 1\n");
    s.child = pid;
    return stepOk(s, "LaunchBRG");
}

// Both sockets are already listening, so brg may connect in either order: the second connection
// waits in its queue. Each accept has a limit of its own, so the step can take about twice
// BRG_CONNECT_LIMIT_MS.
int32_t ServerConnectPipes(BridgeSession& s) {
    bridgeReportEnter(s.report, HOST_STEP_DEPTH, "ServerConnectPipes");
    char text[128];
    int fd = acceptBrg(s, s.toBrgListen);
    if (fd < 0) {
        std::snprintf(text, sizeof text, "ERROR: ServerConnectSndPipe() failure %d\n", -fd);
        return stepFail(s, -fd, text);
    }
    // Stored at once, so that the destructor closes it if the second accept fails.
    s.toBrg = fd;
    fd = acceptBrg(s, s.fromBrgListen);
    if (fd < 0) {
        std::snprintf(text, sizeof text, "ERROR: ServerConnectRcvPipe() failure %d\n", -fd);
        return stepFail(s, -fd, text);
    }
    s.fromBrg = fd;
    return stepOk(s, "ServerConnectPipes");
}

// The challenge leaves on one socket and the answer comes back on the other, so both directions
// are proven before typed items flow. These are bare words without a type word.
int32_t ServerHandshake(BridgeSession& s) {
    bridgeReportEnter(s.report, HOST_STEP_DEPTH, "ServerHandshake");
    if (!bridgeWriteWord(s.toBrg, BRG_HANDSHAKE_CHALLENGE)) return stepFail(s, 1, "ERROR: WriteUint() failure 1\n");
    uint32_t answer = 0;
    if (!bridgeReadWord(s.fromBrg, &answer)) return stepFail(s, 2, "ERROR: ReadUint() failure 2\n");
    if (answer != BRG_HANDSHAKE_ANSWER) return stepFail(s, 3, "ERROR: Data value failure 3\n");
    return stepOk(s, "ServerHandshake");
}

int32_t WriteDataStringArray(BridgeLink link, const void* block, uint64_t count) {
    bridgeReportEnter(*link.rep, link.depth, "WriteDataStringArray");
    auto fail = [&](int32_t code, const char* text) {
        bridgeReportError(*link.rep, text);
        return code;
    };
    const auto* entries = static_cast<const StrArrayEntry*>(block);
    if (count > BRG_ARRAY_COUNT_MAX || (count && !block)) return fail(3, "ERROR: WriteDataStringArray() failure 3\n");
    // The last element is taken to end where the characters end. For "ab" and "c" the entries are
    // (0, 3) and (3, 2), so total is 3 + 2 = 5.
    uint64_t total = count ? entries[count - 1].offset + entries[count - 1].length : 0;
    if (total > BRG_ARRAY_CHARS_MAX) return fail(3, "ERROR: WriteDataStringArray() failure 3\n");
    // The block holds 64-bit pairs and the wire 32-bit ones. The casts below lose nothing, as each
    // value is at most total. Nothing is sent until all pairs have passed, so a refused array
    // leaves no half item on the wire.
    std::vector<uint32_t> pairs(2 * count);
    for (uint64_t i = 0; i < count; ++i) {
        // The length is compared with what remains after the offset, since adding the two could
        // overflow. The offset test must come first, or the subtraction would wrap.
        if (entries[i].offset > total || entries[i].length > total - entries[i].offset)
            return fail(3, "ERROR: WriteDataStringArray() failure 3\n");
        pairs[2 * i] = uint32_t(entries[i].offset);
        pairs[2 * i + 1] = uint32_t(entries[i].length);
    }
    const char* chars = reinterpret_cast<const char*>(entries + count);
    if (!bridgeWriteWord(link.fd, BRG_TYPE_STRING_ARRAY)) return fail(1, "ERROR: WriteType() failure 1\n");
    if (!bridgeWriteWord(link.fd, uint32_t(count)) || !bridgeWriteWord(link.fd, uint32_t(total)))
        return fail(2, "ERROR: WriteN() failure 2\n");
    if (!bridgeWriteAll(link.fd, pairs.data(), pairs.size() * sizeof(uint32_t)))
        return fail(4, "ERROR: WriteUintArray() failure 4\n");
    if (!bridgeWriteAll(link.fd, chars, total)) return fail(5, "ERROR: WriteCharArray() failure 5\n");
    bridgeReportExit(*link.rep, link.depth, "WriteDataStringArray");
    return 0;
}

int32_t WriteDataDoubleArray(BridgeLink link, const double* values, uint64_t count) {
    bridgeReportEnter(*link.rep, link.depth, "WriteDataDoubleArray");
    // The count is tested before the first word goes out, which also makes the cast to 32 bits
    // exact. The largest array is 4194304 doubles, 32 MiB.
    if (count > BRG_DOUBLES_MAX || !bridgeWriteWord(link.fd, BRG_TYPE_DOUBLE_ARRAY) ||
        !bridgeWriteWord(link.fd, uint32_t(count)) || !bridgeWriteAll(link.fd, values, count * sizeof(double))) {
        bridgeReportError(*link.rep, "ERROR: WriteDataDoubleArray() failure 1\n");
        return 1;
    }
    bridgeReportExit(*link.rep, link.depth, "WriteDataDoubleArray");
    return 0;
}

int32_t ReadDataStatus(BridgeSession& s, uint32_t* status, char* message) {
    bridgeReportEnter(s.report, HOST_STEP_DEPTH, "ReadDataStatus");
    // One level deeper than this step, so that the item reads are indented beneath it in the
    // report.
    if (ReadDataUint(s.in(HOST_STEP_DEPTH + 1), status)) return stepFail(s, 1, "ERROR: ReadDataUint() failure 1\n");
    std::string text;
    if (ReadDataString(s.in(HOST_STEP_DEPTH + 1), &text, nullptr))
        return stepFail(s, 2, "ERROR: ReadDataString() failure 2\n");
    // A reply string may hold up to 32767 characters, but only the first 1023 fit here with the
    // NUL.
    std::snprintf(message, BRG_MESSAGE_LEN, "%s", text.c_str());
    return stepOk(s, "ReadDataStatus");
}

// Ends the traffic in both directions but keeps the descriptors, which ServerClosePipes closes
// next.
int32_t DisconnectPipes(BridgeSession& s) {
    bridgeReportEnter(s.report, HOST_STEP_DEPTH, "DisconnectPipes");
    // brg may have closed its ends already: a socket no longer connected counts as disconnected.
    if (shutdown(s.toBrg, SHUT_RDWR) != 0 && errno != ENOTCONN) return stepFail(s, 1, "ERROR: DisconnectSndPipe() failure 1\n");
    if (shutdown(s.fromBrg, SHUT_RDWR) != 0 && errno != ENOTCONN) return stepFail(s, 2, "ERROR: DisconnectRcvPipe() failure 2\n");
    return stepOk(s, "DisconnectPipes");
}

int32_t ServerClosePipes(BridgeSession& s) {
    bridgeReportEnter(s.report, HOST_STEP_DEPTH, "ServerClosePipes");
    // Closed here and not through closeFd, because the results are wanted. The -1 keeps
    // releaseSession from closing a number that may have been reused.
    int rcOut = close(s.toBrg);
    s.toBrg = -1;
    int rcIn = close(s.fromBrg);
    s.fromBrg = -1;
    releaseSession(s);
    // Judged only after everything has been released, so a failed close leaves no socket file or
    // folder behind.
    if (rcOut != 0) return stepFail(s, 1, "ERROR: ServerCloseSndPipe() failure 1\n");
    if (rcIn != 0) return stepFail(s, 2, "ERROR: ServerCloseRcvPipe() failure 2\n");
    return stepOk(s, "ServerClosePipes");
}

// Blocks until brg ends. Clearing child stops the destructor from reaping again, and later calls
// return the kept status.
int32_t bridgeWaitBrg(BridgeSession& s) {
    if (s.child > 0) {
        s.childStatus = procWaitChild(s.child);
        s.child = 0;
    }
    return s.childStatus;
}

std::vector<uint64_t> bridgeStringArrayBlock(const std::vector<std::string>& texts) {
    std::vector<StrArrayEntry> entries;
    std::string chars;
    for (const std::string& t : texts) {
        // The offset is the number of characters gathered so far. "ab" and "c" give (0, 3) and (3,
        // 2), followed by five characters with their NULs.
        entries.push_back({chars.size(), t.size() + 1});
        chars.append(t.c_str(), t.size() + 1);
    }
    std::vector<uint64_t> block(2 * entries.size() + valWordsFor(chars.size()));
    if (entries.empty()) return block; // memcpy takes no null pointers, even for no bytes
    std::memcpy(block.data(), entries.data(), entries.size() * sizeof(StrArrayEntry));
    std::memcpy(block.data() + 2 * entries.size(), chars.data(), chars.size());
    return block;
}

int32_t ORVEXplot(const char* home, const char* macroFile, double wait, double level, char* message,
                  int32_t reserved) {
    RequestFrame f{"ORVEXplot", " : WriteDataString failed\n", BRG_REQUEST_PLOT_MACRO};
    return runRequest(f, level, message, reserved, [&](BridgeSession& s) -> const char* {
        // Taken inside the callback because toBrg is still -1 until requestOpen has connected.
        BridgeLink out = s.out(HOST_STEP_DEPTH);
        if (WriteDataString(out, home)) return " : WriteDataString homedir failed\n";
        if (WriteDataString(out, macroFile)) return " : WriteDataString macro filename failed\n";
        if (WriteDataUint(out, clampWord(wait))) return " : WriteDataUint 2 failed\n";
        if (WriteDataUint(out, uint32_t(clampLevel(level)))) return " : WriteDataUint 3 failed\n";
        return nullptr;
    });
}

// Differs from ORVEXplot in its code and in sending two file names. A null text argument goes out
// as an empty string, so the number of items stays fixed.
int32_t ORVEXplotOpenLayoutFile(const char* home, const char* layoutFile, const char* dataFile, double wait,
                                double level, char* message, int32_t reserved) {
    RequestFrame f{"ORVEXplotOpenLayoutFile", " : WriteDataString failed\n", BRG_REQUEST_OPEN_LAYOUT};
    return runRequest(f, level, message, reserved, [&](BridgeSession& s) -> const char* {
        BridgeLink out = s.out(HOST_STEP_DEPTH);
        if (WriteDataString(out, home)) return " : WriteDataString homedir failed\n";
        if (WriteDataString(out, layoutFile)) return " : WriteDataString layout filename failed\n";
        if (WriteDataString(out, dataFile)) return " : WriteDataString data filename failed\n";
        if (WriteDataUint(out, clampWord(wait))) return " : WriteDataUint 'W' failed\n";
        if (WriteDataUint(out, uint32_t(clampLevel(level)))) return " : WriteDataUint 'IDe' failed\n";
        return nullptr;
    });
}

int32_t ORVEXplotWritePGDDataFile(const char* dataFile, const char* title, const void* zoneNames,
                                  const double* zoneData, uint64_t count, const void* varNames, double level,
                                  char* message, int32_t reserved) {
    RequestFrame f{"ORVEXplotWritePGDDataFile", " : WriteDataString orvex_system_path failed\n",
                   BRG_REQUEST_WRITE_DATA};
    // The first two numbers of zoneData are the zone and variable counts. With fewer than two
    // numbers the missing count is 0 and is not read from the array.
    double zones = count > 0 ? zoneData[0] : 0.0;
    double variables = count > 1 ? zoneData[1] : 0.0;
    return runRequest(f, level, message, reserved, [&](BridgeSession& s) -> const char* {
        BridgeLink out = s.out(HOST_STEP_DEPTH);
        if (WriteDataString(out, dataFile)) return " : WriteDataString data filename failed\n";
        if (WriteDataString(out, title)) return " : WriteDataString data title failed\n";
        // A single zone's name arrives as plain text and goes out as a string item. Other counts
        // must be whole numbers: 2.5 truncates to 2, differs and fails before the array is
        // written.
        if (zones == 1.0) {
            if (WriteDataString(out, static_cast<const char*>(zoneNames))) return " : WriteDataString zone names failed\n";
        } else if (zones != double(truncU64(zones)) || WriteDataStringArray(out, zoneNames, truncU64(zones))) {
            return " : WriteDataStringArray zone names failed\n";
        }
        if (WriteDataDoubleArray(out, zoneData, count)) return " : WriteDataDoubleArray failed\n";
        // Unlike the zone names, a single variable name is still sent as a string array.
        if (variables != double(truncU64(variables)) || WriteDataStringArray(out, varNames, truncU64(variables)))
            return " : WriteDataStringArray varnames failed\n";
        if (WriteDataUint(out, uint32_t(clampLevel(level)))) return " : WriteDataUint 2 failed\n";
        return nullptr;
    });
}
