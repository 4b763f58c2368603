// Test fixture for the indexing and concatenation handlers: a workspace with a value table, a value
// stack, a call frame and a run state, and builders of hand-made cells. Not a compiler.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cells.h"
#include "state/callframe.h"
#include "core/dispatch.h"
#include "values/freedblocks.h"
#include "core/indexlist.h"
#include "core/symbols.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "state/threadslots.h"
#include "state/workspace.h"
#include "files/dataframes/colmetaregistry.h"

// Gives each test a fresh workspace, value stack and call frame, and redirects the thread's error
// output into a string. Tests build cells by hand, push them from cell 1 upward, call a handler
// with the top index and read the result cell back through the decoding helpers. A block left on
// the stack is freed in TearDown only if the test sets live to cover its cell. Blocks given to
// global() belong to the value table and are freed from there.
struct IdxFixture : ::testing::Test {
    static constexpr int32_t kStack = 64;
    static constexpr int32_t kSymbols = 16;

    std::unique_ptr<Workspace> wsBox = std::make_unique<Workspace>();
    // Members initialize in declaration order, so wsBox has to stay above this line.
    Workspace* ws = wsBox.get();
    std::unique_ptr<ExecState> exec = std::make_unique<ExecState>();
    std::vector<ValueCell> stack = std::vector<ValueCell>(kStack + 12);
    std::vector<SymbolValue> values = std::vector<SymbolValue>(kSymbols);
    FreedBlockSet* freed = nullptr;
    CallFrame* frame = nullptr;
    int32_t live = 0; // cells 1..live hold values the test leaves behind
    EngineThreadSlots saved{};
    // Static because onError is a plain function pointer with no object; the text therefore
    // outlives a test and SetUp has to clear it.
    static inline std::string errors;

    static void onError(const char* t) { errors += t; }

    void SetUp() override {
        ws->stackSize = kStack;
        // The workspace keeps a raw pointer into the vector, so values must not be resized during
        // a test.
        ws->values = values.data();
        ws->symbolCount = 1;
        ws->symbolCapacity = kSymbols;
        ws->lruCapacity = 8;
        ASSERT_EQ(dfRegistryCreate(ws), 0);
        exec->ws = ws;
        exec->frame = &exec->frames[0];
        frame = exec->frame;
        freedBlockSetCreate(&freed);
        saved = engThreadSlots();
        engThreadSlots().errorOutput = &onError;
        errors.clear();
    }
    void TearDown() override {
        for (int32_t k = live; k > 0; --k) releaseCell(stack[size_t(k)]);
        for (auto& v : values) { // a variable's block belongs to it
            if (valType(&v.cell) == VT_SCALAR || !v.cell.data) continue;
            // global() marked the block as not owned by its cell; with the ownership bits cleared,
            // releaseCell no longer skips it.
            v.cell.flags &= ~VF_OWNERSHIP;
            releaseCell(v.cell);
        }
        freedBlockSetDestroy(&freed);
        dfRegistryFree(ws);
        engThreadSlots() = saved;
    }
    void releaseCell(ValueCell& c) {
        // Views, references and cells without data are skipped, so live may span a target cell as
        // well as its list.
        if (!valOwnsBlock(&c) || (c.flags & (VF_REFERENCE | VF_INDEXED)) || !c.data) return;
        valReleaseAny(ws, &c);
        c = ValueCell{};
    }

    // ---- Builders: every block owned by its cell unless made a view. ----
    static ValueCell scalar(double v) { return scalarCell(v); }
    static ValueCell mat(int64_t r, int64_t k, std::vector<double> v, std::vector<double> im = {}) {
        return im.empty() ? matCell(r, k, std::move(v)) : complexCell(r, k, std::move(v), std::move(im));
    }
    static ValueCell str(const std::string& s) { return stringCell(s); }
    static ValueCell strArray(int64_t r, int64_t k, std::vector<std::string> v) { return stringArrayCell(r, k, v); }
    static ValueCell empty() { return emptyCell(); }
    // Shares the block with c, so the view must not be read after c is released.
    static ValueCell view(const ValueCell& c) {
        ValueCell v = c;
        v.flags |= VF_STATIC;
        return v;
    }
    // A character element: up to 8 bytes packed into one double.
    static double chars(const std::string& s) {
        // Zero fill pads short text: "ab" becomes two characters and six zero bytes. Longer text
        // is cut at 8.
        unsigned char b[8] = {};
        memcpy(b, s.data(), s.size() < 8 ? s.size() : 8);
        return std::bit_cast<double>(b);
    }
    static std::string charText(double d) {
        char b[9] = {};
        // Eight full characters carry no terminator inside the double, hence the bounded length.
        memcpy(b, &d, 8);
        return std::string(b, strnlen(b, 8));
    }

    // A global variable holding the cell (its block then belongs to the variable); its reference.
    ValueCell global(const ValueCell& cell) {
        // Counting starts at 1, so slot 0 stays unused and kSymbols leaves room for 15 variables.
        const int32_t i = ws->symbolCount++;
        values[size_t(i)].kind = int16_t(valType(&cell));
        values[size_t(i)].cell = cell;
        if (valType(&cell) != VT_SCALAR) values[size_t(i)].cell.flags |= VF_STATIC;
        ValueCell r{};
        r.flags = VF_OWNERSHIP | VF_INDEXED | (valType(&cell) == VT_SPARSEMAT ? 38u : 6u);
        // A reference carries the byte offset of its table slot in rows, not an index; var() adds
        // it to the table base.
        r.rows = int64_t(i) * SYM_VALUE_BYTES;
        return r;
    }
    ValueCell& var(const ValueCell& ref) {
        return reinterpret_cast<SymbolValue*>(reinterpret_cast<char*>(ws->values) + ref.rows)->cell;
    }
    // Pushes cells from the base up; returns the top.
    int32_t push(std::vector<ValueCell> cells) {
        int32_t t = 0;
        for (auto& c : cells) stack[size_t(++t)] = c;
        return t;
    }

    static std::vector<int64_t> words(const ValueCell& list) {
        const auto* b = static_cast<const int64_t*>(list.data);
        // Word 0 of a list is its own total length in words, so the block describes its extent.
        return std::vector<int64_t>(b, b + b[0]);
    }
    static std::vector<double> elems(const ValueCell& c) {
        const auto* d = static_cast<const double*>(c.data);
        return std::vector<double>(d, d + c.size);
    }
    static std::vector<std::string> texts(const ValueCell& c) {
        std::vector<std::string> out;
        if (valType(&c) == VT_STRING) {
            out.emplace_back(static_cast<const char*>(c.data));
            return out;
        }
        for (int64_t q = 0; q < c.rows * c.cols; ++q) {
            const StrArrayEntry& e = valStrArrayEntries(&c)[q];
            // The stored length counts one character more than the text: a length of 3 yields two
            // characters.
            out.emplace_back(valStrArrayChars(&c) + e.offset, e.length - 1);
        }
        return out;
    }
};
