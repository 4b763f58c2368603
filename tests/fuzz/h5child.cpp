// HDF5 readers in forked children of a fuzz target: the fork, the child's report and coverage,
// and the judgement of a child's death.
#include "h5child.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <hdf5.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <vector>

#include "files/hdf5/h5reader.h"
#include "h5read.h"

#if defined(__SANITIZE_ADDRESS__)
#define H5CHILD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define H5CHILD_SANITIZED 1
#endif
#endif
#ifdef H5CHILD_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

// The coverage counters of this program (libFuzzer's inline counters; absent in other builds).
extern "C" __attribute__((weak, visibility("hidden"))) uint8_t __start___sancov_cntrs[];
extern "C" __attribute__((weak, visibility("hidden"))) uint8_t __stop___sancov_cntrs[];

namespace {

// Where the children write their reports (and anything the fuzzer's handlers save in them).
std::string childFolder;
// The children's counters, gathered by the largest count, shared with this process.
uint8_t* shared = nullptr;
size_t counterBytes = 0;
// Deaths judged the library's, and the function of the first.
unsigned long libraryCrashes = 0;
std::string firstCrash;

void gatherCounters() {
    for (size_t i = 0; i < counterBytes; ++i) shared[i] = std::max(shared[i], __start___sancov_cntrs[i]);
}

#ifdef H5CHILD_SANITIZED
// No process starts in a reader (threads do): the sanitizers' symbolizer cannot, so a death's
// report names each frame by module and offset and this process symbolizes it
// (fuzzH5SymbolizedReport) with its own symbolizer, started once. One started in every dying
// reader took most of a forged file's run.
void forbidProcesses() {
    static sock_filter filter[] = {
        /* 0 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        /* 1 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        /* 2 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        /* 3 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        /* 4 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 2),
        /* 5 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])), // the flags' low word
        /* 6 */ BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD | CLONE_VM, 5, 6), // a thread: 12, else 13
        /* 7 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 6, 0),            // 14: the C library then uses clone
        /* 8 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fork, 4, 0),
        /* 9 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_vfork, 3, 0),
        /* 10 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_execve, 4, 0),
        /* 11 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_execveat, 3, 0),
        /* 12 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        /* 13 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EAGAIN & SECCOMP_RET_DATA)),
        /* 14 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
        /* 15 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA)),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // A write to a symbolizer's pipe must fail, not end the reader midway through its report.
    signal(SIGPIPE, SIG_IGN);
    // Without the filter the reader symbolizes its own report: slower, judged the same.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0) prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
}
#endif

// The reader's run in the child: its report to a file of its own in childFolder, its coverage
// to the shared counters at its end or death.
int childMain(int argc, char** argv) {
    const std::string log = childFolder + "/" + std::to_string(getpid()) + ".log";
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) dup2(fd, STDERR_FILENO);
    if (chdir(childFolder.c_str()) != 0) return 2; // what the fuzzer's handlers save lands there too
#ifdef H5CHILD_SANITIZED
    // Not the fuzzer's own death callback, which would save the input as the target's crash.
    __sanitizer_set_death_callback(counterBytes ? gatherCounters : nullptr);
    forbidProcesses();
#endif
    const int rc = h5readMain(argc, argv);
    if (counterBytes) gatherCounters();
    return rc;
}

void reportTotal() {
    if (libraryCrashes)
        std::fprintf(stderr, "fuzz: %lu deaths of HDF5 readers were the HDF5 library's (the first in %s), skipped\n",
                     libraryCrashes, firstCrash.c_str());
}

// What a stack frame's line is: the library's, ours, or neither (the sanitizer's and fuzzer's
// runtime, the C and C++ libraries, inlined system headers).
enum class Frame { Library, Ours, Neither };

// An unsymbolized frame's module: "#3 0x7f12 (/path/module+0x1a2b)" names /path/module.
std::string unsymbolizedModule(const std::string& line) {
    const size_t open = line.find(" (");
    const size_t plus = line.rfind("+0x");
    if (open == std::string::npos || plus == std::string::npos || plus < open || line.find(" in ") != std::string::npos)
        return {};
    return line.substr(open + 2, plus - open - 2);
}

Frame frameOf(const std::string& line) {
    for (const char* lib : {"libhdf5", "/libsz.so", "/libaec.so", "/libz.so"})
        if (line.find(lib) != std::string::npos) return Frame::Library;
    if (line.find("compiler-rt") != std::string::npos || line.find("libsanitizer") != std::string::npos)
        return Frame::Neither;
    // A frame of one of our modules that could not be symbolized is ours.
    const std::string module = unsymbolizedModule(line);
    if (!module.empty()) return module.rfind("/usr/", 0) == 0 || module.rfind("/lib", 0) == 0 ? Frame::Neither : Frame::Ours;
    // Our frames carry their C++ source; system headers and C sources (the C library) are neither.
    for (const char* ext : {".cpp:", ".h:", ".inc:"}) {
        const size_t at = line.find(ext);
        if (at == std::string::npos) continue;
        const size_t from = line.rfind(' ', at);
        const std::string path = line.substr(from == std::string::npos ? 0 : from + 1, at - from);
        if (path.rfind("/usr/", 0) != 0) return Frame::Ours;
    }
    return Frame::Neither;
}

// A frame's function, or its module and offset when it has no name.
std::string frameName(const std::string& line) {
    size_t at = line.find(" 0x");
    at = at == std::string::npos ? at : line.find_first_not_of(' ', line.find(' ', at + 1));
    if (at == std::string::npos) return line;
    if (line.compare(at, 3, "in ") == 0) at += 3;
    return line.substr(at, line.find(' ', at) - at);
}

bool isFrame(const std::string& line) {
    size_t i = line.find_first_not_of(' ');
    if (i == std::string::npos || line[i] != '#') return false;
    ++i;
    const size_t digits = line.find_first_not_of("0123456789", i);
    return digits != i && digits != std::string::npos && line.compare(digits, 3, " 0x") == 0;
}

} // namespace

std::string fuzzH5SymbolizedReport(const std::string& report) {
#ifdef H5CHILD_SANITIZED
    std::istringstream in(report);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        const std::string module = isFrame(line) ? unsymbolizedModule(line) : std::string();
        const size_t at = line.find(" 0x");
        const size_t plus = line.rfind("+0x");
        Dl_info info{};
        if (module.empty() || at == std::string::npos) {
            out << line << '\n';
            continue;
        }
        const uintptr_t pc = std::strtoull(line.c_str() + at + 1, nullptr, 16);
        const uintptr_t offset = std::strtoull(line.c_str() + plus + 1, nullptr, 16);
        // The readers are forks of this process: a module that starts here where the frame's
        // module starts there is the same file.
        const bool here = dladdr(reinterpret_cast<void*>(pc), &info) &&
                          reinterpret_cast<uintptr_t>(info.dli_fbase) + offset == pc;
        char frames[4096] = {};
        // The report's addresses are the instructions themselves; the call adds back the byte it takes off.
        if (here) __sanitizer_symbolize_pc(reinterpret_cast<void*>(pc + 1), "%F %L", frames, sizeof frames);
        if (!frames[0]) {
            out << line << '\n';
            continue;
        }
        const std::string head = line.substr(0, at) + line.substr(at, line.find(' ', at + 1) - at);
        for (const char* f = frames; *f; f += std::strlen(f) + 1) out << head << ' ' << f << '\n';
    }
    return out.str();
#else
    return report;
#endif
}

bool fuzzH5CrashIsLibrarys(const std::string& report, std::string* where) {
    if (report.find("runtime error:") != std::string::npos) return false;
    std::istringstream in(report);
    std::string line;
    bool inStack = false, decided = false, any = false, library = true;
    while (std::getline(in, line)) {
        if (!isFrame(line)) {
            inStack = false;
            continue;
        }
        if (!inStack) inStack = true, decided = false; // a new stack
        if (decided) continue;
        const Frame f = frameOf(line);
        if (f == Frame::Neither) continue;
        decided = true;
        if (f == Frame::Ours) library = false;
        else if (!any) *where = frameName(line);
        any = true;
    }
    return any && library;
}

namespace {

// The fork server: a child of this process made before anything else has grown its memory, so
// that its forks (one for each file) copy little. Each request on its socket is the reader's
// option and file (each ended by NUL, the option empty when none) with this process's end of the
// reader's socket beside it; the answer is the reader's pid, or 0 when none could be made. The
// server keeps one reader forked ahead, waiting for its request, so that the fork is not waited
// for. The readers are the server's children: this process's wait for one ends at once (ECHILD),
// and one's death shows as the end of its stream, after its report was written.
int server = -1;
std::mutex serverMutex;

struct Request {
    std::string option, file;
    int channel = -1;
};

bool sendRequest(int sock, const std::string& option, const std::string& file, int channel) {
    const std::string msg = option + '\0' + file + '\0';
    char room[CMSG_SPACE(sizeof(int))] = {};
    iovec io{const_cast<char*>(msg.data()), msg.size()};
    msghdr m{};
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    m.msg_control = room;
    m.msg_controllen = sizeof room;
    cmsghdr* c = CMSG_FIRSTHDR(&m);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &channel, sizeof(int));
    return sendmsg(sock, &m, MSG_NOSIGNAL) == ssize_t(msg.size());
}

// The next request; false when the sender has gone.
bool receiveRequest(int sock, Request* r) {
    char buf[2 * PATH_MAX + 64];
    char room[CMSG_SPACE(sizeof(int))] = {};
    iovec io{buf, sizeof buf - 1};
    msghdr m{};
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    m.msg_control = room;
    m.msg_controllen = sizeof room;
    const ssize_t n = recvmsg(sock, &m, 0);
    if (n <= 0) return false;
    buf[n] = 0;
    const cmsghdr* c = CMSG_FIRSTHDR(&m);
    r->channel = -1;
    if (c && c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) std::memcpy(&r->channel, CMSG_DATA(c), sizeof(int));
    r->option = buf;
    r->file = buf + r->option.size() + 1;
    return r->channel >= 0;
}

// The reader in the server's child: the standard handles as the reader program gets them, then
// its run.
[[noreturn]] void runReader(Request& r) {
    dup2(r.channel, STDOUT_FILENO);
    dup2(r.channel, STDIN_FILENO);
    const int none = open("/dev/null", O_WRONLY);
    dup2(none, STDERR_FILENO);
    close_range(STDERR_FILENO + 1, ~0U, 0);
    std::vector<char*> argv{const_cast<char*>("orvex-h5read")};
    if (!r.option.empty()) argv.push_back(r.option.data());
    argv.push_back(r.file.data());
    argv.push_back(nullptr);
    _exit(childMain(int(argv.size() - 1), argv.data()));
}

// A reader forked ahead: its pid and the server's end of the socket its request comes on.
struct Ahead {
    pid_t pid = -1;
    int sock = -1;
};

Ahead forkAhead() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        Request r;
        if (!receiveRequest(ends[1], &r)) _exit(0);
        runReader(r);
    }
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return {};
    }
    return {pid, ends[0]};
}

[[noreturn]] void serve(int sock, pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(0);
    signal(SIGCHLD, SIG_IGN); // its readers are reaped as they end
    H5open(); // once here rather than in every reader
    if (counterBytes) std::memset(__start___sancov_cntrs, 0, counterBytes); // its readers' counts alone
    Ahead next = forkAhead();
    for (;;) {
        Request r;
        if (!receiveRequest(sock, &r)) _exit(0);
        pid_t reader = 0;
        if (next.pid > 0 && sendRequest(next.sock, r.option, r.file, r.channel)) reader = next.pid;
        else if (next.pid > 0) kill(next.pid, SIGKILL);
        if (next.sock >= 0) close(next.sock);
        close(r.channel);
        if (send(sock, &reader, sizeof reader, MSG_NOSIGNAL) != sizeof reader) _exit(0);
        next = forkAhead();
    }
}

int startReader(const char* option, const char* file, pid_t* child, int* channel) {
    std::lock_guard<std::mutex> lock(serverMutex);
    if (server < 0) return ECHILD;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return errno;
    pid_t reader = 0;
    const bool ok = sendRequest(server, option ? option : "", file, ends[1]) &&
                    recv(server, &reader, sizeof reader, 0) == sizeof reader && reader > 0;
    close(ends[1]);
    if (!ok) {
        close(ends[0]);
        return EAGAIN;
    }
    *child = reader;
    *channel = ends[0];
    return 0;
}

// Made before main, while this process is small: the children folder, the shared counters and the
// fork server.
void startServer() {
    const char* tmp = std::getenv("TMPDIR");
    childFolder = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvex-fuzz-h5child-" + std::to_string(getpid());
    const uint8_t* first = __start___sancov_cntrs;
    const uint8_t* last = __stop___sancov_cntrs;
    if (first && last > first) {
        counterBytes = size_t(last - first);
        void* p = mmap(nullptr, counterBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        shared = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
        if (!shared) counterBytes = 0;
    }
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        serve(ends[1], parent);
    }
    close(ends[1]);
    if (pid < 0) close(ends[0]);
    else server = ends[0];
}

const bool serverStarted = (startServer(), true);

} // namespace

void fuzzH5ChildrenInstall() {
    static const bool installed = [] {
        mkdir(childFolder.c_str(), 0700);
        h5SetReaderStart(startReader);
        std::atexit([] {
            reportTotal();
            if (DIR* d = opendir(childFolder.c_str())) {
                while (const dirent* e = readdir(d))
                    if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                        std::remove((childFolder + "/" + e->d_name).c_str());
                closedir(d);
            }
            rmdir(childFolder.c_str());
        });
        return true;
    }();
    (void)installed;
}

void fuzzH5ChildrenCheck() {
    if (counterBytes) {
        for (size_t i = 0; i < counterBytes; ++i) __start___sancov_cntrs[i] = std::max(__start___sancov_cntrs[i], shared[i]);
        std::memset(shared, 0, counterBytes);
    }
    DIR* d = opendir(childFolder.c_str());
    if (!d) return;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = childFolder + "/" + name;
        const bool log = name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0;
        if (!log) { // an input a handler of the fuzzer saved in a child: the input is this process's
            std::remove(path.c_str());
            continue;
        }
        std::ifstream f(path, std::ios::binary);
        const std::string report((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::remove(path.c_str());
        // Judged when whole (the sanitizers and the fuzzer end theirs with a summary): not a reader
        // that ended well, wrote a warning only (an allocation refused) or was stopped mid-report.
        if (report.find("SUMMARY: ") == std::string::npos) continue;
        std::string where;
        const std::string symbolized = fuzzH5SymbolizedReport(report);
        if (!fuzzH5CrashIsLibrarys(symbolized, &where)) {
            std::fprintf(stderr, "fuzz: an HDF5 reader died in our code:\n%s", symbolized.c_str());
            std::abort();
        }
        if (libraryCrashes++ < 10)
            std::fprintf(stderr, "fuzz: an HDF5 reader died in the HDF5 library (%s), skipped as the library's\n",
                         where.c_str());
        if (firstCrash.empty()) firstCrash = where;
    }
    closedir(d);
}
