// The compile driver: statements read, handed to the translator, lines marked, checks at the end.
// Not the translators, the preprocessor, the library index or the autoloader's passes.
#include "compiler/compdriver.h"

#include <algorithm>

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <filesystem>
#include <unistd.h>
#include <pthread.h>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "compiler/autoload.h"
#include "compiler/blocks.h"
#include "compiler/codebuf.h"
#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "compiler/exprtrans.h"
#include "compiler/libindex.h"
#include "compiler/librarystmt.h"
#include "compiler/procdef.h"
#include "compiler/preproc.h"
#include "compiler/srcpaths.h"
#include "compiler/stmtreader.h"
#include "core/structtable.h"
#include "compiler/symdeclare.h"
#include "compiler/stmttrans.h"
#include "compiler/transemit.h"
#include "compiler/undeftab.h"
#include "state/callframe.h"
#include "core/errors.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "base/paths.h"
#include "core/sourcefiles.h"
#include "values/valuecell.h"
#include "state/interrupts.h"
#include "state/workspace.h"

namespace {

constexpr int32_t INCLUDE_KEYWORD_LEN = 9; // "#include "

// With a program handle the question covers its workspace, its program and the calling thread;
// without one only the global stop request is asked.
bool stopRequested(ProgramHandle* ph) {
    if (!ph || !ph->body) return engStopAllRequested() != 0;
    WorkspaceHandle* wh = ph->body->workspaceHandle;
    return engCheckInterrupt(wh ? wh->body : nullptr, ph->body, nullptr, pthread_self()) != 0;
}

// Runs before each statement, so the plain flag is tested first and the fuller check follows only
// when it is set.
bool breakRequested(ProgramHandle* ph) { return engInterruptFlag() && stopRequested(ph); }

// A reader code turned into the compile error it stands for.
int32_t readerError(int32_t code) {
    switch (code) {
    case SRC_OPEN_STRING: return ERR_STRING_NOT_CLOSED;
    case SRC_OPEN_BLOCK_COMMENT: return ERR_OPEN_COMMENT_562;
    case SRC_OPEN_AT_COMMENT: return ERR_OPEN_COMMENT_563;
    case SRC_TOO_LONG: return ERR_STATEMENT_TOO_LONG;
    default: return ERR_SYNTAX;
    }
}

// The ninth character compared is the blank, so a longer directive that merely starts with the
// same letters does not match.
bool isIncludeLine(const char* s) {
    return strncasecmp(s, "#include ", INCLUDE_KEYWORD_LEN) == 0;
}

} // namespace

// Sets up a session, loads the libraries, adds the memory defines and then runs the file or text
// loop. Returns 0 at once for an unknown kind and 1 when a handle or the setup fails; otherwise
// the loop's result is passed on. The early returns release the session through its smart pointer.
int32_t compCompileProgram(ProgramHandle* ph, int32_t kind, const char* text, const char* fileName,
                           int32_t roCompile, int32_t roExisting, int32_t* interrupted, CompileSessionPtr* kept) {
    if (interrupted) *interrupted = 0;
    if (kind != COMP_KIND_TEXT && kind != COMP_KIND_FILE) return 0;
    if (!ph || !ph->body || !ph->body->compiled || !ph->body->workspaceHandle ||
        !ph->body->workspaceHandle->body)
        return 1;
    CompiledProgram* program = ph->body->compiled;
    Workspace* ws = ph->body->workspaceHandle->body->ws;
    program->ws = ws;
    CompileSessionPtr session(compSessionCreate(program, ws, COMP_SESSION_PROGRAM));
    if (!session) return 1;
    CompileSession* cp = session.get();

    // Libraries: the active list is read again, or the default one is built.
    LibraryIndex* li = libIndexOf(ws);
    if (!li) return 1;
    // An index that already has entries is read again. Otherwise one default library is set up,
    // with the user library taking precedence, and with neither flag set the compile goes on
    // without any.
    if (li->count > 0) {
        if (libIndexReadAll(cp, ws, li, 0, 0)) return 1;
    } else if (ws->userLib || ws->orvexLib) {
        const char* names = ws->userLib ? "user" : "orvex";
        if (transLibrary(ph, cp, ws, &names, nullptr, 0, 0, 0) > 0) return 1;
    }
    if (cp->undeftab) cp->undeftab[0] = 0; // what the library reading queued is not this compile's

    cp->roCompile = roCompile;
    cp->roExisting = roExisting;
    program->roExisting = roExisting;
    // State 1 resets the marks and then queues, other nonzero states only reset, and state 0 skips
    // both.
    if (ws->autoloadState != 0) {
        undefMarkPass(cp, MARK_RESET);
        if (ws->autoloadState == 1) undefMarkPass(cp, MARK_QUEUE);
    }
    // The defines must exist before the first statement is read, because substitution happens
    // statement by statement.
    if (compDefineMemorySizes(cp)) return 1;
    if (cp->make) usedFilesRead(cp);

    int32_t result = kind == COMP_KIND_FILE ? compCompileFile(ph, cp, fileName) : compCompileText(ph, cp, text);
    if (interrupted && stopRequested(ph)) *interrupted = 1;
    // Copied now, since the session is handed over or destroyed before the value is needed.
    const bool make = cp->make != 0;
    // A caller that asks for the session receives it after a failed compile as well, so it must go
    // by the result and not by the pointer.
    if (kept) *kept = std::move(session);
    else session.reset();
    if (make) usedFilesWrite(ws);
    structDefsPublish(ws, &ws->structDefs);
    return result;
}

