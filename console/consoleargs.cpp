// The command-line walk of torvex: flags take effect where they stand, every other argument is a
// program run at once, -e runs an expression; -x turns failures into exit statuses.
#include "consoleargs.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "consoleforms.h"
#include "consolehooks.h"
#include "consolerun.h"
#include "consolestate.h"
#include "engine/consoleapi.h"
#include "engine/orvex.h"
#include "engine/exitstatus.h"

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
    "                      # folder orvex-<user id> of the temporary folder (TEMP, TMPDIR,\n",
    "                      # /tmp) when err_path is empty; ### is the processID. Error\n",
    "                      # output is appended to it.\n",
    "\n",
    "   -L logfile         # As -l, the log file started afresh.\n",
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
    "   --help             # Print the interactive commands and this text.\n",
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

// The end of a run that only tells its usage, on standard output: for --help (no option) the
// interactive commands' help and the usage, status 0; for a lone "-" the usage alone, status
// EXIT_USAGE; for a flag letter it does not know, that option named on standard error, then the
// help and the usage, status EXIT_USAGE. An unknown long option is named with the usage on
// standard error.
[[noreturn]] void usageExit(const char* program, const char* badOption = nullptr) {
    const bool lone = badOption && std::strcmp(badOption, "-") == 0;
    const bool longOption = badOption && std::strncmp(badOption, "--", 2) == 0;
    FILE* to = longOption ? stderr : stdout;
    if (badOption && !lone) {
        const char* slash = std::strrchr(program, '/');
        std::fprintf(stderr, "%s: unknown option %s\n", slash ? slash + 1 : program, badOption);
        std::fflush(stderr);
    }
    if (!lone && !longOption) consolePrintHelp();
    for (const char* line : USAGE_TEXT) std::fputs(line, to);
    std::fflush(to);
    ORVEX_Shutdown();
    ORVEX_GlobalFree();
    std::_Exit(badOption ? EXIT_USAGE : 0);
}

void requestExit(const WalkOptions& o, int32_t code) {
    if (o.exitCodes) consoleRequestExit(consoleState.workspace, code);
}

void exitIfRequested() {
    int32_t code = 0;
    if (consoleExitRequested(consoleState.workspace, &code)) consoleExit(code);
}

bool translatorOn() {
    ConsoleSettings s{};
    return consoleReadSettings(consoleState.workspace, &s) == 0 && s.translator;
}

void setTranslator(int32_t on) {
    ConsoleSettings s{};
    if (consoleReadSettings(consoleState.workspace, &s) != 0) return;
    s.translator = on;
    consoleWriteSettings(consoleState.workspace, &s);
}

// Runs the held program when there is one; otherwise holds an empty program. The codes 15 and 7.
void runOrReport(const WalkOptions& o, ProgramHandle* ph) {
    if (!ph) {
        consoleHoldEmpty();
        requestExit(o, EXIT_COMPILE_FAILED);
        return;
    }
    consoleHold(ph);
    const RunWriteCheck writes;
    const int32_t r = consoleRunHeld();
    if (!consoleOutputCheck()) { // the run was stopped: what it wrote is lost
        requestExit(o, EXIT_RUN_FAILED);
        return;
    }
    if (writes.lostWrites() || writes.errorsReported()) requestExit(o, EXIT_RUN_FAILED);
    if (r == 0) return;
    char text[ORVEX_ERROR_TEXT_LEN];
    std::printf("%s\n", ORVEX_ErrorText(text, r));
    if (!consoleRunSucceeded(r)) requestExit(o, EXIT_RUN_FAILED); // end and stop have succeeded
}

void tooLong(const char* what, const char* arg) {
    char text[256];
    std::snprintf(text, sizeof text, "%s too long: %.40s...\n", what, arg);
    ORVEX_WriteError(text);
}

void logRefused(const char* name) {
    char text[CONSOLE_PATH_LEN + 64];
    std::snprintf(text, sizeof text, "Program file not used as log file: %s\n", name);
    ORVEX_WriteError(text);
}

// -L empties the log rather than deleting it, so a link or another user's file is left alone.
void startLogAfresh(const char* name) {
    struct stat st{};
    if (::lstat(name, &st) != 0) return; // nothing to empty; the first error creates it
    if (FILE* f = consoleOpenLogFile(name, true)) std::fclose(f);
}

