// The thread statements. A thread loop records its statements and every operand written while it
// is open; at threadendfor its text goes through the second parser's slice analysis and each
// variable the body assigns as a whole becomes a thread-private temporary. Not the run side.
#include "compiler/threadstmt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "compiler/blocks.h"
#include "compiler/codebuf.h"
#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "compiler/exprtrans.h"
#include "compiler/preproc.h"
#include "compiler/stmttrans.h"
#include "compiler/symdeclare.h"
#include "compiler/transscan.h"
#include "core/codewords.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/symbols.h"
#include "core/scalarstmt.h"
#include "values/valuecell.h"
#include "parser/scanresult.h"
#include "parser/srcparse.h"

// One statement as it was recorded, without its closing semicolon. The line numbers let
// rebuildLoopText restore the line layout, so that a finding in the rebuilt text can be traced
// back to the source.
struct ThreadforStatement {
    std::string text;
    int32_t fileId;
    int32_t line;
};

// One operand that was written to the code while the loop was open. kindWord is a copy of the
// emitted word with its OP_ bits, compared with the code again before anything is overwritten.
// Positions are offsets, so they hold even if the buffer's base address changes.
struct ThreadforReference {
    char name[COMP_NAME_LEN + 1];
    int64_t ref;
    int32_t kindWord;
    int32_t fileId;
    int32_t line;
    int32_t statement;  // recorded statements when the operand was written
    int64_t kindPos;    // offsets from the code buffer's base
    int64_t refPos;
};

// A thread-private variable made from one outside the loop. ref and local together identify the
// original, because a local's number and a global's offset may be equal. number is what the
// rewritten operands carry instead of ref.
struct ThreadforTemp {
    int32_t logIndex;   // the entry that created it
    int64_t ref;
    bool local;         // ref is a local's number, not a global's value offset
    int32_t statement;
    int32_t number;
    int32_t kind;       // its local kind with the OP_ bits of the creating entry
};

// A step of a guarded scalar word and the general code's operand it mirrors.
struct ThreadforFusedStep {
    int64_t stepPos; // offsets from the code buffer's base
    int64_t refPos;
};

// The record of one open thread loop, owned by the session: logOf creates it on first need and
// threadforReset deletes it. Operands and temporaries are appended in the order they are met, and
// a temporary names its creating operand by index in refs, which stays good when the vector grows.
struct ThreadforLog {
    std::vector<ThreadforStatement> statements;
    std::vector<ThreadforReference> refs;
    std::vector<ThreadforTemp> temps;
    std::vector<ThreadforFusedStep> fused;
};