int32_t compCreateNumericDefine(CompileSession* cp, const char* name, uint64_t value) {
    // The largest 64-bit value has 20 digits, so the text always fits.
    char text[32];
    snprintf(text, sizeof text, "%" PRIu64, value);
    int32_t e = ppDefineAdd(cp, name, text, 0);
    if (e) {
        char msg[COMP_NAME_LEN + 32];
        snprintf(msg, sizeof msg, "Couldn't create %s define\n", name);
        writeOutputText(msg);
    }
    return e;
}

int32_t compDefineMemorySizes(CompileSession* cp) {
    int64_t pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 when it cannot tell; both defines are then made with the value 0. The
    // factors are widened before the product: 4194304 pages of 4096 bytes give 17179869184.
    uint64_t memory = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
    int32_t e = compCreateNumericDefine(cp, "SYSTEM_MEMORY", memory);
    if (e) return e;
    // A fifth of the memory with the fraction cut off: 17179869184 gives 3435973836.
    return compCreateNumericDefine(cp, "DEFAULT_MEMORY_CHUNK", uint64_t(double(memory) * 0.2));
}

// Each turn of the loop opens one source, compiles its statements and asks the autoloader for
// another file, all into the same code buffer. Errors gather in the session, and code is yielded
// only when none was counted. The final checks then decide the result.
int32_t compCompileFile(ProgramHandle* ph, CompileSession* cp, const char* fileName) {
    char* buf = static_cast<char*>(malloc(size_t(STMT_BUF_SIZE)));
    if (!buf) return 1;
    cp->stmtBuf = buf;
    // The write position lives in this local and is passed by address, because an emitter may move
    // the buffer. It becomes null when growth fails, which ends the loop.
    uint8_t* code = reinterpret_cast<uint8_t*>(cp->code);
    cp->fileMode = 1;
    cp->autoloaded = 0;
    cp->errorCount = 0;
    cp->errorCount2 = 0;
    cp->labelCount = 0;
    cp->jumpCount = 0;

    // Pass 1 is the main file; every further pass compiles one file the autoloader chose.
    static thread_local char next[UNDEF_NAME_BUF];
    const char* name = fileName;
    std::string lastName = fileName ? fileName : "";
    for (bool first = true;; first = false) {
        int32_t fileId = 0, status = 0;
        FILE* f = compOpenSource(cp, name, &fileId, &status, !first, first);
        // A missing library member does not end the compile: compOpenSource has queued it as
        // missing, and the loop goes on to the next pass. Any other failure to open leaves here
        // without yielding code.
        if (!f && (first || status != SRC_OPEN_MISSING_MEMBER) && status != SRC_OPEN_MISSING_MEMBER) {
            if (first && status == SRC_OPEN_NOT_FOUND) compFail(cp, ERR_FILE_NOT_FOUND, name, 0, 0);
            else if (status == SRC_OPEN_UNREADABLE) compFailUnreadable(cp, name, 0, 0);
            else if (status == SRC_OPEN_INVALID_NAME) compFail(cp, ERR_INVALID_FILENAME, name, 0, 0);
            else if (status == SRC_OPEN_NO_MEMORY) compFail(cp, ERR_NOMEM, nullptr, 0, 0);
            free(buf);
            cp->stmtBuf = nullptr;
            return 1;
        }
        if (f) {
            int32_t stmtLine = 1, curLine = 1;
            // fileMode is cleared after the main file, so library files get no opening mark here.
            if (cp->linesOn && cp->fileMode && codeEmitFileMark(cp, fileId, 1, &code)) {
                compFail(cp, ERR_OUT_MEMORY_PROGRAM, nullptr, 0, 0);
            } else {
                compCompileFileStatements(ph, cp, fileId, buf, f, &stmtLine, &curLine, STMT_MAX_FILE, &code);
            }
            char opened[COMP_PATH_LEN] = "";
            srcFileNameById(cp->ws->sourceFiles, fileId, opened, sizeof opened);
            if (!first) lastName = opened;
            compCloseSource(cp, f, fileId);
        }

        // fileMode also limits this word to the main pass. It has to be written before any library
        // code is appended, so that the main program ends in front of it.
        if (code && cp->errorCount == 0 && cp->fileMode && codeEmitWord(cp, &code, OPC_AUTOSTOP) == 0) {
            // the end of the main program
        }
        if (cp->fatal == COMP_FATAL_MEMORY) compFail(cp, ERR_OUT_MEMORY_PROGRAM, nullptr, 0, 0);
        else cp->fatal = cp->errorCount ? cp->errorCount : cp->fatal;

        if (cp->inProc) {
            // The message is held back when something was already reported or the user stopped the
            // compile, but the open procedure is abandoned in every case.
            if (!stopRequested(ph) && cp->msgCount == 0) {
                char msg[COMP_PROCNAME_LEN + 64];
                snprintf(msg, sizeof msg, "%s in proc '%s'", "PROC without ENDP", cp->procName);
                ++cp->errorCount;
                reportMessageToFile(cp->ws->errorFile, msg, nullptr, lastName.c_str(), 0, ERR_KIND_ERROR, ERR_PROC_WITHOUT_ENDP);
                ++cp->msgCount;
            }
            compAbandonProc(cp, &code);
            if (!cp->fatal) cp->fatal = cp->errorCount;
        }
        if (!code || stopRequested(ph) || !autoloadNextPass(ph, cp, first, 0, next)) break;
        if (first) {
            // Leaving the main file: what follows is library code.
            if (codeEmitWord(cp, &code, OPC_T_SRCLINE) || codeEmitWord(cp, &code, 0)) {
                free(buf);
                cp->stmtBuf = nullptr;
                return 1;
            }
            cp->fileMode = 0;
            cp->autoloaded = 1;
        }
        name = next;
    }
    if (cp->threadStmtPending) {
        cp->threadStmtPending = 0;
        compFail(cp, ERR_EXPECTED_THREADSTAT_THREADBEGIN_THREADJOIN, nullptr, 0, 0);
    }
    bool failed = stopRequested(ph) || cp->fatal || cp->autoloadFailures || cp->errorCount || cp->errorCount2;
    // Length 0 means that no code is yielded. Otherwise the length is the number of bytes written
    // so far, counted from the buffer's current base.
    compSessionYieldCode(cp, failed || !code ? 0 : int64_t(code - reinterpret_cast<uint8_t*>(cp->code)));
    free(buf);
    cp->stmtBuf = nullptr;
    return compFinishChecks(cp, lastName.c_str());
}

