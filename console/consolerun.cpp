// Program files for the console: the search along src_path, the translator's temporary file and
// the run of the held program. Not the argument walk or the prompt loop.
#include "consolerun.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "consolestate.h"
#include "engine/consoleapi.h"
#include "engine/orvex.h"

bool consoleIsCompiledName(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot && strcasecmp(dot, CONSOLE_COMPILED_EXT) == 0;
}

bool consoleIsProgramFile(const char* name) {
    // The source suffixes the tools open as programs, then the compiled one.
    static const char* const PROGRAM_EXTS[] = {".src", ".sdf", ".dec", ".ovs", ".v", ".prg", ".ext", ".e"};
    struct stat st{};
    if (::stat(name, &st) != 0) return false;
    if (consoleIsCompiledName(name)) return true;
    const char* dot = std::strrchr(name, '.');
    if (!dot) return false;
    for (const char* ext : PROGRAM_EXTS)
        if (strcasecmp(dot, ext) == 0) return true;
    return false;
}

int32_t consoleTransTempName(WorkspaceHandle* wh, char* dest, int32_t size) {
    return consoleTempFile(wh, dest, size, CONSOLE_TRANS_PREFIX);
}

int32_t consoleTranslateFile(const char* out, const char* in) { return dataloopTranslateFile(out, in); }

bool consoleTranslateIfOn(WorkspaceHandle* wh, const char* source, char* temp, int32_t size) {
    temp[0] = '\0';
    ConsoleSettings settings{};
    if (consoleReadSettings(wh, &settings) != 0 || !settings.translator) return true;
    if (consoleTransTempName(wh, temp, size)) {
        ORVEX_WriteError("Cannot create translator tmp file\n");
        return false;
    }
    if (consoleTranslateFile(temp, source)) {
        // The translation's errors have been reported; a half-translated file is not run.
        unlink(temp);
        temp[0] = '\0';
        char text[CONSOLE_PATH_LEN + 32];
        std::snprintf(text, sizeof text, "File translation error: %s\n", source);
        ORVEX_WriteError(text);
        return false;
    }
    return true;
}

ProgramHandle* consoleLoadCompiled(WorkspaceHandle* wh, const char* path) {
    ProgramHandle* ph = ORVEX_LoadCompiledFile(wh, path);
    if (!ph) {
        char text[CONSOLE_PATH_LEN + 64];
        char reason[256] = "";
        ORVEX_ErrorText(reason, ORVEX_GetError());
        std::snprintf(text, sizeof text, "%s: %s\n", path, reason);
        ORVEX_WriteError(text);
    }
    return ph;
}

int32_t consoleRunHeld() {
    int32_t r;
    if (consoleState.profiled) {
        char name[CONSOLE_PATH_LEN];
        FILE* f = openCollectorFile(consoleState.workspace, name, sizeof name);
        r = ORVEX_ExecuteProfiled(consoleState.held, f); // 566 without a file: the program does not run
        if (f) closeCollectorFile(f, name);
    } else {
        r = ORVEX_Execute(consoleState.held);
    }
    ORVEX_ClearStopAll();
    return r;
}