namespace {

// Cuts a kind word down to its operand kind, without the OP_ bits.
constexpr uint32_t KIND_LOW = 0xffu;
constexpr int32_t KW_THREADFOR = 1942;
constexpr int32_t KW_THREADENDFOR = 1943;
constexpr const char* LOOP_SOURCE_NAME = "<code>";

// Local kinds: references to a temporary, and the kinds a temporary can be created with.
int32_t mapReference(int32_t kind) {
    // A kind that is already local maps to itself, since only the number of the operand has to
    // change. A global kind maps to its local counterpart, and -1 means that the kind cannot refer
    // to a temporary.
    switch (kind) {
    case OPC_LSTRARRAY: case OPC_LMAT: case OPC_LSTR: case OPC_LARRAY: case OPC_LOSTRUCT:
    case OPC_LOSTRUCTELEM: case OPC_LDRIXOSTRUCT: case OPC_LDRIXOSTRUCTELEM: case OPC_LSPARSEMAT:
        return kind;
    case OPC_MAT: return OPC_LMAT;
    case OPC_STRING: return OPC_LSTR;
    case OPC_STRARRAY: return OPC_LSTRARRAY;
    case OPC_ARRAY: return OPC_LARRAY;
    case OPC_OSTRUCT: return OPC_LOSTRUCT;
    case OPC_OSTRUCTELEM: return OPC_LOSTRUCTELEM;
    case OPC_DRIXOSTRUCT: return OPC_LDRIXOSTRUCT;
    case OPC_DRIXOSTRUCTELEM: return OPC_LDRIXOSTRUCTELEM;
    case OPC_SPARSEMAT: return OPC_LSPARSEMAT;
    default: return -1;
    }
}

// Stricter than mapReference: structure elements and the DRIXOSTRUCT kinds can refer to an
// existing temporary but cannot create one. Creation needs an assignment to a variable as a whole.
int32_t mapCreation(int32_t kind) {
    switch (kind) {
    case OPC_OSTRUCTELEM: case OPC_LOSTRUCTELEM: case OPC_DRIXOSTRUCT: case OPC_LDRIXOSTRUCT:
    case OPC_DRIXOSTRUCTELEM: case OPC_LDRIXOSTRUCTELEM:
        return -1;
    default:
        return mapReference(kind);
    }
}

// Kinds outside this list are not recorded, so threadforTypeReferences never sees or rewrites
// their operands.
bool isLoggedKind(int32_t kind) {
    switch (kind) {
    case 2: case 6: case 7: case 10: case 13: case 15: case 16: case 17: case 18: case 19: case 20:
    case 21: case 22: case 28: case 29: case 38: case 39:
        return true;
    default:
        return false;
    }
}

// Tells how to read an operand's ref: a local's number for these kinds, a global's value offset
// for the other variable kinds. Without this test, local 8 and a global at offset 8 would be taken
// for one variable.
bool isLocalKind(int32_t kind) {
    switch (kind) {
    case OPC_LSTRARRAY: case OPC_LMAT: case OPC_LSTR: case OPC_LARRAY: case OPC_LOSTRUCT:
    case OPC_LOSTRUCTELEM: case OPC_LDRIXOSTRUCT: case OPC_LDRIXOSTRUCTELEM: case OPC_LSPARSEMAT:
        return true;
    default:
        return false;
    }
}

// Gives null when memory runs out; callers inside a try block turn that into the same bad_alloc
// path as a failed vector growth.
ThreadforLog* logOf(CompileSession* cp) {
    if (!cp->threadforLog) cp->threadforLog = new (std::nothrow) ThreadforLog();
    return cp->threadforLog;
}

// A byte pointer, because the logged positions are byte offsets. It is taken anew from cp->code at
// each access, not kept.
uint8_t* codeBase(CompileSession* cp) { return reinterpret_cast<uint8_t*>(cp->code); }

int32_t wordAt(CompileSession* cp, int64_t pos) { return codeWordAt(codeBase(cp) + pos); }
// Copying by memcpy makes no demand on the alignment of the position. A kind takes 4 bytes and a
// reference 8, so the two writers must not be exchanged.
void putWord(CompileSession* cp, int64_t pos, int32_t v) { std::memcpy(codeBase(cp) + pos, &v, 4); }
void putQword(CompileSession* cp, int64_t pos, int64_t v) { std::memcpy(codeBase(cp) + pos, &v, 8); }

// Storing the error in threadforError makes it stick: later logging and typing calls return it at
// once until threadforReset.
int32_t outOfMemory(CompileSession* cp) {
    compError(cp, ERR_NOMEM, nullptr, 0, 0);
    cp->fatal = COMP_FATAL_MEMORY;
    cp->threadforError = ERR_NOMEM;
    return ERR_NOMEM;
}

// For code and log that no longer agree. An earlier fatal state is kept, and the error sticks as
// it does in outOfMemory.
int32_t internalError(CompileSession* cp, const char* detail, const ThreadforReference& e) {
    compFail(cp, ERR_INTERNAL, detail, e.fileId, e.line);
    if (!cp->fatal) cp->fatal = COMP_FATAL_STOP;
    cp->threadforError = ERR_INTERNAL;
    return ERR_INTERNAL;
}

// The structure definition index of a temporary created from entry e (a local structure).
int32_t structIndexOf(CompileSession* cp, const ThreadforReference& e) {
    // A global structure keeps its definition index in the low half of its value word. For other
    // kinds ref is taken as a local's number, which starts at 1 and is checked against the locals
    // before use.
    if ((uint32_t(e.kindWord) & KIND_LOW) == OPC_OSTRUCT) {
        const SymbolValue* v = compSymbolValue(cp, e.ref);
        return v ? int32_t(dblLowWord(v->cell.value)) : THREADFOR_NO_STRUCT;
    }
    if (e.ref >= 1 && e.ref <= cp->localCount) return cp->locals[e.ref - 1].structIndex;
    return THREADFOR_NO_STRUCT;
}

// The thread loop's text: each statement and `;`, a blank between statements of one line, line
// feeds where the line advances; the loop counters by their names.
std::string rebuildLoopText(CompileSession* cp) {
    std::string text;
    const ThreadforLog* log = cp->threadforLog;
    for (size_t i = 0; i < log->statements.size(); ++i) {
        const ThreadforStatement& s = log->statements[i];
        if (i > 0) {
            const int32_t prev = log->statements[i - 1].line;
            if (s.line == prev) text += ' ';
            else if (s.line > prev) text.append(size_t(s.line - prev), '\n');
        }
        text += s.text;
        text += ';';
    }
    const int32_t loops = blockCountLoops(cp);
    for (int32_t level = 1; level <= loops; ++level) {
        char counter[COMP_NAME_LEN];
        // The counter of an open loop appears in recorded text as its define's value, such as
        // vfor($2) at level 2. The closing parenthesis is part of the search, so level 1 does not
        // match inside vfor($10).
        snprintf(counter, sizeof counter, "vfor($%d)", int(level));
        for (int32_t d = 0; d < cp->defineCount; ++d) {
            const DefineEntry* e = ppDefineAt(cp, d);
            if (!e || std::strcmp(e->value, counter) != 0 || !e->name[0]) continue;
            const size_t n = std::strlen(counter);
            for (size_t at = text.find(counter); at != std::string::npos; at = text.find(counter, at)) {
                text.replace(at, n, e->name);
                // The search goes on behind the inserted name, so text just put in is not searched
                // again.
                at += std::strlen(e->name);
            }
            break;
        }
    }
    return text;
}

// One finding as a compile error at the source line of the loop's text line where it stands
// (the text starts with the loop's first statement, a line feed per source line).
void reportFinding(CompileSession* cp, int32_t err, const std::string& what, int32_t textLine) {
    const ThreadforStatement& first = cp->threadforLog->statements.front();
    compFail(cp, err, what.c_str(), first.fileId, first.line + (textLine > 1 ? textLine - 1 : 0));
}

// Reports the parallel-safety findings of the loop's text; true when there were any.
bool reportSliceFindings(CompileSession* cp, const std::string& text) {
    // Runs the second parser over the rebuilt text and reads its findings from the error codes on
    // the tokens. The number of open loops goes along as context. No result at all counts as no
    // finding.
    SrcCompilerContext ctx{blockCountLoops(cp)};
    ScanResult* r = srcScanParse(&ctx, cp->ws, LOOP_SOURCE_NAME, text.data(), text.size());
    if (!r) return false;
    bool found = false;
    const std::vector<TokenRecord>& tok = r->tokens;
    for (size_t i = 0; i < tok.size(); ++i) {
        if (tok[i].error == ERR_THREADFOR_BROADCAST_LHS_ERROR) {
            found = true;
            reportFinding(cp, ERR_THREADFOR_BROADCAST_LHS_ERROR, tok[i].text, tok[i].startLine);
        } else if (tok[i].error == ERR_THREADFOR_SLICE_INDEXING_ERROR) {
            found = true;
            std::string line = tok[i].text;
            const TokenRecord* prev = &tok[i];
            size_t j = i + 1;
            // Gathers a run of tokens with the slice error into one report instead of one per
            // token. Comments and skipped tokens neither end the run nor enter the text.
            for (; j < tok.size(); ++j) {
                if (tok[j].kind == TK_COMMENT || tok[j].kind == TK_SKIP) continue;
                if (tok[j].error != ERR_THREADFOR_SLICE_INDEXING_ERROR) break;
                // A blank is added only where the tokens did not touch in the source, so x[i+1]
                // comes out as written and not as x [ i + 1 ].
                if (tok[j].startLine != prev->endLine || tok[j].startColumn != prev->endColumn) line += ' ';
                line += tok[j].text;
                prev = &tok[j];
            }
            reportFinding(cp, ERR_THREADFOR_SLICE_INDEXING_ERROR, line, tok[i].startLine);
            // The outer loop's increment then goes on with token j, the one that ended the run,
            // which may carry a finding of its own.
            i = j - 1;
        }
    }
    srcScanResultFree(r);
    return found;
}

// The step of the loop's statement ("threadfor i (start, stop, step)") when it is a number written
// out that is not a whole one; false for a whole number or an expression.
bool fractionalStep(const std::string& statement) {
    // Finds the third argument by its commas. For "threadfor i (1, 10, 0.5)" the text after the
    // second comma is " 0.5", which differs from its truncated value 0, so the result is true.
    // With fewer than two commas or no closing parenthesis the result is false.
    const size_t open = statement.find('(');
    if (open == std::string::npos) return false;
    size_t from = std::string::npos, end = std::string::npos;
    int32_t depth = 0, commas = 0;
    for (size_t k = open + 1; k < statement.size() && end == std::string::npos; ++k) {
        const char ch = statement[k];
        // Only commas outside inner brackets separate the arguments: in (1, f(a,b), 2) the one
        // between a and b is passed over and the step is 2.
        if (ch == '(' || ch == '[' || ch == '{') ++depth;
        else if ((ch == ')' || ch == ']' || ch == '}') && depth > 0) --depth;
        else if (ch == ')') end = k;
        else if (ch == ',' && depth == 0 && ++commas == 2) from = k + 1;
    }
    if (from == std::string::npos || end == std::string::npos) return false;
    const std::string step = statement.substr(from, end - from);
    char* after = nullptr;
    const double v = std::strtod(step.c_str(), &after);
    // Text left after the number makes it an expression: 1/2 is read as 1 with "/2" remaining, and
    // is not judged here.
    if (after == step.c_str() || *skipSpaces(after)) return false;
    return std::isfinite(v) && v != std::trunc(v);
}

// Reports the first element the body writes by the loop's index when the step is not a whole
// number: two passes' counters round to one element. True when there was one.
bool reportFractionalStep(CompileSession* cp) {
    const ThreadforLog* log = cp->threadforLog;
    // The first recorded statement is the threadfor line itself, so the step is read from there.
    if (log->statements.empty() || !fractionalStep(log->statements.front().text)) return false;
    // Both bits are required, so an indexed read or an assignment to a whole variable does not
    // count.
    constexpr int32_t BITS = int32_t(OP_INDEXED | OP_TARGET);
    for (const ThreadforReference& e : log->refs)
        if ((e.kindWord & BITS) == BITS) {
            compFail(cp, ERR_THREADFOR_SLICE_INDEXING_ERROR, e.name, e.fileId, e.line);
            return true;
        }
    return false;
}

} // namespace