namespace {

// An eval text inside a running procedure: its parameters and locals, numbered as in the
// procedure, resolve before the globals. False when there is no such scope.
bool evalSeedScope(CompileSession* cp) {
    // With inProc already set, locals belong to a procedure being compiled, and seeding would
    // overwrite them.
    if (!cp->inProcedure || !cp->scopeHeader || !cp->scopeParams || cp->inProc) return false;
    const auto* header = static_cast<const ProcHeader*>(cp->scopeHeader);
    const auto* desc = static_cast<const ProcParamDesc*>(cp->scopeParams);
    cp->localCount = 0;
    for (int32_t i = 0; i < header->descriptors; ++i) {
        // The buffer is one byte longer than the name field and starts zeroed, so a name that
        // fills its field is still terminated.
        char name[PROC_NAME_LEN + 1] = "";
        std::memcpy(name, desc[i].name, PROC_NAME_LEN);
        // Locals are addressed by number, so each name must get the number it has in the
        // procedure, i + 1. A name that returns another number makes the whole scope unusable, and
        // the entries seeded so far are dropped.
        if (compLocalLookup(cp, name, LOCAL_CREATE, nullptr, nullptr, 0, 0) != i + 1) {
            cp->localCount = 0;
            return false;
        }
        CompLocal& l = cp->locals[i];
        l.type = desc[i].declaredType == int32_t(VT_MAT) ? 0 : desc[i].declaredType;
        l.structIndex = desc[i].structIndex;
    }
    // Makes the text compile as if inside the procedure. compileTextLoop clears it after the last
    // statement; left set, it would be taken for an unclosed PROC.
    cp->inProc = 1;
    return true;
}

// Notes that the code from code on is of the text's line (0: no longer the text's). Code that a
// statement dropped takes its notes along.
void markTextLine(CompileSession* cp, const uint8_t* code, int32_t line) {
    const int32_t at = int32_t((code - reinterpret_cast<const uint8_t*>(cp->code)) / int64_t(sizeof(uint32_t)));
    std::vector<int32_t>& t = cp->textLines;
    while (!t.empty() && t[t.size() - 2] >= at) t.resize(t.size() - 2);
    if (!t.empty() && t.back() == line) return;
    t.push_back(at);
    t.push_back(line);
}

// Serves program texts and eval texts. Both go statement by statement through substitution and
// translation, then through the autoloader's passes; an eval text skips include handling and line
// notes but may borrow the scope of the running procedure.
int32_t compileTextLoop(ProgramHandle* ph, CompileSession* cp, const char* text, bool eval) {
    char* buf = static_cast<char*>(malloc(size_t(STMT_BUF_SIZE)));
    if (!buf) return 1;
    cp->stmtBuf = buf;
    uint8_t* code = reinterpret_cast<uint8_t*>(cp->code);
    cp->fileMode = 0;
    cp->autoloaded = 0;
    cp->errorCount = 0;
    cp->errorCount2 = 0;
    cp->labelCount = 0;
    cp->jumpCount = 0;
    const char* rest = text ? text : "";
    if (!eval) compDefineFileDir(cp, 0, 0, 1);
    const bool scoped = eval && evalSeedScope(cp);
    // Lines within the text: the error records of the text's statements carry them.
    int32_t line = 1;
    while (rest && !cp->stopReading) {
        if (breakRequested(ph)) {
            writeOutputText("\n<Break>\n");
            break;
        }
        const char* from = rest;
        // The statement may follow blank lines, so the newlines in front of it are added for its
        // own line: with line at 4 and two newlines before the statement, textLine is 6. line
        // itself moves on only after the read.
        cp->textLine = eval ? 0 : line + int32_t(std::count(from, srcTextStatementStart(from), '\n'));
        rest = compNextTextStatement(cp, buf, rest, &code);
        if (!rest) break;
        line += int32_t(std::count(from, rest, '\n'));
        if (!eval) {
            // Tested before the include handling, so an include in a skipped part opens no file.
            if (cp->ifSkipping) continue;
            if (ppIncludeDir(cp, buf, 0)) continue;
            if (isIncludeLine(buf)) {
                int32_t cur = 0;
                if (compIncludeFile(ph, cp, 0, buf, &cur, STMT_MAX_INCLUDE, &code) > 0) break;
                continue;
            }
        }
        ppSubstitute(cp, buf);
        // Noted before translation, so the position is where the statement's first code will go.
        if (!eval && !cp->inProc && code) markTextLine(cp, code, cp->textLine);
        int32_t r = transStatement(ph, cp, buf, 0, 0, &code, COMP_KIND_TEXT);
        if (r == TRANS_STOP) break;
        if (r == -3) compFail(cp, ERR_COMPILER_PASS_OUT_MEMORY, buf, 0, 0);
        // A null code pointer means the buffer could not grow; nothing may be emitted after that.
        if (cp->fatal || !code) break;
    }
    cp->textLine = 0;
    if (!eval && !cp->inProc && code) markTextLine(cp, code, 0);
    if (scoped) { // the procedure's locals were borrowed, not defined here
        cp->inProc = 0;
        cp->localCount = 0;
    }
    // The text is pass 1; each further pass compiles one file the autoloader chose.
    static thread_local char next[UNDEF_NAME_BUF];
    for (bool first = true;; first = false) {
        // Every pass ends with this word here, library passes too, unlike the file loop.
        if (code && cp->errorCount == 0) codeEmitWord(cp, &code, OPC_AUTOSTOP);
        if (cp->fatal == COMP_FATAL_MEMORY) compFail(cp, ERR_OUT_MEMORY_PROGRAM, nullptr, 0, 0);
        if (cp->inProc) {
            if (!eval && !stopRequested(ph) && cp->msgCount == 0) {
                ++cp->errorCount;
                compError(cp, ERR_PROC_WITHOUT_ENDP, cp->procName, 0, 0);
            }
            compAbandonProc(cp, &code);
        }
        // A single counted error ends the passes, so no library file is opened for a text that
        // already failed.
        if (!code || cp->errorCount || stopRequested(ph) || !autoloadNextPass(ph, cp, first, 1, next)) break;
        cp->autoloaded = 1;
        int32_t fileId = 0, status = 0;
        FILE* f = compOpenSource(cp, next, &fileId, &status, true);
        if (!f) {
            // The member is already queued as missing, so the next turn just asks the autoloader
            // for another file.
            if (status == SRC_OPEN_MISSING_MEMBER) continue;
            if (status == SRC_OPEN_NO_MEMORY) compFail(cp, ERR_NOMEM, nullptr, 0, 0);
            free(buf);
            cp->stmtBuf = nullptr;
            return 1;
        }
        int32_t stmtLine = 1, curLine = 1;
        // Library files run through the same statement loop as a main file and reuse buf, which
        // the text no longer needs.
        compCompileFileStatements(ph, cp, fileId, buf, f, &stmtLine, &curLine, STMT_MAX_FILE, &code);
        compCloseSource(cp, f, fileId);
    }
    if (cp->threadStmtPending) {
        cp->threadStmtPending = 0;
        compFail(cp, ERR_EXPECTED_THREADSTAT_THREADBEGIN_THREADJOIN, nullptr, 0, 0);
    }
    bool failed = stopRequested(ph) || cp->fatal || cp->autoloadFailures || cp->errorCount || cp->errorCount2;
    compSessionYieldCode(cp, failed || !code ? 0 : int64_t(code - reinterpret_cast<uint8_t*>(cp->code)));
    free(buf);
    cp->stmtBuf = nullptr;
    return compFinishChecks(cp, nullptr);
}

} // namespace

