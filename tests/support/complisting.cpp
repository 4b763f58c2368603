// Test support: a fresh workspace, compiles, listings of code words by name and runs of what
// compiled. Not part of the interpreter library.
#include "complisting.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "compiler/codebuf.h"
#include "compiler/compdriver.h"
#include "compiler/nametables.h"
#include "compiler/stmttrans.h"
#include "compiler/symdeclare.h"
#include "core/codewords.h"
#include "core/dispatch.h"
#include "core/elemwords.h"
#include "core/executor.h"
#include "values/freedblocks.h"
#include "core/opcodes.h"
#include "core/scalarstmt.h"
#include "core/sourcefiles.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "state/execstate.h"
#include "engine/orvexhost.h"
#include "state/threadslots.h"

namespace {

// The hooks are plain function pointers that carry no session, so compile() and run() put theirs
// here for the length of one call. Outside such a call it is null and the capture functions drop
// what they get. It is per thread, so sessions working on different threads do not mix their
// reports.
thread_local CompSession* current = nullptr;

void captureReport(const formatted_error* r) {
    if (current) current->reports.push_back(*r);
}

// run() sends error output here, and program output too unless the session's programOutput is set,
// so both land in one string in the order they were written.
void captureOutput(const char* text) {
    if (current) current->output += text;
}

// The buffer starts empty, so an offset for which no name is written is listed as "?" and its
// number, such as "?128". The cast is there because the lookup takes a non-const workspace.
std::string symbolName(const Workspace* ws, int64_t offset) {
    char name[SYM_NAME_BUF] = "";
    symNameByOffset(const_cast<Workspace*>(ws), offset, name);
    return name[0] ? std::string(name) : "?" + std::to_string(offset);
}

// A cursor over code words that never reads past end: a word or qword that does not fit yields 0,
// but p still moves on, so a truncated record ends the caller's loop instead of stalling it.
struct Reader {
    const uint8_t* base;
    const uint8_t* p;
    const uint8_t* end;
    int32_t word() {
        int32_t v = 0;
        if (p + 4 <= end) std::memcpy(&v, p, 4);
        p += 4;
        return v;
    }
    // Padding is worked out from the offset into the code, not from the memory address, so base
    // must be the start of the buffer the code was laid out in.
    void align8() { p += codePad8(p - base); }
    int64_t qword() {
        align8();
        int64_t v = 0;
        if (p + 8 <= end) std::memcpy(&v, p, 8);
        p += 8;
        return v;
    }
};

// The low byte holds the operand kind and the bits above it a variant: 0x105 has kind 5 and passes
// if it is within the last variant, while 0x128 has kind 40 and is refused.
bool isOperandKind(int32_t w) {
    if (w < 2 || w > int32_t(OPC_LAST_OPERAND_VARIANT)) return false;
    int32_t base = w & 0xff;
    return base >= 2 && base <= 39;
}

} // namespace

