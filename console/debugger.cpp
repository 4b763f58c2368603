// The debug command: compiles the program, starts a debug run and reads debugger commands at
// "(DEBUG [n] <command>) " until the program ends or the user quits. Writes to standard output
// and reads standard input directly.
#include "debugger.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "browse.h"
#include "consolerun.h"
#include "consolestate.h"
#include "viewers.h"
#include "engine/consoleapi.h"
#include "engine/orvex.h"

namespace {

constexpr int32_t DEBUG_NAME_LEN = 1024;   // file names: 1023 characters
constexpr int32_t SYMBOL_PROCEDURE = 8;    // ORVEX_GetSymbolType's answer for a procedure or function
constexpr char ESCAPE = 27;
constexpr char CARRIAGE_RETURN = 13;

// What outlives one invocation, and the listing state that each entry resets.
struct DebugState {
    // When this is 0 the prompt shows an empty pair of angle brackets in place of the remembered
    // command. consoleDebug does not reset it, so + or - also holds for later debug runs.
    int32_t repeat = 1;
    // Source lines in one listing, set by "l #". It outlives a run, unlike the listing position
    // below.
    int32_t page = DEBUG_PAGE_DEFAULT;
    // Resolved name of the program that last compiled here. consoleDebug compares the next one
    // with it to decide whether the breakpoints still apply.
    char lastFile[DEBUG_NAME_LEN] = "";
    // 1 when lc, ll or lp has asked for a place to list. showListing sets it back to 0, so the
    // listing after that follows the execution point again.
    int32_t request = 0;
    // 1 after a requested listing has been shown. A bare ll then moves on by one page; commands
    // that name a place clear it first.
    int32_t continuation = 0;
    // First line of the requested page, or -1 to have showListing derive it from the current line.
    int32_t anchor = -1;
    // File of the requested listing. Empty stands for the file being executed, and showListing
    // then fills in that file's name.
    char listFile[DEBUG_NAME_LEN] = "";
};

DebugState dbg;

// Text that does not fit is cut to size - 1 characters, and the result is always terminated. size
// must be at least 1, since size - 1 would wrap round at 0, and the two buffers must not overlap.
void copyCut(char* dest, size_t size, const char* text) {
    const size_t n = strnlen(text, size - 1);
    std::memcpy(dest, text, n);
    dest[n] = '\0';
}

// The decimal number at the start of text (white space skipped, optional sign), 0 when none.
int32_t numberAt(const char* text) {
    if (!text) return 0;
    // strtol itself stops at the limits of long, so where long is wider than int32_t the two tests
    // below do the rest: "5000000000" gives 2147483647 instead of a wrapped value.
    const long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int32_t(v);
}

// The cast matters here and in the other ctype calls: a plain char may be negative, which isspace
// and isdigit do not accept.
const char* skipBlanks(const char* p) {
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p;
}

bool startsWithDigit(const std::string& s) { return !s.empty() && std::isdigit(static_cast<unsigned char>(s[0])); }

bool allDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Splits at white space and stops after the given number of words; whatever follows is ignored.
// Blank text gives an empty vector, so callers check the size or resize it before indexing.
std::vector<std::string> words(const char* text, size_t most) {
    std::vector<std::string> out;
    const char* p = skipBlanks(text);
    while (*p && out.size() < most) {
        const char* e = p;
        while (*e && !std::isspace(static_cast<unsigned char>(*e))) ++e;
        out.emplace_back(p, e);
        p = skipBlanks(e);
    }
    return out;
}

// The three arguments of b, g and j: split at two commas when there are two, else at white space.
struct Args {
    std::string first, second, third;
};

// With two commas an argument may be left out: "foo.src ,, 5" gives first "foo.src", an empty line
// number and period 5. With fewer than two commas the text is split at white space, and a single
// comma stays inside its word.
Args breakArgs(const char* text, bool trimFirst) {
    Args a;
    const char* p = skipBlanks(text);
    const char* c1 = std::strchr(p, ',');
    const char* c2 = c1 ? std::strchr(c1 + 1, ',') : nullptr;
    if (c2) {
        a.first.assign(p, c1);
        if (trimFirst)
            while (!a.first.empty() && std::isspace(static_cast<unsigned char>(a.first.back()))) a.first.pop_back();
        // This copies to the end of the text, including the second comma and the third argument.
        // That does no harm because numberAt stops at the first character that is not part of the
        // number: "10,2" reads as 10.
        a.second = c1 + 1;
        a.third = c2 + 1;
        return a;
    }
    std::vector<std::string> w = words(p, 3);
    // Pads with empty strings, so the three reads below are valid for any number of words.
    w.resize(3);
    a.first = w[0];
    a.second = w[1];
    a.third = w[2];
    return a;
}

bool isProcedure(const std::string& name) {
    // The answer comes from the workspace's symbols, so it depends on the program compiled before
    // the run started. An empty name is rejected without a lookup.
    return !name.empty() && ORVEX_GetSymbolType(consoleState.workspace, name.c_str()) == SYMBOL_PROCEDURE;
}

// One debug session over a started run. loop shows the source, prompts, and lets readLine fill
// line_; dispatch and its helpers then parse line_ in place. Listing commands just change dbg, and
// the next showListing acts on it. Run commands go through command, and a result other than 0 ends
// the session.
class Debugger {
public:
    // The run is borrowed: consoleDebug creates it, and frees it after loop has returned.
    explicit Debugger(ConsoleDebugRun* run) : run_(run) {}

