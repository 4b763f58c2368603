// The interactive command loop of torvex: prompt, read, join continued lines, dispatch.
// Reads standard input directly; programs read it through the input hooks.
#include "commandloop.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <poll.h>
#include <unistd.h>

#include "browse.h"
#include "configmenu.h"
#include "consoleargs.h"
#include "consolegraphs.h"
#include "debugger.h"
#include "consolerun.h"
#include "consolestate.h"
#include "engine/consoleapi.h"
#include "engine/exitstatus.h"
#include "engine/orvex.h"

namespace {

constexpr const char* PROMPT = "(orvex) ";
constexpr const char* CONTINUE_PROMPT = "> ";

enum class ReadResult { Line, EndOfInput, Interrupted, TooLong };

constexpr int GRAPH_EVENT_POLL_MS = 50; // how long the prompt waits for input between graph events

// While graph windows are open, their events are handled until input arrives (or what stdin's
// buffer already holds: glibc's read pointers say so).
void waitForInput() {
    if (!consoleGraphsLoaded() || !isatty(STDIN_FILENO)) return;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    while (!consoleState.interrupt.load() && stdin->_IO_read_ptr >= stdin->_IO_read_end) {
        consoleProcessGraphEvents();
        if (poll(&p, 1, GRAPH_EVENT_POLL_MS) != 0) return; // input, end of input, or an error for fgets to see
    }
}

// One whole line (without its newline), read in pieces; a line longer than the command limit is
// read to its end and refused.
ReadResult readLine(std::string& line) {
    line.clear();
    char piece[CONSOLE_LINE_LEN];
    bool tooLong = false;
    for (;;) {
        waitForInput();
        if (!std::fgets(piece, sizeof piece, stdin)) {
            const bool interrupted = std::ferror(stdin) && errno == EINTR;
            std::clearerr(stdin);
            if (consoleState.interrupt.load() || interrupted) return ReadResult::Interrupted;
            if (line.empty() && !tooLong) return ReadResult::EndOfInput;
            break; // a last line without a newline
        }
        if (consoleState.interrupt.load()) return ReadResult::Interrupted;
        size_t n = std::strlen(piece);
        const bool complete = n > 0 && piece[n - 1] == '\n';
        if (complete) --n;
        if (!tooLong) {
            if (line.size() + n > CONSOLE_COMMAND_MAX) {
                tooLong = true;
                line.clear();
            } else {
                line.append(piece, n);
            }
        }
        if (complete) break;
    }
    return tooLong ? ReadResult::TooLong : ReadResult::Line;
}

void printErrorText(int32_t r) {
    char text[ORVEX_ERROR_TEXT_LEN];
    std::printf("%s\n", ORVEX_ErrorText(text, r));
}

// The user's end of the session: the files' buffered rests are written while a lost one can be
// named (a warning), and fails the exit status as a batch's does.
[[noreturn]] void quitSession() {
    consoleExit(batchCloseFiles(consoleState.workspace) ? EXIT_RUN_FAILED : 0);
}

void exitIfRequested() {
    int32_t code = 0;
    if (consoleExitRequested(consoleState.workspace, &code)) consoleExit(code);
}

void runStatement(const std::string& command) {
    consoleHold(nullptr);
    ProgramHandle* ph = ORVEX_CompileString(consoleState.workspace, command.c_str(), 0, 0);
    if (!ph) {
        consoleHoldEmpty();
        std::printf("Compile error for command: \"%s\"\n", command.c_str());
        return;
    }
    consoleHold(ph);
    const int32_t r = consoleRunHeld();
    if (r == ERR_USER_INTERRUPT) std::printf("Command interrupted: \"%s\"\n", command.c_str());
    else if (r == ERR_PROGRAM_EXECUTE_FAILED) std::printf("Execute error for command: \"%s\"\n", command.c_str());
    else if (r) printErrorText(r);
    exitIfRequested();
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The file name of "run name;": without the blanks around it and the statement's ";".
std::string statementFileName(const char* arg) {
    while (isBlank(*arg)) ++arg;
    std::string name(arg);
    while (!name.empty() && isBlank(name.back())) name.pop_back();
    if (!name.empty() && name.back() == ';') name.pop_back();
    while (!name.empty() && isBlank(name.back())) name.pop_back();
    return name;
}

void runFileCommand(const char* arg) {
    WorkspaceHandle* wh = consoleState.workspace;
    const std::string given = statementFileName(arg);
    char name[CONSOLE_PATH_LEN];
    if (given.size() >= sizeof name) {
        ORVEX_WriteError("File name too long\n");
        return;
    }
    std::strcpy(name, given.c_str());
    if (!consoleFindSourceFile(wh, name, sizeof name)) {
        char text[CONSOLE_PATH_LEN + 32];
        std::snprintf(text, sizeof text, "File not found: %s\n", name);
        ORVEX_WriteError(text);
        return;
    }
    if (consoleIsCompiledName(name)) {
        consoleHold(nullptr);
        ProgramHandle* ph = consoleLoadCompiled(consoleState.workspace, name);
        if (!ph) {
            consoleHoldEmpty();
            return;
        }
        consoleHold(ph);
        const int32_t r = consoleRunHeld();
        if (r) printErrorText(r);
        exitIfRequested();
        return;
    }
    consoleHold(nullptr);
    char temp[CONSOLE_PATH_LEN];
    if (!consoleTranslateIfOn(wh, name, temp, sizeof temp)) {
        consoleHoldEmpty();
        return;
    }
    const char* file = temp[0] ? temp : name;
    ProgramHandle* ph = ORVEX_CompileFile(consoleState.workspace, file, 0, 0);
    if (ph) {
        consoleHold(ph);
        consoleRunHeld(); // run errors have been reported through the error hook
    } else {
        consoleHoldEmpty();
    }
    if (temp[0]) unlink(temp);
    exitIfRequested();
}

// The menus switch a copy of the settings; the copy goes back when they are left.
void configCommand() {
    ConsoleSettings settings{};
    if (consoleReadSettings(consoleState.workspace, &settings) != 0) return;
    configMenu(&settings);
    consoleWriteSettings(consoleState.workspace, &settings);
}

bool hasPrefix(const std::string& s, const char* prefix) {
    return strncasecmp(s.c_str(), prefix, std::strlen(prefix)) == 0;
}

void dispatch(const std::string& command) {
    const char* c = command.c_str();
    if (strcasecmp(c, "config") == 0) configCommand();
    else if (hasPrefix(command, "run ")) runFileCommand(c + 4);
    else if (strcasecmp(c, "quit") == 0) quitSession();
    else if (hasPrefix(command, "debug ")) {
        consoleDebug(c + 6);
        exitIfRequested();
    }
    else if (strcasecmp(c, "browse") == 0) consoleBrowse("", consoleState.held);
    else if (hasPrefix(command, "browse ")) consoleBrowse(c + 7, consoleState.held);
    else if (command == "?") {
        consolePrintHelp();
        consolePrintUsage();
    } else if (!command.empty()) runStatement(command);
}

} // namespace

bool consoleLineContinues(std::string& line) {
    if (line.size() < 2) return false;
    const char last = line.back();
    if (last == '\\') {
        line.pop_back();
        return true;
    }
    return last == ';' || last == ',';
}

void consoleCommandLoop() {
    consoleHoldEmpty();
    std::string command;
    std::string line;
    for (;;) {
        // Cleared before the prompt is shown, so that a Ctrl+C that follows the prompt is kept.
        consoleState.interrupt.store(0);
        consoleClearInterrupts();
        ORVEX_WriteOutput(command.empty() ? PROMPT : CONTINUE_PROMPT);
        std::fflush(stdout);
        const ReadResult rr = readLine(line);
        if (rr == ReadResult::Interrupted) {
            // Ctrl+C at the prompt only redraws it; the stop request it made must not end the next command.
            ORVEX_ClearStopAll();
            consoleState.interrupt.store(0);
            ORVEX_WriteOutput("\n");
            continue;
        }
        if (rr == ReadResult::EndOfInput) {
            ORVEX_WriteOutput("\n");
            if (!command.empty()) dispatch(command); // a continued command is complete at the end
            quitSession(); // then end of input is quit
        }
        if (rr == ReadResult::TooLong) {
            std::printf("Command longer than %zu characters, ignored.\n", CONSOLE_COMMAND_MAX);
            command.clear();
            continue;
        }
        const bool continues = consoleLineContinues(line);
        if (command.size() + line.size() > CONSOLE_COMMAND_MAX) {
            std::printf("Command longer than %zu characters, ignored.\n", CONSOLE_COMMAND_MAX);
            command.clear();
            continue;
        }
        command += line;
        if (continues) continue;
        dispatch(command);
        command.clear();
    }
}
