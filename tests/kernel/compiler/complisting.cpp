// Test support for the compiler: a fresh workspace, compiles and listings of code words by name.
// Not part of the interpreter library.
#include "complisting.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "compiler/codebuf.h"
#include "compiler/compdriver.h"
#include "compiler/nametables.h"
#include "compiler/stmttrans.h"
#include "compiler/symdeclare.h"
#include "core/opcodes.h"
#include "core/sourcefiles.h"
#include "core/symbols.h"
#include "engine/threadslots.h"

namespace {

// The session whose compile is running on this thread. The report hook is a plain function that
// receives nothing but the report, so this is how it finds its session. It is null outside
// compileText and compileFile, and reports made then are dropped.
thread_local CompSession* current = nullptr;

void captureReport(const formatted_error* r) {
    if (current) current->reports.push_back(*r);
}

// Finds a symbol by the byte offset of its value, which is what the code words store. The search
// starts at 1 because entry 0 is the main program. An offset that no symbol has is listed as "?"
// and the number, so the listing can go on.
std::string symbolName(const Workspace* ws, int64_t offset) {
    for (int32_t i = 1; i < ws->symbolCount; ++i)
        if (ws->symbols[i].valueOffset == offset) return ws->symbols[i].name;
    return "?" + std::to_string(offset);
}

// Cursor over the code bytes. A read that would cross `end` yields 0 but still advances, so the
// loop in compListCode ends on truncated code too.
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
    // Alignment is counted from the start of the buffer, not from the machine address: offset 12
    // moves on by 4 to 16, and offset 16 stays.
    void align8() { p += (8 - ((p - base) & 7)) & 7; }
    // Aligns before reading, so callers need no align8 of their own.
    int64_t qword() {
        align8();
        int64_t v = 0;
        if (p + 8 <= end) std::memcpy(&v, p, 8);
        p += 8;
        return v;
    }
};

// The low byte of an operand word is its kind and the bits above select a variant: 774 is 3 * 256
// + 6, kind 6. The low byte alone is not enough, since 1546 gives 10 as well, hence the upper
// bound on the whole word.
bool isOperandKind(int32_t w) {
    if (w < 2 || w > int32_t(OPC_LAST_OPERAND_VARIANT)) return false;
    int32_t base = w & 0xff;
    return base >= 2 && base <= 39;
}

} // namespace

// Decodes one record per pass: the opcode word, then the operands its branch reads. A branch has
// to consume exactly what was emitted, because the next word is taken as an opcode and one
// miscount shifts the rest of the listing. A word that matches no branch is listed alone.
std::vector<std::string> compListCode(const Workspace* ws, const uint8_t* base, int64_t len) {
    std::vector<std::string> out;
    Reader r{base, base, base + len};
    while (r.p < r.end) {
        int32_t w = r.word();
        std::string line = codeWordName(w);
        if (line.empty()) line = std::to_string(w);
        char buf[64];
        if (w == OPC_INTSCAL) {
            line += " " + std::to_string(r.word());
        } else if (w == OPC_SCAL) {
            int64_t bits = r.qword();
            double d;
            std::memcpy(&d, &bits, 8);
            // Seventeen digits tell any two doubles apart, so 0.1 is listed as
            // 0.10000000000000001.
            snprintf(buf, sizeof buf, " %.17g", d);
            line += buf;
        } else if (w == OPC_STRCON_ORVEX) {
            // The first quadword is skipped; the second is the length with the terminating zero.
            // For "hello" it is 6: five characters are printed, the cursor goes from 24 to 30 and
            // the padding takes it to 32.
            r.qword();
            int64_t n = r.qword();
            line += " \"" + std::string(reinterpret_cast<const char*>(r.p), size_t(n > 0 ? n - 1 : 0)) + "\"";
            r.p += n;
            r.p += (4 - ((r.p - base) & 3)) & 3;
        } else if (w == OPC_PROC || w == OPC_FUN) {
            line += " " + symbolName(ws, r.qword());
        } else if (isOperandKind(w)) {
            int32_t kind = w & 0xff;
            r.word();
            int64_t ref = r.qword();
            // References of these kinds are not symbol offsets, so they are printed as "#n"
            // instead of being looked up.
            bool local = kind == 2 || kind == 7 || kind == 10 || kind == 18 || kind == 20 || kind == 22 ||
                         kind == 24 || kind == 26 || kind == 27 || kind == 29 || kind == 31 || kind == 33 ||
                         kind == 35 || kind == 37 || kind == 39;
            line += local ? " #" + std::to_string(ref) : " " + symbolName(ws, ref);
            if (kind == 19 || kind == 20 || kind == 23 || kind == 24 || kind == 27)
                line += " " + std::to_string(r.word());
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
            // A chain of n operands stores n - 1 operators: a count of 3 is followed by two
            // operator words.
            int32_t n = r.word();
            line += " " + std::to_string(n);
            for (int32_t i = 0; i + 1 < n; ++i) line += std::string(" ") + codeWordName(r.word());
        } else if (w == OPC_CHAINHCAT || w == OPC_CHAINVCAT || w == OPC_MASSIGN || w == OPC_T_LINE ||
                   w == OPC_T_SRCLINE || w == OPC_ITERVAL || w == OPC_CALL_LOC || w == OPC_SCREEN) {
            line += " " + std::to_string(r.word());
        } else if (w == OPC_T_FILE) {
            // Read into a variable first, because the order of two word() calls within one
            // expression is not fixed.
            int32_t id = r.word();
            line += " " + std::to_string(id) + " " + std::to_string(r.word());
        } else if (w == OPC_STOP) {
            int32_t a = r.word();
            line += " " + std::to_string(a) + " " + std::to_string(r.word());
        } else if (w == OPC_AMP_OSTRUCT || w == OPC_AMP_LOSTRUCT || w == OPC_STAR_LOSTRUCT) {
            int64_t ref = r.qword();
            line += " " + (w == OPC_AMP_OSTRUCT ? symbolName(ws, ref) : "#" + std::to_string(ref)) + " " +
                    std::to_string(r.word());
        }
        out.push_back(line);
    }
    return out;
}

