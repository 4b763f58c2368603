// Process-wide set-up: the default hooks, hook setters and getters, the home folder, the
// numeric constants and the small entry points of the interface.
#include "engine/enginesetup.h"

#include <bit>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <unistd.h>

#include "values/blockalloc.h"
#include "values/lentblocks.h"
#include "state/enginelog.h"
#include "base/errortable.h"
#include "engine/engineerror.h"
#include "base/enginepaths.h"
#include "base/paths.h"
#include "base/globallocks.h"
#include "core/errors.h"
#include "engine/handles.h"
#include "graphics/bridgehost.h"
#include "engine/orvex.h"
#include "state/threadslots.h"
#include "state/workspace.h"

double engNegInf;
double engPosInf;
double engNegNaN;
double engPosNaN;
double engMaxValue;
double engMinValue;
double engLn10;
double engMissingValue;

static_assert(ENG_HOME_LEN == BRG_HOME_LEN, "the bridge copies the home folder into a buffer of its own size");

namespace {
constexpr uint64_t MISSING_VALUE_BITS = 0x7FFFFFFF00000000ull;


char homeFolder[ENG_HOME_LEN];       // guarded by homeMutex; ends with '/' once set
bool homeExplicit = false;
char homeVarName[ENG_HOMEVAR_LEN] = "ORVEXHOME25";
} // namespace

char* engStrCpyLocked(char* dest, const char* src, size_t destSize, std::mutex& m) {
    std::lock_guard<std::mutex> g(m);
    std::snprintf(dest, destSize, "%s", src);
    return dest;
}

char* engStrCatLocked(char* dest, const char* src, size_t destSize, std::mutex& m) {
    std::lock_guard<std::mutex> g(m);
    size_t n = std::strlen(dest);
    if (n < destSize) std::snprintf(dest + n, destSize - n, "%s", src);
    return dest;
}

size_t engStrLenLocked(const char* text, std::mutex& m) {
    std::lock_guard<std::mutex> g(m);
    return std::strlen(text);
}

void engInitConstants() {
    engNegInf = -std::numeric_limits<double>::infinity();
    engPosInf = std::numeric_limits<double>::infinity();
    engNegNaN = std::bit_cast<double>(0xFFF8000000000000ull);
    engPosNaN = std::bit_cast<double>(0x7FF8000000000000ull);
    engMaxValue = std::fmax(engPosInf, std::numeric_limits<double>::max());
    engMinValue = std::fmin(engNegInf, std::numeric_limits<double>::lowest());
    engLn10 = std::log(10.0);
    engMissingValue = std::bit_cast<double>(MISSING_VALUE_BITS);
}

int32_t engSetHome(const char* name, int32_t explicitly) {
    if (!name) name = "";
    size_t n = std::strlen(name);
    // A name that needs a separator appended must leave room for it.
    bool needsSep = n > 0 && name[n - 1] != '/';
    if (n >= size_t(ENG_HOME_LEN) || n + (needsSep ? 1 : 0) >= size_t(ENG_HOME_LEN)) {
        mtengLog(ERR_CHARACTER_ARGUMENT_TOO_LONG, name);
        engSetError(ERR_CHARACTER_ARGUMENT_TOO_LONG);
        return ERR_CHARACTER_ARGUMENT_TOO_LONG;
    }
    std::lock_guard<std::mutex> g(homeMutex);
    // As given, byte for byte: the program's own folder or the system's may hold a backslash.
    std::memcpy(homeFolder, name, n + 1);
    engPathAddSeparator(homeFolder);
    pathSetHomeFolder(homeFolder);
    if (explicitly) homeExplicit = true;
    return 0;
}

bool engHomeSetExplicitly() {
    std::lock_guard<std::mutex> g(homeMutex);
    return homeExplicit;
}

char* engCopyHome(char* buffer) { return engStrCpyLocked(buffer, homeFolder, ENG_HOME_LEN, homeMutex); }

char* engCopyHomeVarName(char* buffer) {
    return engStrCpyLocked(buffer, homeVarName, ENG_HOMEVAR_LEN, homeMutex);
}

void engDeleteUsedFileList(Workspace* ws) {
    char name[ENG_PATH_LEN];
    int n = std::snprintf(name, sizeof name, "%sorvex_used.%d.%p", ws->tmpPath, int(getpid()), (void*)ws);
    if (n > 0 && n < int(sizeof name)) unlink(name);
}

extern "C" void ORVEX_IgnoreFileSizeSignal(void) { std::signal(SIGXFSZ, SIG_IGN); }

extern "C" int32_t ORVEX_GlobalInit(void) {
    ORVEX_IgnoreFileSizeSignal();
    char runFolder[ENG_PATH_LEN];
    engLogSetDefaults(engRunFilesDir(runFolder));
    // The global mutexes are static objects and the slots thread_local: nothing to create.
    ORVEX_SetOutputHook(engStdoutHook);
    ORVEX_SetErrorOutputHook(engStderrHook);
    ORVEX_SetInputStringHook(engStdinStringHook);
    bridgeSetHomeSource(engCopyHome); // brg is installed in the home folder
    return 0;
}

extern "C" int32_t ORVEX_GlobalFree(void) { return 0; }

