// Test fixture of the call machinery: a run fixture with symbol tables, procedures assembled into
// code blocks, globals, captured output and reports, and two test-only instructions (a store into
// a local, standing in for assignment, and a probe that records the top cell).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "asm.h"
#include "values/structdef.h"
#include "core/calls.h"
#include "core/errors.h"
#include "core/stackwhack.h"
#include "core/symtable.h"

constexpr uint32_t OPC_TEST_STORE_LOCAL = 2090; // operand: local number; pops the top into it
constexpr uint32_t OPC_TEST_PROBE = 2091;       // records the top cell; the top is unchanged

struct CallCapture {
    static inline std::string output, errors;
    static inline std::vector<formatted_error> reports;
    static inline ValueCell probed{};
    static inline void* stored = nullptr;
    static void onOutput(const char* t) { output += t; }
    static void onError(const char* t) { errors += t; }
    static void onReport(const formatted_error* r) { reports.push_back(*r); }
    static void clear() {
        output.clear();
        errors.clear();
        reports.clear();
        probed = ValueCell{};
        stored = nullptr;
    }
};

// Puts a test handler into the one table for the scope of a test.
struct ScopedHandler {
    uint32_t op;
    VmDispatchEntry saved;
    ScopedHandler(uint32_t o, VmHandler h) : op(o), saved(vmDispatchTable[o]) { vmDispatchTable[o] = {h, nullptr}; }
    ~ScopedHandler() { vmDispatchTable[op] = saved; }
};

// What a procedure declares, set by chained calls: ProcSpec().args(1).returns(1).
struct ProcSpec {
    int32_t nArgs = 0;
    int32_t nLocals = 0;
    int32_t nReturns = 0;
    bool hasVarargs = false;
    std::vector<ProcParamDesc> descs; // missing entries are undeclared
    int32_t magicWord = PROC_MAGIC;
    int32_t major = COMPILER_VERSION_MAJOR, minor = COMPILER_VERSION_MINOR, revision = COMPILER_VERSION_REVISION;

    ProcSpec& args(int32_t n) { nArgs = n; return *this; }
    ProcSpec& locals(int32_t n) { nLocals = n; return *this; }
    ProcSpec& returns(int32_t n) { nReturns = n; return *this; }
    ProcSpec& varargs() { hasVarargs = true; return *this; }
    ProcSpec& desc(const ProcParamDesc& d) { descs.push_back(d); return *this; }
    ProcSpec& magic(int32_t m) { magicWord = m; return *this; }
    ProcSpec& version(int32_t a, int32_t b, int32_t c) { major = a; minor = b; revision = c; return *this; }
};

class CallTest : public ::testing::Test, public VmRunFixture {
protected:
    static constexpr int32_t kTableSize = 64;

    CallTest() {
        ws.values = nullptr;
        symTablesCreate(&ws, kTableSize);
        CallCapture::clear();
        savedSlots = engThreadSlots();
        engThreadSlots().programOutput = CallCapture::onOutput;
        engThreadSlots().errorOutput = CallCapture::onError;
        engThreadSlots().formattedError = CallCapture::onReport;
    }
    ~CallTest() override {
        for (void* b : blocks) free(b);
        symTablesFree(&ws);
        engThreadSlots() = savedSlots;
    }

    static int32_t storeLocal(VmContext& c, int32_t top) {
        const uint32_t k = *(*c.pc)++;
        ValueCell& l = c.stack[c.frame->argBase + int32_t(k)];
        l = c.stack[top];
        if (!(l.flags & VF_OWNERSHIP))
            l.flags = (l.flags & ~VF_DEPTH_MASK) | VF_FRAME | (uint32_t(c.state->callDepth & 0xfff) << VF_DEPTH_SHIFT);
        CallCapture::stored = l.data;
        return top - 1;
    }
    static int32_t probe(VmContext& c, int32_t top) {
        CallCapture::probed = c.stack[top];
        return top;
    }

