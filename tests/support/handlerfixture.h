// A workspace, its run state and a small value stack for calling one built-in handler directly;
// what the handler prints (program and error output) is collected in err.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "state/callframe.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "state/threadslots.h"
#include "state/workspace.h"

struct HandlerFixture : ::testing::Test {
    static constexpr int32_t STACK_CELLS = 16;
    std::unique_ptr<Workspace> wsHolder = std::make_unique<Workspace>();
    std::unique_ptr<ExecState> stHolder = std::make_unique<ExecState>();
    Workspace* ws = wsHolder.get();
    ExecState* st = stHolder.get();
    ValueCell stack[STACK_CELLS];
    FreedBlockSet* freed = nullptr;
    CallFrame* frame;
    int32_t base = 1; // cells at or below the frame top belong to the caller
    int32_t top = 1;
    EngineThreadSlots saved;
    static inline std::string err;
    static void onErr(const char* t) { err += t; }

    HandlerFixture() {
        st->ws = ws;
        st->frame = &st->frames[0];
        st->linalg.imagTol = 2.23e-16;
        frame = st->frame;
        frame->top = base;
        ws->stackSize = STACK_CELLS;
        std::memset(stack, 0, sizeof stack);
        stack[0].size = 1;
        saved = engThreadSlots();
        engThreadSlots().programOutput = onErr;
        engThreadSlots().errorOutput = onErr;
        engThreadSlots().formattedError = nullptr;
        err.clear();
    }
    ~HandlerFixture() override {
        clear();
        engThreadSlots() = saved;
    }
    void clear() {
        for (int32_t i = top; i > base; --i) valReleaseAny(ws, &stack[i]);
        top = base;
    }
    // Calls h over the cells; the result cell's index, or the handler's negative result.
    template <class Handler>
    int32_t call(Handler h, std::vector<ValueCell> args) {
        clear();
        for (auto& c : args) stack[++top] = c;
        const int32_t r = h(ws, st, stack, &freed, frame, top);
        top = r >= 0 ? r : base;
        return r;
    }
    // A result's words: a scalar's value, else every word of its block.
    std::vector<double> words(int32_t r) const {
        const ValueCell& c = stack[r];
        if (valType(&c) == VT_SCALAR) return {c.value};
        auto* d = static_cast<const double*>(c.data);
        return std::vector<double>(d, d + c.size);
    }
};
