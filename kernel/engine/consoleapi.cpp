// What the console is granted beyond the embedding interface: workspace settings, the exit
// request, paths, editor and library index under the workspace lock; path and process helpers;
// the console's forms of statements and built-ins.
#include "engine/consoleapi.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "compiler/libindex.h"
#include "compiler/srcpaths.h"
#include "core/dispatch.h"
#include "core/errors.h"
#include "core/filehelpers.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "base/logfile.h"
#include "base/paths.h"
#include "base/stoppoll.h"
#include "base/process.h"
#include "core/stackwhack.h"
#include "base/tempfiles.h"
#include "values/builtincall.h"
#include "values/valuecell.h"
#include "core/argmarker.h"
#include "engine/configfile.h"
#include "engine/consolecall.h"
#include "engine/foreignlib.h"
#include "engine/handles.h"
#include "engine/orvexhost.h"
#include "numeric/dense/detachedcall.h"
#include "state/enginelock.h"
#include "base/enginepaths.h"
#include "state/execstate.h"
#include "base/globallocks.h"
#include "state/interrupts.h"
#include "state/workspace.h"

static_assert(CONSOLE_PATH_ABS_MAX == PATH_ABS_MAX);
static_assert(size_t(CONSOLE_PROGRAM_PATH_MAX) == PROC_PATH_MAX);
static_assert(ORVEX_PATH_LEN == ENG_PATH_LEN);
static_assert(sizeof(ConsolePreConfig::home) == WS_PATH_LEN && sizeof(ConsolePreConfig::errPath) == WS_PATH_LEN);

namespace {

// The workspace of wh under its lock for the scope, or null for a null or bad handle.
class Entered {
public:
    Entered(WorkspaceHandle* wh, EngLockMode mode) : wh_(wh) {
        if (!wh_ || engWorkspaceEnter(wh_, mode) != 0) wh_ = nullptr;
    }
    ~Entered() {
        if (wh_) engWorkspaceLeave(wh_);
    }
    Entered(const Entered&) = delete;
    Entered& operator=(const Entered&) = delete;
    Workspace* ws() const { return wh_ ? wh_->body->ws : nullptr; }

private:
    WorkspaceHandle* wh_;
};

void copyCut(char* dest, int32_t size, const char* text) {
    if (size > 0) std::snprintf(dest, size_t(size), "%s", text ? text : "");
}

} // namespace

int32_t consoleReadSettings(WorkspaceHandle* wh, ConsoleSettings* settings) {
    if (!settings) return 0;
    if (int32_t err = engWorkspaceEnter(wh, EngLockMode::Shared)) return err;
    const Workspace* ws = wh->body->ws;
    *settings = ConsoleSettings{ws->translator, ws->transtrack, ws->lineNumbers, ws->autoloadState,
                                ws->orvexLib,   ws->userLib,    ws->declareWarn, ws->compilerTrace};
    engWorkspaceLeave(wh);
    return 0;
}

int32_t consoleWriteSettings(WorkspaceHandle* wh, const ConsoleSettings* settings) {
    if (!settings) return 0;
    if (int32_t err = engWorkspaceEnter(wh, EngLockMode::Exclusive)) return err;
    Workspace* ws = wh->body->ws;
    ws->translator = settings->translator;
    ws->transtrack = settings->transtrack;
    ws->lineNumbers = settings->lineNumbers;
    ws->autoloadState = settings->autoloadState;
    ws->orvexLib = settings->orvexLib;
    ws->userLib = settings->userLib;
    ws->declareWarn = settings->declareWarn;
    ws->compilerTrace = settings->compilerTrace;
    engWorkspaceLeave(wh);
    return 0;
}

int32_t consoleRequestExit(WorkspaceHandle* wh, int32_t code) {
    if (int32_t err = engWorkspaceEnter(wh, EngLockMode::Exclusive)) return err;
    Workspace* ws = wh->body->ws;
    ws->exitRequest = 1;
    ws->exitCode = code;
    engWorkspaceLeave(wh);
    return 0;
}

