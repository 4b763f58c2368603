// Program files for the console: the search along src_path, the translator's temporary file and
// the run of the held program. Not the argument walk or the prompt loop.
#include "consolerun.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "compiler/srcpaths.h"
#include "consolestate.h"
#include "core/tempfiles.h"
#include "engine/orvex.h"
#include "state/threadslots.h"
#include "state/workspace.h"

bool consoleFindOnSrcPath(const Workspace* ws, char* name, int32_t size) {
    char path[SRCPATH_BUF];
    if (!name[0] || std::strlen(name) >= sizeof path) return false;
    std::strcpy(path, name);
    if (!findFileOnPath(ws ? ws->srcPath : nullptr, path)) return false;
    if (std::strlen(path) >= size_t(size)) return false;
    std::strcpy(name, path);
    return true;
}

bool consoleIsCompiledName(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot && strcasecmp(dot, CONSOLE_COMPILED_EXT) == 0;
}

int32_t consoleTransTempName(const Workspace* ws, char* dest, int32_t size) {
    return tempFileName(dest, size_t(size), ws ? ws->tmpPath : nullptr, CONSOLE_TRANS_PREFIX, nullptr) ? 1 : 0;
}

// The dataloop translator is not part of this build yet: every translation fails with a
// message, so that no half-translated file is ever compiled.
int32_t consoleTranslateFile(const char* out, const char* in) {
    (void)out;
    char text[CONSOLE_PATH_LEN + 64];
    std::snprintf(text, sizeof text, "Dataloop translator not available: %s\n", in);
    engPutError(text);
    return 1;
}

// Compiled program files cannot be loaded by this build yet.
ProgramHandle* consoleLoadCompiled(WorkspaceHandle* wh, const char* path) {
    (void)wh;
    char text[CONSOLE_PATH_LEN + 64];
    std::snprintf(text, sizeof text, "Compiled program files cannot be loaded yet: %s\n", path);
    engPutError(text);
    return nullptr;
}

int32_t consoleRunHeld() {
    int32_t r = ORVEX_Execute(consoleState.held);
    ORVEX_ClearStopAll();
    return r;
}
