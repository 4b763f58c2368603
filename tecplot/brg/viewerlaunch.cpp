// Requests 1001 and 1002: the layout and macro files are tested, the viewer's arguments built and
// the viewer started with an argument vector. Not the reading of the request (brgrun.cpp).
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

#include "base/process.h"
#include "brg.h"

namespace {

constexpr const char* VIEWER_PROGRAM = "/bin/tecplot";      // under the viewer's home folder
constexpr const char* VIEWER_MESA_FOLDER = "/mesa";
constexpr const char* VIEWER_OVERRIDE_VAR = "ORVEX_TECPLOT_VIEWER";

bool isFolder(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Opens the file for reading and closes it again; the file system's names are the short names.
bool canOpen(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    std::fclose(f);
    return true;
}

std::string viewerProgram(const std::string& home) {
    const char* v = std::getenv(VIEWER_OVERRIDE_VAR);
    return v && *v ? std::string(v) : home + VIEWER_PROGRAM;
}

std::vector<std::string> viewerArguments(const ViewerRequest& req) {
    std::vector<std::string> args{"-h", req.home};
    if (!req.layout.empty()) args.push_back(req.layout);
    if (!req.data.empty()) args.push_back(req.data);
    if (!req.macro.empty()) {
        args.push_back("-p");
        args.push_back(req.macro);
    }
    if (isFolder(req.home + VIEWER_MESA_FOLDER)) args.push_back("-mesa");
    for (const char* a : {"-nobanner", "-alternatetitle", "ORVEXplot"}) args.push_back(a);
    return args;
}

uint32_t unopenable(const char* caller, const char* kind, const std::string& path, uint32_t status,
                    std::string* message) {
    char text[BRG_MESSAGE_LEN];
    std::snprintf(text, sizeof text, "%s: Unable to open Tecplot %s file '%s'", caller, kind, path.c_str());
    *message = text;
    return status;
}

} // namespace

uint32_t ORVEXplotMain(BrgRun& run, const ViewerRequest& req, int32_t depth, std::string* message) {
    bridgeReportEnter(run.rep, depth, "ORVEXplotMain");
    message->clear();
    if (!req.layout.empty() && !canOpen(req.layout))
        return unopenable(req.caller, "layout", req.layout, BRG_STATUS_NO_LAYOUT, message);
    if (!req.macro.empty() && !canOpen(req.macro))
        return unopenable(req.caller, "macro", req.macro, BRG_STATUS_NO_MACRO, message);
    int32_t rc = launchViewer(viewerProgram(req.home), viewerArguments(req), req.wait);
    bridgeReportExit(run.rep, depth, "ORVEXplotMain");
    return rc != 0 ? BRG_STATUS_VIEWER_FAILED : BRG_STATUS_OK;
}

int32_t launchViewer(const std::string& program, const std::vector<std::string>& args, bool wait) {
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::fflush(nullptr); // the viewer's output follows brg's
    int32_t rc = procStart(program.c_str(), argv.data(), wait);
    if (rc < 0) return -1;
    return wait ? rc : 0;
}
