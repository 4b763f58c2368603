// Thread blocks and thread loops: the block slots, the statement after threadstat, the loop's
// temporaries and the retyped references; the foreign-library statements' layouts and errors.
#include <gtest/gtest.h>

#include <string>

#include "compilefixture.h"
#include "core/codewords.h"
#include "core/symbols.h"

namespace {

class ThreadStatements : public CompileFixture {
protected:
    void SetUp() override {
        for (const char* n : {"a", "b", "x", "y", "n", "c"}) s.declare(n, VT_MAT);
        s.declare("f", 8);
        s.ws->lineNumbers = 0;
    }
};

TEST_F(ThreadStatements, BlockLayouts) {
    struct Case { const char* text; const char* code; };
    const Case cases[] = {
        // The slot after THREADBEGIN lands after THREADEND.
        {"threadbegin; x = 1; threadend; threadjoin",
         "THREADBEGIN ->5; MAT+OP_TARGET x; INTSCAL 1; ASSIGN; THREADEND; THREADJOIN; AUTOSTOP"},
        {"threadstat x = 1; threadstat y = 2; threadjoin",
         "THREADBEGIN ->5; MAT+OP_TARGET x; INTSCAL 1; ASSIGN; THREADEND; THREADBEGIN ->10; MAT+OP_TARGET y; "
         "INTSCAL 2; ASSIGN; THREADEND; THREADJOIN; AUTOSTOP"},
        {"threadbegin; threadend; threadbegin; x = 2; threadend; threadjoin",
         "THREADBEGIN ->2; THREADEND; THREADBEGIN ->7; MAT+OP_TARGET x; INTSCAL 2; ASSIGN; THREADEND; THREADJOIN; "
         "AUTOSTOP"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compile(c.text), c.code) << c.text;
        EXPECT_TRUE(s.reports.empty()) << c.text;
    }
}

TEST_F(ThreadStatements, BlockErrors) {
    struct Case { const char* text; std::vector<int32_t> errs; };
    const Case cases[] = {
        {"threadstat x = 1; y = 2", {577}},
        {"threadbegin; threadend; x = 1", {577}},
        {"threadbegin x", {8}},
        {"threadbegin; threadend x", {8}},
        {"threadstat", {8}},
        {"threadend", {1001, 0}},          // the mismatch report, no block open
    };
    for (const Case& c : cases) EXPECT_EQ(errors(c.text), c.errs) << c.text;
}

// Body-local names become temporaries (local kinds, numbered after the procedure's locals);
// an indexed target and a read before the assignment stay global.
TEST_F(ThreadStatements, ThreadforTemporaries) {
    struct Case { const char* text; const char* code; };
    const Case cases[] = {
        {"threadfor i(1, n, 1); t = a[i] * 2; b[i] = t; threadendfor",
         "INTSCAL 1; MAT n; INTSCAL 1; threadfor 1 ->18; LMAT+OP_TARGET #1; MAT+OP_INDEXED a; ITERVAL 1; "
         "RBRK; INTSCAL 2; MULT; ASSIGN; MAT+OP_INDEXED+OP_TARGET b; ITERVAL 1; RBRK; LMAT #1; ASSIGN; "
         "ITERATE ->3.slot; THREADEND temps 7 0 -1 1; THREADJOIN; AUTOSTOP"},
        {"threadfor (1, 2, 1); t = 1; t = 2; threadendfor",
         "INTSCAL 1; INTSCAL 2; INTSCAL 1; threadfor 1 ->12; LMAT+OP_TARGET #1; INTSCAL 1; ASSIGN; LMAT+OP_TARGET #1; "
         "INTSCAL 2; ASSIGN; ITERATE ->3.slot; THREADEND temps 7 0 -1 1; THREADJOIN; AUTOSTOP"},
        {"threadfor (1, 2, 1); threadendfor",
         "INTSCAL 1; INTSCAL 2; INTSCAL 1; threadfor 1 ->6; ITERATE ->3.slot; THREADEND temps 0; THREADJOIN; AUTOSTOP"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compile(c.text), c.code) << c.text;
        EXPECT_TRUE(s.reports.empty()) << c.text;
    }
}

TEST_F(ThreadStatements, ThreadforInAProcedureNumbersAfterItsLocals) {
    std::string code = compile("proc (0) = p(q); local r, t; threadfor (1, 2, 1); t = q; r = t; threadendfor; endp");
    for (const formatted_error& e : s.reports) ADD_FAILURE() << e.errnum << " " << e.message << " " << e.detail;
    const ValueCell* proc = s.global("p");
    ASSERT_NE(proc, nullptr);
    std::vector<std::string> body = compListCode(s.ws, static_cast<const uint8_t*>(proc->data), int64_t(proc->size) * 8);
    std::string joined;
    for (const std::string& l : body) joined += l + "; ";
    EXPECT_NE(joined.find("LMAT+OP_TARGET #4; LMAT #1; ASSIGN; LMAT+OP_TARGET #5; LMAT #4; ASSIGN"), std::string::npos) << joined;
    // the flag words name the enclosing locals t (3) and r (2) that the temporaries stand for
    EXPECT_NE(joined.find("THREADEND temps 7 " + std::to_string(3 << THREADFOR_TEMP_LOCAL_SHIFT) + " -1 7 " +
                          std::to_string(2 << THREADFOR_TEMP_LOCAL_SHIFT) + " -1 2"),
              std::string::npos)
        << joined;
}

TEST_F(ThreadStatements, ThreadforErrors) {
    struct Case { const char* text; std::vector<int32_t> errs; };
    const Case cases[] = {
        {"threadfor i(1, n, 1); { t, t } = f(x); threadendfor", {713}},
        {"threadfor i(1, n, 1); threadfor j(1, n, 1); threadendfor; threadendfor", {707}},
        {"threadendfor", {1001, 0}},
        {"threadfor (1, 2, 1); threadendfor x", {8}},
    };
    for (const Case& c : cases) EXPECT_EQ(errors(c.text).front(), c.errs.front()) << c.text;
}

// The text of a long loop is rebuilt whole (no fixed buffer): the statement after it still compiles.
TEST_F(ThreadStatements, LongThreadforText) {
    std::string text = "threadfor i(1, 2, 1);";
    for (int k = 0; k < 6000; ++k) text += " b[i] = a[i] + " + std::to_string(k) + ";";
    text += " threadendfor; x = 1";
    s.resetProgram();
    s.compileText(text.c_str());
    EXPECT_TRUE(s.reports.empty());
    EXPECT_NE(s.listingText().find("THREADJOIN; MAT+OP_TARGET x; INTSCAL 1; ASSIGN; AUTOSTOP"), std::string::npos);
}

TEST_F(ThreadStatements, DllcallLayouts) {
    struct Case { const char* text; const char* code; };
    const Case cases[] = {
        {"dllcall -rv fn(a, b, c)", "DLLCALL -1 0 0 'fn' r1 v1 n3 MAT c MAT b MAT a; AUTOSTOP"},
        {"dllcall -r -v fn(a)", "DLLCALL -1 0 0 'fn' r1 v1 n1 MAT a; AUTOSTOP"},
        {"dllcall fn", "DLLCALL -1 0 0 'fn' r0 v0 n0; AUTOSTOP"},
        {"dllcall /V Fn ( x )", "DLLCALL -1 0 0 'Fn' r0 v1 n1 MAT x; AUTOSTOP"},
        {"dlibrary", "DLIBRARY 0 mode 1; AUTOSTOP"},
        {"dlibrary libA, libB", "DLIBRARY 2 mode 0 'libA' 'libB'; AUTOSTOP"},
        {"dlibrary -a one", "DLIBRARY 1 mode 2 'one'; AUTOSTOP"},
        {"dlibrary -d", "DLIBRARY 0 mode 3; AUTOSTOP"},
        {"dlibrary -x", "DLIBRARY 1 mode 0 '-x'; AUTOSTOP"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compile(c.text), c.code) << c.text;
        EXPECT_TRUE(s.reports.empty()) << c.text;
    }
    // A local goes as LMAT with its number.
    compile("proc (0) = p(q); local r; dllcall g(r, q, a); endp");
    EXPECT_TRUE(s.reports.empty());
}

TEST_F(ThreadStatements, DllcallErrors) {
    auto args = [](int n) {
        std::string t;
        for (int i = 0; i < n; ++i) t += (i ? ", a" : "a");
        return t;
    };
    struct Case { std::string text; int32_t err; };
    const Case cases[] = {
        {"dllcall -x fn(a)", 8},
        {"dllcall fn(1)", 8},
        {"dllcall fn(a", 8},
        {"dllcall fn(a) b", 8},
        {"dllcall", 8},
        {"dllcall fn(nosuch)", 71},        // autoload on: not a matrix or string of the library index
        {"dllcall fn(" + args(101) + ")", 136},
        {"dllcall -v fn(" + args(1001) + ")", 136},
        {"dlibrary -a", 34},
        {"dlibrary -d extra", 8},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> e = errors(c.text.c_str());
        ASSERT_FALSE(e.empty()) << c.text;
        EXPECT_EQ(e.front(), c.err) << c.text;
    }
    s.ws->autoloadState = 0;
    EXPECT_EQ(errors("dllcall fn(nosuch)"), std::vector<int32_t>{25});
    EXPECT_TRUE(errors(("dllcall fn(" + args(100) + ")").c_str()).empty());
    EXPECT_TRUE(errors(("dllcall -v fn(" + args(1000) + ")").c_str()).empty());
}

} // namespace
