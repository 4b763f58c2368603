// Console forms of a few interpreter functions: where the desktop draws, moves a cursor or talks
// to a viewer over a pipe, the console warns, does nothing, or starts a program.
#include "consoleforms.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core/callframe.h"
#include "core/dispatch.h"
#include "core/errors.h"
#include "core/errortable.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/paths.h"
#include "core/process.h"
#include "core/stackwhack.h"
#include "core/valuecell.h"
#include "state/execstate.h"
#include "engine/orvex.h"
#include "state/workspace.h"
#include "guigraph.h"

namespace {

constexpr size_t JOB_DIR_LEN = 1024;
constexpr int32_t VIEWER_MAX_ARGS = 64;

int32_t argCount(const CallFrame* frame, int32_t top) { return top - (frame ? frame->top : 0); }

// A locate coordinate: a scalar or a 1x1 real matrix.
int32_t checkCoordinate(Workspace* ws, ValueCell* c) {
    if (c->flags & VF_REFERENCE) return ERR_MISSING_ARGS;
    const uint32_t t = valType(c);
    if (t == VT_SCALAR) return 0;
    if (t != VT_MAT) return ERR_ARG_TYPE;
    if (valIsComplex(c) || c->rows != 1 || c->cols != 1) return ERR_NOT_SCALAR;
    valRelease(ws, c);
    return 0;
}

int32_t pushScalar(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, double x) {
    if (top + 1 >= ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_DEEP);
    ValueCell* c = &stack[top + 1];
    valSetScalar(c, x);
    c->data = nullptr;
    c->size = 1;
    c->rows = 1;
    c->cols = 1;
    return top + 1;
}

// Releases the call's own n topmost arguments and leaves the answer in their place; the cells
// below them (an assignment's target, outer operands) are the caller's.
int32_t answerWith(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                   int32_t n, double answer) {
    if (argCount(frame, top) < n) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    for (int32_t i = 0; i < n; ++i) valRelease(ws, &stack[top - i]);
    return pushScalar(ws, stack, freed, top - n, answer);
}

int32_t locateEntry(VmContext& c, int32_t top) { return console_stmt_locate(c.ws, c.stack, c.freed, c.frame, top); }
int32_t csrtypeEntry(VmContext& c, int32_t top) {
    const uint32_t t = top > 0 ? valType(&c.stack[top]) : 0;
    if (argCount(c.frame, top) >= 1 && t != VT_SCALAR && t != VT_MAT)
        return StackWhackError(c.ws, c.stack, c.freed, top, ERR_TYPE_MISMATCH);
    return answerWith(c.ws, c.stack, c.freed, c.frame, top, 1, 1.0); // mode
}
int32_t doswinopenEntry(VmContext& c, int32_t top) {
    return answerWith(c.ws, c.stack, c.freed, c.frame, top, 2, 1.0); // title, attributes
}
int32_t clsEntry(VmContext&, int32_t top) { return top; } // the console has no screen to clear

constexpr int32_t GRAPH_ARGS_MAX = 32; // arguments above a graph call's marker that are looked at

// The graph built-ins that draw: torvex links the stub graph library, so each call consumes its
// arguments and marker and warns that no graphics are available; the program runs on.
const char* const GRAPH_DRAWING_BUILTINS[] = {
    "__plotxy",      "plotaddxy",     "plotxyfill",    "plotaddxyfill", "plotarea",      "plotaddarea",
    "plotaddshape",  "plotaddarrow",  "plotaddtextbox", "ploterrorbar", "plotadderrorbar", "plothist",
    "plothistf",     "plothistp",     "plotaddhist",   "plotaddhistf",  "plotaddhistp",  "plotpolar",
    "plotaddpolar",  "plotsurface",   "plotaddsurface", "plotcontour",  "plotts",        "plotaddts",
    "plottslog",     "plotaddtslog",  "plottshf",      "plotaddtshf",   "plotsave",
};

int32_t graphEntry(VmContext& c, int32_t top) {
    const int32_t n = valFindArgMarker(0, GRAPH_ARGS_MAX, int32_t(c.opcode), c.frame, c.stack, top);
    if (n < 0) return StackWhackError(c.ws, c.stack, c.freed, top, ERR_MISSING_ARGS);
    for (int32_t i = 0; i < n; ++i) valRelease(c.ws, &c.stack[top - i]);
    if (int32_t err = graphStatusToError(c.state, GUI_NOT_AVAILABLE))
        return StackWhackError(c.ws, c.stack, c.freed, top - n - 1, err);
    return top - n - 1; // arguments and marker consumed, no value left
}

bool endsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

} // namespace

int32_t graphStatusToError(ExecState* exec, int32_t status) {
    if (status == 0) return 0;
    if (status == -ERR_GRAPH_WARNING_LINKED_GRAPHICS || status == -ERR_GRAPH_WARNING_COMMAND_IGNORED) {
        vmRaiseWarning(exec, nullptr, -status, nullptr, int32_t(exec->fileId), int32_t(exec->line), exec->srcFile,
                       int32_t(exec->srcLine), &exec->errorCounter);
        return 0;
    }
    return -status;
}

void logJobHeader(Workspace* ws, const char* name) {
    std::time_t now = std::time(nullptr);
    char when[64] = "";
    if (!ctime_r(&now, when)) when[0] = '\0';
    when[std::strcspn(when, "\n")] = '\0';

    std::string path = name ? name : "";
    for (char& ch : path)
        if (ch == '\\') ch = '/';
    std::string folder;
    std::string job;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        char cwd[JOB_DIR_LEN] = "";
        dirGetCurrent(cwd, sizeof cwd);
        folder = cwd;
        job = path;
    } else {
        folder = slash == 0 ? std::string("/") : path.substr(0, slash);
        job = path.substr(slash + 1);
    }
    reportErrorToFile(ws->errorFile, ERR_KIND_CONTINUATION, "\nJob: %s ( %s )\n%s\n\n", job.c_str(), folder.c_str(),
                      when);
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
        const char* tail = nullptr;
        if (execSplitArguments(text, argv, VIEWER_MAX_ARGS, &argc, &tail) == EXEC_SPLIT_OK && argc > 0) {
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
    procStart(cmd.program, argv, false); // a viewer that cannot be started is not reported
    return 0;
}

int32_t console_stmt_locate(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                            int32_t top) {
    if (argCount(frame, top) != 2) return StackWhackError(ws, stack, freed, top, ERR_PARAM_COUNT);
    if (int32_t err = checkCoordinate(ws, &stack[top])) return StackWhackError(ws, stack, freed, top, err);
    if (int32_t err = checkCoordinate(ws, &stack[top - 1])) return StackWhackError(ws, stack, freed, top, err);
    return top - 2; // the console does not move the cursor
}

void consoleRegisterForms() {
    vmInitDispatch();
    vmReplaceHandler(OPC_LOCATE, locateEntry);
    vmReplaceHandler(OPC_CSRTYPE, csrtypeEntry);
    vmReplaceHandler(OPC_DOSWINOPEN, doswinopenEntry);
    vmReplaceHandler(OPC_CLS, clsEntry);
    for (const char* name : GRAPH_DRAWING_BUILTINS)
        if (const BuiltinEntry* e = opcodeFindBuiltin(name)) vmReplaceHandler(builtinOpcode(*e), graphEntry);
}
