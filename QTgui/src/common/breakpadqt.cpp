// The crash handler: everything it needs is prepared at set-up, so the handler itself only writes, forks and execs.
// Not a minidump writer: the dump holds the signal, the fault address and a backtrace of the crashing thread.
#include "common/breakpadqt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Longest dump or reporter path the handler takes; longer ones are refused at set-up.
constexpr size_t kMaxCrashPath = 4096;
// Frames of the backtrace in a dump.
constexpr int kMaxCrashFrames = 64;
// The handler's own stack: a stack overflow leaves none to run on.
constexpr size_t kCrashStackSize = 64 * 1024;
// Files closed one by one where the system cannot close a range.
constexpr int kMaxInheritedFd = 4096;
const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Prepared at set-up, only read by the handler.
char dumpFile[kMaxCrashPath];
char reporter[kMaxCrashPath];
char* reporterArgs[3] = {reporter, dumpFile, nullptr};
std::atomic<bool> crashing{false};

void writeText(int fd, const char* text) { (void)!write(fd, text, std::strlen(text)); }

void writeNumber(int fd, uintptr_t value, int base)
{
    char digits[24]; // the 20 decimal digits of 2^64, and the terminator
    int i = sizeof digits;
    digits[--i] = 0;
    do {
        digits[--i] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value && i > 0);
    writeText(fd, digits + i);
}

bool writeDump(int sig, const siginfo_t* info)
{
    if (!dumpFile[0])
        return false;
    const int fd = open(dumpFile, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    writeText(fd, "signal ");
    writeNumber(fd, static_cast<uintptr_t>(sig), 10);
    writeText(fd, "\naddress 0x");
    writeNumber(fd, reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr), 16);
    writeText(fd, "\nbacktrace\n");
    void* frames[kMaxCrashFrames];
    backtrace_symbols_fd(frames, backtrace(frames, kMaxCrashFrames), fd);
    close(fd);
    return true;
}

// The reporter gets none of the crashed process's files (a pipe held open would keep its reader waiting).
void closeInheritedFiles()
{
    if (close_range(3, ~0U, 0) != 0)
        for (int fd = 3; fd < kMaxInheritedFd; ++fd)
            close(fd);
}

void crashHandler(int sig, siginfo_t* info, void*)
{
    if (!crashing.exchange(true) && writeDump(sig, info) && reporter[0] && fork() == 0) {
        closeInheritedFiles();
        execv(reporter, reporterArgs);
        _exit(127);
    }
    raise(sig); // the action is the default again: the process dies of its signal once the handler returns
}

void installCrashHandler()
{
    static char* stack = new char[kCrashStackSize]; // lives to the end of the process
    stack_t alternate{};
    alternate.ss_sp = stack;
    alternate.ss_size = kCrashStackSize;
    sigaltstack(&alternate, nullptr);
    void* warmUp[1];
    backtrace(warmUp, 1); // loads the unwinder now: loading it inside the handler would allocate
    struct sigaction action{};
    action.sa_sigaction = crashHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : kCrashSignals)
        sigaction(sig, &action, nullptr);
}

// Relative paths are the program folder's; the resolution is logged.
QString resolveBesideProgram(const char* what, const QString& path)
{
    if (QDir::isAbsolutePath(path))
        return path;
    const QString resolved = QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + path);
    qDebug("BreakpadQt: %s: %s -> %s", what, path.toLocal8Bit().constData(), resolved.toLocal8Bit().constData());
    return resolved;
}

// Copies a path for the handler; one that does not fit leaves the slot empty.
void prepare(char* slot, const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    const bool fits = static_cast<size_t>(bytes.size()) < kMaxCrashPath;
    if (!fits)
        qWarning("BreakpadQt: path too long for crash dumps: %s", bytes.constData());
    std::memcpy(slot, bytes.constData(), fits ? bytes.size() + 1 : 1);
    if (!fits)
        slot[0] = 0;
}

} // namespace

BreakpadQt& BreakpadQt::instance()
{
    static BreakpadQt handler;
    return handler;
}

BreakpadQt::BreakpadQt() { installCrashHandler(); }

void BreakpadQt::setDumpPath(const QString& path)
{
    const QString resolved = resolveBesideProgram("setDumpPath", path);
    if (!QFileInfo::exists(resolved) && QDir().mkpath(resolved))
        QFile::setPermissions(resolved, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); // dumps hold memory contents
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    prepare(dumpFile, resolved + QLatin1Char('/') + id + QStringLiteral(".dmp"));
}

void BreakpadQt::setReporter(const QString& path) { prepare(reporter, resolveBesideProgram("setReporter", path)); }