// Opens a block with the begin word and an empty slot behind it. The slot's position is kept in
// the block entry, and closeThreadBlock fills it when the block ends.
int32_t transThreadBegin(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    const char* p = skipSpaces(*cursor);
    if (*p) return compFail(cp, ERR_SYNTAX, p, fileId, line);
    cp->assignState = 0;
    int64_t slot;
    if (codeEmitWord(cp, code, OPC_THREADBEGIN) || codeEmitOpenSlot(cp, code, &slot)) return TRANS_STOP;
    if (blockPush(cp, OPC_THREADBEGIN, slot, line, fileId)) return TRANS_ERROR;
    return TRANS_OK;
}

namespace {

// THREADEND for the thread block on top; false after the mismatch report.
int32_t closeThreadBlock(CompileSession* cp, uint8_t** code, int32_t fileId, int32_t line) {
    // Blocks at or below blockFloor are out of reach for this statement, and the top one must be a
    // thread block. The depth test comes first, since it also guards the index into blocks.
    if (cp->blockDepth <= cp->blockFloor || cp->blocks[cp->blockDepth - 1].keyword != OPC_THREADBEGIN) {
        ++cp->errorCount;
        blockMismatchReport(cp, OPC_THREADEND, 1, fileId, line, nullptr);
        return TRANS_ERROR;
    }
    if (codeEmitWord(cp, code, OPC_THREADEND)) return TRANS_STOP;
    const CompBlock& b = cp->blocks[--cp->blockDepth];
    // Filled only after THREADEND has been written, so the slot holds the address just behind that
    // word.
    codeFillSlot(b.pos, codeAddr(*code));
    cp->threadStmtPending = 1;
    return TRANS_OK;
}

} // namespace