int32_t compCompileText(ProgramHandle* ph, CompileSession* cp, const char* text) {
    return compileTextLoop(ph, cp, text, false);
}

int32_t compCompileEvalText(ProgramHandle* ph, CompileSession* cp, const char* text) {
    return compileTextLoop(ph, cp, text, true);
}

namespace {

// Where the dataloop translator's records place the statements of its output: the file that
// "#srcfile(...)" names and, after "#srcline(N)", lines counted so that the text it precedes
// ends on line N.
struct SourceTracking {
    int32_t fileId;
    int32_t delta = 0;
    int32_t pendingLine = 0; // a #srcline not yet applied to a statement
    int32_t lineOf(int32_t start, int32_t end) {
        if (pendingLine) {
            delta = pendingLine - end;
            pendingLine = 0;
        }
        return start + delta > 0 ? start + delta : start;
    }
};

// Applies a tracking record; false when the line is none.
bool trackingRecord(CompileSession* cp, SourceTracking& t, const char* line) {
    char name[COMP_PATH_LEN];
    int32_t n = 0;
    switch (ppTrackingRecord(line, name, sizeof name, &n)) {
    case PP_TRACK_FILE:
        // An empty name or a failed registration keeps the file in force, but the record still
        // counts as handled.
        if (cp->ws && name[0]) {
            const int32_t id = srcFileRegister(cp->ws->sourceFiles, name);
            if (id > 0) t.fileId = id;
        }
        return true;
    case PP_TRACK_LINE: t.pendingLine = n; return true;
    default: return false;
    }
}

} // namespace