namespace {

// Words whose jump slot follows at once. ITERINIT and THREADFOR have a word of their own before
// the slot, so compListCode handles them apart.
bool isJump(int32_t w) {
    switch (w) {
    case OPC_IF: case OPC_GOTO: case OPC_GOSUB: case OPC_ITERATE: case OPC_ITERBREAK: case OPC_ENDITER:
    case OPC_LOOPNEXTINDEX:
        return true;
    default:
        return false;
    }
}

// A negative 32-bit word is sign-extended on its way in, so -1 is listed with sixteen f digits.
std::string hex(int64_t v) {
    char b[32];
    snprintf(b, sizeof b, "0x%llx", (unsigned long long)v);
    return b;
}

// Jumps are noted while listing and resolved afterwards, since a forward jump lands on a record
// that has not been read yet. line is the index in the listing; target is -1 for a slot still
// holding 0.
struct JumpRef {
    size_t line;
    int64_t slot;   // offsets from the base
    int64_t target;
};

// The 40-byte constant header and its data: "2x2 type 6 size 4: 1 2 3 4" ("cplx", "empty" when
// set), strings in quotes.
std::string constantText(Reader& r) {
    r.align8();
    int64_t h[5] = {};
    if (r.p + 40 <= r.end) std::memcpy(h, r.p, 40);
    int32_t cplx, empty, type;
    std::memcpy(&cplx, r.p + 16, 4);
    std::memcpy(&empty, r.p + 20, 4);
    std::memcpy(&type, r.p + 24, 4);
    // size counts 8-byte words of data, not elements: a real 2x2 constant has size 4 and takes 40
    // + 32 = 72 bytes.
    const int64_t rows = h[0], cols = h[1], size = h[4];
    r.p += 40;
    const uint8_t* d = r.p;
    r.p += size * 8;
    if (size < 0 || r.p > r.end) return "bad constant";
    std::string s = std::to_string(rows) + "x" + std::to_string(cols) + " type " + std::to_string(type) +
                    (cplx ? " cplx" : "") + (empty ? " empty" : "") + " size " + std::to_string(size) + ":";
    // cols bounds the characters, and strnlen stops sooner at a terminator, so the text needs none
    // when it fills its columns.
    if (type == 13) return s + " \"" + std::string(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), size_t(cols))) + "\"";
    if (type == 15) {
        // A string array starts with one 16-byte entry per element, an offset and a length, and
        // the characters follow the whole table. For 2x1 they begin 32 bytes in, and offsets count
        // from there. The length includes the terminator: 4 means three characters, 0 an empty
        // string.
        const char* chars = reinterpret_cast<const char*>(d) + 16 * rows * cols;
        for (int64_t i = 0; i < rows * cols; ++i) {
            uint64_t e[2];
            std::memcpy(e, d + 16 * i, 16);
            s += " \"" + std::string(chars + e[0], e[1] ? e[1] - 1 : 0) + "\"";
        }
        return s;
    }
    char buf[32];
    for (int64_t i = 0; i < size; ++i) {
        double v;
        std::memcpy(&v, d + 8 * i, 8);
        // Seventeen significant digits tell any two different doubles apart, so 0.1 is listed as
        // 0.10000000000000001.
        snprintf(buf, sizeof buf, " %.17g", v);
        s += buf;
    }
    return s;
}

// "x: push a; push 2; mul #1; add": the target, then each step's mode and operand (#n a
// local, @n a loop level, plain numbers constants).
std::string scalarProgramText(const Workspace* ws, const ScalarStep* step, uint32_t n) {
    // The order must match the step kinds, which are decoded by arithmetic: kind / SS_OPERANDS
    // picks the mode and kind % SS_OPERANDS the operand, so 2 * SS_OPERANDS + SS_LOCAL reads "sub
    // #n".
    static const char* const modes[] = {"push", "add", "sub", "mul", "div"};
    auto operand = [&](const ScalarStep& st, uint32_t kind) -> std::string {
        char buf[32];
        switch (kind) {
        case SS_GLOBAL: return symbolName(ws, st.operand);
        case SS_LOCAL: return "#" + std::to_string(st.operand);
        case SS_REAL: {
            double d;
            // The operand field holds the bits of the double, so they are copied, not converted.
            // Small integers and loop levels come from arg instead.
            std::memcpy(&d, &st.operand, 8);
            snprintf(buf, sizeof buf, "%.17g", d);
            return buf;
        }
        case SS_INT: return std::to_string(int32_t(st.arg));
        case SS_COUNTER: return "@" + std::to_string(st.arg);
        default: return "?";
        }
    };
    // Step 0 is the target and is not counted in n, so the array must hold n + 1 steps.
    std::string text = operand(step[0], step[0].kind) + ":";
    for (uint32_t i = 1; i <= n; ++i) {
        const ScalarStep& st = step[i];
        text += i == 1 ? " " : "; ";
        // Stack steps have no operand and come in groups of four: SS_STACK_ADD + 2 and + 6 both
        // give modes[3], "mul". The added 1 skips "push".
        if (st.kind >= SS_STACK_ADD) text += modes[1 + (st.kind - SS_STACK_ADD) % 4];
        else text += std::string(modes[st.kind / SS_OPERANDS]) + " " + operand(st, st.kind % SS_OPERANDS);
    }
    return text;
}

} // namespace