int32_t transThreadEnd(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    const char* p = skipSpaces(*cursor);
    // The block is checked before the trailing text, so a threadend with no open thread block gets
    // the mismatch report even when more text follows it.
    if (cp->blockDepth <= cp->blockFloor || cp->blocks[cp->blockDepth - 1].keyword != OPC_THREADBEGIN)
        return closeThreadBlock(cp, code, fileId, line);
    if (*p) return compFail(cp, ERR_SYNTAX, p, fileId, line);
    return closeThreadBlock(cp, code, fileId, line);
}

// Translates one statement as a whole thread block: begin word and slot, the statement's own code,
// then the shared closing code. An empty statement is a syntax error, found before any code is
// written.
int32_t transThreadStat(void* context, CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId,
                        int32_t line, int32_t kind) {
    const char* p = skipSpaces(*cursor);
    if (!*p) return compFail(cp, ERR_SYNTAX, nullptr, fileId, line);
    cp->assignState = 0;
    int64_t slot;
    if (codeEmitWord(cp, code, OPC_THREADBEGIN) || codeEmitOpenSlot(cp, code, &slot)) return TRANS_STOP;
    if (blockPush(cp, OPC_THREADBEGIN, slot, line, fileId)) return TRANS_ERROR;
    cp->blocks[cp->blockDepth - 1].body.name = "THREADSTAT";
    // The inner statement is translated as one of its own, in a copy (the translators may write into it).
    std::string inner(p);
    int32_t r = transStatement(context, cp, inner.data(), fileId, line, code, kind);
    if (r != TRANS_OK) return r; // the block stays open; the end of the file reports it
    return closeThreadBlock(cp, code, fileId, line);
}

