// Program handles: creation by compiling a file, a text or an empty text into a workspace, the
// nested compile of the run and library statements, and the free. Not the runs nor the compiler.
#include "engine/proghandle.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include <pthread.h>
#include <unistd.h>

#include "compiler/autoload.h"
#include "compiler/compdriver.h"
#include "compiler/compsession.h"
#include "state/program.h"
#include "compiler/stmttrans.h"
#include "compiler/usestmt.h"
#include "base/errortable.h"
#include "core/symtable.h"
#include "engine/engineerror.h"
#include "state/enginelog.h"
#include "base/enginepaths.h"
#include "base/globallocks.h"
#include "state/interrupts.h"
#include "engine/orvex.h"
#include "engine/progfile.h"
#include "state/workspace.h"

namespace {

// Every public creation call runs through engCreateProgram, which takes the workspace lock, has
// progHandleCreate build and register an empty handle, and lets a fill function compile or load
// into it. A fill that fails or throws costs the whole handle, and the caller gets null with the
// error recorded. Compiles of files and texts meet in compileInto, where compileMutex lets one run
// at a time. Compiles nested in a running program go through nestedProgram, which pins the
// workspace handle instead of locking it. Saves hold their locks shared and return the error
// number.
constexpr const char* TEMP_PREFIX = "csaf";

// Autoload with autodelete: the names a failed compile created and left undefined are deleted, so
// that the next compile does not look for them again; what earlier compiles defined stays.
// firstNew: the workspace's symbol count before the compile (new value entries are appended).
void purgeAfterFailedCompile(ProgramHandle* ph, int32_t readOnly, int32_t firstNew) {
    // progHandleCreate zeroes the compiled program, so cp->ws is null until something sets it; a
    // compile that failed before that point has nothing to purge.
    CompiledProgram* cp = ph && ph->body ? ph->body->compiled : nullptr;
    Workspace* ws = cp ? cp->ws : nullptr;
    if (!ws || ws->autoloadState != AUTOLOAD_AND_DELETE || ws->symbolCount <= 1) return;
    auto scan = std::make_unique<CompileSession>(); // the test reads the workspace only
    scan->ws = ws;
    if (undefMarkPass(scan.get(), MARK_TEST_FAILED) != 1) return;
    // A read-only compile from the public calls holds the workspace lock only shared, so names
    // other threads may be using can't be deleted here; the attempt is just logged.
    if (readOnly) mtengLog(ERR_ATTEMPTED_AUTODELETE_DURING_READONLY, nullptr);
    else symPurgeUndefined(ws, SYM_PURGE_DELETE, firstNew);
}

// Without a run state progFileReport reports nothing, so the return value alone tells the compiler
// that a load failed.
int32_t loadForUse(CompiledProgram* program, const char* path) { return progFileLoad(program, nullptr, path, 0, 0); }

int32_t compileInto(ProgramHandle* ph, int32_t kind, const char* text, const char* fileName, int32_t readOnly,
                    int32_t noGlobalAssign) {
    // The static's initialiser registers the loader exactly once, on the first compile, even when
    // several threads arrive together; the comma expression only gives it a value to hold.
    static const bool useReady = (compSetUseLoader(loadForUse), true); // the use statement's loader
    (void)useReady;
    int32_t interrupted = 0;
    int32_t rc;
    {
        std::lock_guard<std::mutex> g(compileMutex);
        const Workspace* ws = ph && ph->body && ph->body->workspaceHandle && ph->body->workspaceHandle->body
                                  ? ph->body->workspaceHandle->body->ws
                                  : nullptr;
        // Counted under compileMutex and before the compile: with 40 symbols before and 43 after,
        // firstNew stays 40, and the purge can tell the three appended entries from the older
        // ones.
        const int32_t firstNew = ws ? ws->symbolCount : 1;
        rc = compCompileProgram(ph, kind, text, fileName, readOnly, noGlobalAssign, &interrupted);
        // Still under the mutex, so no other compile can append symbols between the failure and
        // the purge.
        if (rc != 0) purgeAfterFailedCompile(ph, readOnly, firstNew);
    }
    // An interrupt outranks the compiler's own result, and its mark on this thread is cleared so
    // that it doesn't carry over into the thread's next operation.
    if (interrupted) {
        engClearThreadInterrupt(pthread_self());
        return ERR_USER_INTERRUPT;
    }
    // The compiler's individual codes are folded into the one number 511.
    return rc != 0 ? ERR_PROGRAM_COMPILE_FAILED : 0;
}

int32_t fillFromFile(ProgramHandle* ph, const void* arg, int32_t readOnly, int32_t noGlobalAssign) {
    return engFileCompile(ph, static_cast<const char*>(arg), readOnly, noGlobalAssign);
}

int32_t fillFromFileAgain(ProgramHandle* ph, const void* arg, int32_t readOnly, int32_t noGlobalAssign) {
    CompiledProgram* cp = ph->body->compiled;
    // Set for this one compile and cleared on success and failure alike. If the compile throws,
    // the reset is skipped, but engCreateProgram then discards the program together with the flag.
    cp->sameStructsAgain = 1;
    const int32_t rc = engFileCompile(ph, static_cast<const char*>(arg), readOnly, noGlobalAssign);
    cp->sameStructsAgain = 0;
    return rc;
}

int32_t fillFromText(ProgramHandle* ph, const void* arg, int32_t readOnly, int32_t noGlobalAssign) {
    return engTextCompile(ph, static_cast<const char*>(arg), readOnly, noGlobalAssign);
}

// Turns the file module's private refusal into an interface number: -7 becomes 453, while 0 and
// other errors pass unchanged.
int32_t loaderResult(int32_t rc) { return rc == PROGFILE_REFUSED ? ERR_LOAD_PERMISSION_DENIED : rc; }

int32_t fillFromCompiledFile(ProgramHandle* ph, const void* arg, int32_t, int32_t) {
    CompiledProgram* cp = ph->body->compiled;
    // The loader is handed only the compiled program, so the workspace link has to be in place
    // before the call.
    cp->ws = ph->body->workspaceHandle->body->ws;
    return loaderResult(progFileLoad(cp, nullptr, static_cast<const char*>(arg), 0, 0));
}

int32_t fillFromImage(ProgramHandle* ph, const void* arg, int32_t, int32_t) {
    CompiledProgram* cp = ph->body->compiled;
    cp->ws = ph->body->workspaceHandle->body->ws;
    return loaderResult(progImageLoad(cp, arg));
}

} // namespace