bool consoleExitRequested(WorkspaceHandle* wh, int32_t* code) {
    Entered e(wh, EngLockMode::Shared);
    const Workspace* ws = e.ws();
    if (!ws || !ws->exitRequest) return false;
    if (code) *code = ws->exitCode;
    return true;
}

void consoleEndWithoutWaiting(int32_t status) { detachedEndWithoutWaiting(status); }

bool consoleFindSourceFile(WorkspaceHandle* wh, char* name, int32_t size) {
    if (size <= 0) return false;
    Entered e(wh, EngLockMode::Shared);
    return findFileSized(e.ws() ? e.ws()->srcPath : nullptr, name, size_t(size), true) != 0;
}

FILE* consoleOpenLogFile(const char* name, bool truncate) { return logFileOpen(name, truncate); }

int32_t consoleTempFile(WorkspaceHandle* wh, char* dest, int32_t size, const char* prefix) {
    char dir[WS_PATH_LEN] = "";
    {
        Entered e(wh, EngLockMode::Shared);
        if (e.ws()) std::memcpy(dir, e.ws()->tmpPath, sizeof dir);
    }
    return tempFileName(dest, size_t(size), dir[0] ? dir : nullptr, prefix, nullptr) ? 1 : 0;
}

void consoleEditor(WorkspaceHandle* wh, char* dest, int32_t size) {
    Entered e(wh, EngLockMode::Shared);
    copyCut(dest, size, e.ws() ? e.ws()->editor : "");
}

void consoleWriteErrorFile(WorkspaceHandle* wh, const char* text) {
    char file[WS_PATH_LEN] = "";
    {
        Entered e(wh, EngLockMode::Shared);
        if (e.ws()) std::memcpy(file, e.ws()->errorFile, sizeof file);
    }
    reportErrorToFile(file, ERR_KIND_CONTINUATION, "%s", text ? text : "");
}

void consoleLogSession(WorkspaceHandle* wh) {
    Entered e(wh, EngLockMode::Shared);
    logSessionHeader(e.ws());
}

std::vector<std::string> consoleLibrarySymbols(WorkspaceHandle* wh) {
    std::vector<std::string> names;
    Entered e(wh, EngLockMode::Shared);
    LibraryIndex* li = e.ws() ? libIndexOf(e.ws()) : nullptr;
    if (!li) return names;
    engLockShared(li->lock);
    for (int32_t i = 0; i < li->symbolCount; ++i) names.emplace_back(li->symbols[i].name);
    engLockRelease(li->lock);
    return names;
}

bool consoleLibrarySymbolFile(WorkspaceHandle* wh, const char* name, char* file, int32_t size) {
    Entered e(wh, EngLockMode::Shared);
    LibraryIndex* li = e.ws() ? libIndexOf(e.ws()) : nullptr;
    if (!li) return false;
    engLockShared(li->lock);
    const LibSymbolEntry* d = libIndexFindSymbol(li, name);
    const bool found = d && d->file >= 0 && d->file < li->fileCount &&
                       std::strlen(li->files[d->file].path) < size_t(size);
    if (found) std::strcpy(file, li->files[d->file].path);
    engLockRelease(li->lock);
    return found;
}

int32_t consolePreReadConfig(const char* path, ConsolePreConfig* out) {
    auto pre = std::make_unique<Workspace>(); // value-initialised: every field zero
    const int32_t rc = read_config_file(path, pre.get());
    std::memcpy(out->home, pre->homeDir, sizeof out->home);
    std::memcpy(out->errPath, pre->errPath, sizeof out->errPath);
    out->noDlclose = engNoDlclose.load() ? 1 : 0;
    for (char** p : {&pre->srcPath, &pre->srcPathConfigured, &pre->extraLibPath, &pre->extraLibPathConfigured,
                     &pre->includeDirs, &pre->packageDir}) {
        std::free(*p);
        *p = nullptr;
    }
    return rc;
}