// Jump slots are listed by where they land: "->3" is the start of record 3 (counted from 0),
// "->3.slot" the slot inside record 3, "->open" a slot never filled. A guarded scalar assignment
// is listed as the general code it stands before; programs receives its program.
std::vector<std::string> compListCode(const Workspace* ws, const uint8_t* base, int64_t len,
                                      std::vector<std::string>* programs) {
    std::vector<std::string> out;
    // Both run parallel to out: entry i gives the offset where record i starts and that of its
    // jump slot, or -1 when it has none.
    std::vector<int64_t> starts, slots;
    std::vector<std::pair<int64_t, size_t>> guarded; // a guarded word's start, the record after it
    std::vector<JumpRef> jumps;
    Reader r{base, base, base + len};
    int32_t prev = 0;
    std::vector<int64_t> threadforJoins; // where the open thread loops' exits land
    while (r.p < r.end) {
        int32_t w;
        std::memcpy(&w, r.p, 4);
        // The guard word gets no record of its own: its program goes to programs and reading
        // resumes at the general code behind it. Its start is kept with the index of the next
        // record, so that jumps to the guard can still be named.
        if (w == int32_t(OPC_SCALASSIGN) && r.p + 8 <= r.end) {
            guarded.emplace_back(r.p - base, out.size());
            const uint32_t* at = reinterpret_cast<const uint32_t*>(r.p) + 1;
            const ScalarStmtHead* head = scalarStmtHead(at);
            if (programs) programs->push_back(scalarProgramText(ws, scalarStmtSteps(head), *at));
            r.p = reinterpret_cast<const uint8_t*>(scalarStmtGeneral(head));
            continue;
        }
        starts.push_back(r.p - base);
        slots.push_back(-1);
        w = r.word();
        std::string line = codeWordName(w);
        // A word without a name is listed as its number, and reading goes on with the very next
        // word.
        if (line.empty()) line = std::to_string(w);
        char buf[64];
        auto slot = [&]() {
            // A slot holds the distance from itself to the target, 0 meaning not filled: a slot at
            // offset 16 holding 24 lands at 40. qword() may skip padding first, so the slot's
            // position is taken after the read.
            int64_t off = r.qword();
            int64_t at = (r.p - base) - 8;
            slots.back() = at;
            jumps.push_back({out.size(), at, off == 0 ? -1 : at + off});
        };
        // Two words need their predecessor to be decoded: PRINT and its like carry no operands
        // after ON or OFF, and THREADEND has a tail only after ITERATE.
        int32_t prevWord = prev;
        prev = w;
        if (isJump(w) || w == OPC_THREADBEGIN) {
            slot();
        } else if (w == OPC_ITERINIT || w == OPC_THREADFOR) {
            line += " " + std::to_string(r.word());
            slot();
            // Thread loops can nest, so the exits form a stack and the innermost loop's THREADEND
            // takes the last one.
            if (w == OPC_THREADFOR) threadforJoins.push_back(jumps.back().target);
        } else if (w == OPC_THREADEND && prevWord == OPC_ITERATE && !threadforJoins.empty() &&
                   threadforJoins.back() > r.p - base) {
            // A thread loop's temporaries: kind, flag, structure index each, then their number.
            const uint8_t* join = base + threadforJoins.back();
            // The tail has no length in front; it runs up to the loop's exit. One temporary with
            // its closing count fills four words, 16 bytes.
            threadforJoins.pop_back();
            line += " temps";
            while (r.p + 4 <= join) line += " " + std::to_string(r.word());
        } else if (w == OPC_DLLCALL) {
            line += " " + std::to_string(r.word());
            r.align8();
            line += " " + std::to_string(r.word());
            line += " " + std::to_string(r.word());
            int32_t n = r.word();
            line += " '" + std::string(reinterpret_cast<const char*>(r.p), strnlen(reinterpret_cast<const char*>(r.p), size_t(n > 0 ? n : 0))) + "'";
            // Names are padded to whole words: 5 bytes take up (5 + 3) & ~3 = 8.
            r.p += (n + 3) & ~3;
            line += " r" + std::to_string(r.word());
            line += " v" + std::to_string(r.word());
            int32_t args = r.word();
            line += " n" + std::to_string(args);
            r.align8();
            for (int32_t i = 0; i < args && r.p < r.end; ++i) {
                int64_t kind = r.qword();
                int64_t ref = r.qword();
                line += std::string(" ") + codeWordName(int32_t(kind)) + " " +
                        (kind == OPC_LMAT ? "#" + std::to_string(ref) : symbolName(ws, ref));
            }
        } else if (w == OPC_DLIBRARY) {
            int32_t count = r.word();
            line += " " + std::to_string(count) + " mode " + std::to_string(r.word());
            for (int32_t i = 0; i < count && r.p < r.end; ++i) {
                int32_t n = r.word();
                line += " '" + std::string(reinterpret_cast<const char*>(r.p), size_t(n > 0 ? n : 0)) + "'";
                r.p += (n + 3) & ~3;
            }
        } else if ((w == OPC_PRINT || w == OPC_LPRINT || w == OPC_WINPRINT) && prevWord != OPC_ON &&
                   prevWord != OPC_OFF) {
            // Read into a local before the line is built: the operands of + may be evaluated in
            // either order, so two reads in one expression could swap the words. The branches
            // below do the same.
            int32_t mask = r.word();
            line += " " + (mask == 2688 ? std::string("close") : hex(mask)) + " " + hex(r.word());
        } else if (w == OPC_FORMAT) {
            int32_t mask = r.word();
            line += " " + hex(mask) + " " + hex(r.word());
        } else if (w == OPC_SHOW || w == OPC_LSHOW) {
            line += " " + hex(r.word());
            // The pattern sits in a fixed field of 36 bytes and may fill it without a terminator.
            // The cursor moves by the whole field however short the text is.
            std::string pat(reinterpret_cast<const char*>(r.p), strnlen(reinterpret_cast<const char*>(r.p), 36));
            line += " '" + pat + "'";
            r.p += 36;
        } else if (w == OPC_RUN || w == OPC_LIB) {
            line += " " + std::to_string(r.word());
        } else if (w == OPC_COMPILE) {
            for (int i = 0; i < 3; ++i) line += " " + std::to_string(r.word());
        } else if (w == OPC_T_SRCFILE) {
            int32_t n = r.word();
            line += " \"" + std::string(reinterpret_cast<const char*>(r.p), strnlen(reinterpret_cast<const char*>(r.p), size_t(n > 0 ? n : 0))) + "\"";
            // Here n is taken as it stands, with no rounding up. The two words after the name are
            // not listed but must be consumed, or they would be read as the next records.
            r.p += n;
            r.word();
            r.word();
        } else if (w == OPC_INTSCAL) {
            line += " " + std::to_string(r.word());
        } else if (w == OPC_SCAL) {
            int64_t bits = r.qword();
            double d;
            std::memcpy(&d, &bits, 8);
            snprintf(buf, sizeof buf, " %.17g", d);
            line += buf;
        } else if (w == OPC_STRCON_ORVEX) {
            r.qword();
            int64_t n = r.qword();
            // n includes the terminator, so n - 1 characters are shown.
            line += " \"" + std::string(reinterpret_cast<const char*>(r.p), size_t(n > 0 ? n - 1 : 0)) + "\"";
            r.p += n;
            // Brings the cursor back to a word boundary counted from base: offset 29 moves by 3 to
            // 32, and 32 stays.
            r.p += (4 - ((r.p - base) & 3)) & 3;
        } else if (w == OPC_PROC || w == OPC_FUN) {
            line += " " + symbolName(ws, r.qword());
        } else if (const uint32_t origin = elemWordOrigin(uint32_t(w))) {
            const int64_t ref = r.qword();
            line += (origin & 0xff) == OPC_LMAT ? " #" + std::to_string(ref) : " " + symbolName(ws, ref);
        } else if (isOperandKind(w)) {
            int32_t kind = w & 0xff;
            int64_t ref = r.qword();
            // These kinds refer to a local by its index, shown as "#n"; for the other kinds the
            // reference is a symbol offset, shown by name.
            bool local = kind == 2 || kind == 7 || kind == 10 || kind == 14 || kind == 18 || kind == 20 || kind == 22 ||
                         kind == 24 || kind == 26 || kind == 27 || kind == 29 || kind == 31 || kind == 33 ||
                         kind == 35 || kind == 37 || kind == 39;
            line += local ? " #" + std::to_string(ref) : " " + symbolName(ws, ref);
            if (kind == 23 || kind == 24 || kind == 27) {
                line += " " + std::to_string(r.word());
            } else if ((kind >= 19 && kind <= 22) || (kind >= 25 && kind <= 26) || (kind >= 28 && kind <= 37)) {
                // A member path: [bracket count] step count, then the steps; "[]" selects an element.
                bool indexed = (kind >= 28 && kind <= 31) || kind >= 34;
                // For kind 34 the words 1, 2, 0x8000, 3 are listed as "brackets 1 steps 2 [] 3".
                if (indexed) line += " brackets " + std::to_string(r.word());
                int32_t n = r.word();
                line += " steps " + std::to_string(n);
                for (int32_t i = 0; i < n && r.p < r.end; ++i) {
                    int32_t step = r.word();
                    line += step == 0x8000 ? std::string(" []") : " " + std::to_string(step);
                }
            }
        } else if (w == OPC_CONSTINDEXELEM) {
            int32_t kind = r.word();
            int32_t idx = r.word();
            int64_t ref = r.qword();
            line += std::string(" ") + codeWordName(kind) + " " + std::to_string(idx) + " " +
                    (kind == OPC_LMAT ? "#" + std::to_string(ref) : symbolName(ws, ref));
        } else if (w == OPC_MARKER) {
            r.align8();
            int32_t op = r.word();
            r.word();
            line += std::string(" ") + codeWordName(op);
        } else if (w == OPC_CHAINPLUSMINUS) {
            int32_t n = r.word();
            line += " " + std::to_string(n);
            // n counts the operands, so n - 1 operators follow: for 3, two words.
            for (int32_t i = 0; i + 1 < n; ++i) line += std::string(" ") + codeWordName(r.word());
        } else if (w == OPC_CHAINHCAT || w == OPC_CHAINVCAT || w == OPC_MASSIGN || w == OPC_T_LINE ||
                   w == OPC_T_SRCLINE || w == OPC_ITERVAL || w == OPC_CALL_LOC || w == OPC_SCREEN) {
            line += " " + std::to_string(r.word());
        } else if (w == OPC_OUTPUT || w == OPC_COMLOG || w == OPC_EDEX || w == OPC_DOS) {
            line += " " + std::to_string(r.word());
        } else if (w == OPC_OPENF || w == OPC_CREATF || w == OPC_SAVE) {
            // SAVE has two words, the other two have three; the loop just starts one later.
            for (int i = w == OPC_SAVE ? 1 : 0; i < 3; ++i) line += " " + std::to_string(r.word());
        } else if (w == OPC_LOAD || w == OPC_LOADM || w == OPC_LOADF || w == OPC_LOADP || w == OPC_LOADS ||
                   w == OPC_LOADK || w == OPC_LOADARRAY) {
            int32_t item = r.word();
            line += " " + std::to_string(item);
            if (item == 1) line += " " + std::to_string(r.word()); // the reshape word
        } else if (w == OPC_T_FILE) {
            int32_t id = r.word();
            line += " " + std::to_string(id) + " " + std::to_string(r.word());
        } else if (w == OPC_STOP) {
            int32_t a = r.word();
            line += " " + std::to_string(a) + " " + std::to_string(r.word());
        } else if (w == OPC_LET || w == OPC_MATRIXLET || w == OPC_STRINGLET || w == OPC_SPARSEMATLET) {
            line += " " + constantText(r);
        } else if (w == OPC_AMP_OSTRUCT || w == OPC_AMP_LOSTRUCT || w == OPC_STAR_LOSTRUCT) {
            int64_t ref = r.qword();
            line += " " + (w == OPC_AMP_OSTRUCT ? symbolName(ws, ref) : "#" + std::to_string(ref)) + " " +
                    std::to_string(r.word());
        }
        // Must come after the branches: slot() uses out.size() as the index of the line still
        // being built.
        out.push_back(line);
    }
    for (const JumpRef& j : jumps) {
        std::string where = "->open";
        // An open slot is kept out of the search, since its -1 would match every record without a
        // slot.
        if (j.target >= 0) {
            where = "->+" + std::to_string(j.target);
            // The later checks win: a guard's start replaces a plain match, and the end of the
            // code replaces both. A target that matches nothing stays as "->+" and its byte
            // offset.
            for (size_t i = 0; i < starts.size(); ++i) {
                if (starts[i] == j.target) where = "->" + std::to_string(i);
                else if (slots[i] == j.target) where = "->" + std::to_string(i) + ".slot";
            }
            for (const auto& [at, record] : guarded)
                if (at == j.target) where = "->" + std::to_string(record);
            if (j.target == len) where = "->end";
        }
        out[j.line] += " " + where;
    }
    return out;
}

