// An engine on the build tree's home folder with one workspace and a debugger session over it,
// values made by running code, and records opened by name, as the data page opens them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/orvexhost.h"
#include "symbols/symboldata.h"

struct DataWorkspace : ::testing::Test {
    WorkspaceHandle* wh = nullptr;
    uidebugSession* session = nullptr;
    static inline std::string output;

    static void capture(const char* text) { output += text; }

    void SetUp() override {
        ORVEX_Shutdown();
        ASSERT_EQ(ORVEX_SetHome(ORVEX_TEST_HOME), 0);
        ASSERT_EQ(ORVEX_Initialize(), 0);
        wh = ORVEX_CreateWorkspace("data");
        ASSERT_NE(wh, nullptr);
        session = uidebugSessionCreate(wh, nullptr, 1);
        ASSERT_NE(session, nullptr);
        ORVEX_SetOutputHook(capture);
        ORVEX_SetErrorOutputHook(capture);
    }
    void TearDown() override {
        ORVEX_SetOutputHook(nullptr);
        ORVEX_SetErrorOutputHook(nullptr);
        uidebugSessionFree(session);
        ORVEX_FreeWorkspace(wh);
        ORVEX_Shutdown();
    }

    SymbolContext context() const { return SymbolContext{session, wh}; }

    // Runs code in the workspace; what it printed.
    std::string run(const std::string& code) {
        output.clear();
        ProgramHandle* ph = ORVEX_CompileString(wh, code.c_str(), 0, 0);
        EXPECT_NE(ph, nullptr) << output;
        if (!ph) return output;
        EXPECT_EQ(ORVEX_Execute(ph), 0) << output;
        ORVEX_FreeProgram(ph);
        return output;
    }

    std::unique_ptr<SymbolData> open(const char* path) {
        return std::unique_ptr<SymbolData>(openSymbolByName(context(), QString::fromLatin1(path)));
    }
};