void consolePathToNative(char* path) { pathToNative(path); }
bool consolePathHasFolder(const char* path) { return pathHasDirectory(path) != 0; }
int32_t consolePathMakeAbsolute(char* path) { return pathMakeAbsolute(path); }
char* consoleUserTempDir(char* buffer) { return engUserTempDir(buffer); }

namespace {

bool nothingAfterPid(const char* rest) { return *rest == '\0'; }

} // namespace

void consoleRemoveEndedLogs(const char* dir, const char* prefix, int64_t minAgeSeconds, const char* stamp,
                            int64_t intervalSeconds) {
    if (dir && *dir && !sweptWithin(dir, stamp, intervalSeconds))
        removeEndedProcessFiles(dir, prefix, nothingAfterPid, minAgeSeconds);
}

int32_t consoleSplitArguments(char* text, char** argv, int32_t maxArgs, int32_t* argc) {
    const char* rest = nullptr;
    return execSplitArguments(text, argv, maxArgs, argc, &rest) == EXEC_SPLIT_OK ? 0 : 1;
}

bool consoleFindProgram(const char* name, char* path, int32_t size) {
    return findExecutableOnPath(name, path, size_t(size)) != nullptr;
}

int32_t consoleStartProgram(const char* path, char* const* argv, bool wait) { return procStart(path, argv, wait); }

void consoleSignalStop() {
    static_assert(std::atomic<int32_t>::is_always_lock_free);
    engStopAll.store(1);
    engIntrPending.store(1);
    baseWakeStopWaiters();
}

void consoleClearInterrupts() { engClearInterruptList(); }

// ---- The console's forms. ----

namespace {

ConsoleForm consoleForms[VM_OPCODE_LIMIT];

int32_t consoleFormEntry(VmContext& ctx, int32_t top) {
    ConsoleCall call{ctx, top};
    return consoleForms[ctx.opcode](call);
}

ValueCell* argCell(const ConsoleCall& call, int32_t back) { return &call.ctx.stack[call.top - back]; }

// The n last arguments released; false when fewer than n are above the frame.
bool releaseArgs(ConsoleCall& call, int32_t n) {
    if (consoleArgCount(call) < n) return false;
    for (int32_t i = 0; i < n; ++i) valRelease(call.ctx.ws, argCell(call, i));
    return true;
}

} // namespace

bool consoleReplaceForm(const char* name, ConsoleForm form) {
    vmInitDispatch();
    int32_t opcode = -1;
    if (const BuiltinEntry* b = opcodeFindBuiltin(name)) opcode = int32_t(builtinOpcode(*b));
    else if (const StatementEntry* s = opcodeFindStatement(name)) opcode = s->opcode;
    if (opcode < 0 || uint32_t(opcode) >= VM_OPCODE_LIMIT || !form) return false;
    consoleForms[opcode] = form;
    return vmReplaceHandler(uint32_t(opcode), consoleFormEntry);
}

int32_t consoleArgCount(const ConsoleCall& call) { return call.top - (call.ctx.frame ? call.ctx.frame->top : 0); }

int32_t consoleMarkedArgCount(const ConsoleCall& call, int32_t maxArgs) {
    const int32_t n = valFindArgMarker(0, maxArgs, int32_t(call.ctx.opcode), call.ctx.frame, call.ctx.stack, call.top);
    return n < 0 ? -1 : n;
}

ConsoleArg consoleArgKind(const ConsoleCall& call, int32_t back) {
    const ValueCell* c = argCell(call, back);
    if (c->flags & VF_REFERENCE) return ConsoleArg::Reference;
    switch (valType(c)) {
    case VT_SCALAR: return ConsoleArg::Scalar;
    case VT_MAT: return ConsoleArg::Matrix;
    default: return ConsoleArg::Other;
    }
}