int32_t progHandleCreate(WorkspaceHandle* wh, ProgramHandle** out) {
    *out = nullptr;
    auto* ph = new (std::nothrow) ProgramHandle{};
    auto* body = new (std::nothrow) ProgramBody{};
    // Comes from calloc, so it must go back through free, while the handle and its body are
    // released with delete.
    auto* cp = static_cast<CompiledProgram*>(calloc(1, sizeof(CompiledProgram)));
    if (!ph || !body || !cp) {
        delete ph;
        delete body;
        free(cp);
        return ERR_NOMEM;
    }
    engLockInit(&ph->lock);
    ph->magic = PROG_HANDLE_MAGIC;
    ph->body = body;
    body->compiled = cp;
    body->workspaceHandle = wh;
    // Registered last, when lock, magic and body are complete. The registry receives the address
    // of stopFlag inside the body, so the body must outlive the registration: both ways of freeing
    // a handle retire it before they delete the body.
    if (engHandleRegister(ph, PROG_HANDLE_MAGIC, &body->stopFlag) != 0) {
        engLockDestroy(&ph->lock);
        delete ph;
        delete body;
        free(cp);
        return ERR_NOMEM;
    }
    *out = ph;
    return 0;
}

void progHandleDiscard(ProgramHandle* ph) {
    // nestedProgram passes null here when the creation itself failed.
    if (!ph) return;
    ph->magic = PROG_HANDLE_FREED;
    engHandleRetire(ph);
    if (ph->body) {
        if (CompiledProgram* cp = ph->body->compiled) {
            compFreeProgram(cp);
            // Normally null by now; a nested compile that ended in an exception leaves its copy
            // behind, and it is released here.
            free(cp->defsFile);
            free(cp);
        }
        delete ph->body;
    }
    engLockDestroy(&ph->lock);
    delete ph;
}

