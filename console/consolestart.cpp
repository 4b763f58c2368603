// The entry of torvex: everything before the command line is walked, in a fixed order, and the
// hand-over to batch work or the prompt loop. Not the engine's own initialisation.
#include "consolestart.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "commandloop.h"
#include "consoleargs.h"
#include "consoleforms.h"
#include "consolegraphs.h"
#include "consolehooks.h"
#include "consolestate.h"
#include "engine/consoleapi.h"
#include "engine/orvex.h"
#include "engine/orvexrelease.h"

namespace {

constexpr const char* HOME_VARIABLE = "ORVEXHOME25";
constexpr const char* CONFIG_VARIABLE = "ORVEX25_CFG";
constexpr const char* CONFIG_NAME = "orvex.cfg";
constexpr const char* BUILD_HOME = "home/"; // the build tree keeps the home folder beside console/

bool isReadableFile(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && (access(path, R_OK) == 0 || access(path, X_OK) == 0);
}

bool tryCandidate(std::string candidate, char* found, int32_t size) {
    char path[CONSOLE_PATH_ABS_MAX + 1];
    if (candidate.size() > size_t(CONSOLE_PATH_ABS_MAX)) return false;
    std::memcpy(path, candidate.c_str(), candidate.size() + 1);
    if (consolePathMakeAbsolute(path) || !isReadableFile(path) || std::strlen(path) >= size_t(size)) return false;
    std::strcpy(found, path);
    return true;
}

void printBanner() {
    std::fputs("\n", stderr);
    consoleLayoutCheck();
    std::fputs("ORVEX ", stderr);
    std::fprintf(stderr, "%d.%d.%d (%s, %d) 64-bit\n", ORVEX_RELEASE_MAJOR, ORVEX_RELEASE_MINOR, ORVEX_RELEASE_PATCH,
                 ORVEX_BUILD_DATE, ORVEX_BUILD_NUMBER);
    std::fputs(ORVEX_NOTICE_LINES, stderr);
    std::fputs("\n", stderr);
}

// The program's own file as the system names it, every byte kept; false where /proc is not there.
bool ownProgramFile(char* found, size_t size) {
    const ssize_t n = readlink("/proc/self/exe", found, size);
    if (n <= 0 || size_t(n) >= size) return false;
    found[n] = '\0';
    return isReadableFile(found);
}

// The home folder when ORVEXHOME25 is unset: the program's folder when it holds the
// configuration file (an installed tree), else the build tree's home folder beside it.
bool homeFromProgram(const char* argv0, char* home, int32_t size) {
    char found[CONSOLE_PATH_LEN];
    if (!ownProgramFile(found, sizeof found)) {
        if (findProgramOnPath(argv0 ? argv0 : "", found, sizeof found)) return false;
        char real[PATH_MAX];
        if (realpath(found, real) && std::strlen(real) < sizeof found) std::strcpy(found, real);
    }
    char* slash = std::strrchr(found, '/');
    if (!slash) return false;
    slash[1] = '\0';
    std::snprintf(consoleState.programFolder, CONSOLE_PATH_LEN, "%s", found);
    std::string dir = found;
    std::string cfg = dir + CONFIG_NAME;
    if (!isReadableFile(cfg.c_str())) {
        // The parent folder by its name, which is the system's and never normalised.
        std::string build = dir.substr(0, dir.find_last_of('/', dir.size() - 2) + 1) + BUILD_HOME;
        if (isReadableFile((build + CONFIG_NAME).c_str())) dir = build;
    }
    if (dir.size() >= size_t(size)) return false;
    std::strcpy(home, dir.c_str());
    return true;
}

// Reads the configuration once before the engine starts; keeps the home entry and err_path.
int32_t preReadConfiguration() {
    char path[CONSOLE_PATH_LEN];
    const char* var = std::getenv(CONFIG_VARIABLE);
    int n;
    if (var) {
        const size_t len = std::strlen(var);
        const char* sep = len && (var[len - 1] == '/' || var[len - 1] == '\\') ? "" : "/";
        n = std::snprintf(path, sizeof path, "%s%s%s", var, sep, CONFIG_NAME);
    } else {
        char home[ORVEX_PATH_LEN] = "";
        ORVEX_GetHome(home);
        n = std::snprintf(path, sizeof path, "%s%s", home, CONFIG_NAME);
    }
    char text[ORVEX_ERROR_TEXT_LEN];
    if (n < 0 || n >= int(sizeof path)) {
        std::fprintf(stderr, "Error reading configuration file %.1023s: %s\n", path, ORVEX_ErrorText(text, ERR_CHARACTER_ARGUMENT_TOO_LONG));
        return 1;
    }
    consolePathToNative(path);

    ConsolePreConfig pre{};
    const int32_t rc = consolePreReadConfig(path, &pre);
    if (rc && ORVEX_GetError()) {
        std::fprintf(stderr, "Error reading configuration file %s: %s\n", path, ORVEX_ErrorText(text, ORVEX_GetError()));
        return 1;
    }
    if (pre.noDlclose) std::fputs("********** dlclose() suppressed **********\n\n", stderr);
    if (pre.home[0]) ORVEX_SetHome(pre.home);
    std::snprintf(consoleState.batchLogFolder, CONSOLE_PATH_LEN, "%s", pre.errPath);
    return 0;
}

} // namespace

