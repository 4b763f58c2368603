// A small code-stream assembler and run fixture for hand-built programs in tests.
// Not the compiler: it writes exactly the words it is told, with the alignment rules of the code stream.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cells.h"
#include "state/program.h"
#include "state/callframe.h"
#include "core/dispatch.h"
#include "core/executor.h"
#include "values/freedblocks.h"
#include "core/opcodes.h"
#include "core/sourcefiles.h"
#include "core/symbols.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "state/threadslots.h"
#include "state/workspace.h"

class CodeAsm {
public:
    CodeAsm& word(uint32_t w) {
        words_.push_back(w);
        return *this;
    }
    CodeAsm& op(uint32_t code) { return word(code); }
    // Pads with zero words to the next 8-byte boundary (the buffer itself is 8-aligned).
    CodeAsm& align8() {
        if (words_.size() % 2) words_.push_back(0);
        return *this;
    }
    CodeAsm& i64(int64_t v) {
        align8();
        words_.push_back(uint32_t(uint64_t(v)));
        words_.push_back(uint32_t(uint64_t(v) >> 32));
        return *this;
    }
    CodeAsm& f64(double d) { return i64(std::bit_cast<int64_t>(d)); }
    CodeAsm& bytes(const void* p, size_t n) {
        const size_t at = words_.size();
        words_.resize(at + (n + 3) / 4, 0);
        memcpy(words_.data() + at, p, n);
        return *this;
    }

    // Jumps: a 64-bit offset counted from its own aligned address.
    CodeAsm& jumpTo(const std::string& label) {
        align8();
        fixups_.push_back({words_.size(), label});
        return i64(0);
    }
    CodeAsm& label(const std::string& name) {
        labels_[name] = words_.size();
        return *this;
    }

    // Instructions.
    CodeAsm& line(uint32_t n) { return op(OPC_T_LINE).word(n); }
    CodeAsm& file(uint32_t id, uint32_t line) { return op(OPC_T_FILE).word(id).word(line); }
    CodeAsm& srcline(uint32_t n) { return op(OPC_T_SRCLINE).word(n); }
    CodeAsm& srcfile(const std::string& name) {
        const uint32_t n = uint32_t((name.size() + 1 + 3) / 4 * 4);
        op(OPC_T_SRCFILE).word(n);
        std::string padded = name;
        padded.resize(n, '\0');
        return bytes(padded.data(), n).word(n).word(OPC_T_SRCFILE);
    }
    CodeAsm& intConst(int32_t v) { return op(OPC_INTSCAL).word(uint32_t(v)); }
    CodeAsm& realConst(double d) { return op(OPC_SCAL).f64(d); }
    CodeAsm& local(uint32_t code, int64_t number) { return op(code).i64(number); }
    CodeAsm& global(uint32_t code, int64_t offset) { return op(code).i64(offset); }
    CodeAsm& marker(double v) { return op(OPC_MARKER).f64(v); }
    CodeAsm& stringConst(const std::string& s) {
        const uint64_t b = s.size() + 1;
        op(OPC_STRCON_ORVEX).i64(int64_t((b + 7) / 8)).i64(int64_t(b));
        return bytes(s.c_str(), size_t(b));
    }
    CodeAsm& gotoLabel(const std::string& l) { return op(OPC_GOTO).jumpTo(l); }
    CodeAsm& autostop() { return op(OPC_AUTOSTOP); }

    // Resolves the jumps and returns the code words.
    std::vector<uint32_t> finish() {
        for (const Fixup& f : fixups_) {
            const int64_t offset = (int64_t(labels_.at(f.label)) - int64_t(f.at)) * 4;
            memcpy(&words_[f.at], &offset, sizeof offset);
        }
        return words_;
    }
    size_t size() const { return words_.size(); }

private:
    struct Fixup {
        size_t at;
        std::string label;
    };
    std::vector<uint32_t> words_;
    std::vector<Fixup> fixups_;
    std::map<std::string, size_t> labels_;
};

// One workspace, program and run state with a value stack, for running hand-built code.
struct VmRunFixture {
    static constexpr int32_t kStackSize = 64;
    static constexpr int32_t kSymbols = 16;

    Workspace ws{};
    WorkspaceBody body{};
    WorkspaceHandle handle{};
    ProgramBody program{};
    CompiledProgram compiled{};
    std::unique_ptr<ExecState> state = std::make_unique<ExecState>();
    std::vector<ValueCell> stack;
    std::vector<SymbolValue> values;
    int32_t stopCode = 0;
    FreedBlockSet* freed = nullptr;
    std::vector<uint32_t> code;

    VmRunFixture() {
        vmInitDispatch();
        ws.stackSize = kStackSize;
        ws.sourceFiles = srcFileTableCreate();
        values.resize(kSymbols);
        ws.values = values.data();
        ws.symbolCount = 1;
        ws.symbolCapacity = kSymbols;
        body.ws = &ws;
        handle.magic = WS_HANDLE_MAGIC;
        handle.body = &body;
        *state = ExecState{};
        state->handle = &handle;
        state->ws = &ws;
        state->stopCode = &stopCode;
        state->frame = &state->frames[0];
        stack.resize(kStackSize + 12);
        freedBlockSetCreate(&freed);
    }
    ~VmRunFixture() {
        freedBlockSetDestroy(&freed);
        srcFileTableFree(ws.sourceFiles);
    }

    // A global of the value table; returns its byte offset.
    int64_t addGlobal(const ValueCell& cell, int32_t type) {
        const int32_t i = ws.symbolCount++;
        values[i].kind = int16_t(type);
        values[i].cell = cell;
        return int64_t(i) * int64_t(sizeof(SymbolValue));
    }

    int32_t run(CodeAsm& a, int32_t& top, bool alt = false) {
        code = a.finish();
        compiled.code = code.data();
        compiled.codeLength = int64_t(code.size() * 4);
        auto exec = alt ? vmExecuteAlt : vmExecute;
        return exec(&handle, &program, state.get(), &compiled, code.data(), compiled.codeLength, code.data(),
                    stack.data(), &freed, &top);
    }
};