ProgramHandle* engCreateProgram(WorkspaceHandle* wh, EngLockMode mode, ProgFill fill, const void* arg,
                                int32_t readOnly, int32_t noGlobalAssign) {
    if (engWorkspaceEnter(wh, mode) != 0) return nullptr; // 495 recorded
    ProgramHandle* ph = nullptr;
    int32_t rc = progHandleCreate(wh, &ph);
    if (rc == 0) {
        try {
            // Whatever the fill throws becomes error 30 here, so the workspace lock is still
            // released and no exception crosses the C interface.
            rc = fill(ph, arg, readOnly, noGlobalAssign);
        } catch (...) {
            rc = ERR_NOMEM;
        }
        if (rc != 0) {
            progHandleDiscard(ph);
            ph = nullptr;
        }
    }
    if (rc != 0) engSetError(rc);
    engWorkspaceLeave(wh);
    return ph;
}

int32_t engFileCompile(ProgramHandle* ph, const char* fileName, int32_t readOnly, int32_t noGlobalAssign) {
    // The terminator must fit too: 1023 characters pass, 1024 are refused. strnlen stops at the
    // limit, so an overlong name is not read further.
    if (!fileName || strnlen(fileName, PROG_NAME_LEN) >= size_t(PROG_NAME_LEN)) return ERR_INVALID_FILENAME;
    char name[PROG_NAME_LEN];
    memcpy(name, fileName, strlen(fileName) + 1);
    return compileInto(ph, COMP_KIND_FILE, nullptr, name, readOnly, noGlobalAssign);
}

int32_t engTextCompile(ProgramHandle* ph, const char* text, int32_t readOnly, int32_t noGlobalAssign) {
    // A null text compiles as an empty one.
    return compileInto(ph, COMP_KIND_TEXT, text ? text : "", nullptr, readOnly, noGlobalAssign);
}

namespace {

// Carries the arguments of a nested compile through the single arg pointer of a ProgFill. The
// strings are borrowed and need to last only for the call.
struct NestedCompile {
    const char* fileName;
    int32_t readOnly;
    int32_t noGlobalAssign;
    const char* defsFile;
};

int32_t fillNestedCompile(ProgramHandle* ph, const void* arg, int32_t, int32_t) {
    const auto* n = static_cast<const NestedCompile*>(arg);
    if (n->defsFile) {
        // The buffer is zero-filled and at most 1023 characters are copied, so the copy is always
        // terminated; a longer name is cut.
        char* copy = static_cast<char*>(calloc(1, PROG_NAME_LEN));
        if (!copy) return ERR_NOMEM;
        strncpy(copy, n->defsFile, PROG_NAME_LEN - 1);
        ph->body->compiled->defsFile = copy;
    }
    int32_t rc = engFileCompile(ph, n->fileName, n->readOnly, n->noGlobalAssign);
    free(ph->body->compiled->defsFile);
    // Cleared after the free, or progHandleDiscard would free the same block again when the
    // compile failed.
    ph->body->compiled->defsFile = nullptr;
    return rc;
}

// A new program of the workspace that the running program holds locked already: the pin only
// keeps the handle alive. Null with the error recorded.
ProgramHandle* nestedProgram(WorkspaceHandle* wh, ProgFill fill, const void* arg) {
    if (!engHandlePin(wh, WS_HANDLE_MAGIC)) {
        engRecordBadHandle(ERR_WORKSPACE_INACTIVE_CORRUPT);
        return nullptr;
    }
    // Looked at again once the pin holds, because a handle can be marked freed while still
    // registered, as ORVEX_FreeProgram does with programs. The pin is given back on this path as
    // well.
    if (wh->magic != WS_HANDLE_MAGIC) {
        engHandleUnpin(wh);
        engRecordBadHandle(ERR_WORKSPACE_INACTIVE_CORRUPT);
        return nullptr;
    }
    ProgramHandle* ph = nullptr;
    int32_t rc = progHandleCreate(wh, &ph);
    if (rc == 0) {
        try {
            // The zeros are placeholders: fillNestedCompile takes its flags from the
            // NestedCompile, and the compiled-file load uses none.
            rc = fill(ph, arg, 0, 0);
        } catch (...) {
            rc = ERR_NOMEM;
        }
    }
    if (rc != 0) {
        progHandleDiscard(ph);
        ph = nullptr;
        engSetError(rc);
    }
    engHandleUnpin(wh);
    return ph;
}

} // namespace

ProgramHandle* engNestedFileCompile(WorkspaceHandle* wh, const char* fileName, int32_t readOnly,
                                    int32_t noGlobalAssign, const char* defsFile) {
    const NestedCompile n{fileName, readOnly, noGlobalAssign, defsFile};
    return nestedProgram(wh, fillNestedCompile, &n);
}

