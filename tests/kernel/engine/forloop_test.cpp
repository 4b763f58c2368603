// The counted loop's instructions on hand-built code: counts and running sums, empty loops,
// break and continue, nested levels, refused bounds and steps, loops inside procedures.
#include <cmath>
#include <functional>

#include "progs_fixture.h"
#include "base/errortable.h"

namespace {

using ForLoops = HostWorkspace;

// Code words with for-loop instructions whose offsets are patched when the words are taken.
struct LoopAsm {
    CodeAsm a;
    struct Patch {
        size_t at;      // word index of the offset
        size_t target;  // word index it must reach
        size_t base;    // word index the offset counts from
    };
    std::vector<Patch> patches;
    std::vector<size_t> anchors;

    LoopAsm& bounds(double start, double stop, double step) {
        a.realConst(start).realConst(stop).realConst(step);
        return *this;
    }
    // ITERINIT: the exit offset is filled at end().
    LoopAsm& begin(uint32_t level) {
        a.op(OPC_ITERINIT).word(level).align8();
        anchors.push_back(a.size());
        a.i64(0);
        return *this;
    }
    LoopAsm& counter(uint32_t level) {
        a.op(OPC_ITERVAL).word(level);
        return *this;
    }
    LoopAsm& brk() { return jumpToAnchor(OPC_ITERBREAK); }
    LoopAsm& cont() { return jumpToAnchor(OPC_ENDITER); }
    LoopAsm& end() {
        const size_t anchor = anchors.back();
        anchors.pop_back();
        a.op(OPC_ITERATE).align8();
        const size_t at = a.size();
        a.i64(0);
        patches.push_back({at, anchor + 2, at + 2}); // back to the body start
        patches.push_back({anchor, a.size(), anchor}); // the exit: after the back offset
        return *this;
    }
    std::vector<uint32_t> finish() {
        a.autostop();
        std::vector<uint32_t> w = a.finish();
        for (const Patch& p : patches) {
            const int64_t off = (int64_t(p.target) - int64_t(p.base)) * 4;
            memcpy(&w[p.at], &off, sizeof off);
        }
        return w;
    }

private:
    LoopAsm& jumpToAnchor(uint32_t op) {
        a.op(op).align8();
        const size_t at = a.size();
        a.i64(0);
        patches.push_back({at, anchors.back(), at});
        return *this;
    }
};

// name = name + counter of the level (the global exists).
void addCounter(LoopAsm& l, int64_t name, uint32_t level) {
    l.a.global(OPC_MAT + OP_TARGET, name).global(OPC_MAT, name);
    l.counter(level);
    l.a.op(OPC_PLUS).op(OPC_ASSIGN);
}

std::vector<uint32_t> simpleLoop(double start, double stop, double step) {
    LoopAsm l;
    l.bounds(start, stop, step).begin(1).counter(1).end();
    return l.finish();
}

} // namespace

TEST_F(ForLoops, CountsAndRunningSums) {
    const struct {
        const char* name;
        double start, stop, step;
        std::vector<double> values;
    } cases[] = {
        {"empty", 1, 0, 1, {}},
        {"down", 3, 1, -1, {3, 2, 1}},
        {"once up", 2, 2, 1, {2}},
        {"once down", 2, 2, -1, {2}},
        {"tenths to 0.3", 0, 0.3, 0.1, {0, 0.1, 0.2}}, // 0.1 + 0.1 + 0.1 passes 0.3
    };
    for (const auto& c : cases) {
        int32_t err = -1;
        EXPECT_EQ(runValues(simpleLoop(c.start, c.stop, c.step), &err), c.values) << c.name;
        EXPECT_EQ(err, 0) << c.name;
    }
}

TEST_F(ForLoops, ZeroToOneByTenthsRunsElevenTimesOnTheRunningSum) {
    std::vector<double> v = runValues(simpleLoop(0, 1, 0.1));
    ASSERT_EQ(v.size(), 11u);
    double sum = 0;
    for (size_t k = 0; k < v.size(); ++k) {
        EXPECT_EQ(v[k], sum) << k; // one addition per pass, not start + k * step
        sum += 0.1;
    }
    EXPECT_EQ(v[10], 0.9999999999999999);
}

TEST_F(ForLoops, BreakLeavesAndContinueAdvances) {
    LoopAsm b;
    b.bounds(1, 5, 1).begin(1).counter(1).brk().counter(1).end();
    EXPECT_EQ(runValues(b.finish()), std::vector<double>({1}));

    // continue skips the rest of the body; on the last pass it ends the loop like endfor.
    LoopAsm c;
    c.bounds(1, 3, 1).begin(1).counter(1).cont().counter(1).end();
    c.a.intConst(7);
    EXPECT_EQ(runValues(c.finish()), std::vector<double>({1, 2, 3, 7}));
}