int32_t consoleArgScalar(const ConsoleCall& call, int32_t back, double* value) {
    return argOneElementNoRef(argCell(call, back), ERR_MISSING_ARGS, ERR_ARG_TYPE, ERR_NOT_SCALAR, value,
                              ARG_REAL | ARG_EMPTY);
}

int32_t consoleCallFail(ConsoleCall& call, int32_t errnum) {
    return StackWhackError(call.ctx.ws, call.ctx.stack, call.ctx.freed, call.top, errnum);
}

int32_t consoleCallDrop(ConsoleCall& call, int32_t n) {
    if (!releaseArgs(call, n)) return consoleCallFail(call, ERR_MISSING_ARGS);
    return call.top - n;
}

int32_t consoleCallDropMarked(ConsoleCall& call, int32_t n) {
    for (int32_t i = 0; i < n; ++i) valRelease(call.ctx.ws, argCell(call, i));
    return call.top - n - 1;
}

int32_t consoleCallAnswer(ConsoleCall& call, int32_t n, double value) {
    if (!releaseArgs(call, n)) return consoleCallFail(call, ERR_MISSING_ARGS);
    const int32_t top = call.top - n;
    if (top + 1 >= call.ctx.ws->stackSize)
        return StackWhackError(call.ctx.ws, call.ctx.stack, call.ctx.freed, top, ERR_STACK_DEEP);
    ValueCell* c = &call.ctx.stack[top + 1];
    valSetScalar(c, value);
    c->data = nullptr;
    c->size = 1;
    c->rows = 1;
    c->cols = 1;
    return top + 1;
}

void consoleCallWarn(ConsoleCall& call, int32_t errnum) {
    ExecState* exec = call.ctx.state;
    vmRaiseWarning(exec, nullptr, errnum, nullptr, int32_t(exec->fileId), int32_t(exec->line), exec->srcFile,
                   int32_t(exec->srcLine), &exec->errorCounter);
}

// The banner's check that every descriptor view of a value cell is the cell's own layout. In this
// build they are one record.
void consoleLayoutCheck() {
    using matdesc = ValueCell;
    using strucdesc = ValueCell;
    using sadesc = ValueCell;
    using fundesc = ValueCell;
    using strdesc = ValueCell;
    using targdesc = ValueCell;
    ValueCell cell{};
    matdesc& m = cell;
    m.cols = 99;
    m.data = reinterpret_cast<void*>(uintptr_t(0x1200));
    bool bad = false;
    auto report = [&](bool wrong, const char* line) {
        if (wrong) {
            std::fputs(line, stderr);
            bad = true;
        }
    };
    report(reinterpret_cast<strucdesc&>(cell).cols != 99, "strucdesc scol alignment error\n");
    report(reinterpret_cast<sadesc&>(cell).cols != 99, "sadesc alignment error\n");
    report(reinterpret_cast<strucdesc&>(cell).data != m.data, "strucdesc gsep alignment error\n");
    report(reinterpret_cast<fundesc&>(cell).data != m.data, "fundesc alignment error\n");
    report(reinterpret_cast<strdesc&>(cell).cols != 99, "strdesc alignment error\n");
    const int size = int(sizeof(matdesc));
    const std::pair<size_t, const char*> sizes[] = {
        {sizeof(strucdesc), "strucdesc is wrong size: %d\n"}, {sizeof(sadesc), "sadesc is wrong size: %d\n"},
        {sizeof(fundesc), "fundesc is wrong size: %d\n"},     {sizeof(strdesc), "strdesc is wrong size: %d\n"},
        {sizeof(targdesc), "targdesc is wrong size: %d\n"},
    };
    for (const auto& [s, format] : sizes)
        if (s != sizeof(matdesc)) {
            std::fprintf(stderr, format, size);
            bad = true;
        }
    if (bad) std::fprintf(stderr, "\a\a\a\amatdesc is: %d\n\n", size);
}