ProgramHandle* engNestedLoadCompiled(WorkspaceHandle* wh, const char* path) {
    return nestedProgram(wh, fillFromCompiledFile, path);
}

extern "C" ProgramHandle* ORVEX_CompileFile(WorkspaceHandle* wh, const char* fileName, int32_t readOnly,
                                            int32_t noGlobalAssign) {
    // A read-only compile shares the workspace with other shared holders; compileMutex still keeps
    // the compiles themselves apart.
    EngLockMode mode = readOnly ? EngLockMode::Shared : EngLockMode::Exclusive;
    return engCreateProgram(wh, mode, fillFromFile, fileName, readOnly, noGlobalAssign);
}

extern "C" ProgramHandle* ORVEX_CompileFileAgain(WorkspaceHandle* wh, const char* fileName) {
    return engCreateProgram(wh, EngLockMode::Exclusive, fillFromFileAgain, fileName, 0, 0);
}

extern "C" ProgramHandle* ORVEX_CompileString(WorkspaceHandle* wh, const char* text, int32_t readOnly,
                                              int32_t noGlobalAssign) {
    EngLockMode mode = readOnly ? EngLockMode::Shared : EngLockMode::Exclusive;
    return engCreateProgram(wh, mode, fillFromText, text, readOnly, noGlobalAssign);
}

extern "C" ProgramHandle* ORVEX_CompileEmpty(WorkspaceHandle* wh, int32_t noGlobalAssign) {
    // Compiled read-only, so the workspace lock is needed only shared.
    return ORVEX_CompileString(wh, "", 1, noGlobalAssign);
}

extern "C" ProgramHandle* ORVEX_CompileStringAsFile(WorkspaceHandle* wh, const char* text, int32_t readOnly,
                                                    int32_t noGlobalAssign) {
    // Created exclusively (mode 0600): the name is never handed out before the file exists.
    char dir[ENG_PATH_LEN];
    engRunFilesDir(dir);
    char name[PROG_NAME_LEN];
    // A slash is added only when the directory lacks one: both "/tmp" and "/tmp/" give
    // "/tmp/csafXXXXXX", whose six X's mkstemp replaces.
    int n = snprintf(name, sizeof name, "%s%s%sXXXXXX", dir, (*dir && dir[strlen(dir) - 1] == '/') ? "" : "/",
                     TEMP_PREFIX);
    // snprintf returns the length it needed, so this catches a cut name, which would have lost the
    // X's mkstemp requires.
    if (n < 0 || n >= int(sizeof name)) {
        engSetError(ERR_CANNOT_CREATE_TEMPORARY_FILENAME);
        mtengLog(ERR_CANNOT_CREATE_TEMPORARY_FILENAME, nullptr);
        return nullptr;
    }
    int fd = mkstemp(name);
    if (fd < 0) {
        engSetError(ERR_ERROR_CREATING_TEMPORARY_FILE);
        mtengLog(ERR_ERROR_CREATING_TEMPORARY_FILE, nullptr);
        return nullptr;
    }
    FILE* f = fdopen(fd, "w");
    if (!f) {
        // A failed fdopen does not take over the descriptor, so it is closed by hand; after a
        // success fclose closes it.
        close(fd);
        unlink(name);
        engSetError(ERR_ERROR_CREATING_TEMPORARY_FILE);
        mtengLog(ERR_ERROR_CREATING_TEMPORARY_FILE, nullptr);
        return nullptr;
    }
    const char* t = text ? text : "";
    size_t len = strlen(t);
    // The last statement gets a semicolon unless the very last character is one: "x = 1" and "x =
    // 1;" both become "x = 1;" and a newline, and an empty text becomes a lone semicolon.
    bool ok = fprintf(f, (len > 0 && t[len - 1] == ';') ? "%s\n" : "%s;\n", t) >= 0;
    // fclose stands first so that the stream is closed even after a failed write; buffered data
    // may reach the disk only here, so its result counts too.
    ok = fclose(f) == 0 && ok;
    if (!ok) {
        unlink(name);
        engSetError(ERR_ERROR_CREATING_TEMPORARY_FILE);
        mtengLog(ERR_ERROR_CREATING_TEMPORARY_FILE, nullptr);
        return nullptr;
    }
    ProgramHandle* ph = ORVEX_CompileFile(wh, name, readOnly, noGlobalAssign);
    // The file is needed only during the compile and goes whether that worked or not.
    unlink(name);
    return ph;
}