TEST_F(ForLoops, NestedLoopsReadBothCounters) {
    for (const char* n : {"s", "t", "u"}) ASSERT_EQ(ORVEX_PutDouble(wh, 0, n), 0);
    LoopAsm l;
    l.bounds(1, 2, 1).begin(1).bounds(10, 20, 10).begin(2);
    addCounter(l, globalOffset("s"), 2);
    addCounter(l, globalOffset("t"), 1);
    l.end();
    addCounter(l, globalOffset("u"), 1); // after the inner loop, the outer counter is its own again
    l.end();
    EXPECT_TRUE(runValues(l.finish()).empty()) << takeHookErrors();
    EXPECT_EQ(global("s"), 60.0); // 10 + 20, twice
    EXPECT_EQ(global("t"), 6.0);  // 1 + 1 + 2 + 2
    EXPECT_EQ(global("u"), 3.0);
}

TEST_F(ForLoops, NinetyNineLevelsFitAndTheHundredthFails) {
    LoopAsm ok;
    ok.bounds(5, 5, 1).begin(99).counter(99).end();
    EXPECT_EQ(runValues(ok.finish()), std::vector<double>({5}));

    LoopAsm deep;
    deep.bounds(5, 5, 1).begin(100).counter(100).end();
    int32_t err = 0;
    EXPECT_TRUE(runValues(deep.finish(), &err).empty());
    EXPECT_EQ(err, ERR_PROGRAM_EXECUTE_FAILED);
    EXPECT_NE(takeHookErrors().find("FOR loops nested too deep"), std::string::npos);
}

// A zero step never moves; a NaN start, stop or step never compares as passed: neither may loop.
TEST_F(ForLoops, ZeroStepOrNaNBoundFailsBeforeTheBody) {
    const double nan = std::nan("");
    const struct {
        const char* name;
        double start, stop, step;
        const char* message;
    } cases[] = {
        {"zero step", 1, 2, 0, "Zero illegal in for loop increment"},
        {"NaN step", 1, 2, nan, "Argument contains NaNs"},
        {"NaN stop", 1, nan, 1, "Argument contains NaNs"},
        {"NaN start", nan, 3, 1, "Argument contains NaNs"},
        {"NaN stop, downwards", 3, nan, -1, "Argument contains NaNs"},
    };
    for (const auto& c : cases) {
        int32_t err = 0;
        EXPECT_TRUE(runValues(simpleLoop(c.start, c.stop, c.step), &err).empty()) << c.name;
        EXPECT_EQ(err, ERR_PROGRAM_EXECUTE_FAILED) << c.name;
        EXPECT_NE(takeHookErrors().find(c.message), std::string::npos) << c.name;
    }
}

// Past 2^53 the doubles skip whole numbers: a range whose step cannot move the counter before the
// stop is refused before the body; one whose next value past the stop rounds back to it ends there.
TEST_F(ForLoops, StepsTheDoublesCannotTellApart) {
    const double t = 9007199254740992.0, inf = INFINITY; // 2^53
    const struct {
        const char* name;
        double start, stop, step;
        std::vector<double> values; // empty: refused
        const char* message = "Zero illegal in for loop increment";
    } cases[] = {
        {"up to 2^53", t - 3, t, 1, {t - 3, t - 2, t - 1, t}},
        {"down from 2^53", t, t - 2, -1, {t, t - 1, t - 2}},
        {"down to -2^53", -t + 2, -t, -1, {-t + 2, -t + 1, -t}},
        {"by 4 below 2^54", 2 * t - 8, 2 * t, 4, {2 * t - 8, 2 * t - 4, 2 * t}},
        {"once at 1e300", 1e300, 1e300, 1, {1e300}},
        {"past 2^53", t, t + 4, 1, {}},
        {"1e17", 1e17, 1e17 + 100, 1, {}},
        {"to infinity", 1, inf, 1, {}, "Invalid input: NaN, INF or Missing value"},
        {"from minus infinity", -inf, 0, 1, {}, "Invalid input: NaN, INF or Missing value"},
        {"halves at 2^52", t / 2, t / 2 + 2, 0.5, {}},
    };
    for (const auto& c : cases) {
        int32_t err = -1;
        EXPECT_EQ(runValues(simpleLoop(c.start, c.stop, c.step), &err), c.values) << c.name;
        if (c.values.empty()) {
            EXPECT_EQ(err, ERR_PROGRAM_EXECUTE_FAILED) << c.name;
            EXPECT_NE(takeHookErrors().find(c.message), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(err, 0) << c.name;
        }
    }
}

TEST_F(ForLoops, BoundsMustBeNumbers) {
    double m[6] = {4, 9, 9, 9, 9, 9};
    ApiMatrix_s twoByThree{m, 2, 3, 0, 0};
    ApiMatrix_s empty{nullptr, 0, 0, 0, 0};
    ASSERT_EQ(ORVEX_PutMatrix(wh, &twoByThree, "m23"), 0);
    ASSERT_EQ(ORVEX_PutMatrix(wh, &empty, "e"), 0);
    ApiString_s s{const_cast<char*>("a"), 2, 0};
    ASSERT_EQ(ORVEX_PutString(wh, &s, "s"), 0);

    // A matrix bound gives its first element; the global keeps its block.
    LoopAsm l;
    l.a.global(OPC_MAT, globalOffset("m23")).realConst(5).realConst(1);
    l.begin(1).counter(1).end();
    EXPECT_EQ(runValues(l.finish()), std::vector<double>({4, 5}));
    ApiMatrix_s* back = ORVEX_GetMatrix(wh, "m23");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->data[0], 4.0);
    ORVEX_ReleaseMatrix(back);

    const struct {
        const char* name;
        uint32_t op;
        const char* text;
    } refused[] = {{"e", OPC_MAT, "Matrix is empty"}, {"s", OPC_STRING, "Type mismatch"}};
    for (const auto& r : refused) {
        LoopAsm b;
        b.a.realConst(1).global(r.op, globalOffset(r.name)).realConst(1);
        b.begin(1).counter(1).end();
        int32_t err = 0;
        EXPECT_TRUE(runValues(b.finish(), &err).empty()) << r.name;
        EXPECT_EQ(err, ERR_PROGRAM_EXECUTE_FAILED) << r.name;
        EXPECT_NE(takeHookErrors().find(r.text), std::string::npos) << r.name;
    }
}