    // The command loop; the run command's result that ended it.
    int32_t loop() {
        for (;;) {
            // A cleared listing_ skips one listing only, because the else branch sets it again for
            // the next turn.
            if (listing_) showListing();
            else listing_ = true;
            // Cleared before the prompt is shown, so that a Ctrl+C that follows the prompt is kept.
            consoleState.interrupt.store(0);
            consoleClearInterrupts();
            std::printf("(DEBUG [%ld] <%s>) ", long(consoleDebugExecutedLines()), dbg.repeat ? remembered_.c_str() : "");
            std::fflush(stdout);
            const int32_t got = readLine();
            if (got == 0) {
                // Ctrl+C at the prompt only redraws it; its stop request must not end the next command.
                ORVEX_ClearStopAll();
                ORVEX_WriteOutput("\n");
                continue;
            }
            if (got < 0) { // end of input is quit
                std::printf("\n");
                // The result of End is handed back like that of any other run command, so
                // endMessage decides what to report.
                return consoleDebugCommand(run_, ConsoleDebugCmd::End, nullptr, 0, 0);
            }
            bool stepCommand = false;
            const int32_t r = dispatch(stepCommand);
            // 0 means that the run can go on, or that the command did not run the program at all.
            // Anything else is final, and the command is not remembered.
            if (r != 0) return r;
            // Only n and s set stepCommand, so listing or breakpoint commands leave the remembered
            // command alone. It is cut to the size of the smaller buffer.
            if (stepCommand && line_[0]) copyCut(rememberedBuf_, sizeof rememberedBuf_, line_);
            remembered_ = rememberedBuf_;
        }
    }

private:
    // 1 with a line, 0 after Ctrl+C during the read, -1 at the end of input. The rest of a line
    // longer than the buffer is read and dropped, so it never counts as a command.
    int32_t readLine() {
        // Emptied first so that a failed read cannot leave the previous command to be run again.
        line_[0] = '\0';
        if (!std::fgets(line_, sizeof line_, stdin)) {
            // The end-of-file state of stdin is sticky; without clearing it, later reads by the
            // console would fail at once.
            std::clearerr(stdin);
            // fgets also fails when a signal breaks off the read. The interrupt flag tells that
            // case from a real end of input.
            return consoleState.interrupt.load() ? 0 : -1;
        }
        // A line that did arrive is still discarded when Ctrl+C came during the read.
        if (consoleState.interrupt.load()) return 0;
        size_t n = std::strlen(line_);
        if (n > 0 && line_[n - 1] == '\n') {
            line_[--n] = '\0';
        } else if (n == sizeof line_ - 1) {
            // The buffer is full and no newline was seen. Of a 1500 character line the first 1023
            // are kept and the other 477 are read here with the newline; after exactly 1023
            // characters just the newline is left to read.
            int c;
            while ((c = std::getchar()) != EOF && c != '\n') {}
        }
        return 1;
    }

