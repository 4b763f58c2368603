// Workspaces: creation with their defaults and the configuration file, and release.
// A handle is registered only once the workspace is complete, and retired before its memory
// goes, so no other thread ever locks a half-built or freed handle.
#include "compiler/libindex.h"
#include "engine/wscreate.h"

#include "core/sourcefiles.h"
#include "core/wsnew.h"
#include "core/structtable.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include <unistd.h>

#include "core/symbols.h"
#include "engine/configfile.h"
#include "engine/engineerror.h"
#include "engine/engineinit.h"
#include "state/enginelog.h"
#include "base/enginepaths.h"
#include "engine/enginesetup.h"
#include "engine/handles.h"
#include "engine/orvex.h"
#include "engine/printerspool.h"
#include "state/workspace.h"
#include "files/dataframes/colmetaregistry.h"
#include "graphics/plotlayout.h"
#include "numeric/dense/detachedcall.h"
#include "hashpool/addressset.h"

std::atomic<double> engImagTolerance{WS_DEFAULT_IMAG_TOL};

namespace {
std::atomic<int64_t> wsSerialCounter{1}; // atomic: workspaces may be created on many threads

constexpr uint32_t PF_STYLE_2 = 2u;
constexpr uint32_t PF_NO_PRECISION_LIMIT = 1u << 6;
constexpr uint32_t PF_SEPARATOR_SPACE = 1u << 7;
constexpr uint32_t PF_ROW_LABEL_1 = 1u << 10;
constexpr uint32_t PF_BIT14 = 1u << 14;
constexpr uint32_t pfWidth(uint32_t w) { return w << 16; }
constexpr uint32_t pfPrecision(uint32_t p) { return p << 24; }
constexpr uint32_t PF_MATRIX = PF_STYLE_2 | PF_SEPARATOR_SPACE | PF_ROW_LABEL_1 | PF_BIT14 | pfWidth(16) | pfPrecision(8);
constexpr uint32_t PF_STRING = PF_STYLE_2 | PF_NO_PRECISION_LIMIT | PF_SEPARATOR_SPACE | PF_ROW_LABEL_1 |
                               pfWidth(16) | pfPrecision(16);

constexpr const char* CREATE_DETAIL = "ORVEX_CreateWorkspace";
constexpr const char* CONFIG_DETAIL = "read_config_file() in ORVEX_CreateWorkspace()";

void setDefaults(Workspace* ws) {
    ws->chainedOps[0] = ChainedOpRule{1999, 70, 2, {1131, 1132, 0, 0}, 0};
    ws->chainedOps[1] = ChainedOpRule{1998, 68, 1, {1223, 0, 0, 0}, 1};
    ws->chainedOps[2] = ChainedOpRule{1997, 67, 1, {1164, 0, 0, 0}, 1};
    ws->singleNumericIndex = 1;
    ws->logFlags = 2;
    ws->declBufferSize = WS_DEFAULT_DECL_BUFFER;
    ws->procLocalsLimit = WS_DEFAULT_PROC_LOCALS;
    ws->compilerSetting20 = 20;
    ws->missingEqual = 1.0;
    ws->missingSecond = 0.0;
    ws->imagTol = WS_DEFAULT_IMAG_TOL;
    ws->complexChar = 'i';
    std::strcpy(ws->missingPrint, ".");
    ws->complexNumbers = 1;
    ws->lineNumbers = 1;
    ws->stackSize = WS_INITIAL_STACK;
    ws->sysstate23 = 15;
    ws->userLib = 1;
    ws->orvexLib = 1;
    ws->libraryStamp = 1.0;
    ws->symbolCapacity = WS_INITIAL_SYMBOLS;
    ws->transtrack = 1;
    ws->lpWidth = WS_DEFAULT_LPWIDTH;
    ws->pagingGuard = WS_PAGING_GUARD;
    ws->datFmtVersion = WS_DEFAULT_DAT_FMT;
    ws->screenOn = 1;
    ws->signedZeros = 1;
    ws->filePermissions = 0666;
    ws->baseYear = WS_DEFAULT_BASE_YEAR;
    ws->coreleft = WS_DEFAULT_CORELEFT;
    ws->printFormat[0] = PF_MATRIX;
    ws->printFormat[1] = PF_STRING;
    ws->printFormat[2] = PF_STRING;
    ws->mulPanelWidth = WS_DEFAULT_MUL_PANEL_WIDTH;
    ws->mulBlockCols = WS_DEFAULT_MUL_BLOCK_COLS;
    ws->mulBlockDepth = WS_DEFAULT_MUL_BLOCK_DEPTH;
    ws->mathThreads = engDefaultMathThreads;
    ws->mathThreadsInTask = 1;
    ws->taskThreads = engDefaultTaskThreads;
    ws->taskThreadCap = -1;
    ws->affinity = 0;
    ws->make = 1;
}

// Builds "<ORVEX25_CFG>/orvex.cfg" or "<home>orvex.cfg"; false when it does not fit.
bool configPath(char* out) {
    char folder[ENG_PATH_LEN];
    const char* env = std::getenv(configKeyTable[CFG_KEY_COUNT]);
    if (env && *env) {
        if (std::strlen(env) >= sizeof folder - 1) return false;
        std::strcpy(folder, env);
        engPathToNative(folder);
        engPathAddSeparator(folder);
    } else {
        engCopyHome(folder);
    }
    int n = std::snprintf(out, ENG_PATH_LEN, "%s%s", folder, configKeyTable[CFG_KEY_COUNT + 1]);
    return n > 0 && n < ENG_PATH_LEN;
}

// Frees everything a workspace owns; safe on a partly initialised one.
void wsRelease(Workspace* ws) {
    if (ws->cleanupHandlers) {
        tbbAddressHashClear(ws->cleanupHandlers);
        tbbAddressHashFree(ws->cleanupHandlers);
        ws->cleanupHandlers = nullptr;
    }
    srcFileTableFree(ws->sourceFiles);
    ws->sourceFiles = nullptr;
    dfRegistryFree(ws);
    dbReleaseOwner(ws);
    wsPrinterRelease(ws);
    if (ws->tempFile) {
        std::fclose(ws->tempFile);
        ws->tempFile = nullptr;
        if (ws->tempFileName[0]) unlink(ws->tempFileName);
    }
    if (ws->currentErrorFile[0]) unlink(ws->currentErrorFile);
    libIndexFree(ws);
    wsStructDefsFree(ws);
    structDefTableFree(&ws->publishedStructDefs);
    std::free(ws->libraries);
    std::free(ws->srcPath);
    std::free(ws->srcPathConfigured);
    std::free(ws->includeDirs);
    std::free(ws->extraLibPath);
    std::free(ws->extraLibPathConfigured);
    std::free(ws->libSiblingSources);
    std::free(ws->packageDir);
    std::free(ws->symbols);
    std::free(ws->values);
}

void wsDestroy(Workspace* ws) {
    engLockDestroy(&ws->libraryLock);
    engLockDestroy(&ws->libIndexLock);
    engLockDestroy(&ws->structLock);
    ws->filesMutex.~mutex();
    std::free(ws);
}

Workspace* wsAllocate() {
    void* mem = std::calloc(1, sizeof(Workspace));
    if (!mem) return nullptr;
    Workspace* ws = static_cast<Workspace*>(mem);
    new (&ws->filesMutex) std::mutex();
    engLockInit(&ws->libraryLock);
    engLockInit(&ws->libIndexLock);
    engLockInit(&ws->structLock);
    return ws;
}

WorkspaceHandle* createWorkspace(const char* name) {
    auto* wh = static_cast<WorkspaceHandle*>(std::calloc(1, sizeof(WorkspaceHandle)));
    if (!wh) {
        engSetError(ERR_NOMEM);
        return nullptr;
    }
    auto* body = static_cast<WorkspaceBody*>(std::calloc(1, sizeof(WorkspaceBody)));
    Workspace* ws = body ? wsAllocate() : nullptr;
    if (!ws) {
        std::free(body);
        std::free(wh);
        engSetError(ERR_NOMEM);
        return nullptr;
    }
    new (&body->stopFlag) std::atomic<int32_t>(0);
    body->ws = ws;
    engLockInit(&wh->lock);
    wh->magic = WS_HANDLE_MAGIC;
    wh->body = body;
    std::snprintf(body->name, sizeof body->name, "%.1023s", name ? name : "");

    int32_t rc = wsInitialize(body);
    if (rc == 0) {
        rc = engHandleRegister(wh, WS_HANDLE_MAGIC, &body->stopFlag);
        if (rc) engSetError(rc);
    }
    if (rc != 0) {
        wsRelease(ws);
        wsDestroy(ws);
        std::free(body);
        engLockDestroy(&wh->lock);
        std::free(wh);
        return nullptr;
    }
    return wh;
}
} // namespace

