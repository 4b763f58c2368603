// brg's run: command line, connection and handshake, the opening, the three request handlers
// and the reply. Not the viewer launch (viewerlaunch.cpp) nor the data file (pgddatafile.cpp).
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "brg.h"

namespace {

constexpr auto OPENING_PAUSE = std::chrono::milliseconds(200); // the host's writes settle after the handshake
constexpr int32_t STATUS_BAD_COMMAND_LINE = 1;
// Same value as a bad command line and as the first failure code of several steps, so the exit
// status alone does not tell these apart.
constexpr int32_t STATUS_UNKNOWN_REQUEST = 1;

// A connected stream socket to path; -1 when there is none.
int connectTo(const char* path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The comparison is >= because the terminating NUL needs a place too; it is also what keeps
    // the strcpy below within sun_path.
    if (std::strlen(path) >= sizeof addr.sun_path) return -1;
    std::strcpy(addr.sun_path, path);
    // Close-on-exec keeps the viewer from inheriting the sockets; one that outlives brg would
    // otherwise hold the host's connection open.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Hands the code back unchanged, so a step can report and return in one statement.
int32_t fail(BrgRun& run, int32_t code, const char* text) {
    bridgeReportError(run.rep, text);
    return code;
}

// After a failed read: a length beyond its limit is refused in a reply; the read's code stays.
int32_t readFailed(BrgRun& run, int32_t code, const std::string& refusal) {
    // An empty refusal means that the read failed for another reason, and then no reply is sent.
    // The result of sending the refusal is dropped, since the read's code is what the run ends
    // with.
    if (!refusal.empty()) WriteDataStatus(run, BRG_STATUS_REFUSED, refusal.c_str());
    return code;
}

// The handler's end: the reply, then the reply's code.
int32_t reply(BrgRun& run, const char* handler, uint32_t status, const std::string& message) {
    // The result tells whether the reply was sent, not whether the request succeeded: a viewer
    // that failed still gives 0 here, and its status travels in the reply.
    int32_t rc = WriteDataStatus(run, status, message.c_str());
    if (rc == 0) bridgeReportExit(run.rep, BRG_STEP_DEPTH, handler);
    return rc;
}

// The level that ends a request replaces the command line's.
void brgTakeLevel(BrgRun& run, uint32_t level) { run.rep.level = level > INT32_MAX ? INT32_MAX : int32_t(level); }

// The items shared by 1001 and 1002 after their files: wait flag and debug level.
int32_t readWaitAndLevel(BrgRun& run, ViewerRequest* req) {
    uint32_t wait = 0, level = 0;
    // Both items are read before either is applied, so a failure at the second leaves the request
    // and the report level as they were.
    if (int32_t rc = ReadDataUint(run.in(BRG_INNER_DEPTH), &wait)) return rc;
    if (int32_t rc = ReadDataUint(run.in(BRG_INNER_DEPTH), &level)) return rc;
    req->wait = wait != 0;
    brgTakeLevel(run, level);
    return 0;
}

// Requests 1001 and 1002: their strings in order, the wait flag and level, the viewer, the reply.
int32_t brgViewerRequest(BrgRun& run, const char* handler, ViewerRequest* req,
                         std::initializer_list<std::string*> strings) {
    bridgeReportEnter(run.rep, BRG_STEP_DEPTH, handler);
    std::string refusal;
    // The order of the list is the order on the wire, and each pointer leads into req, which is
    // thus filled in place.
    for (std::string* item : strings)
        if (int32_t rc = ReadDataString(run.in(BRG_INNER_DEPTH), item, &refusal)) return readFailed(run, rc, refusal);
    if (int32_t rc = readWaitAndLevel(run, req)) return rc;
    std::string message;
    // With the wait flag set this returns after the viewer has ended, so the host's reply is held
    // back until then.
    uint32_t status = ORVEXplotMain(run, *req, BRG_INNER_DEPTH, &message);
    return reply(run, handler, status, message);
}

int32_t closePipes(BrgRun& run) {
    // Both sockets are closed before either result is looked at, so a failure on the first does
    // not leave the second open. If both fail, the code is 1.
    int rcRead = close(run.readFd);
    int rcWrite = close(run.writeFd);
    run.readFd = run.writeFd = -1;
    if (rcRead != 0) return 1;
    return rcWrite != 0 ? 2 : 0;
}

int32_t dispatch(BrgRun& run, uint32_t code) {
    switch (code) {
    case BRG_REQUEST_PLOT_MACRO: return brgORVEXplot(run);
    case BRG_REQUEST_OPEN_LAYOUT: return brgORVEXplotOpenLayoutFile(run);
    case BRG_REQUEST_WRITE_DATA: return brgORVEXplotWritePGDDataFile(run);
    default: return STATUS_UNKNOWN_REQUEST; // no reply
    }
}

// Connection, handshake, opening and request; the run's status before the pipes are closed.
int32_t brgServe(BrgRun& run, const char* readPath, const char* writePath) {
    // An early return skips closePipes; the sockets then stay open until the process ends, which
    // follows at once in main.
    if (int32_t rc = ClientConnectPipes(run, readPath, writePath)) return rc;
    if (int32_t rc = ClientHandshake(run)) return rc;
    std::this_thread::sleep_for(OPENING_PAUSE);
    std::string home, refusal;
    // The home string and the reserved word are not used afterwards, but they come before the
    // request code in the stream and must be consumed to reach it.
    uint32_t reserved = 0, code = 0;
    if (int32_t rc = ReadDataString(run.in(BRG_STEP_DEPTH), &home, &refusal)) return readFailed(run, rc, refusal);
    if (int32_t rc = ReadDataUint(run.in(BRG_STEP_DEPTH), &reserved)) return rc;
    if (int32_t rc = ReadDataUint(run.in(BRG_STEP_DEPTH), &code)) return rc;
    if (int32_t rc = dispatch(run, code)) return rc;
    return closePipes(run);
}

} // namespace

int32_t ClientConnectPipes(BrgRun& run, const char* readPath, const char* writePath) {
    bridgeReportEnter(run.rep, BRG_STEP_DEPTH, "ClientConnectPipes");
    run.readFd = connectTo(readPath);
    if (run.readFd < 0) return fail(run, 1, "ERROR: ClientConnectRcvPipe() failure 1\n");
    run.writeFd = connectTo(writePath);
    if (run.writeFd < 0) return fail(run, 2, "ERROR: ClientConnectSndPipe() failure 2\n");
    bridgeReportExit(run.rep, BRG_STEP_DEPTH, "ClientConnectPipes");
    return 0;
}

int32_t ClientHandshake(BrgRun& run) {
    bridgeReportEnter(run.rep, BRG_STEP_DEPTH, "ClientHandshake");
    uint32_t word = 0;
    if (!bridgeReadWord(run.readFd, &word)) return fail(run, 1, "ERROR: ReadUint() failure 1\n ");
    // A wrong challenge ends the run without an answer being written. The codes 1, 2 and 3
    // separate a failed read, a wrong word and a failed write.
    if (word != BRG_HANDSHAKE_CHALLENGE) return fail(run, 2, "ERROR: Data value failure 2\n");
    if (!bridgeWriteWord(run.writeFd, BRG_HANDSHAKE_ANSWER)) return fail(run, 3, "ERROR: WriteUint() failure 3\n");
    bridgeReportExit(run.rep, BRG_STEP_DEPTH, "ClientHandshake");
    return 0;
}

int32_t WriteDataStatus(BrgRun& run, uint32_t status, const char* message) {
    bridgeReportEnter(run.rep, BRG_INNER_DEPTH, "WriteDataStatus");
    // The status goes first and the message follows even when it is empty, so a successful reply
    // has the same two items as a failed one.
    if (WriteDataUint(run.out(BRG_INNER_DEPTH + 1), status)) return fail(run, 1, "ERROR: WriteDataUint() failure 1\n");
    if (WriteDataString(run.out(BRG_INNER_DEPTH + 1), message))
        return fail(run, 2, "ERROR: WriteDataString() failure 2\n");
    bridgeReportExit(run.rep, BRG_INNER_DEPTH, "WriteDataStatus");
    return 0;
}

int32_t brgORVEXplot(BrgRun& run) {
    ViewerRequest req;
    req.caller = "ORVEXplot";
    // Layout and data stay empty here, and the viewer's argument list leaves empty items out.
    return brgViewerRequest(run, "brgORVEXplot", &req, {&req.home, &req.macro});
}

int32_t brgORVEXplotOpenLayoutFile(BrgRun& run) {
    ViewerRequest req;
    req.caller = "ORVEXplotOpenLayoutFile";
    return brgViewerRequest(run, "brgORVEXplotOpenLayoutFile", &req, {&req.home, &req.layout, &req.data});
}

int32_t brgORVEXplotWritePGDDataFile(BrgRun& run) {
    bridgeReportEnter(run.rep, BRG_STEP_DEPTH, "brgORVEXplotWritePGDDataFile");
    PgdDataRequest req;
    std::string refusal;
    BridgeLink in = run.in(BRG_INNER_DEPTH);
    if (int32_t rc = ReadDataString(in, &req.fileName, &refusal)) return readFailed(run, rc, refusal);
    if (int32_t rc = ReadDataString(in, &req.title, &refusal)) return readFailed(run, rc, refusal);
    uint32_t next = 0;
    // The third item may be a string or an array, so its type word is looked at without being
    // taken; the reader chosen below still has to find it in the stream.
    if (!bridgePeekWord(run.readFd, &next)) return fail(run, 1, "ERROR: peekItemType() failure 1\n");
    req.titlesAsArray = next != BRG_TYPE_STRING;
    int32_t rc = req.titlesAsArray ? ReadDataStringArray(in, &req.titles, &refusal)
                                   : ReadDataString(in, &req.oneTitle, &refusal);
    if (rc) return readFailed(run, rc, refusal);
    if ((rc = ReadDataDoubleArray(in, &req.zoneData, &refusal))) return readFailed(run, rc, refusal);
    if ((rc = ReadDataStringArray(in, &req.names, &refusal))) return readFailed(run, rc, refusal);
    uint32_t level = 0;
    if ((rc = ReadDataUint(in, &level))) return rc;
    // Has to come before the file is written, because the writer derives the library's debug flag
    // from this level: a request with level 0 turns it off even if the command line gave 3.
    brgTakeLevel(run, level);
    std::string message;
    uint32_t status = WritePGDDataFileMain(run, req, BRG_INNER_DEPTH, &message);
    return reply(run, "brgORVEXplotWritePGDDataFile", status, message);
}

namespace {

const char USAGE[] = "Usage: brg read_pipe write_pipe [level]\n"
                     "Serves one request of the interpreter's plot bridge over the two named pipes;\n"
                     "level (a number) sets how much it reports.\n"
                     "        brg --help    # this text\n";

// --help (*status 0) and options it does not know or a short command line (usage on standard
// error, *status STATUS_BAD_COMMAND_LINE); true when the run goes on.
bool brgCommandLine(int argc, char** argv, int* status) {
    // The options are looked at before the arguments are counted, so "brg --help" prints the help
    // instead of complaining about missing pipe names.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(USAGE, stdout);
            *status = 0;
            return false;
        }
        char* end = nullptr;
        // A negative level such as -2 must not be taken for an option, but just in third place;
        // "-2" as a pipe name is refused. strtol runs first to set end, then the text must be
        // non-empty and used up entirely.
        const bool number = i == 3 && (std::strtol(argv[i], &end, 10), *argv[i] && *end == '\0');
        // A lone "-" is let through as an ordinary argument.
        if (argv[i][0] == '-' && argv[i][1] != '\0' && !number) {
            std::fprintf(stderr, "brg: unknown option %s\n%s", argv[i], USAGE);
            *status = STATUS_BAD_COMMAND_LINE;
            return false;
        }
    }
    // argc counts the program name: 3 is the two pipe names, 4 adds the level.
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "brg: %s\n%s", argc < 3 ? "missing pipe names" : "too many arguments", USAGE);
        *status = STATUS_BAD_COMMAND_LINE;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // False covers the help text as well, so the exit status comes from status and not from the
    // result.
    if (int status = 0; !brgCommandLine(argc, argv, &status)) return status;
    BrgRun run;
    run.rep.level = argc > 3 ? int32_t(std::strtol(argv[3], nullptr, 10)) : 0;
    // The header goes by the command line's level, as the request that may replace it has not been
    // read yet.
    if (run.rep.level >= 1) bridgeReportHeader(run.rep);
    bridgeReportLine(run.rep, BRG_RUN_DEPTH, "brg\n");
    int32_t status = brgServe(run, argv[1], argv[2]);
    // Reached after failures too, since brgServe returns its codes instead of exiting; by now the
    // level may be the request's.
    bridgeReportLine(run.rep, BRG_RUN_DEPTH, "brg exit\n");
    return status;
}