extern "C" void ORVEX_SetOutputHook(OutputHook hook) { engThreadSlots().programOutput = hook; }
extern "C" void ORVEX_SetFlushOutputHook(FlushHook hook) { engThreadSlots().flushOutput = hook; }
extern "C" void ORVEX_SetErrorOutputHook(OutputHook hook) { engThreadSlots().errorOutput = hook; }
extern "C" void ORVEX_SetFmtErrorOutputHook(FormattedErrorHook hook) { engThreadSlots().formattedError = hook; }
extern "C" void ORVEX_SetInputStringHook(InputStringHook hook) { engThreadSlots().inputString = hook; }
extern "C" void ORVEX_SetInputCheckHook(InputCharHook hook) { engThreadSlots().inputCheck = hook; }
extern "C" void ORVEX_SetInputCharHook(InputCharHook hook) { engThreadSlots().inputChar = hook; }
extern "C" void ORVEX_SetInputCharWaitHook(InputCharHook hook) { engThreadSlots().inputCharWait = hook; }
extern "C" void ORVEX_SetCursorPositionHook(CursorHook hook) { engThreadSlots().cursorPosition = hook; }
extern "C" OutputHook ORVEX_GetOutputHook(void) { return engThreadSlots().programOutput; }
extern "C" OutputHook ORVEX_GetErrorOutputHook(void) { return engThreadSlots().errorOutput; }
extern "C" FormattedErrorHook ORVEX_GetFmtErrorOutputHook(void) { return engThreadSlots().formattedError; }

extern "C" void ORVEX_FormatErrorLine(const formatted_error* report, char* buffer, int64_t size) {
    if (buffer && size > 0) errWorkspaceLine(buffer, size_t(size), report);
}

extern "C" void ORVEX_WriteOutput(const char* text) {
    if (text) engPutOutput(text);
}

extern "C" void ORVEX_WriteError(const char* text) {
    if (text) engPutError(text);
}

extern "C" int32_t ORVEX_GetInputString(char* buffer, int32_t size) { return engGetInputString(buffer, size); }

extern "C" int32_t ORVEX_SetHome(const char* name) { return engSetHome(name, 1); }

extern "C" char* ORVEX_GetHome(char* buffer) { return buffer ? engCopyHome(buffer) : nullptr; }

extern "C" char* ORVEX_GetRunFilesFolder(char* buffer) { return buffer ? engRunFilesDir(buffer) : nullptr; }

extern "C" int32_t ORVEX_SetHomeVarName(const char* name) {
    if (!name) name = "";
    if (std::strlen(name) >= size_t(ENG_HOMEVAR_LEN)) {
        mtengLog(ERR_CHARACTER_ARGUMENT_TOO_LONG, name);
        engSetError(ERR_CHARACTER_ARGUMENT_TOO_LONG);
        return ERR_CHARACTER_ARGUMENT_TOO_LONG;
    }
    engStrCpyLocked(homeVarName, name, ENG_HOMEVAR_LEN, homeMutex);
    return 0;
}

extern "C" char* ORVEX_GetHomeVarName(char* buffer) { return buffer ? engCopyHomeVarName(buffer) : nullptr; }

extern "C" void ORVEX_SetWorkspaceName(WorkspaceHandle* wh, const char* name) {
    if (!name || !engHandlePin(wh, WS_HANDLE_MAGIC)) return;
    engStrCpyLocked(wh->body->name, name, WS_NAME_LEN, homeMutex);
    engHandleUnpin(wh);
}

extern "C" char* ORVEX_GetWorkspaceName(WorkspaceHandle* wh, char* buffer) {
    if (!buffer) return nullptr;
    buffer[0] = '\0';
    if (!engHandlePin(wh, WS_HANDLE_MAGIC)) return buffer;
    engStrCpyLocked(buffer, wh->body->name, WS_NAME_LEN, homeMutex);
    engHandleUnpin(wh);
    return buffer;
}

extern "C" double ORVEX_MissingValue(void) { return std::bit_cast<double>(MISSING_VALUE_BITS); }

extern "C" int32_t ORVEX_IsMissing(double x) {
    uint32_t top16 = uint32_t(std::bit_cast<uint64_t>(x) >> 48) & 0x7FFFu;
    return top16 > 0x7FF0u ? 1 : 0;
}

extern "C" int32_t ORVEX_MakeFullPath(char* path) {
    if (!path) return 1;
    return engPathMakeAbsolute(path);
}

extern "C" void ORVEX_PathToNative(char* path) {
    if (path) pathToNative(path);
}

extern "C" const char* ORVEX_PathListEntry(const char* list, char* entry, int32_t size) {
    if (!list || !entry || size <= 0) return nullptr;
    std::string text;
    const char* next = pathListEntry(list, text);
    std::snprintf(entry, size_t(size), "%s", text.c_str());
    return next;
}

extern "C" int32_t ORVEX_PathListQuote(const char* entry, char* out, int32_t size) {
    if (!entry || !out || size <= 0) return -1;
    const std::string text = pathListQuote(entry);
    if (text.size() >= size_t(size)) return -1;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return int32_t(text.size());
}

extern "C" void* ORVEX_Malloc(size_t size) {
    void* block = valBlockAlloc(size);
    lentBlockRecord(block, size);
    return block;
}

// A recorded block stays recorded under its new address and size; others are not recorded.
extern "C" void* ORVEX_Realloc(void* block, size_t size) {
    size_t old = 0;
    const bool lent = !block || lentBlockTake(block, &old);
    void* moved = std::realloc(block, size);
    if (lent && (moved || size != 0)) // a null result for size 0 means the block was freed
        lentBlockRecord(moved ? moved : block, moved ? size : old);
    return moved;
}

extern "C" void ORVEX_Exit(int32_t status) { std::exit(status); }