void wsStdStreamSlot(Workspace* ws, const char* name, FILE* stream, int32_t slot) {
    FileHandleRecord& r = ws->files[slot];
    std::memset(&r, 0, sizeof r);
    r.kind = FILE_KIND_C_STREAM;
    r.state = FILE_STATE_STREAM;
    r.fp = stream;
    std::snprintf(r.name, sizeof r.name, "%s", name);
    r.openMode[0] = '\0';
}

int32_t wsInitialize(WorkspaceBody* body) {
    Workspace* ws = body->ws;
    setDefaults(ws);
    intr_plotclearlayout(ws, nullptr, 0);
    plotResetCanvasSize(ws);
    ws->serial = wsSerialCounter.fetch_add(1);
    ws->lruCapacity = WS_DEFAULT_LRU_CAPACITY;
    ws->lcgMultiplier = WS_LCG_MULTIPLIER;
    ws->lcgIncrement = WS_LCG_INCREMENT;
    ws->lcgSeed = uint32_t(std::time(nullptr));
    ws->printerDevice[0] = '\0'; // no device until one is configured: printing writes no stray file
    std::strcpy(ws->editor, "notepad");

    char path[ENG_PATH_LEN];
    if (!configPath(path)) {
        mtengLog(486, CONFIG_DETAIL);
        engSetError(ERR_CHARACTER_ARGUMENT_TOO_LONG);
        return 486;
    }
    if (int32_t rc = read_config_file(path, ws)) {
        mtengLog(rc, CONFIG_DETAIL);
        engSetError(rc);
        return rc;
    }
    if (const char* ca = std::getenv("ORVEX_CA_BUNDLE"))
        std::snprintf(ws->caBundle, sizeof ws->caBundle, "%.1023s", ca);
    engImagTolerance.store(ws->imagTol);
    ws->compilerSettingA = 25;
    ws->compilerSettingB = 0;
    ws->compilerSettingC = 1;
    ws->make = 1;
    if (!getcwd(ws->currentDir, sizeof ws->currentDir)) ws->currentDir[0] = '\0';

    ws->symbolCount = 1;
    ws->symbols = static_cast<SymbolEntry*>(std::calloc(size_t(ws->symbolCapacity), sizeof(SymbolEntry)));
    ws->values = static_cast<SymbolValue*>(std::calloc(size_t(ws->symbolCapacity), sizeof(SymbolValue)));
    if (!ws->symbols || !ws->values) {
        std::free(ws->symbols);
        std::free(ws->values);
        ws->symbols = nullptr;
        ws->values = nullptr;
        mtengLog(30, CREATE_DETAIL);
        engSetError(ERR_NOMEM);
        return 30;
    }

    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "%p.err", (void*)ws);
    if (std::strlen(ws->errorFile) + std::strlen(suffix) >= sizeof ws->errorFile) {
        mtengLog(486, ws->errPath);
        engSetError(ERR_CHARACTER_ARGUMENT_TOO_LONG);
        return 486;
    }
    std::strcat(ws->errorFile, suffix);
    std::strcpy(ws->currentErrorFile, ws->errorFile);

    {
        std::lock_guard<std::mutex> g(ws->filesMutex);
        wsStdStreamSlot(ws, "__stdin__", stdin, 1);
        wsStdStreamSlot(ws, "__stdout__", stdout, 2);
        wsStdStreamSlot(ws, "__stderr__", stderr, 3);
    }
    ws->cleanupHandlers = tbbAddressHashCreate();
    ws->sourceFiles = srcFileTableCreate();
    if (dfRegistryCreate(ws) != 0 || !ws->cleanupHandlers || !ws->sourceFiles) {
        mtengLog(30, CREATE_DETAIL);
        engSetError(ERR_NOMEM);
        return 30;
    }
    return 0;
}