// Does nothing while no thread loop is open. The text is copied, so the caller's buffer may change
// afterwards. The number of statements recorded so far also serves as the statement number of the
// operands logged next.
int32_t threadforRecordStatement(CompileSession* cp, const char* text, int32_t fileId, int32_t line) {
    if (!cp->threadforRecording) return 0;
    ThreadforLog* log = logOf(cp);
    try {
        if (!log) throw std::bad_alloc();
        log->statements.push_back({text, fileId, line});
    } catch (const std::bad_alloc&) {
        return outOfMemory(cp);
    }
    return 0;
}

int32_t transThreadfor(CompileSession* cp, const char* statement, const char** cursor, uint8_t** code,
                       int32_t fileId, int32_t line) {
    // A thread loop inside another is refused, and the reset also ends the outer loop's recording.
    // Its threadendfor therefore skips the analysis.
    if (cp->threadforRecording) {
        threadforReset(cp);
        return compFail(cp, ERR_NESTED_THREADFOR_BLOCK, nullptr, fileId, line);
    }
    threadforReset(cp);
    // Recording must be on before the statement is stored, or threadforRecordStatement would
    // ignore it. Both come before transFor, so operands logged while the loop header is translated
    // belong to statement 1.
    cp->threadforRecording = 1;
    if (threadforRecordStatement(cp, statement, fileId, line)) return TRANS_STOP;
    return transFor(cp, cursor, code, KW_THREADFOR, fileId, line);
}

int32_t transThreadendfor(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    if (cp->threadforRecording && cp->threadforLog) {
        // Evaluated on its own before the slice analysis, so a bad step and slice findings are
        // both reported for one loop.
        const bool fractional = reportFractionalStep(cp);
        if (reportSliceFindings(cp, rebuildLoopText(cp)) || fractional) {
            // A loop with findings is abandoned: the log goes, the compile is stopped and
            // transEndfor is not reached.
            threadforReset(cp);
            if (!cp->fatal) cp->fatal = COMP_FATAL_STOP;
            blockDropThreadfor(cp); // the loop is closed: no report of a missing THREADENDFOR follows
            return TRANS_ERROR;
        }
    }
    return transEndfor(cp, cursor, code, KW_THREADENDFOR, fileId, line);
}

