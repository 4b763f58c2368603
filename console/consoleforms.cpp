// Console forms of a few interpreter functions: where the desktop moves a cursor or talks to a
// viewer over a pipe, the console does nothing or starts a program.
#include "consoleforms.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <unistd.h>

#include "consolestate.h"
#include "engine/consoleapi.h"
#include "engine/orvexhost.h"

namespace {

constexpr size_t JOB_DIR_LEN = 1024;
constexpr int32_t VIEWER_MAX_ARGS = 64;

// locate's coordinates are numbers; the console does not move the cursor.
int32_t locateForm(ConsoleCall& call) { return console_stmt_locate(call); }
int32_t csrtypeForm(ConsoleCall& call) {
    if (consoleArgCount(call) >= 1) {
        const ConsoleArg kind = consoleArgKind(call, 0);
        if (kind != ConsoleArg::Scalar && kind != ConsoleArg::Matrix) return consoleCallFail(call, ERR_TYPE_MISMATCH);
    }
    return consoleCallAnswer(call, 1, 1.0); // mode
}
int32_t doswinopenForm(ConsoleCall& call) {
    return consoleCallAnswer(call, 2, 1.0); // title, attributes
}
int32_t clsForm(ConsoleCall& call) { return consoleCallDrop(call, 0); } // the console has no screen to clear

bool endsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

} // namespace

void logJobHeader(const char* name) {
    std::time_t now = std::time(nullptr);
    char when[64] = "";
    if (!ctime_r(&now, when)) when[0] = '\0';
    when[std::strcspn(when, "\n")] = '\0';

    std::string path = name ? name : "";
    consolePathToNative(path.data());
    std::string folder;
    std::string job;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        char cwd[JOB_DIR_LEN] = "";
        if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
        folder = cwd;
        job = path;
    } else {
        folder = slash == 0 ? std::string("/") : path.substr(0, slash);
        job = path.substr(slash + 1);
    }
    const std::string text = "\nJob: " + job + " ( " + folder + " )\n" + when + "\n\n";
    // Shown now; the log file gets it before the job's first error, so that a clean run leaves no log.
    std::fflush(stdout);
    std::fputs(text.c_str(), stderr);
    std::snprintf(consoleState.jobHeader, sizeof consoleState.jobHeader, "%s", text.c_str());
}

int32_t viewerCommandFor(const char* file, const char* options, ViewerCommand* out) {
    std::string opts = options ? options : "";
    if (opts.size() >= size_t(VIEWER_OPTIONS_MAX)) return 1;
    char home[ORVEX_PATH_LEN] = "";
    ORVEX_GetHome(home);
    std::string viewer;
    std::string rest;
    if (opts.size() >= 2) {
        if (endsWith(opts, " s") || endsWith(opts, " m")) opts.resize(opts.size() - 2);
        // The viewer's name and any arguments of its own; nothing goes through a shell.
        char text[VIEWER_OPTIONS_MAX + 1];
        std::snprintf(text, sizeof text, "%s", opts.c_str());
        char* argv[VIEWER_MAX_ARGS + 1] = {};
        int32_t argc = 0;
        if (consoleSplitArguments(text, argv, VIEWER_MAX_ARGS, &argc) == 0 && argc > 0) {
            viewer = argv[0];
            for (int32_t i = 1; i < argc; ++i) {
                rest += argv[i];
                rest.push_back('\0');
            }
        }
    }
    if (viewer.empty()) viewer = VIEWER_DEFAULT; // an empty name means the default viewer
    for (char& ch : viewer)
        if (ch == '\\') ch = '/';
    if (viewer.find('/') == std::string::npos) viewer = std::string(home) + viewer;
    rest += file ? file : "";
    rest.push_back('\0');
    if (viewer.size() >= sizeof out->program || rest.size() > sizeof out->args) return 1;
    std::memcpy(out->program, viewer.c_str(), viewer.size() + 1);
    std::memcpy(out->args, rest.data(), rest.size());
    out->argCount = 0;
    for (char ch : rest)
        if (ch == '\0') ++out->argCount;
    return 0;
}

int32_t launchViewer(const char* file, const char* options) {
    ViewerCommand cmd;
    if (viewerCommandFor(file, options, &cmd)) return 1;
    char* argv[VIEWER_MAX_ARGS + 2] = {};
    argv[0] = cmd.program;
    char* p = cmd.args;
    for (int32_t i = 0; i < cmd.argCount && i < VIEWER_MAX_ARGS; ++i) {
        argv[i + 1] = p;
        p += std::strlen(p) + 1;
    }
    if (access(cmd.program, X_OK) != 0) { // not built or not installed: say so instead of nothing
        const char* slash = std::strrchr(cmd.program, '/');
        std::fprintf(stderr, "showpqg: the TKF viewer %s is not there\n", slash ? slash + 1 : cmd.program);
        return 0;
    }
    consoleStartProgram(cmd.program, argv, false); // a viewer that fails once started is not reported
    return 0;
}

int32_t console_stmt_locate(ConsoleCall& call) {
    if (consoleArgCount(call) != 2) return consoleCallFail(call, ERR_PARAM_COUNT);
    double coordinate = 0;
    for (int32_t back = 0; back < 2; ++back)
        if (int32_t err = consoleArgScalar(call, back, &coordinate)) return consoleCallFail(call, err);
    return consoleCallDrop(call, 2); // the console does not move the cursor
}

void consoleRegisterForms() {
    consoleReplaceForm("locate", locateForm);
    consoleReplaceForm("csrtype", csrtypeForm);
    consoleReplaceForm("doswinopen", doswinopenForm);
    consoleReplaceForm("cls", clsForm);
    ORVEX_SetViewerHook(launchViewer); // showpqg starts the viewer program, no pipe
}