CompSession::CompSession() {
    // A fresh workspace as the embedding interface makes it, on the build tree's home folder.
    static const bool ready = ORVEX_SetHome(ORVEX_TEST_HOME) == 0 && ORVEX_Initialize() == 0;
    // The home folder is set and the engine started once per process, and a failure then holds for
    // every later session. Aborting stops the tests here, as the lines below go straight through
    // wh.
    if (!ready || !(wh = ORVEX_CreateWorkspace("complist"))) {
        std::fprintf(stderr, "complist: no workspace (home %s)\n", ORVEX_TEST_HOME);
        std::abort();
    }
    ws = wh->body->ws;
    errorFile = ws->errorFile;
    pb = new ProgramBody();
    pb->workspaceHandle = wh;
    ph = new ProgramHandle();
    ph->magic = PROG_HANDLE_MAGIC;
    ph->body = pb;
    // cp is still null, so this just makes the first program and hangs it on pb.
    resetProgram();
}

void CompSession::resetProgram() {
    // The session points at the program, so it goes first. pb->compiled must then be set to the
    // new program, as it would otherwise keep the freed one. output is left alone; run() clears
    // that.
    cs.reset();
    if (cp) {
        compFreeProgram(cp);
        delete cp;
    }
    cp = new CompiledProgram();
    pb->compiled = cp;
    reports.clear();
}