// Ends the body with THREADEND, rewrites the logged operands, then appends a table of temporaries:
// three words each for kind, flags and structure index, and the count last. Two temporaries give
// six words followed by 2. The typing has to come first, because it is what fills temps.
int32_t threadforCloseBody(CompileSession* cp, uint8_t** code) {
    if (codeEmitWord(cp, code, OPC_THREADEND)) return TRANS_STOP;
    if (int32_t err = threadforTypeReferences(cp)) {
        // Running out of memory stops the compile as well but is not added to the error count
        // here.
        if (err != ERR_NOMEM) ++cp->errorCount;
        if (!cp->fatal) cp->fatal = COMP_FATAL_STOP;
        threadforReset(cp);
        return TRANS_ERROR;
    }
    const ThreadforLog* log = cp->threadforLog;
    const size_t n = log ? log->temps.size() : 0;
    for (size_t i = 0; i < n; ++i) {
        const ThreadforTemp& t = log->temps[i];
        const int32_t kind = int32_t(uint32_t(t.kind) & KIND_LOW);
        // Structures and sparse matrices get an extra flag bit; a structure also needs its
        // definition index, found through the operand that created the temporary.
        const bool flagged = kind == OPC_LOSTRUCT || kind == OPC_LSPARSEMAT;
        const int32_t structIndex =
            kind == OPC_LOSTRUCT ? structIndexOf(cp, log->refs[size_t(t.logIndex)]) : THREADFOR_NO_STRUCT;
        // a temporary for a local of the enclosing procedure names it, so the join gives it the value
        const bool enclosing = t.local && cp->inProc && t.ref >= 1 && t.ref <= cp->localCount;
        // The enclosing local's number sits above the flag bits. It is 0 for a global, which
        // cannot be mistaken for a local because their numbers start at 1.
        const uint32_t flags = (flagged ? THREADFOR_TEMP_FLAGGED : 0) |
                               (enclosing ? uint32_t(t.ref) << THREADFOR_TEMP_LOCAL_SHIFT : 0);
        if (codeEmitWord(cp, code, kind) || codeEmitWord(cp, code, int32_t(flags)) ||
            codeEmitWord(cp, code, structIndex))
            return TRANS_STOP;
    }
    // Written even when there are no temporaries, so the table always ends in a count.
    if (codeEmitWord(cp, code, int32_t(n))) return TRANS_STOP;
    return TRANS_OK;
}

int32_t threadforLogReference(CompileSession* cp, const char* name, int64_t ref, int32_t kindWord,
                              int32_t fileId, int32_t line, int64_t kindPos, int64_t refPos) {
    if (!cp->threadforRecording) return 0;
    // After a first error nothing more is logged, and the caller gets that same error again.
    if (cp->threadforError) return cp->threadforError;
    if (!isLoggedKind(int32_t(uint32_t(kindWord) & KIND_LOW))) return 0;
    ThreadforLog* log = logOf(cp);
    try {
        if (!log) throw std::bad_alloc();
        ThreadforReference e{};
        // A longer name is cut to the size of the field and a null one becomes empty; the name
        // serves only for messages, as variables are matched by ref.
        snprintf(e.name, sizeof e.name, "%s", name ? name : "");
        e.ref = ref;
        e.kindWord = kindWord;
        e.fileId = fileId;
        e.line = line;
        // Operands of one statement share this number. threadforTypeReferences relies on it to
        // tell a use in a later statement from one in the creating statement.
        e.statement = int32_t(log->statements.size());
        e.kindPos = kindPos;
        e.refPos = refPos;
        log->refs.push_back(e);
    } catch (const std::bad_alloc&) {
        return outOfMemory(cp);
    }
    return 0;
}

// Keeps the log in step with code that has moved: with start 100 and shift 24, position 100
// becomes 124 and 96 stays. The positions in refAt must be those after the move, as they are later
// compared with the shifted refPos. A negative one means that the step mirrors no logged operand.
int32_t threadforNoteFusion(CompileSession* cp, int64_t start, int64_t shift, const int64_t* stepAt,
                            const int64_t* refAt, uint32_t count) {
    ThreadforLog* log = cp->threadforRecording ? cp->threadforLog : nullptr;
    if (!log) return 0;
    for (ThreadforReference& r : log->refs) {
        if (r.kindPos >= start) r.kindPos += shift;
        if (r.refPos >= start) r.refPos += shift;
    }
    try {
        for (uint32_t j = 0; j < count; ++j)
            if (refAt[j] >= 0) log->fused.push_back({stepAt[j], refAt[j]});
    } catch (const std::bad_alloc&) {
        return outOfMemory(cp);
    }
    return 0;
}

namespace {

// The steps that mirror the operand at refPos now read and write the temporary number.
void retargetFusedSteps(CompileSession* cp, const ThreadforLog* log, int64_t refPos, int32_t number) {
    // A guarded scalar word repeats operands of the general code, so both must be changed together
    // or they would use different variables.
    for (const ThreadforFusedStep& f : log->fused) {
        if (f.refPos != refPos) continue;
        ScalarStep step;
        std::memcpy(&step, codeBase(cp) + f.stepPos, sizeof step);
        // The division drops the operand part of the step's kind and keeps its operation, which is
        // then joined with the local operand kind.
        step.kind = scalarStepKind(step.kind / uint32_t(SS_OPERANDS), SS_LOCAL);
        step.operand = number;
        std::memcpy(codeBase(cp) + f.stepPos, &step, sizeof step);
    }
}

} // namespace