// Reads, preprocesses and translates until the end of the file. A result of 0 does not mean
// success: reader errors, breaks and fatal states also end with 0 and show only in the session's
// counters.
int32_t compCompileFileStatements(ProgramHandle* ph, CompileSession* cp, int32_t fileId, char* buf,
                                  FILE* file, int32_t* stmtLine, int32_t* currentLine, int32_t maxLen,
                                  uint8_t** code) {
    int32_t lastMarked = *currentLine;
    int32_t eof = 0;
    SourceTracking track{fileId};
    while (!eof) {
        int32_t endLine = 0;
        int32_t r = srcFetchStatement(buf, file, stmtLine, currentLine, &eof, maxLen, &endLine);
        bool stop = r >= 0 && breakRequested(ph);
        if (stop) {
            char msg[64];
            snprintf(msg, sizeof msg, "\n<Break in line %d>\n", *currentLine);
            writeOutputText(msg);
        }
        if (r == SRC_STRAY_NUL || r == SRC_STRAY_CTRL_Z) {
            // Reported at the byte's own line: the statement around it may have begun earlier.
            compFail(cp, ERR_SYNTAX, r == SRC_STRAY_NUL ? "NUL byte" : "Ctrl-Z byte", fileId, *currentLine);
            return 0;
        }
        if (r < 0 || stop) {
            if (eof && !stop) return 0;
            // A break is recorded as an error as well, so the compile ends without yielding code.
            compFail(cp, stop ? ERR_SYNTAX : readerError(r), buf, fileId, *stmtLine);
            return 0;
        }
        if (r == 0) continue;
        // Tracking records are taken out before the directives, since they also begin with # and S
        // and would otherwise go to ppSourceMarker.
        if (buf[0] == '#' && trackingRecord(cp, track, buf)) continue;
        const int32_t line = track.lineOf(*stmtLine, endLine); // in the file the records name
        compDefineFileDir(cp, track.fileId, line, 2);
        if (buf[0] == '#') {
            int32_t e = 0;
            if (buf[1] == 'S' || buf[1] == 's') {
                e = ppSourceMarker(cp, buf, code);
            } else if (ppIncludeDir(cp, buf, fileId)) {
                continue;
            } else if (isIncludeLine(buf)) {
                // Includes get the file actually being read, not the tracked one.
                if (compIncludeFile(ph, cp, fileId, buf, stmtLine, maxLen, code) > 0) return 1;
                continue;
            } else {
                e = ppDirective(cp, buf);
            }
            if (e) {
                compError(cp, e, buf, track.fileId, line);
                return 1;
            }
            if (cp->fatal) break;
            continue;
        }
        // Directives are handled above this test, so one that ends a skipped part is still seen.
        if (cp->ifSkipping) continue;
        ppSubstitute(cp, buf);
        // Statements that share a line share one mark.
        if (cp->linesOn && line != lastMarked) {
            lastMarked = line;
            // The address is stored before the mark is written. If writing it moves the buffer,
            // codeBufReserve shifts this field too.
            cp->lastLineMark = codeAddr(*code);
            // A bare line number would be read against the wrong file when the records name
            // another one, so the mark then carries the file as well.
            const bool tracked = track.fileId != fileId;
            if (tracked ? codeEmitFileMark(cp, track.fileId, line, code) : codeEmitLineMark(cp, line, code)) {
                compFail(cp, ERR_OUT_MEMORY_PROGRAM, nullptr, 0, 0);
                return 1;
            }
        }
        int32_t t = transStatement(ph, cp, buf, track.fileId, line, code, COMP_KIND_FILE);
        if (t == -3) {
            compFail(cp, ERR_COMPILER_PASS_OUT_MEMORY, buf, track.fileId, line);
            return 1;
        }
        if (t == TRANS_STOP || cp->fatal || !*code) break;
    }
    return 0;
}