    // Compares the whole line without regard to case, so "G" alone is Go, while "g 40" fails here
    // and goes on to the prefix test for goTo.
    bool is(const char* word) const { return strcasecmp(line_, word) == 0; }
    bool starts(const char* prefix) const { return strncasecmp(line_, prefix, std::strlen(prefix)) == 0; }

    int32_t command(ConsoleDebugCmd cmd, const char* name = nullptr, int32_t line = 0, int32_t count = 0) {
        return consoleDebugCommand(run_, cmd, name, line, count);
    }

    // The command of line_; a run command's result, 0 for the others.
    int32_t dispatch(bool& stepCommand) {
        // The first match wins and the prefixes overlap, so the order is part of the syntax. ll,
        // lc and lp must be tested before l, which would take their second letter for a page size,
        // and "jx " before j, which would take it for a location.
        if (is("+")) dbg.repeat = 1;
        else if (is("-")) dbg.repeat = 0;
        else if (is("?")) help();
        else if (is("lb")) {
            listBreakpoints();
            // Keeps the table next to the prompt; otherwise the source listing would follow it
            // straight away.
            listing_ = false;
        } else if (starts("ll")) listFrom(line_ + 2);
        else if (starts("lc")) {
            dbg.request = 1;
            // With anchor -1 and no file name, showListing works out both again from the current
            // execution point.
            dbg.anchor = -1;
            dbg.continuation = 0;
            dbg.listFile[0] = '\0';
        } else if (starts("lp")) {
            dbg.request = 1;
            // Clearing continuation stops showListing from adding the page that is subtracted
            // here. With 30 lines a page, anchor 61 becomes 31, and anchor 10 becomes -20 and so
            // 1.
            dbg.continuation = 0;
            dbg.anchor -= dbg.page;
            if (dbg.anchor < 0) dbg.anchor = 1;
        } else if (starts("l")) {
            // A bare l needs no action: request stays 0, so the next listing shows the current
            // line. "l 20" changes the page size for this and later listings.
            if (line_[1]) dbg.page = numberAt(line_ + 1);
        } else if (starts("ca")) consoleDebugClearBreaks();
        else if (starts("b")) setBreak(line_ + 1);
        else if (starts("d")) deleteBreak(line_ + 1);
        else if (starts("v ")) {
            viewSymbols(line_ + 2, VIEW_MODE_NUMBERS);
            listing_ = false;
        } else if (starts("v$ ")) {
            viewSymbols(line_ + 2, VIEW_MODE_CHARS);
            listing_ = false;
        } else if (is("g")) return command(ConsoleDebugCmd::Go);
        else if (starts("g")) return goTo(line_ + 1, false);
        else if (starts("x")) return command(ConsoleDebugCmd::GoToCount, nullptr, 0, numberAt(line_ + 1));
        else if (starts("jx ")) return command(ConsoleDebugCmd::JumpToCount, nullptr, 0, numberAt(line_ + 3));
        else if (starts("j")) return goTo(line_ + 1, true);
        else if (is("o")) return command(ConsoleDebugCmd::Out);
        else if (is("q") || line_[0] == ESCAPE) return command(ConsoleDebugCmd::End);
        else return stepOrNext(stepCommand);
        // Commands that do not run the program end here, and loop prompts again.
        return 0;
    }

