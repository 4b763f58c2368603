// Engine initialisation and shutdown: thread-count defaults, the random stream, interrupt
// flags, constants, the home folder, the companion library and the default foreign libraries.
#include "engine/engineinit.h"
#include "random/rngstream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include <strings.h>
#include <sys/stat.h>

#include "values/blockalloc.h"
#include "state/enginelog.h"
#include "base/errortable.h"
#include "engine/engineerror.h"
#include "base/enginepaths.h"
#include "engine/enginesetup.h"
#include "engine/foreignlib.h"
#include "files/hdf5/h5reader.h"
#include "base/globallocks.h"
#include "state/interrupts.h"
#include "state/settings.h"
#include "engine/orvex.h"
#include "hashpool/taskpool.h"
#include "linalgkit/linalgkit.h"

// Brings the engine up and down under initMutex and answers queries about the kernel. A start
// settles the home folder, checks the companion library in it, loads the default foreign libraries
// and sets this flag last, so a failed start leaves it 0 and a later call goes through the steps
// again. Shutdown clears the flag but not the one of the random stream, so a restart in the same
// process continues with the existing stream and seed.
std::atomic<int32_t> engEngineInitialized{0};
// Both defaults are 1 until ORVEX_Initialize replaces them with the hardware's thread count.
int32_t engDefaultMathThreads = 1;
int32_t engDefaultTaskThreads = 1;
std::atomic<uint32_t> engRandomStreamSeed{0};
std::atomic<int32_t> engRandomStreamCreated{0};

namespace {
constexpr int32_t KERNEL_VERSION_MAJOR = 25;
constexpr int32_t KERNEL_VERSION_MINOR = 0;
constexpr int32_t KERNEL_VERSION_REVISION = 1;
constexpr int32_t KERNEL_TYPE = 0;

void queryThreadDefaults() {
    unsigned hw = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown; one thread is used then.
    int32_t n = hw > 0 ? int32_t(hw) : 1;
    engDefaultMathThreads = n;
    engDefaultTaskThreads = n;
}

// 0, or 488 / 85 / 489 for a companion library that is missing, not a file, or unusable.
int32_t checkCompanion(const char* path) {
    struct stat st{};
    // stat follows symbolic links, so a link to a regular file passes the type check below.
    if (stat(path, &st) != 0) return ERR_CANNOT_STAT_FILE;
    if (!S_ISREG(st.st_mode)) return ERR_INVALID_FILE_TYPE;
    if ((st.st_mode & (S_IRUSR | S_IXUSR)) == 0) return ERR_FILE_HAS_NO_EXECUTE;
    return 0;
}
} // namespace

extern "C" int32_t ORVEX_Initialize(void) {
    // The math kit's vector-math error mode is ignore-errors by construction of our loops.
    memManagerInit();
    lkStopIdlePool();
    tbb_pool_start_threads();
    queryThreadDefaults();
    engResetInterruptFlags();
    h5SetHomeSource(engCopyHome); // the HDF5 reader program is installed in the home folder

    // The steps above have no guard and run on each call, even one that then ends as already
    // initialised, so whatever is added there must bear repetition. From here on, one thread at a
    // time starts or stops the engine.
    std::lock_guard<std::mutex> g(initMutex);
    if (engEngineInitialized.load()) {
        mtengLog(ERR_ORVEX_ENGINE_ALREADY_INITIALIZED, nullptr);
        return ERR_ORVEX_ENGINE_ALREADY_INITIALIZED;
    }
    int32_t expected = 0;
    // The exchange succeeds only for the call that finds 0, so the stream is seeded once even when
    // an earlier start failed further down.
    if (engRandomStreamCreated.compare_exchange_strong(expected, 1)) { // once per process
        engRandomStreamSeed.store(uint32_t(std::time(nullptr)));
        rngInitGlobalStream(engRandomStreamSeed.load());
    }

    engInitConstants();

    // A home set explicitly wins, and the environment variable is then not read at all.
    if (!engHomeSetExplicitly()) {
        char var[ENG_HOMEVAR_LEN];
        engCopyHomeVarName(var);
        const char* value;
        {
            // homeMutex covers only the getenv call and is released before engSetHome runs.
            std::lock_guard<std::mutex> h(homeMutex);
            value = std::getenv(var);
        }
        if (!value) {
            mtengLog(ERR_CANNOT_DETERMINE_HOME_DIRECTORY, nullptr);
            return ERR_CANNOT_DETERMINE_HOME_DIRECTORY;
        }
        if (int32_t rc = engSetHome(value, 0)) return rc;
    }

    char companion[ENG_PATH_LEN];
    engCopyHome(companion);
    // Using >= keeps one byte for the terminator: the longest joined path that passes has
    // ENG_PATH_LEN - 1 characters.
    if (std::strlen(companion) + std::strlen(ENG_COMPANION_LIBRARY) >= sizeof companion) {
        mtengLog(ERR_CHARACTER_ARGUMENT_TOO_LONG, companion);
        return ERR_CHARACTER_ARGUMENT_TOO_LONG;
    }
    // No separator is added between the two parts, so one of them has to bring it.
    std::strcat(companion, ENG_COMPANION_LIBRARY);
    if (int32_t rc = checkCompanion(companion)) {
        // Releases the foreign libraries before returning, so a failed start holds none.
        dlibReleaseAll();
        mtengLog(rc, companion);
        return rc;
    }

    dlibLoadDefaults();
    engEngineInitialized.store(1);
    return 0; // libcurl is not loaded at start: its global state belongs to its first user
}

extern "C" void ORVEX_Shutdown(void) {
    std::lock_guard<std::mutex> g(initMutex);
    // Makes a second shutdown, or one without a completed start, do nothing.
    if (!engEngineInitialized.load()) return;
    engClearInterruptList();
    dlibReleaseAll();
    engEngineInitialized.store(0);
}

// Keys are compared without regard to case. answer must have room for ORVEX_PATH_LEN bytes, the
// bound given to the formatted answers. On an error it is left unwritten.
extern "C" int32_t ORVEX_GetKernelInfo(char* answer, const char* key) {
    if (!key || !answer) {
        engSetError(ERR_NULL_POINTER);
        return ERR_NULL_POINTER;
    }
    if (!*key) {
        engSetError(ERR_INVALID_NAME);
        return ERR_INVALID_NAME;
    }
    char var[ENG_HOMEVAR_LEN];
    engCopyHomeVarName(var);
    // The name of the home variable is itself a key, and it is tested first, so it would win over
    // a fixed key of the same name.
    if (strcasecmp(key, var) == 0) {
        engCopyHome(answer);
        return 0;
    }
    if (strcasecmp(key, "KERNEL_VERSION") == 0 || strcasecmp(key, "KERNEL_RELEASE") == 0) {
        // With the constants above this gives "25.0.1", for either key.
        std::snprintf(answer, ORVEX_PATH_LEN, "%d.%d.%d", KERNEL_VERSION_MAJOR, KERNEL_VERSION_MINOR,
                      KERNEL_VERSION_REVISION);
        return 0;
    }
    if (strcasecmp(key, "GUI_WORKING_DIR") == 0) {
        // Any setting other than 1 is answered as "last".
        std::snprintf(answer, ORVEX_PATH_LEN, "%s", engGuiWorkingDir.load() == 1 ? "cwd" : "last");
        return 0;
    }
    if (strcasecmp(key, "KERNEL_TYPE") == 0) {
        std::snprintf(answer, ORVEX_PATH_LEN, "%d", KERNEL_TYPE);
        return 0;
    }
    engSetError(ERR_INVALID_NAME);
    return ERR_INVALID_NAME;
}