void runExpression(const WalkOptions& o, const char* expr) {
    consoleHold(nullptr);
    if (std::strlen(expr) >= size_t(CONSOLE_EXPR_LEN)) {
        tooLong("Expression", expr);
        runOrReport(o, nullptr);
    } else {
        runOrReport(o, ORVEX_CompileString(consoleState.workspace, expr, 0, 0));
    }
    exitIfRequested();
}

void runProgramArgument(const WalkOptions& o, const char* arg) {
    char name[CONSOLE_ARG_LEN];
    if (std::strlen(arg) >= sizeof name) {
        tooLong("Program name", arg);
        runOrReport(o, nullptr);
        exitIfRequested();
        return;
    }
    std::strcpy(name, arg);
    if (o.jobInfo && !o.interactive) logJobHeader(name);

    if (consoleIsCompiledName(name)) {
        if (!consoleFindSourceFile(consoleState.workspace, name, sizeof name)) {
            char text[CONSOLE_ARG_LEN + 32];
            std::snprintf(text, sizeof text, "File not found: %s\n", name);
            ORVEX_WriteError(text);
            requestExit(o, EXIT_COMPILE_FAILED);
            exitIfRequested();
            return;
        }
        consoleHold(nullptr);
        runOrReport(o, consoleLoadCompiled(consoleState.workspace, name));
        exitIfRequested();
        return; // a compiled program stays held
    }

    char temp[CONSOLE_ARG_LEN] = "";
    const char* file = name;
    if (translatorOn()) {
        char found[CONSOLE_ARG_LEN];
        std::strcpy(found, name);
        consoleFindSourceFile(consoleState.workspace, found, sizeof found);
        bool failed = consoleTransTempName(consoleState.workspace, temp, sizeof temp) != 0;
        if (failed) ORVEX_WriteError("Cannot create translator tmp file\n");
        else failed = consoleTranslateFile(temp, found) != 0;
        if (failed) {
            // A half-translated file is never compiled.
            if (temp[0]) unlink(temp);
            char text[CONSOLE_ARG_LEN + 32];
            std::snprintf(text, sizeof text, "File translation error: %s\n", found);
            ORVEX_WriteError(text);
            requestExit(o, EXIT_TRANSLATE_FAILED);
            exitIfRequested();
            return;
        }
        file = temp;
    }
    consoleHold(nullptr);
    runOrReport(o, ORVEX_CompileFile(consoleState.workspace, file, 0, 0));
    if (temp[0]) unlink(temp);
    consoleHold(nullptr); // a source program is not held after its run
    exitIfRequested();
}

} // namespace

void consolePrintUsage() {
    for (const char* line : USAGE_TEXT) std::fputs(line, stdout);
}

void consolePrintHelp() {
    for (const char* line : HELP_TEXT) std::fputs(line, stdout);
}

int32_t consoleParseArgs(int argc, char** argv) {
    WalkOptions o;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-') {
            runProgramArgument(o, arg);
            continue;
        }
        if (arg[1] == '\0') usageExit(argv[0], arg);
        if (std::strcmp(arg, "--help") == 0) usageExit(argv[0]);
        for (const char* p = arg + 1; *p; ++p) {
            switch (*p) {
            case 'l':
            case 'L':
                if (i + 1 < argc && consoleIsProgramFile(argv[i + 1])) {
                    logRefused(argv[i + 1]); // a program is never its log: it stays to be run
                } else if (i + 1 < argc) {
                    const char* name = argv[++i];
                    if (std::strlen(name) >= size_t(CONSOLE_PATH_LEN)) {
                        tooLong("Log file name", name); // the log stays where it was
                        break;
                    }
                    std::strcpy(consoleState.batchLogName, name);
                    if (*p == 'L') startLogAfresh(name);
                }
                break;
            case 'e':
                if (i + 1 < argc) runExpression(o, argv[++i]);
                break;
            case 'b':
            case 'B': o.interactive = 0; break;
            case 'x': o.exitCodes = 1; break;
            case 'T': setTranslator(1); break;
            case 't': setTranslator(0); break;
            case 'v':
            case 'o': break;
            case 'n':
                if (p[1] == 'b') ++p;
                else if (p[1] == 'j') {
                    o.jobInfo = 0;
                    ++p;
                } else usageExit(argv[0], arg);
                break;
            default: usageExit(argv[0], arg);
            }
        }
    }
    if (!o.interactive) { // the files' buffered rests, while a lost one can still be named and fail the batch
        if (batchCloseFiles(consoleState.workspace)) requestExit(o, EXIT_RUN_FAILED);
        exitIfRequested();
    }
    return o.interactive;
}
