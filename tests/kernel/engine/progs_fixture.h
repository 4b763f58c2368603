// A host on the built home folder with one workspace, and helpers that put hand-built code into
// a program handle, define procedures and read the values a run leaves.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../core/asm.h"
#include "state/program.h"
#include "state/callframe.h"
#include "core/opcodes.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "state/arglist.h"
#include "engine/orvexhost.h"
#include "state/workspace.h"
#include "engine_test_env.h"

constexpr uint32_t OPC_EVAL_BUILTIN = 1989;

struct HostWorkspace : ::testing::Test {
    WorkspaceHandle* wh = nullptr;
    std::string lastRunErrors; // what the last run() wrote to the error hook

    void SetUp() override {
        unsetenv("ORVEX25_CFG");
        ORVEX_Shutdown();
        ASSERT_EQ(ORVEX_SetHome(ORVEX_TEST_HOME), 0);
        ASSERT_EQ(ORVEX_Initialize(), 0);
        wh = ORVEX_CreateWorkspace("progs");
        ASSERT_NE(wh, nullptr);
        installCapturingErrorHook();
        takeHookErrors();
    }
    void TearDown() override {
        ORVEX_FreeWorkspace(wh);
        ORVEX_Shutdown();
    }

    Workspace* ws() { return wh->body->ws; }

    // A handle whose code is exactly these words.
    ProgramHandle* handleWithCode(const std::vector<uint32_t>& words) {
        ProgramHandle* ph = ORVEX_CompileEmpty(wh, 0);
        EXPECT_NE(ph, nullptr);
        if (!ph) return nullptr;
        CompiledProgram* cp = ph->body->compiled;
        memcpy(cp->code, words.data(), words.size() * 4);
        cp->codeLength = int64_t(words.size() * 4);
        return ph;
    }

    // The values a run of these words leaves, each read as one double (a 1x1 item).
    std::vector<double> runValues(const std::vector<uint32_t>& words, int32_t* err = nullptr) {
        ProgramHandle* ph = handleWithCode(words);
        std::vector<double> out;
        ArgList_s* l = ORVEX_ExecuteExpression(ph);
        if (err) *err = l ? 0 : ORVEX_GetError();
        for (int32_t i = 1; l && i <= l->count; ++i) {
            ApiMatrix_s* m = ORVEX_GetArgMatrix(l, i);
            EXPECT_NE(m, nullptr);
            if (!m) continue;
            EXPECT_EQ(m->rows * m->cols, 1);
            out.push_back(m->data[0]);
            ORVEX_ReleaseMatrix(m);
        }
        ORVEX_ReleaseArgList(l);
        ORVEX_FreeProgram(ph);
        return out;
    }

    int64_t globalOffset(const char* name) { return symLookup(ws(), name, 0); }

    // A procedure of args arguments and returns results whose body is the given code words
    // (ending in PROCRET); the workspace owns the block.
    int64_t defineProc(const char* name, int32_t args, int32_t returns, CodeAsm& body) {
        std::vector<uint32_t> words = body.finish();
        if (words.size() % 2) words.push_back(0);
        const size_t descAt = sizeof(ProcHeader) + words.size() * 4;
        const size_t bytes = descAt + size_t(args) * sizeof(ProcParamDesc);
        char* block = static_cast<char*>(calloc(1, (bytes + 7) / 8 * 8));
        ProcHeader h{PROC_MAGIC, COMPILER_VERSION_MAJOR, COMPILER_VERSION_MINOR, COMPILER_VERSION_REVISION,
                     0, args, int64_t(descAt)};
        memcpy(block, &h, sizeof h);
        memcpy(block + sizeof h, words.data(), words.size() * 4);
        const int64_t off = symLookup(ws(), name, 1);
        SymbolValue* v = symValueByOffset(ws(), off);
        v->kind = int16_t(VT_PROC);
        v->cell = ValueCell{};
        v->cell.flags = VT_PROC | (uint32_t(returns) << PROC_RETURNS_SHIFT) | (uint32_t(args) << PROC_ARGS_SHIFT);
        v->cell.data = block;
        v->cell.rows = int64_t(bytes);
        v->cell.size = (bytes + 7) / 8;
        return off;
    }

    int32_t run(const char* text) {
        ProgramHandle* ph = ORVEX_CompileString(wh, text, 0, 0);
        EXPECT_NE(ph, nullptr) << text << ": " << ORVEX_GetError() << " " << takeHookErrors();
        if (!ph) return -1;
        int32_t rc = ORVEX_Execute(ph);
        ORVEX_FreeProgram(ph);
        lastRunErrors = takeHookErrors();
        return rc;
    }

    double global(const char* name) {
        double d = -12345;
        EXPECT_EQ(ORVEX_GetDouble(wh, &d, name), 0) << name;
        return d;
    }
};
