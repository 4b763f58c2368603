// The command-line walk of torvex: flags take effect where they stand, every other argument is a
// program run at once, -e runs an expression; -x turns failures into exit statuses.
#include "consoleargs.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "consoleforms.h"
#include "consolehooks.h"
#include "consolerun.h"
#include "consolestate.h"
#include "engine/orvex.h"
#include "state/threadslots.h"
#include "state/workspace.h"

namespace {

constexpr const char* const USAGE_TEXT[] = {
    "\n",
    "Command line syntax:\n",
    "\n",
    "   torvex flags program...\n",
    "\n",
    "   -b                 # Execute in batch mode and exit.\n",
    "\n",
    "   -x                 # If -b or -e is set, return exit code if\n",
    "                      # translator, compiler or executer fail.\n",
    "                      #    (3)        (7)         (15)\n",
    "\n",
    "   -l logfile         # Set name of command log file.\n",
    "                      # Default is orvex.log.### in the err_path folder, or in the\n",
    "                      # temporary folder (TEMP, TMPDIR, /tmp) when err_path is empty;\n",
    "                      # ### is the processID. Error output is appended to it.\n",
    "\n",
    "   -e expression      # Execute expression, not logged if in batch mode.\n",
    "\n",
    "   -nb                # Suppress sign-on banner, must be first argument.\n",
    "\n",
    "   -nj                # Suppress batch mode job info.\n",
    "\n",
    "   -T                 # Dataloop translator on.\n",
    "\n",
    "   -t                 # Dataloop translator off.\n",
    "\n",
    "   -o                 # Deprecated, same as -nb.\n",
    "\n",
};

constexpr const char* const HELP_TEXT[] = {
    "\n",
    "Interactive commands:\n",
    "\n",
    "   config             # Display configuration menu.\n",
    "\n",
    "   run program        # Execute program in file.\n",
    "\n",
    "   compile program    # Compile program to .ocg file.\n",
    "\n",
    "   debug program      # Execute program under debugger.\n",
    "\n",
    "   browse symbol      # Locate symbol in source and load file into editor.\n",
    "                      # Wildcards are supported for symbol name.\n",
    "\n",
    "   quit               # Exit ORVEX.\n",
    "\n",
};

struct WalkOptions {
    int32_t interactive = 1;
    int32_t exitCodes = 0;
    int32_t jobInfo = 1;
};

[[noreturn]] void usageExit(bool withHelp) {
    if (withHelp) consolePrintHelp();
    consolePrintUsage();
    std::fflush(stdout);
    ORVEX_Shutdown();
    ORVEX_GlobalFree();
    std::_Exit(EXIT_USAGE);
}

void requestExit(Workspace* ws, const WalkOptions& o, int32_t code) {
    if (o.exitCodes) {
        ws->exitRequest = 1;
        ws->exitCode = code;
    }
}

void exitIfRequested(Workspace* ws) {
    if (ws->exitRequest) consoleExit(ws->exitCode);
}

// Runs the held program when there is one; otherwise holds an empty program. The codes 15 and 7.
void runOrReport(Workspace* ws, const WalkOptions& o, ProgramHandle* ph) {
    if (!ph) {
        consoleHoldEmpty();
        requestExit(ws, o, EXIT_COMPILE_FAILED);
        return;
    }
    consoleHold(ph);
    const int32_t r = consoleRunHeld();
    if (!consoleOutputCheck()) { // the run was stopped: what it wrote is lost
        requestExit(ws, o, EXIT_RUN_FAILED);
        return;
    }
    if (r == 0) return;
    char text[ORVEX_ERROR_TEXT_LEN];
    std::printf("%s\n", ORVEX_ErrorText(text, r));
    if (!consoleRunSucceeded(r)) requestExit(ws, o, EXIT_RUN_FAILED); // end and stop have succeeded
}

void tooLong(const char* what, const char* arg) {
    char text[256];
    std::snprintf(text, sizeof text, "%s too long: %.40s...\n", what, arg);
    engPutError(text);
}

void runExpression(Workspace* ws, const WalkOptions& o, const char* expr) {
    consoleHold(nullptr);
    if (std::strlen(expr) >= size_t(CONSOLE_EXPR_LEN)) {
        tooLong("Expression", expr);
        runOrReport(ws, o, nullptr);
    } else {
        runOrReport(ws, o, ORVEX_CompileString(consoleState.workspace, expr, 0, 0));
    }
    exitIfRequested(ws);
}

void runProgramArgument(Workspace* ws, const WalkOptions& o, const char* arg) {
    char name[CONSOLE_ARG_LEN];
    if (std::strlen(arg) >= sizeof name) {
        tooLong("Program name", arg);
        runOrReport(ws, o, nullptr);
        exitIfRequested(ws);
        return;
    }
    std::strcpy(name, arg);
    if (o.jobInfo && !o.interactive) logJobHeader(ws, name);

    if (consoleIsCompiledName(name)) {
        if (!consoleFindOnSrcPath(ws, name, sizeof name)) {
            char text[CONSOLE_ARG_LEN + 32];
            std::snprintf(text, sizeof text, "File not found: %s\n", name);
            engPutError(text);
            return;
        }
        consoleHold(nullptr);
        runOrReport(ws, o, consoleLoadCompiled(consoleState.workspace, name));
        exitIfRequested(ws);
        return; // a compiled program stays held
    }

    char temp[CONSOLE_ARG_LEN] = "";
    const char* file = name;
    if (ws->translator) {
        char found[CONSOLE_ARG_LEN];
        std::strcpy(found, name);
        consoleFindOnSrcPath(ws, found, sizeof found);
        bool failed = consoleTransTempName(ws, temp, sizeof temp) != 0;
        if (failed) engPutError("Cannot create translator tmp file\n");
        else failed = consoleTranslateFile(temp, found) != 0;
        if (failed) {
            // A half-translated file is never compiled.
            if (temp[0]) unlink(temp);
            char text[CONSOLE_ARG_LEN + 32];
            std::snprintf(text, sizeof text, "File translation error: %s\n", found);
            engPutError(text);
            requestExit(ws, o, EXIT_TRANSLATE_FAILED);
            exitIfRequested(ws);
            return;
        }
        file = temp;
    }
    consoleHold(nullptr);
    runOrReport(ws, o, ORVEX_CompileFile(consoleState.workspace, file, 0, 0));
    if (temp[0]) unlink(temp);
    consoleHold(nullptr); // a source program is not held after its run
    exitIfRequested(ws);
}

} // namespace

