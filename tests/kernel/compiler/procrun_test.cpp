// Compiled procedures run: several returns, recursion, a keyword call and an autoloaded procedure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "compiler/program.h"
#include "compiler/symdeclare.h"
#include "complisting.h"
#include "core/dispatch.h"
#include "core/executor.h"
#include "core/freedblocks.h"
#include "core/symbols.h"
#include "core/valuecell.h"
#include "engine/execstate.h"
#include "engine/threadslots.h"

namespace {

std::string runErrors;
void captureError(const char* t) { runErrors += t; }

struct Runner {
    CompSession s;
    std::string dir;
    Runner() {
        vmInitDispatch();
        char t[] = "/tmp/orvex_procrunXXXXXX";
        dir = mkdtemp(t) ? t : "/tmp";
        s.ws->userLib = 0;
        s.ws->orvexLib = 0;
        s.ws->autoloadState = 1;
        snprintf(s.ws->libPath, sizeof s.ws->libPath, "%s", dir.c_str());
        free(s.ws->srcPath);
        s.ws->srcPath = strdup(dir.c_str());
    }
    ~Runner() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    int32_t run() {
        auto state = std::make_unique<ExecState>();
        int32_t stopCode = 0;
        state->handle = s.wh;
        state->ws = s.ws;
        state->stopCode = &stopCode;
        state->frame = &state->frames[0];
        std::vector<ValueCell> stack(size_t(s.ws->stackSize) + 12);
        FreedBlockSet* freed = nullptr;
        freedBlockSetCreate(&freed);
        runErrors.clear();
        OutputHook saved = engThreadSlots().errorOutput;
        engThreadSlots().errorOutput = captureError;
        int32_t top = 0;
        const uint32_t* code = s.cp->code;
        int32_t status = vmExecute(s.wh, s.pb, state.get(), s.cp, code, s.cp->codeLength, code, stack.data(),
                                   &freed, &top);
        engThreadSlots().errorOutput = saved;
        freedBlockSetDestroy(&freed);
        return status;
    }
    const ValueCell* global(const char* name) {
        int64_t off = compSymbolFind(s.session(), name);
        return off >= 0 ? &compSymbolValue(s.session(), off)->cell : nullptr;
    }
};

TEST(ProcRun, ReturnsRecursionKeywordsAndAnAutoloadedProcedure) {
    Runner r;
    r.write("mylib.lcg", "lproc.src\n    lproc : proc : 1\n");
    r.write("lproc.src", "proc lproc(v);\n  retp(v);\nendp;\n");
    const char* program =
        "library mylib;"
        "x = 0; y = 0; d = 0; g = 0; z = 0;"
        "proc (2) = two(a, b); local c; c = a; retp(b, c); endp;"
        "proc (1) = down(a, b, c); if a; retp(down(b, c, 0)); endif; retp(7); endp;"
        "keyword kw(s); g = s; endp;"
        "{x, y} = two(1, 2);"
        "d = down(1, 1, 1);"
        "kw hello, world;"
        "z = lproc(5);";
    ASSERT_EQ(r.s.compileText(program), 0) << (r.s.reports.empty() ? "" : r.s.reports[0].message);
    ASSERT_EQ(r.run(), VM_STATUS_DONE) << runErrors;
    ASSERT_TRUE(r.global("x") && r.global("y") && r.global("d") && r.global("z") && r.global("g"));
    EXPECT_EQ(r.global("x")->value, 2.0);
    EXPECT_EQ(r.global("y")->value, 1.0);
    EXPECT_EQ(r.global("d")->value, 7.0);
    EXPECT_EQ(r.global("z")->value, 5.0);
    const ValueCell* g = r.global("g");
    ASSERT_EQ(int32_t(g->flags & VF_TYPE_MASK), VT_STRING);
    ASSERT_TRUE(g->data);
    EXPECT_STREQ(static_cast<const char*>(g->data), "hello, world");
    // The autoloaded procedure came from the library's source file.
    const ValueCell* l = r.global("lproc");
    ASSERT_TRUE(l && l->data);
}

} // namespace
