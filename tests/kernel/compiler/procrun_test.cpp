// Compiled procedures run: several returns, recursion, a keyword call and an autoloaded procedure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "state/program.h"
#include "compiler/symdeclare.h"
#include "complisting.h"
#include "core/executor.h"
#include "core/symbols.h"
#include "values/valuecell.h"

namespace {

// Compiles one program text, runs it and reads the results back from the session's globals. Runner
// prepares the session: a temporary directory becomes both the library path and the source path,
// and the test writes the library index and the procedure source there before it compiles the
// program that names them.
struct Runner {
    CompSession s;
    std::string dir;
    Runner() {
        char t[] = "/tmp/orvex_procrunXXXXXX";
        dir = mkdtemp(t) ? t : "/tmp";
        s.ws->userLib = 0;
        s.ws->orvexLib = 0;
        s.ws->autoloadState = 1;
        snprintf(s.ws->libPath, sizeof s.ws->libPath, "%s", dir.c_str());
        // srcPath is a heap string held by the session, so the old one is freed before the copy
        // takes its place.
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
};

TEST(ProcRun, ReturnsRecursionKeywordsAndAnAutoloadedProcedure) {
    Runner r;
    r.write("mylib.lcg", "lproc.src\n    lproc : proc : 1\n");
    r.write("lproc.src", "proc lproc(v);\n  retp(v);\nendp;\n");
    const char* program =
        "library mylib;"
        "x = 0; y = 0; d = 0; g = 0; z = 0;"
        "proc (2) = two(a, b); local c; c = a; retp(b, c); endp;"
        "proc (1) = down(n, base); if n; retp(n + 10 * down(n - 1, base)); endif; retp(base); endp;"
        "keyword kw(s); g = s; endp;"
        "{x, y} = two(1, 2);"
        "d = down(3, 7);"
        "kw hello, world;"
        "z = lproc(5);";
    ASSERT_EQ(r.s.compileText(program), 0) << (r.s.reports.empty() ? "" : r.s.reports[0].message);
    ASSERT_EQ(r.s.run(), VM_STATUS_DONE) << r.s.output;
    ASSERT_TRUE(r.s.global("x") && r.s.global("y") && r.s.global("d") && r.s.global("z") && r.s.global("g"));
    // two returns (b, c) with c = a, so two(1, 2) gives x = 2 and y = 1. Results taken in the
    // wrong order would come out as 1 and 2.
    EXPECT_EQ(r.s.global("x")->value, 2.0);
    EXPECT_EQ(r.s.global("y")->value, 1.0);
    // down(0, 7) gives 7, then 1 + 70 = 71, 2 + 710 = 712 and 3 + 7120 = 7123.
    EXPECT_EQ(r.s.global("d")->value, 7123.0); // each depth adds its own n to ten times the next
    EXPECT_EQ(r.s.global("z")->value, 5.0);
    const ValueCell* g = r.s.global("g");
    ASSERT_EQ(int32_t(g->flags & VF_TYPE_MASK), VT_STRING);
    ASSERT_TRUE(g->data);
    // The keyword gets its unquoted text as one string, comma and blank included.
    EXPECT_STREQ(static_cast<const char*>(g->data), "hello, world");
    // The autoloaded procedure came from the library's source file.
    const ValueCell* l = r.s.global("lproc");
    ASSERT_TRUE(l && l->data);
}

} // namespace