// Goes through the operands once, in the order they were written. If statement 2 is x = a + 1 and
// statement 3 is y[i] = x, the target x creates temporary 1 and the x of statement 3 is changed to
// it. a and y keep referring to the outside, as neither is assigned as a whole.
int32_t threadforTypeReferences(CompileSession* cp) {
    if (!cp->threadforRecording) return 0;
    if (cp->threadforError) return cp->threadforError;
    ThreadforLog* log = cp->threadforLog;
    if (!log) return 0;
    constexpr int32_t BITS = int32_t(OP_INDEXED | OP_TARGET);
    for (size_t i = 0; i < log->refs.size(); ++i) {
        const ThreadforReference& e = log->refs[i];
        const int32_t d = e.kindWord;
        const int32_t low = int32_t(uint32_t(d) & KIND_LOW);
        const bool target = (d & int32_t(OP_TARGET)) != 0;
        const bool local = isLocalKind(low);
        const ThreadforTemp* found = nullptr;
        // A temporary is only created when this search fails, so at most one entry can match.
        for (const ThreadforTemp& t : log->temps)
            if (t.ref == e.ref && t.local == local) found = &t;
        // A second target for the same variable within one statement, as when x stands twice on
        // the left side, would leave its final value unclear.
        if (found && target && found->statement == e.statement) {
            compFail(cp, ERR_VARIABLE_APPEARS_TWICE_ASSIGNMENT, e.name, e.fileId, e.line);
            cp->threadforError = ERR_VARIABLE_APPEARS_TWICE_ASSIGNMENT;
            return ERR_VARIABLE_APPEARS_TWICE_ASSIGNMENT;
        }
        // Only later statements use the temporary. In x = x + 1 the x on the right shares the
        // creating statement, so it still reads the variable from outside the loop.
        if (found && found->statement < e.statement) {
            // Makes sure that the position still holds the word that was logged, so a wrong offset
            // is caught before other code is overwritten.
            if (wordAt(cp, e.kindPos) != d) return internalError(cp, "var type mismatch", e);
            const int32_t mapped = mapReference(low);
            if (mapped < 0) return internalError(cp, "var ref type not allowed", e);
            putWord(cp, e.kindPos, mapped + (d & BITS));
            putQword(cp, e.refPos, found->number);
            retargetFusedSteps(cp, log, e.refPos, found->number);
            continue;
        }
        // Only a whole assignment creates a temporary. An indexed write to a variable that has
        // none goes to the outer variable, which is how the passes fill its elements.
        if (!found && target && !(d & int32_t(OP_INDEXED))) {
            if (wordAt(cp, e.kindPos) != d) return internalError(cp, "var type mismatch", e);
            const int32_t mapped = mapCreation(low);
            if (mapped < 0) {
                compFail(cp, ERR_THREADFOR_TEMPORARY_VARIABLE_CANNOT, e.name, e.fileId, e.line);
                cp->threadforError = ERR_THREADFOR_TEMPORARY_VARIABLE_CANNOT;
                return ERR_THREADFOR_TEMPORARY_VARIABLE_CANNOT;
            }
            ThreadforTemp t{};
            t.logIndex = int32_t(i);
            t.ref = e.ref;
            t.local = local;
            t.statement = e.statement;
            // Temporaries are numbered after the enclosing procedure's locals: with 3 locals the
            // first is 4 and the second 5. Outside a procedure they start at 1.
            t.number = int32_t(log->temps.size()) + 1 + (cp->inProc ? cp->localCount : 0);
            t.kind = mapped + (d & BITS);
            try {
                log->temps.push_back(t);
            } catch (const std::bad_alloc&) {
                return outOfMemory(cp);
            }
            // Done only after the temporary is stored, so a failed push_back leaves the creating
            // operand unchanged.
            putWord(cp, e.kindPos, t.kind);
            putQword(cp, e.refPos, t.number);
            retargetFusedSteps(cp, log, e.refPos, t.number);
        }
        // Anything else refers to the variable outside the loop.
    }
    return 0;
}

// Can be called at any time, also when no loop was recorded, since deleting a null log does
// nothing. It clears the sticky error too, so the next thread loop starts afresh.
void threadforReset(CompileSession* cp) {
    delete cp->threadforLog;
    cp->threadforLog = nullptr;
    cp->threadforRecording = 0;
    cp->threadforError = 0;
}