    // The last stop of dispatch. A count that is not given is passed on as 0, and a line that is
    // neither n nor s returns 0, so an unknown command does nothing but bring back the prompt.
    int32_t stepOrNext(bool& stepCommand) {
        if (line_[0] == CARRIAGE_RETURN && dbg.repeat) copyCut(line_, sizeof line_, rememberedBuf_);
        if (starts("n")) {
            stepCommand = true;
            return command(ConsoleDebugCmd::Next, nullptr, 0, numberAt(line_ + 1));
        }
        if (starts("s")) {
            stepCommand = true;
            return command(ConsoleDebugCmd::Step, nullptr, 0, numberAt(line_ + 1));
        }
        return 0;
    }

    void setBreak(const char* text) {
        // A bare b sets a breakpoint with period 1 at the current line; the null name stands for
        // the current file.
        if (!*skipBlanks(text)) {
            consoleDebugSetLineBreak(run_, nullptr, consoleDebugLine(run_), 1);
            return;
        }
        const Args a = breakArgs(text, true);
        const bool noFile = allDigits(a.first);
        const std::string& lineArg = noFile ? a.first : a.second;
        const std::string& periodArg = noFile ? a.second : a.third;
        const int32_t line = startsWithDigit(lineArg) ? numberAt(lineArg.c_str()) : 0;
        const int32_t period = numberAt(periodArg.c_str());
        // A procedure has no line argument, so its second argument is the period. "b proc 4"
        // therefore passes 4 through the variable called line.
        if (isProcedure(a.first)) {
            consoleDebugSetProcBreak(run_, a.first.c_str(), line);
            return;
        }
        // A result of -1 skips the next source listing, as lb and v do.
        if (consoleDebugSetLineBreak(run_, noFile ? nullptr : a.first.c_str(), line, period) == -1) listing_ = false;
    }

    void deleteBreak(const char* text) {
        const std::vector<std::string> w = words(text, 2);
        const std::string first = w.empty() ? "" : w[0];
        const bool noFile = first.empty() || startsWithDigit(first);
        // A known procedure wins over a file of the same name.
        if (!noFile && isProcedure(first)) {
            consoleDebugDeleteProcBreak(first.c_str());
            return;
        }
        const std::string lineWord = noFile ? first : (w.size() > 1 ? w[1] : "");
        consoleDebugDeleteLineBreak(run_, noFile ? nullptr : first.c_str(), numberAt(lineWord.c_str()));
    }

    int32_t goTo(const char* text, bool jump) {
        const Args a = breakArgs(text, false);
        const bool noFile = startsWithDigit(a.first);
        const int32_t line = numberAt((noFile ? a.first : a.second).c_str());
        const int32_t count = numberAt((noFile ? a.second : a.third).c_str());
        if (isProcedure(a.first))
            return command(jump ? ConsoleDebugCmd::JumpToProc : ConsoleDebugCmd::GoToProc, a.first.c_str(), 0,
                           line == 0 ? 1 : line);
        const char* file = noFile || a.first.empty() ? nullptr : a.first.c_str();
        return command(jump ? ConsoleDebugCmd::JumpTo : ConsoleDebugCmd::GoTo, file, line, count);
    }

    void listFrom(const char* text) {
        dbg.request = 1;
        for (const std::string& w : words(text, SIZE_MAX)) {
            dbg.continuation = 0;
            if (startsWithDigit(w)) {
                dbg.anchor = numberAt(w.c_str());
            } else {
                copyCut(dbg.listFile, sizeof dbg.listFile, w.c_str());
                dbg.anchor = 1;
            }
        }
    }

    void viewSymbols(const char* text, int32_t mode);