// Builds a workspace by hand and the chain that leads to it: ph, its body pb, the workspace handle
// wh, its body wb, then ws. resetProgram comes last because it stores the new program in pb.
CompSession::CompSession(int32_t symbolCapacity) {
    ws = new Workspace();
    ws->symbolCapacity = symbolCapacity;
    // Zeroed C allocations, which the destructor gives back with free, not delete.
    ws->symbols = static_cast<SymbolEntry*>(calloc(size_t(symbolCapacity), sizeof(SymbolEntry)));
    ws->values = static_cast<SymbolValue*>(calloc(size_t(symbolCapacity), sizeof(SymbolValue)));
    ws->symbolCount = 1; // entry 0: the main program
    ws->sourceFiles = srcFileTableCreate();
    ws->procLocalsLimit = 2000;
    ws->singleNumericIndex = 1;
    ws->complexChar = 'i';
    // The chain rules of a new workspace: `+ -` off, `~` and `|` on.
    ws->chainedOps[0] = {OPC_CHAINPLUSMINUS, 70, 2, {OPC_PLUS, OPC_MINUS, 0, 0}, 0};
    ws->chainedOps[1] = {OPC_CHAINHCAT, 68, 1, {OPC_HCAT, 0, 0, 0}, 1};
    ws->chainedOps[2] = {OPC_CHAINVCAT, 67, 1, {OPC_VCAT, 0, 0, 0}, 1};
    char tmpl[] = "/tmp/orvex_comp_errXXXXXX";
    int fd = mkstemp(tmpl);
    if (fd >= 0) close(fd);
    errorFile = tmpl;
    std::strncpy(ws->errorFile, tmpl, sizeof ws->errorFile - 1);
    wb = new WorkspaceBody();
    wb->ws = ws;
    wh = new WorkspaceHandle();
    wh->magic = WS_HANDLE_MAGIC;
    wh->body = wb;
    pb = new ProgramBody();
    pb->workspaceHandle = wh;
    ph = new ProgramHandle();
    ph->magic = PROG_HANDLE_MAGIC;
    ph->body = pb;
    resetProgram();
}

// Replaces the compiled program and clears the reports; symbols, source file table and error file
// carry over. pb must receive the new pointer, as the old program is deleted.
void CompSession::resetProgram() {
    if (cp) {
        compFreeProgram(cp);
        delete cp;
    }
    cp = new CompiledProgram();
    pb->compiled = cp;
    reports.clear();
}

// The program is freed first, while the workspace still exists.
CompSession::~CompSession() {
    compFreeProgram(cp);
    delete cp;
    delete ph;
    delete pb;
    delete wh;
    delete wb;
    srcFileTableFree(ws->sourceFiles);
    free(ws->symbols);
    free(ws->values);
    delete ws;
    unlink(errorFile.c_str());
}

// Captures reports for the length of one compile, then puts the previous hook back. Reports add up
// over several compiles until resetProgram clears them.
int32_t CompSession::compileText(const char* text) {
    current = this;
    FormattedErrorHook saved = engThreadSlots().formattedError;
    engThreadSlots().formattedError = captureReport;
    int32_t interrupted = 0;
    int32_t r = compCompileProgram(ph, COMP_KIND_TEXT, text, nullptr, 0, 0, &interrupted);
    engThreadSlots().formattedError = saved;
    current = nullptr;
    return r;
}

int32_t CompSession::compileFile(const char* path) {
    current = this;
    FormattedErrorHook saved = engThreadSlots().formattedError;
    engThreadSlots().formattedError = captureReport;
    int32_t interrupted = 0;
    int32_t r = compCompileProgram(ph, COMP_KIND_FILE, nullptr, path, 0, 0, &interrupted);
    engThreadSlots().formattedError = saved;
    current = nullptr;
    return r;
}

// Creates or finds the name and sets its type, 6 for a matrix or 8 for a procedure, without giving
// it a value. The result is a byte offset into the value table, hence the char pointer arithmetic;
// a negative one is returned with nothing changed.
int64_t CompSession::declare(const char* name, int32_t type) {
    CompiledProgram tmp{};
    tmp.ws = ws;
    // Through the compiler's own entry, so the directory stays sorted.
    int64_t off = compSymbolDeclare(&tmp, name, SYM_FIND_OR_CREATE, 0, nullptr, 0, 0, 0, 0);
    if (off >= 0) {
        SymbolValue* v = reinterpret_cast<SymbolValue*>(reinterpret_cast<char*>(ws->values) + off);
        v->type = type;
    }
    return off;
}

// Empty both when there is no code buffer yet and when a failed compile left a length of 0.
std::vector<std::string> CompSession::listing() const {
    const uint8_t* base = reinterpret_cast<const uint8_t*>(cp->code);
    if (!base) return {};
    return compListCode(ws, base, cp->codeLength);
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

// Reads the file anew on each call, so it also shows messages written outside a compile, which
// `reports` lacks.
std::string CompSession::errorFileText() const {
    std::ifstream f(errorFile);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