// Why a path that is there cannot be read as a source: what it is when it is no regular file.
std::string unreadableReason(const char* name, int err) {
    std::string path = name;
    // compOpenSource strips the same quotes, so the reason is looked up for the path it really
    // tried.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    const char* kind = pathNotFileReason(path.c_str());
    return kind ? kind : strerror(err);
}

int32_t compFailUnreadable(CompileSession* cp, const char* name, int32_t fileId, int32_t line) {
    // Saved first, because building the text may change errno. The caller must not run anything
    // that alters it between the failed open and this call.
    const int err = errno;
    const std::string detail = "'" + std::string(name) + "': " + unreadableReason(name, err);
    return compFailUnquoted(cp, SRC_OPEN_UNREADABLE, detail.c_str(), fileId, line);
}

// Resolves a plain file name or, with entry set, an autoloader entry, and registers the file once
// it is open. On failure fileId stays 0, status tells why, and a member that cannot be found is
// queued as missing.
FILE* compOpenSource(CompileSession* cp, const char* name, int32_t* fileId, int32_t* status, bool entry,
                     bool anyName) {
    *status = SRC_OPEN_OK;
    *fileId = 0;
    Workspace* ws = cp->ws;
    char path[UNDEF_NAME_BUF]; // an undeftab entry holds a file and an origin
    size_t n = strlen(name);
    if (n >= 2 && name[0] == '"' && name[n - 1] == '"') {
        n -= 2;
        ++name;
    }
    if (n >= sizeof path) {
        *status = SRC_OPEN_NOT_FOUND;
        return nullptr;
    }
    std::memcpy(path, name, n);
    path[n] = 0;
    // An undeftab entry: symbol|origin, or #file|symbol|origin: a library member. A file named
    // by a program or the command line is that file, whatever characters its name holds.
    bool member = false;
    char symbol[COMP_NAME_LEN + 1] = "", origin[COMP_ORIGIN_LEN] = "";
    if (char* bar = entry ? strchr(path, '|') : nullptr) {
        member = true;
        if (path[0] == '#') {
            char* bar2 = strchr(bar + 1, '|');
            if (!bar2) {
                *status = SRC_OPEN_NOT_FOUND;
                return nullptr;
            }
            *bar2 = 0;
            snprintf(symbol, sizeof symbol, "%.*s", COMP_NAME_LEN, bar + 1);
            snprintf(origin, sizeof origin, "%s", bar2 + 1);
            *bar = 0;
            // Drops the leading #. The count taken with the # included also covers the terminating
            // zero. Thus "#lib/foo.src|foo|main.v" gives path lib/foo.src, symbol foo and origin
            // main.v.
            memmove(path, path + 1, strlen(path));
            if (strlen(path) >= size_t(COMP_PATH_LEN)) path[0] = 0; // no such file
        } else {
            *bar = 0;
            snprintf(symbol, sizeof symbol, "%.*s", COMP_NAME_LEN, path);
            snprintf(origin, sizeof origin, "%s", bar + 1);
            char libPathFound[COMP_PATH_LEN] = "";
            // An entry without a file part asks the library index for the symbol's file and falls
            // back to the symbol's name with .v added.
            if (compLibraryLookup(cp, symbol, libPathFound, nullptr) != 0 && libPathFound[0])
                snprintf(path, sizeof path, "%s", libPathFound);
            else
                snprintf(path, sizeof path, "%s.v", symbol);
        }
    }
    if (entry) {
        // Decoding follows the split, so a bar it might bring back cannot be taken for a
        // separator.
        undefDecodePath(path);
        undefDecodePath(origin);
    }
    if (!path[0]) {
        if (member) undefAddMissing(cp, symbol, origin);
        *status = member ? SRC_OPEN_MISSING_MEMBER : SRC_OPEN_NOT_FOUND;
        return nullptr;
    }
    pathToNative(path);
    // As spelled, then with the file part in lower case; a relative name also along the
    // source search path.
    const char* list = path[0] == '/' ? nullptr : ws->srcPath;
    char found[SRCPATH_BUF];
    snprintf(found, sizeof found, "%s", path);
    if (!findFileOnPath(list, found)) {
        struct stat info{};
        if (!member && stat(path, &info) == 0) { // there, but no file the search accepts
            // Only a readable regular file can still be accepted here, and only for the compile's
            // own main file, the one call that sets anyName.
            const bool readable = S_ISREG(info.st_mode) && access(path, R_OK) == 0;
            snprintf(found, sizeof found, "%s", path); // a compile's own file, as named
            if (!readable || !anyName || pathMakeAbsoluteAnyName(found) != 0) {
                // compFailUnreadable takes its reason from errno, so it is set by hand where no
                // system call has failed.
                errno = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
                *status = readable ? SRC_OPEN_INVALID_NAME : SRC_OPEN_UNREADABLE;
                return nullptr;
            }
        } else {
            // Directories keep their case: src/Foo.V is tried again as src/foo.v.
            for (char* c = const_cast<char*>(pathFilePart(path)); *c; ++c) *c = char(tolower((unsigned char)*c));
            snprintf(found, sizeof found, "%s", path);
            if (!findFileOnPath(list, found)) {
                if (member) {
                    undefAddMissing(cp, symbol, origin);
                    *status = SRC_OPEN_MISSING_MEMBER;
                } else {
                    *status = SRC_OPEN_NOT_FOUND;
                }
                return nullptr;
            }
        }
    }
    std::string absolute = found;
    struct stat info{};
    FILE* f = nullptr;
    // fopen can succeed on a directory in read mode, so directories are turned away first with a
    // matching errno.
    if (stat(absolute.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) errno = EISDIR;
    else f = fopen(absolute.c_str(), "rb");
    if (!f) {
        *status = errno == ENOENT ? SRC_OPEN_NOT_FOUND : SRC_OPEN_UNREADABLE;
        return nullptr;
    }
    if (ws->compilerTrace == COMPILER_TRACE_FILE || ws->compilerTrace == COMPILER_TRACE_LINE) {
        if (member)
            reportErrorToFile(ws->errorFile, ERR_KIND_CONTINUATION, "Opening: %s for %s from %s\n", absolute.c_str(),
                              symbol, origin);
        else
            reportErrorToFile(ws->errorFile, ERR_KIND_CONTINUATION, "Opening: %s\n", absolute.c_str());
    }
    if (member) {
        // Queued as missing after the compile, reported unless the file defined the symbol.
        snprintf(cp->pendingLibSymbol, sizeof cp->pendingLibSymbol, "%s", symbol);
        snprintf(cp->pendingLibOrigin, sizeof cp->pendingLibOrigin, "%s", origin);
    }
    *fileId = srcFileRegister(ws->sourceFiles, absolute.c_str());
    return f;
}

int32_t compCloseSource(CompileSession* cp, FILE* file, int32_t fileId) {
    Workspace* ws = cp->ws;
    // The result is kept so that the trace line still appears before a failed close is reported.
    int32_t bad = fclose(file) != 0;
    if (ws->compilerTrace == COMPILER_TRACE_FILE || ws->compilerTrace == COMPILER_TRACE_LINE) {
        char name[COMP_PATH_LEN] = "";
        srcFileNameById(ws->sourceFiles, fileId, name, sizeof name);
        reportErrorToFile(ws->errorFile, ERR_KIND_CONTINUATION, "Closing: %s\n", name);
    }
    if (bad) return compInternalError(ws->errorFile, 160);
    return 0;
}

// Runs after the code was yielded, so callers must go by this result.
int32_t compFinishChecks(CompileSession* cp, const char* fileName) {
    // A stopped compile has read only part of its source, so open labels and blocks would be
    // reported without cause.
    if (stopRequested(nullptr)) return 1;
    for (int32_t i = 0; i < cp->labelCount && i < COMP_LABEL_MAX; ++i) {
        // A label still without a position was used by a jump but not defined.
        if (cp->labels[i].pos != CODE_POS_NONE) continue;
        ++cp->errorCount;
        compReportError(cp->ws->sourceFiles, cp->ws->errorFile, ERR_LABEL_UNDEFINED, cp->labels[i].name, 0, 0, fileName, 0,
                        &cp->msgCount, 1, ERR_KIND_ERROR);
    }
    if (cp->blockDepth > 0) {
        blockMismatchReport(cp, BLOCK_END_OF_FILE, 0, 0, 0, fileName);
        // blockMismatchReport speaks only once per compile, so the count is raised here to make
        // the compile fail even if it stays silent.
        ++cp->errorCount;
    }
    if (cp->ifDepth != 0) {
        ++cp->errorCount;
        reportMessageToFile(cp->ws->errorFile, "#IF without #ENDIF", nullptr, fileName, 0, ERR_KIND_ERROR, 0);
    }
    // cp->fatal may itself hold an error count, so the sum tells zero from nonzero and is not an
    // exact number of errors.
    return cp->fatal + cp->errorCount2 + cp->errorCount;
}

void compAbandonProc(CompileSession* cp, uint8_t** code) {
    if (!cp->inProc) return;
    procAbandon(cp, code);
}

// Frees what the program owns but not the struct itself. The cleared pointers make a second call
// harmless.
void compFreeProgram(CompiledProgram* cp) {
    free(cp->code);
    cp->code = nullptr;
    cp->codeSize = 0;
    free(cp->textLines);
    cp->textLines = nullptr;
    cp->textLinePairs = 0;
}