    void showListing() {
        const int32_t page = dbg.page;
        const int32_t half = page / 2;
        char current[DEBUG_NAME_LEN];
        consoleDebugFileName(run_, current, sizeof current);
        char proc[64];
        consoleDebugProcName(run_, proc, sizeof proc);
        const int32_t currentLine = consoleDebugLine(run_);
        int32_t centre;
        char file[DEBUG_NAME_LEN];
        if (dbg.request) {
            if (dbg.anchor == -1) {
                centre = currentLine;
                dbg.anchor = centre - half < 1 ? 1 : centre - half;
            } else {
                if (dbg.continuation) dbg.anchor += page;
                centre = dbg.anchor + half;
            }
            if (dbg.listFile[0]) {
                char found[BROWSE_FILE_LEN];
                // The name that was found replaces the typed one, so later pages open the same
                // file and the comparison with the current file can match. If nothing is found the
                // typed name stays, and fopen reports it.
                if (browseFindFile(dbg.listFile, consoleState.workspace, found, sizeof found) == 0)
                    copyCut(dbg.listFile, sizeof dbg.listFile, found);
                copyCut(file, sizeof file, dbg.listFile);
            } else {
                copyCut(file, sizeof file, current);
                // Pins the listing to this file, so a later ll goes on in it even when execution
                // has moved to another file.
                copyCut(dbg.listFile, sizeof dbg.listFile, current);
            }
            dbg.request = 0;
            dbg.continuation = 1;
        } else {
            // An ordinary listing leaves anchor and listFile alone. With continuation cleared, a
            // later bare ll shows the last requested page again before paging on.
            centre = currentLine;
            copyCut(file, sizeof file, current);
            dbg.continuation = 0;
        }
        if (centre == 0) {
            std::printf("Can't determine current execution point, may be end of program\n");
            return;
        }
        const bool isCurrent = std::strcmp(file, current) == 0;
        if (isCurrent) std::printf("%s(%d)::%s\n", proc, centre, file);
        else std::printf("%s\n", file);
        FILE* f = std::fopen(file, "r");
        if (!f) {
            std::printf("File not found: %s\n", file);
            return;
        }
        const int32_t first = centre < half + 1 ? 1 : centre - half;
        char piece[DEBUG_LINE_LEN];
        int32_t number = 0, shown = 0;
        while (shown < page && std::fgets(piece, sizeof piece, f)) {
            if (++number < first) continue;
            // The arrow needs both the executing file and the right line, so the same line number
            // in another file is not marked.
            std::printf(isCurrent && number == currentLine ? "->%5d. %s" : "  %5d. %s", number, piece);
            ++shown;
        }
        std::fclose(f);
    }

    void listBreakpoints() {
        const int32_t procs = consoleDebugProcBreakCount();
        const int32_t lines = consoleDebugLineBreakCount();
        const std::string rule6(6, '-');
        if (procs > 0) {
            std::printf("%-32s  %6s  %6s\n", "Proc name", "Period", "Count");
            std::printf("%-32s  %6s  %6s\n", std::string(32, '-').c_str(), rule6.c_str(), rule6.c_str());
            // Breakpoints are numbered from 1, and an entry that cannot be read is skipped without
            // ending the table.
            for (int32_t i = 1; i <= procs; ++i) {
                char name[64];
                int32_t period = 0, hits = 0;
                if (consoleDebugGetProcBreak(i, name, sizeof name, &period, &hits) < 0) continue;
                std::printf("%-32s  %6d  %6d\n", name, period, hits);
            }
            std::printf("\n");
        }
        if (lines > 0) {
            std::printf("%-50s  %6s  %6s  %6s\n", "File name", "Line", "Period", "Count");
            std::printf("%-50s  %6s  %6s  %6s\n", std::string(50, '-').c_str(), rule6.c_str(), rule6.c_str(),
                        rule6.c_str());
            for (int32_t i = 1; i <= lines; ++i) {
                char name[DEBUG_NAME_LEN];
                int32_t line = 0, period = 0, hits = 0;
                if (consoleDebugGetLineBreak(i, name, sizeof name, &line, &period, &hits) < 0) continue;
                std::printf("%-50s  %6d  %6d  %6d\n", name, line, period, hits);
            }
            std::printf("\n");
        }
        if (procs == 0 && lines == 0) std::printf("No breakpoints\n");
    }