extern "C" WorkspaceHandle* ORVEX_CreateWorkspace(const char* name) {
    try {
        return createWorkspace(name);
    } catch (const std::bad_alloc&) {
        engSetError(ERR_NOMEM);
        return nullptr;
    }
}

namespace {

// A leak-checked build frees everything at exit too: what the process's end would take back
// whole is what its leak check reports.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool LEAVE_VALUES_AT_EXIT = false;
#else
constexpr bool LEAVE_VALUES_AT_EXIT = true;
#endif

// atExit: the values are not released one by one (the process's end takes its memory back whole).
void freeWorkspace(WorkspaceHandle* wh, bool atExit) {
    if (!wh) return;
    atExit = atExit && LEAVE_VALUES_AT_EXIT;
    if (engHoldsToken(wh)) { // the token's hold would outlive the lock
        engRecordBadHandle(ERR_LOCK_VIOLATION);
        return;
    }
    if (engWorkspaceEnter(wh, EngLockMode::Exclusive) != 0) return; // 495 recorded, handle left alone
    wh->magic = PROG_HANDLE_FREED;
    Workspace* ws = wh->body->ws;
    engDeleteUsedFileList(ws);
    intr_plotclearlayout(ws, nullptr, 0);
    plotResetCanvasSize(ws);
    if (atExit) {
        wsClearServices(ws); // connections and cleanup handlers
        wsCloseFiles(ws, nullptr);
    } else {
        wsNew(ws); // runs the cleanup handlers, closes the files and releases every symbol's value
    }
    wsRelease(ws);
    wsDestroy(ws);
    std::free(wh->body);
    wh->body = nullptr;
    engWorkspaceLeave(wh);
    engHandleRetire(wh); // waits for threads that were let in before the free
    engLockDestroy(&wh->lock);
    std::free(wh);
}

} // namespace

extern "C" void ORVEX_FreeWorkspace(WorkspaceHandle* wh) { freeWorkspace(wh, false); }

extern "C" void ORVEX_FreeWorkspaceAtExit(WorkspaceHandle* wh) { freeWorkspace(wh, true); }

extern "C" void ORVEX_EndWithoutWaiting(int32_t status) { detachedEndWithoutWaiting(status); }
