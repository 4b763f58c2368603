// Test fixture of the output code: a workspace with its print defaults, a run state, a value
// stack, and the calling thread's output hook captured into a string.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "cells.h"
#include "state/callframe.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "state/threadslots.h"
#include "state/workspace.h"

constexpr int32_t TEST_STACK_CELLS = 64;

std::string cellString(const ValueCell& c);             // a string value's text
std::string strArrayElement(ValueCell& c, uint64_t i);  // one element's text
double charElement(const char* s);                      // 8 bytes of text as a double
// Switches the process to a comma-decimal locale (categories of mask); false when none can be had.
bool setCommaLocale(int category);

struct OutputFixture : ::testing::Test {
    std::unique_ptr<Workspace> wsHolder;
    std::unique_ptr<ExecState> stHolder;
    Workspace* ws;
    ExecState* st;
    ValueCell stack[TEST_STACK_CELLS];
    FreedBlockSet* freed = nullptr;
    CallFrame* frame;
    EngineThreadSlots saved;
    static inline std::string out, err;
    static void onOut(const char* t) { out += t; }
    static void onErr(const char* t) { err += t; }

    OutputFixture();
    ~OutputFixture() override;
    // Puts a value on the stack above the frame base; returns its index.
    int32_t push(const ValueCell& c);
    int32_t top = 0;
    // Releases every cell above the base.
    void clearStack();
};