    void help() {
        static const char* const text[] = {
            "   \n",
            "   --------------------------------------------------------------------\n",
            "                          Debugger commands\n",
            "   --------------------------------------------------------------------\n",
            "   \n",
            "   +/-        enable/disable last command repeat\n",
            "   lb         list breakpoints\n",
            "   l          list source code at current file/current line\n",
            "   \n",
            "   lc             list source code starting at current file/current line\n",
            "   ll file line   list source code starting at file/line\n",
            "   ll file        list source code starting at first line of file\n",
            "   ll line        list source code starting at line, file does not change\n",
            "   ll             list next page of source code\n",
            "   lp             list previous page of source code\n",
            "   \n",
            "   g          run to end of program\n",
            "   o          step out of current proc\n",
            "   q/<Esc>    quit\n",
            "   \n",
            "   l #        set # of lines of source to list\n",
            "   n #        execute next # lines of code (# is optional)\n",
            "   s #        execute # lines of code, stepping into procs (# is optional)\n",
            "   x #        run to execution count #, stopping if breakpoint hit\n",
            "   jx #       run to execution count #, not stopping at breakpoints\n",
            "   \n",
            "   v [vars]   view variables. Looks for local, then global var.\n",
            "   v$ [vars]  view character matrices.\n",
            "   \n",
            "   ca         clear all breakpoints\n",
            "   \n",
            "   The b, d, g, and j commands all use similar syntax:\n",
            "   \n",
            "   b [args]   set breakpoint\n",
            "   \n",
            "                 b  file  line  period\n",
            "                 b  file  line\n",
            "                 b  file  ,,    period\n",
            "                 b        line  period       sets bp in current file\n",
            "                 b  file                     sets bp on entire file\n",
            "                 b        line               sets bp in current file\n",
            "                 b  proc        period\n",
            "                 b  proc\n",
            "   \n",
            "   d [args]   delete breakpoint\n",
            "   \n",
            "   g [args]   run to location, stopping if breakpoint hit\n",
            "   \n",
            "   j [args]   run to location, not stopping at breakpoints\n",
            "   \n",
            "   --------------------------------------------------------------------\n",
            "   \n",
            "               ======= Press <Enter> to resume ======= ",
        };
        // The last string has no newline, so the cursor waits behind it, and the flush below is
        // needed to make it appear before the read.
        for (const char* t : text) std::fputs(t, stdout);
        std::fflush(stdout);
        char ignored[DEBUG_LINE_LEN];
        if (std::fgets(ignored, sizeof ignored, stdin)) {
            const size_t n = std::strlen(ignored);
            // As in readLine, the rest of an overlong line is dropped so that it is not taken for
            // the next command.
            if (n == sizeof ignored - 1 && ignored[n - 1] != '\n') {
                int c;
                while ((c = std::getchar()) != EOF && c != '\n') {}
            }
        } else {
            // End of input closes just the help text; the next readLine decides whether the
            // session ends.
            std::clearerr(stdin);
        }
    }

    ConsoleDebugRun* run_;
    // The command being handled. readLine overwrites it, and the parsing methods pass pointers
    // into it, so those pointers hold only until the next read.
    char line_[DEBUG_LINE_LEN] = "";
    char rememberedBuf_[DEBUG_REMEMBER_LEN] = "";
    std::string remembered_;
    // Whether the next turn of loop begins with a source listing. Commands whose own output should
    // stay in view clear it.
    bool listing_ = true;
};

void Debugger::viewSymbols(const char* text, int32_t mode) {
    consoleViewSymbols(consoleState.workspace, consoleDebugExec(run_), consoleDebugStack(run_), text, mode);
}

void endMessage(int32_t r) {
    // The three negative results are the ones with a message; other values end the session
    // silently.
    const long lines = long(consoleDebugExecutedLines());
    if (r == -1) std::printf("Program done after %ld lines of execution\n", lines);
    else if (r == -2) std::printf("Program abort during line of execution %ld\n", lines);
    else if (r == -3) std::printf("User interrupt during line of execution %ld\n", lines);
}

} // namespace