TEST_F(ForLoops, MissingBoundsAreRefused) {
    LoopAsm l;
    l.a.realConst(1).realConst(2); // two values where three belong
    l.begin(1).counter(1).end();
    int32_t err = 0;
    EXPECT_TRUE(runValues(l.finish(), &err).empty());
    EXPECT_EQ(err, ERR_PROGRAM_EXECUTE_FAILED);
    EXPECT_NE(takeHookErrors().find("Bad expression or missing arguments"), std::string::npos);
}

TEST_F(ForLoops, AProcedureWithItsOwnLoopLeavesTheCallersCounter) {
    // f() runs for j(1,3,1) adding j to t; the caller's loop adds its own counter to s after each call.
    for (const char* n : {"s", "t"}) ASSERT_EQ(ORVEX_PutDouble(wh, 0, n), 0);
    LoopAsm body;
    body.bounds(1, 3, 1).begin(1);
    addCounter(body, globalOffset("t"), 1);
    body.end();
    std::vector<uint32_t> bw = body.finish();
    bw.back() = OPC_PROCRET; // the body ends in a return, not the program's end
    CodeAsm fb;
    for (uint32_t w : bw) fb.word(w);
    const int64_t f = defineProc("f", 0, 0, fb);

    LoopAsm main;
    main.bounds(1, 2, 1).begin(1);
    main.a.global(OPC_PROC, f).op(OPC_CALLPROC);
    addCounter(main, globalOffset("s"), 1);
    main.end();
    EXPECT_TRUE(runValues(main.finish()).empty()) << takeHookErrors();
    EXPECT_EQ(global("s"), 3.0);
    EXPECT_EQ(global("t"), 12.0);
}

TEST_F(ForLoops, AnErrorInsideAProcedureLoopReleasesEveryLoopStack) {
    // g() opens a loop and inside it one with step 0; the caller is in a loop too.
    LoopAsm body;
    body.bounds(1, 3, 1).begin(1).bounds(1, 2, 0).begin(2).end().end();
    std::vector<uint32_t> bw = body.finish();
    bw.back() = OPC_PROCRET;
    CodeAsm gb;
    for (uint32_t w : bw) gb.word(w);
    const int64_t g = defineProc("g", 0, 0, gb);
    LoopAsm main;
    main.bounds(1, 2, 1).begin(1);
    main.a.global(OPC_PROC, g).op(OPC_CALLPROC);
    main.end();
    int32_t err = 0;
    EXPECT_TRUE(runValues(main.finish(), &err).empty());
    EXPECT_EQ(err, ERR_PROGRAM_EXECUTE_FAILED); // the sanitizer build checks that both loop stacks were freed
    EXPECT_NE(takeHookErrors().find("Zero illegal"), std::string::npos);
}

TEST_F(ForLoops, CompiledForLoopsRunFromSource) {
    const struct {
        const char* text;
        double n, last;
    } cases[] = {
        {"n = 0; last = -1; for i(0, 1, 0.1); n = n + 1; last = i; endfor;", 11, 0.9999999999999999},
        {"n = 0; last = -1; for i(1, 0, 1); n = n + 1; last = i; endfor;", 0, -1},
        {"n = 0; last = -1; for i(3, 1, -1); n = n + 1; last = i; endfor;", 3, 1},
        {"n = 0; last = -1; for i(1, 9, 1); n = n + 1; last = i; if i == 4; break; endif; endfor;", 4, 4},
        {"n = 0; last = -1; for i(1, 5, 1); last = i; if i > 2; continue; endif; n = n + 1; endfor;", 2, 5},
        {"n = 0; last = -1; for i(1, 2, 1); for j(1, 3, 1); n = n + 1; endfor; last = i; endfor;", 6, 2},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run(c.text), 0) << c.text << lastRunErrors;
        EXPECT_EQ(global("n"), c.n) << c.text;
        EXPECT_EQ(global("last"), c.last) << c.text;
    }
    EXPECT_EQ(run("for i(1, 2, 0); endfor;"), 493);
    EXPECT_NE(lastRunErrors.find("Zero illegal in for loop increment"), std::string::npos) << lastRunErrors;
}