void consolePrintUsage() {
    for (const char* line : USAGE_TEXT) std::fputs(line, stdout);
}

void consolePrintHelp() {
    for (const char* line : HELP_TEXT) std::fputs(line, stdout);
}

int32_t consoleParseArgs(int argc, char** argv, Workspace* ws) {
    WalkOptions o;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-') {
            runProgramArgument(ws, o, arg);
            continue;
        }
        if (arg[1] == '\0') usageExit(false);
        for (const char* p = arg + 1; *p; ++p) {
            switch (*p) {
            case 'l':
            case 'L':
                if (i + 1 < argc) {
                    const char* name = argv[++i];
                    if (std::strlen(name) >= size_t(CONSOLE_PATH_LEN)) {
                        tooLong("Log file name", name); // the log stays where it was
                        break;
                    }
                    std::strcpy(consoleState.batchLogName, name);
                    if (*p == 'L') unlink(consoleState.batchLogName);
                }
                break;
            case 'e':
                if (i + 1 < argc) runExpression(ws, o, argv[++i]);
                break;
            case 'b':
            case 'B': o.interactive = 0; break;
            case 'x': o.exitCodes = 1; break;
            case 'T': ws->translator = 1; break;
            case 't': ws->translator = 0; break;
            case 'v':
            case 'o': break;
            case 'n':
                if (p[1] == 'b') ++p;
                else if (p[1] == 'j') {
                    o.jobInfo = 0;
                    ++p;
                } else usageExit(true);
                break;
            default: usageExit(true);
            }
        }
    }
    return o.interactive;
}