// Replaces any kept session but keeps the program. The pointer belongs to cs and ends with the
// next compile, reset or blank session.
CompileSession* CompSession::blankSession() {
    cs.reset(new CompileSession{});
    cs->program = cp;
    cs->ws = ws;
    return cs.get();
}

CompSession::~CompSession() {
    // Goes from the inside out: session, program, handle and body, and last the workspace that
    // they refer to.
    cs.reset();
    compFreeProgram(cp);
    delete cp;
    delete ph;
    delete pb;
    unlink(errorFile.c_str());
    ORVEX_FreeWorkspace(wh);
}

// Either text or path is null, depending on kind. Reports are added to those already there, so
// without resetProgram() between two compiles the errors of both are listed. The previous hook is
// put back before returning.
int32_t CompSession::compile(int32_t kind, const char* text, const char* path) {
    current = this;
    FormattedErrorHook saved = engThreadSlots().formattedError;
    engThreadSlots().formattedError = captureReport;
    int32_t interrupted = 0;
    cs.reset();
    int32_t r = compCompileProgram(ph, kind, text, path, 0, 0, &interrupted, &cs);
    engThreadSlots().formattedError = saved;
    current = nullptr;
    return r;
}

int32_t CompSession::compileText(const char* text) { return compile(COMP_KIND_TEXT, text, nullptr); }