extern "C" void ORVEX_FreeProgram(ProgramHandle* ph) {
    if (!ph) return;
    if (engProgramEnterAlone(ph, EngLockMode::Exclusive) != 0) return; // 496 recorded
    // The workspace's library-index lists would be released here; this build loads none.
    ph->magic = PROG_HANDLE_FREED;
    ProgramBody* body = ph->body;
    if (CompiledProgram* cp = body->compiled) {
        compFreeProgram(cp);
        free(cp->defsFile);
        free(cp);
    }
    // The body outlives its program until the handle is retired, so a thread already let in must
    // find null here, not a dangling pointer.
    body->compiled = nullptr;
    engProgramLeaveAlone(ph);
    engHandleRetire(ph); // waits for threads let in before the free; they see the freed magic
    delete body;
    ph->body = nullptr;
    engLockDestroy(&ph->lock);
    delete ph;
}

extern "C" ProgramHandle* ORVEX_LoadCompiledFile(WorkspaceHandle* wh, const char* path) {
    if (!path || strnlen(path, PROG_NAME_LEN) >= size_t(PROG_NAME_LEN)) {
        engSetError(ERR_INVALID_FILENAME);
        return nullptr;
    }
    return engCreateProgram(wh, EngLockMode::Exclusive, fillFromCompiledFile, path, 0, 0);
}

// No length comes with the image, so the caller must supply a complete one.
extern "C" ProgramHandle* ORVEX_LoadCompiledImage(WorkspaceHandle* wh, const void* image) {
    return engCreateProgram(wh, EngLockMode::Exclusive, fillFromImage, image, 0, 0);
}

extern "C" int32_t ORVEX_SaveProgram(ProgramHandle* ph, const char* path) {
    if (int32_t rc = engProgramEnter(ph, EngLockMode::Shared, EngLockMode::Shared)) return rc; // recorded
    WorkspaceBody* wb = ph->body->workspaceHandle->body;
    const CompiledProgram* cp = ph->body->compiled;
    // The null state and opcode 0 mark a call from the embedding interface. A failed save is only
    // returned here, not passed to engSetError.
    int32_t rc = progFileSave(wb->ws, nullptr, cp->code, cp->codeLength, path, nullptr, wb, 0);
    engProgramLeave(ph);
    return rc;
}

extern "C" int32_t ORVEX_SaveWorkspace(WorkspaceHandle* wh, const char* path) {
    if (int32_t rc = engWorkspaceEnter(wh, EngLockMode::Shared)) return rc;
    int32_t rc;
    {
        // Taken after the workspace lock and released before it; code that needs both must keep
        // this order.
        std::lock_guard<std::mutex> g(initMutex); // saving is serialised with start and shutdown
        // Null code of length 0 saves the workspace without a main program, as the saveall
        // statement does.
        rc = progFileSave(wh->body->ws, nullptr, nullptr, 0, path, nullptr, wh->body, 0);
    }
    engWorkspaceLeave(wh);
    return rc;
}

int32_t engReadProgramFileHeader(const char* path, char* name) { return progFileReadHeader(path, name); }

extern "C" WorkspaceHandle* ORVEX_LoadWorkspace(const char* path) {
    char name[PROGFILE_NAME_LEN] = "";
    // The file is read twice: first for the name the new workspace needs, then in full once that
    // workspace exists.
    if (int32_t rc = engReadProgramFileHeader(path, name)) {
        engSetError(rc);
        return nullptr;
    }
    // Ends the string even if the recorded name fills all 1024 bytes.
    name[PROGFILE_NAME_LEN - 1] = '\0';
    WorkspaceHandle* wh = ORVEX_CreateWorkspace(name);
    if (!wh) return nullptr;
    ProgramHandle* ph = ORVEX_LoadCompiledFile(wh, path);
    if (!ph) {
        // Kept aside because freeing the workspace may change the last error, and the caller
        // should see why the load failed.
        int32_t err = ORVEX_GetError();
        ORVEX_FreeWorkspace(wh); // nothing else refers to it
        engSetError(err);
        return nullptr;
    }
    // The program handle only served to bring the file's contents in; the caller receives the
    // workspace alone.
    ORVEX_FreeProgram(ph);
    return wh;
}