// Compiles the program, drops breakpoints that belong to another one, and runs a Debugger on it.
// Each exit after a successful translation deletes the temporary file, if there is one, and a new
// exit must do the same.
void consoleDebug(const char* given) {
    WorkspaceHandle* wh = consoleState.workspace;
    char name[DEBUG_NAME_LEN];
    copyCut(name, sizeof name, given);
    // The extension is cut at the last dot, so consoleIsCompiledName must accept only names that
    // contain one; strrchr would otherwise return null and be written through.
    if (consoleIsCompiledName(name)) {
        *std::strrchr(name, '.') = '\0';
        std::printf("Debugging source file: %s\n", name);
    }
    // The listing starts afresh for each run, while repeat, page and lastFile are left alone on
    // purpose of carrying over.
    dbg.request = 0;
    dbg.continuation = 0;
    dbg.anchor = -1;
    dbg.listFile[0] = '\0';
    consoleHold(nullptr);

    char source[DEBUG_NAME_LEN];
    // The search works on a copy, so messages and an untranslated compile still use the name as
    // given.
    copyCut(source, sizeof source, name);
    consoleFindSourceFile(wh, source, sizeof source);
    char temp[DEBUG_NAME_LEN];
    // temp is not initialised here, so a successful call has to set it: an empty temp means that
    // no translated file was made.
    if (!consoleTranslateIfOn(wh, source, temp, sizeof temp)) {
        consoleHoldEmpty();
        return;
    }
    const char* toCompile = temp[0] ? temp : name;
    ProgramHandle* ph = ORVEX_CompileFile(wh, toCompile, 0, 0);
    if (!ph) {
        consoleHoldEmpty();
        std::printf("%s compile error\n", name);
        if (temp[0]) unlink(temp);
        return;
    }
    // The program is handed to the console's hold and is not freed here, even when the run cannot
    // be created.
    consoleHold(ph);

    char found[DEBUG_NAME_LEN];
    copyCut(found, sizeof found, toCompile);
    consoleFindSourceFile(wh, found, sizeof found);
    // Breakpoints live outside the run, so they survive a rerun of the same file and are dropped
    // for a different one. This comes after the compile, so a program that fails to compile leaves
    // them untouched.
    if (dbg.lastFile[0] && std::strcmp(dbg.lastFile, found) != 0) consoleDebugClearBreaks();
    copyCut(dbg.lastFile, sizeof dbg.lastFile, found);

    ConsoleDebugRun* run = consoleDebugRunCreate(ph);
    if (!run) {
        char text[ORVEX_ERROR_TEXT_LEN];
        std::printf("%s\n", ORVEX_ErrorText(text, ERR_NOMEM));
        if (temp[0]) unlink(temp);
        return;
    }
    const int32_t started = consoleDebugCommand(run, ConsoleDebugCmd::Start, nullptr, 0, 0);
    // The command loop needs a run that started with 0; after any other result it goes straight to
    // the clean-up.
    if (started != 0) {
        std::printf("%s debug error\n", name);
    } else {
        // The block ends the Debugger's life before the run it points to is freed.
        Debugger d(run);
        endMessage(d.loop());
    }
    consoleDebugRunFree(run);
    if (temp[0]) unlink(temp);
    // Stop requests left over from a Ctrl+C in this session must not reach the next program.
    ORVEX_ClearStopAll();
}