int32_t CompSession::compileFile(const char* path) { return compile(COMP_KIND_FILE, nullptr, path); }

// Needs no compile beforehand: the temporary session lends the compiler's functions the workspace.
// The result is the symbol's offset, negative when it could not be declared.
int64_t CompSession::declare(const char* name, int32_t type) {
    CompileSession tmp{};
    tmp.ws = ws;
    // Through the compiler's own entry, so the directory stays sorted.
    int64_t off = compSymbolDeclare(&tmp, name, SYM_FIND_OR_CREATE, 0, nullptr, 0, 0, 0, 0);
    if (off >= 0) compSymbolSetKind(&tmp, off, type);
    if (off >= 0 && (type == VT_PROC || type == VT_FUN || type == VT_KEYWORD)) {
        // A compiled body, so the autoloader counts the procedure as defined.
        SymbolValue* v = compSymbolValue(&tmp, off);
        // A body that is already there is kept, so declaring a compiled procedure again does not
        // replace its code.
        if (!v->cell.data) {
            v->cell.data = calloc(1, 8);
            v->cell.size = 1;
            v->cell.rows = 8;
        }
    }
    return off;
}

std::vector<std::string> CompSession::listing() const {
    const uint8_t* base = reinterpret_cast<const uint8_t*>(cp->code);
    if (!base) return {};
    return compListCode(ws, base, cp->codeLength);
}