    // A procedure's code block: header, the body's words (which end with its own return), descriptors.
    int64_t defineProc(const char* name, CodeAsm& body, const ProcSpec& s) {
        std::vector<uint32_t> words = body.finish();
        if (words.size() % 2) words.push_back(0);
        const int32_t count = s.nArgs + s.nLocals;
        const size_t descAt = sizeof(ProcHeader) + words.size() * 4;
        const size_t bytes = descAt + size_t(count) * sizeof(ProcParamDesc);
        char* block = static_cast<char*>(calloc(1, bytes));
        ProcHeader h{s.magicWord, s.major, s.minor, s.revision, s.nLocals, count, int64_t(descAt)};
        memcpy(block, &h, sizeof h);
        memcpy(block + sizeof h, words.data(), words.size() * 4);
        for (size_t i = 0; i < s.descs.size() && int32_t(i) < count; ++i)
            memcpy(block + descAt + i * sizeof(ProcParamDesc), &s.descs[i], sizeof(ProcParamDesc));
        blocks.push_back(block);
        const int64_t off = symLookup(&ws, name, 1);
        SymbolValue* v = symValueByOffset(&ws, off);
        v->kind = int16_t(VT_PROC);
        v->cell = ValueCell{};
        v->cell.flags = VT_PROC | (uint32_t(s.nReturns) << PROC_RETURNS_SHIFT) |
                        (uint32_t(s.nArgs) << PROC_ARGS_SHIFT) | (s.hasVarargs ? PROC_VARARGS : 0);
        v->cell.data = block;
        v->cell.rows = int64_t(bytes);
        v->cell.size = bytes / 8;
        return off;
    }
    // A procedure symbol without code.
    int64_t declareProc(const char* name) {
        const int64_t off = symLookup(&ws, name, 1);
        SymbolValue* v = symValueByOffset(&ws, off);
        v->kind = VT_PROC;
        v->cell = ValueCell{};
        v->cell.flags = VT_PROC;
        return off;
    }
    // A global matrix (static: the symbol holds it) of the given elements.
    int64_t defineMatrix(const char* name, int64_t rows, int64_t cols, std::initializer_list<double> d) {
        double* data = static_cast<double*>(malloc(d.size() * 8));
        std::copy(d.begin(), d.end(), data);
        blocks.push_back(data);
        const int64_t off = symLookup(&ws, name, 1);
        SymbolValue* v = symValueByOffset(&ws, off);
        v->kind = VT_MAT;
        v->cell = ValueCell{};
        v->cell.flags = VT_MAT | VF_STATIC;
        v->cell.rows = rows;
        v->cell.cols = cols;
        v->cell.size = d.size();
        v->cell.data = data;
        return off;
    }
    ValueCell& globalCell(int64_t off) { return symValueByOffset(&ws, off)->cell; }

    // Runs the program from a fresh run state; the final top.
    int32_t runMain(CodeAsm& a, int32_t* status = nullptr) {
        *state = ExecState{};
        state->handle = &handle;
        state->ws = &ws;
        state->stopCode = &stopCode;
        state->frame = &state->frames[0];
        state->traceFlags = traceFlags;
        state->traceIndent = traceIndent;
        stopCode = 0;
        int32_t top = 0;
        const int32_t st = run(a, top);
        if (status) *status = st;
        return top;
    }
    // Releases what a run left on the stack.
    void releaseStack(int32_t top) {
        if (top > 0) StackWhack(&ws, stack.data(), &freed, top);
    }
    bool reported(int32_t errnum) const {
        for (const formatted_error& r : CallCapture::reports)
            if (int32_t(r.errnum) == errnum) return true;
        return false;
    }
    std::string detailOf(int32_t errnum) const {
        for (const formatted_error& r : CallCapture::reports)
            if (int32_t(r.errnum) == errnum) return r.detail;
        return "<none>";
    }
    std::string messages() const {
        std::string s;
        for (const formatted_error& r : CallCapture::reports) s += r.message;
        return s;
    }

    uint32_t traceFlags = 0;
    int32_t traceIndent = 0;
    std::vector<void*> blocks;
    EngineThreadSlots savedSlots{};
    ScopedHandler storeEntry{OPC_TEST_STORE_LOCAL, storeLocal};
    ScopedHandler probeEntry{OPC_TEST_PROBE, probe};
};

// Constant values stored in the code (`let`): header, then the data words.
inline CodeAsm& constMatrix(CodeAsm& a, int64_t rows, int64_t cols, std::initializer_list<double> d,
                            bool cplx = false) {
    a.op(OPC_LET).i64(rows).i64(cols).word(cplx ? 1 : 0).word(0).word(VT_MAT).word(0).i64(int64_t(d.size()));
    for (double x : d) a.f64(x);
    return a;
}

inline CodeAsm& gosub(CodeAsm& a, const std::string& label) { return a.op(OPC_GOSUB).jumpTo(label); }
