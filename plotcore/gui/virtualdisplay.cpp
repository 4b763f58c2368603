// Starting, reaching and ending the private Xvfb server. Not the decision to use it (guiexports.cpp).
#include "gui/virtualdisplay.h"

#include <QByteArray>
#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int READY_WAIT_MS = 20000; // an Xvfb that has not answered by then is taken as failed
constexpr int COOKIE_BYTES = 16;
constexpr unsigned short FAMILY_WILD = 0xffff; // an authority entry for any address and display
const char* const COOKIE_NAME = "MIT-MAGIC-COOKIE-1";
const char* const SCREEN = "1280x1024x24";
const char* const FOLDER_PREFIX = "orvex_display_"; // then the owner's pid, "_" and mkdtemp's six characters
const char* const AUTH_NAME = "auth";

pid_t server = -1;
std::string folder; // private, holding the authority file

void appendField(QByteArray& out, const QByteArray& field) {
    out.append(char(field.size() >> 8)).append(char(field.size() & 0xff)).append(field);
}

// The authority file: one entry matching every display, with a fresh random cookie.
QByteArray authority() {
    QByteArray cookie(COOKIE_BYTES, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(cookie.data()), COOKIE_BYTES / 4);
    QByteArray out;
    out.append(char(FAMILY_WILD >> 8)).append(char(FAMILY_WILD & 0xff));
    appendField(out, QByteArray()); // address
    appendField(out, QByteArray()); // display number: any
    appendField(out, QByteArray(COOKIE_NAME));
    appendField(out, cookie);
    return out;
}

void removeFolder() {
    if (folder.empty()) return;
    unlink((folder + "/" + AUTH_NAME).c_str());
    rmdir(folder.c_str());
    folder.clear();
}

void stopServer() {
    if (server > 0) {
        kill(server, SIGTERM);
        while (waitpid(server, nullptr, 0) < 0 && errno == EINTR) {
        }
        server = -1;
    }
    removeFolder();
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// The display number the server writes on fd once it accepts clients; -1 when it ends or times out.
int readDisplay(int fd) {
    std::string text;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, READY_WAIT_MS);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return -1;
        char buf[32];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        text.append(buf, size_t(n));
        if (text.find('\n') != std::string::npos) break;
    }
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str() && number >= 0 ? int(number) : -1;
}

bool start() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return false;
    const std::string temp = QDir::tempPath().toStdString();
    virtualDisplayRemoveLeftovers(temp);
    std::string base = temp + "/" + FOLDER_PREFIX + std::to_string(getpid()) + "_XXXXXX";
    if (!mkdtemp(base.data())) return false; // made 0700
    folder = base;
    const std::string auth = folder + "/" + AUTH_NAME;
    const int af = open(auth.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (af < 0) {
        removeFolder();
        return false;
    }
    const bool written = writeAll(af, authority());
    if (close(af) != 0 || !written) {
        removeFolder();
        return false;
    }
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        removeFolder();
        return false;
    }
    // everything the child needs is made before the fork: it only redirects and executes
    const std::string program = xvfb.toStdString(), fd = std::to_string(pipeFds[1]);
    std::vector<std::string> args = {program, "-displayfd", fd, "-nolisten", "tcp", "-auth", auth,
                                     "-screen", "0", SCREEN};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM); // ended with the program, however it ends
        if (getppid() != parent) _exit(1);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        fcntl(pipeFds[1], F_SETFD, 0); // the display number's way back stays open across exec
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    if (child < 0) {
        close(pipeFds[0]);
        removeFolder();
        return false;
    }
    server = child;
    const int display = readDisplay(pipeFds[0]);
    close(pipeFds[0]);
    if (display < 0) {
        stopServer();
        return false;
    }
    std::atexit(stopServer);
    qputenv("DISPLAY", QByteArray(":") + QByteArray::number(display));
    qputenv("XAUTHORITY", QByteArray::fromStdString(auth));
    return true;
}

// The owner's pid in a leftover's name, 0 for a name of another form.
pid_t ownerOf(const char* name) {
    const size_t prefix = std::strlen(FOLDER_PREFIX);
    if (std::strncmp(name, FOLDER_PREFIX, prefix) != 0) return 0;
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(name + prefix, &end, 10);
    if (errno || end == name + prefix || *end != '_' || pid <= 0 || pid != long(pid_t(pid))) return 0;
    return pid_t(pid);
}

// A pid that no process has any longer (one of another user still counts as running).
bool processGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// The folder and its authority file, when the name is a directory (never a link) of this user.
void removeLeftover(int temp, const char* name) {
    const int dir = openat(temp, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return;
    struct stat st {};
    const bool ours = fstat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
    if (ours) unlinkat(dir, AUTH_NAME, 0);
    close(dir);
    if (ours) unlinkat(temp, name, AT_REMOVEDIR); // fails, and leaves it, if anything else is inside
}

} // namespace

void virtualDisplayRemoveLeftovers(const std::string& tempFolder) {
    const int temp = open(tempFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (temp < 0) return;
    const int listed = dup(temp);
    DIR* d = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!d) {
        if (listed >= 0) close(listed);
        close(temp);
        return;
    }
    std::vector<std::string> gone;
    while (const dirent* e = readdir(d)) {
        const pid_t owner = ownerOf(e->d_name);
        if (owner > 0 && owner != getpid() && processGone(owner)) gone.emplace_back(e->d_name);
    }
    closedir(d);
    for (const std::string& name : gone) removeLeftover(temp, name.c_str());
    close(temp);
}

bool virtualDisplayStart() {
    static const bool running = start();
    return running;
}