std::vector<std::string> CompSession::scalarPrograms() const {
    std::vector<std::string> programs;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(cp->code);
    // Makes the whole listing for the sake of the programs and drops the lines.
    if (base) compListCode(ws, base, cp->codeLength, &programs);
    return programs;
}

std::string CompSession::listingText() const {
    std::string s;
    for (const std::string& l : listing()) {
        if (!s.empty()) s += "; ";
        s += l;
    }
    return s;
}

std::vector<int32_t> CompSession::errorNumbers() const {
    std::vector<int32_t> v;
    for (const formatted_error& r : reports) v.push_back(int32_t(r.errnum));
    return v;
}

std::string CompSession::errorFileText() const {
    std::ifstream f(errorFile);
    std::stringstream ss;
    // A file that cannot be opened gives an empty string, the same as an empty one.
    ss << f.rdbuf();
    return ss.str();
}

int32_t CompSession::run(int32_t* top, RunBase* base) {
    vmInitDispatch();
    output.clear();
    current = this;
    // A copy of all the slots, so whatever the run changes in them is undone at the end, not just
    // the two outputs set here.
    const EngineThreadSlots saved = engThreadSlots();
    engThreadSlots().errorOutput = captureOutput;
    engThreadSlots().programOutput = programOutput ? programOutput : captureOutput;
    auto state = std::make_unique<ExecState>();
    int32_t stopCode = 0;
    state->handle = wh;
    state->ws = ws;
    state->stopCode = &stopCode;
    state->frame = &state->frames[0];
    state->linalg.imagTol = ws->imagTol;
    std::vector<ValueCell> stack(size_t(ws->stackSize) + 12);
    int32_t finalTop = 0;
    if (base) {
        // Rows 0 to rows are filled, one more than the number: with rows = 3, cells 0 to 3 hold
        // the value and the frame's top is 3. The stack must have room for them, as nothing here
        // checks it.
        std::fill(stack.begin(), stack.begin() + base->rows + 1, base->cell);
        state->frames[0].top = state->frames[0].argBase = finalTop = base->rows;
    }
    FreedBlockSet* freed = nullptr;
    freedBlockSetCreate(&freed);
    const int32_t status =
        vmExecute(wh, pb, state.get(), cp, cp->code, cp->codeLength, cp->code, stack.data(), &freed, &finalTop);
    free(state->loopStack); // the run's loop stack, as the run starter releases it
    freedBlockSetDestroy(&freed);
    if (base)
        base->kept = std::all_of(stack.begin(), stack.begin() + base->rows + 1, [&](const ValueCell& c) {
            return std::memcmp(&c, &base->cell, sizeof c) == 0;
        });
    engThreadSlots() = saved;
    current = nullptr;
    if (top) *top = finalTop;
    return status;
}

// The pointer leads into the workspace, so the cell is the live one: a later run can change it.
const ValueCell* CompSession::global(const char* name) const {
    CompileSession tmp{};
    tmp.ws = ws;
    const int64_t off = compSymbolFind(&tmp, name);
    return off >= 0 ? &compSymbolValue(&tmp, off)->cell : nullptr;
}

double CompSession::globalScalar(const char* name) const {
    const ValueCell* c = global(name);
    double d = 0;
    // A 2x1 matrix gives NaN, and so does a 1x1 value that cannot be read as a number. NaN equals
    // nothing, so a missing global fails an equality test instead of passing as 0.
    if (!c || (valType(c) != VT_SCALAR && (c->rows != 1 || c->cols != 1))) return std::nan("");
    return valGetDouble(c, &d) == 0 ? d : std::nan("");
}

std::string CompileOutput::text;

// The hook takes no context, so the text is static and shared: a second CompileOutput clears what
// the first collected. saved is taken before the hook is replaced, and nested ones must end in
// reverse order to restore it.
CompileOutput::CompileOutput() : saved(engThreadSlots().programOutput) {
    text.clear();
    engThreadSlots().programOutput = [](const char* t) { text += t; };
}

CompileOutput::~CompileOutput() { engThreadSlots().programOutput = saved; }