bool consoleBannerSuppressed(int argc, char** argv) {
    if (argc < 2 || argv[1][0] != '-') return false;
    return std::strchr(argv[1], 'o') != nullptr || std::strcmp(argv[1], "-nb") == 0;
}

int32_t findProgramOnPath(const char* name, char* found, int32_t size) {
    found[0] = '\0';
    std::string n = name;
    for (char& c : n)
        if (c == '\\') c = '/';
    if (n.empty()) return 1;
    if (n.find('/') != std::string::npos) return tryCandidate(n, found, size) ? 0 : 1;
    std::string list = ".";
    if (const char* p = std::getenv("PATH")) list += std::string(":") + p;
    if (list.size() > size_t(CONSOLE_PATH_LIST_MAX)) list.resize(CONSOLE_PATH_LIST_MAX);
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string dir = list.substr(start, end - start);
        start = end + 1;
        if (dir.empty()) continue;
        if (tryCandidate(dir.back() == '/' ? dir + n : dir + "/" + n, found, size)) return 0;
    }
    found[0] = '\0';
    return 1;
}

int consoleMain(int argc, char** argv) {
    ORVEX_GlobalInit(); // writes over the file-size limit fail instead of killing the process
    consoleRemoveEndedBatchLogs();
    consoleInstallSigint();
    if (!consoleBannerSuppressed(argc, argv)) printBanner();

    char home[CONSOLE_PATH_LEN];
    if (const char* var = std::getenv(HOME_VARIABLE)) {
        if (std::strlen(var) >= sizeof home) { // a cut name would be another folder
            std::fputs("Cannot determine home directory\n", stderr);
            return 1;
        }
        std::strcpy(home, var);
    } else if (!homeFromProgram(argc > 0 ? argv[0] : "", home, sizeof home)) {
        std::fputs("Cannot determine home directory\n", stderr);
        return 1;
    }
    ORVEX_SetHome(home);
    if (preReadConfiguration()) return 1;

    consoleInstallHooks();
    if (ORVEX_Initialize()) return 1;
    consoleRegisterForms();
    consoleInstallGraphs(); // the graph library's application object waits for the first graph

    consoleState.workspace = ORVEX_CreateWorkspace("main");
    if (!consoleState.workspace) {
        std::fputs("Insufficient memory to allocate a workspace\n", stderr);
    } else {
        if (consoleParseArgs(argc, argv)) {
            consoleLogSession(consoleState.workspace);
            consoleCommandLoop();
        }
        consoleHold(nullptr);
        ORVEX_FreeWorkspace(consoleState.workspace);
        consoleState.workspace = nullptr;
    }
    ORVEX_Shutdown();
    ORVEX_GlobalFree();
    consoleEndWithoutWaiting(0);
    return 0;
}
