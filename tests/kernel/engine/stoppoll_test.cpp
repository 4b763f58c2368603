// Long built-ins stop at a stop request (Ctrl+C at the console is one): a request pending when
// the built-in starts ends the run inside it, before its result is stored; without one the same
// statement stores its result. Not the polls of the executor's loops (interrupt_test.cpp).
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/errortable.h"
#include "numeric/dense/detachedcall.h"
#include "numeric/dense/panelfactor.h"
#include "state/interrupts.h"
#include "progs_fixture.h"

namespace {

using LongBuiltins = HostWorkspace;

struct StopCase {
    const char* name;
    std::string statement; // assigns r from the long built-in, with nothing before it that polls
};

TEST_F(LongBuiltins, StopAtAPendingRequestBeforeTheirResult) {
    const std::string dir = makeTestFolder("stoppoll");
    std::string numbers;
    for (int i = 0; i < 1000; ++i) numbers += "1 ";
    writeWholeFile(dir + "n.txt", numbers);
    writeWholeFile(dir + "c.txt", "1+2i " + numbers);
    ASSERT_EQ(run("m = eye(300) * 2 + 0.001; a = ones(300000, 1); b = ones(300000, 1);"
                  "d = seqa(300000, -1, 300000); g = (d % 1000) ~ d;"
                  "rndseed 7; u = rndu(200, 200); c = complex(u[1:40, 1:40], u[41:80, 1:40]);"),
              0)
        << lastRunErrors;
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "1,2,3\n";
    writeWholeFile(dir + "lines.csv", lines);
    ASSERT_EQ(run(("h = fopen(\"" + dir + "lines.csv\", \"rb\"); lns = fgetsa(h, 1000); call fseek(h, 0, 0);").c_str()),
              0)
        << lastRunErrors;
    const std::string set = dir + "rows";
    ASSERT_EQ(run(("create f = " + set + " with x, 2, 8; call writer(f, g); call close(f); open f = " + set + ";")
                      .c_str()),
              0)
        << lastRunErrors;
    const StopCase cases[] = {
        {"asciiload, fast scanner", "r = sumc(asciiload(\"" + dir + "n.txt\"));"},
        {"asciiload, constant parser", "r = rows(asciiload(\"" + dir + "c.txt\"));"},
        {"inv by the math kit", "r = sumc(sumc(inv(m)));"},
        {"linsolve's inverse", "r = sumc(linsolve(a[1:300], m));"},
        {"element-wise atan2", "r = sumc(atan2(a, b));"},
        {"parallel row sort", "r = sumc(sumc(__sortc(g, 2)));"},
        {"parallel sort of a column", "r = sumc(__sortc(d, 1));"},
        {"heap row sort", "r = sumc(sumc(sorthc(g, 2)));"},
        {"parallel index sort", "r = sumc(sortind(d));"},
        {"heap index sort", "r = sumc(sortindc(d));"},
        {"ranks by the heapsort", "r = sumc(rankindx(d, 1));"},
        {"unique by the parallel sort", "r = rows(unique(d, 1));"},
        {"unique of texts by the heapsort", "r = rows(unique(d, 0));"},
        {"union", "r = rows(union(d, d + 0.5, 1));"},
        {"uniqindx", "r = rows(uniqindx(d, 1));"},
        {"aggregate's grouping", "r = sumc(sumc(aggregate(g, \"mean\")));"},
        {"aggregate's reduction", "r = sumc(sumc(aggregate(g[1:60000, .], \"median\")));"},
        {"modec", "r = sumc(modec(d));"},
        {"rescale by median and MAD", "{ y, l, s } = rescale(d, \"mad\"); r = sumc(y);"},
        {"ismember", "r = sumc(ismember(g[., 1], d));"},
        {"rowcontains", "r = sumc(rowcontains(g, d[1:1000]));"},
        {"sortcc of a column", "r = rows(sortcc(d, 1));"},
        {"sortcc of rows", "r = rows(sortcc(g, 1));"},
        {"sortindmc", "r = sumc(sortindmc(g, 1|1));"},
        {"uniqindmc", "r = rows(uniqindmc(g, 1|1));"},
        {"labels from a column's values", "r = rows(setcoltypes(d, \"category\"));"},
        {"readr of a data set", "call seekr(f, 1); r = rows(readr(f, 300000));"},
        {"eigv by the own kernels", "{ va, ve } = eigv(u); r = rows(va);"},
        {"eigh by the own kernels", "r = sumc(eigh(m));"},
        {"eig of a complex matrix", "r = rows(eig(c));"},
        {"schur by the own kernels", "{ t, z } = schur(u[1:30, 1:30]); r = rows(t);"},
        {"svds of a complex matrix", "r = sumc(svds(c));"},
        {"crout", "r = rows(crout(m));"},
        {"lu by panels", "{ l, u } = lu(m); r = rows(l);"},
        {"complex lu by panels", "{ l, u } = lu(complex(m, m)); r = rows(l);"},
        {"complex inverse", "r = rows(inv(complex(m, eye(300))));"},
        {"complex determinant", "r = rows(det(complex(m, eye(300))));"},
        {"chol by panels", "r = rows(chol(m));"},
        {"complex chol by panels", "r = rows(chol(complex(m, m - m')));"},
        {"ldl by panels", "{ l, dd } = ldl(m); r = rows(l);"},
        {"ldlp by panels", "r = rows(ldlp(m));"},
        {"a square solve by panels", "r = sumc(a[1:300] / m);"},
        {"a solve of several columns by panels", "r = sumc(sumc(m[., 1:2] / m));"},
        {"a complex solve by panels", "r = rows(complex(m[., 1:2], m[., 1:2]) / complex(m, m - m'));"},
        {"least squares by panels", "r = sumc(a[1:300] / m[., 1:100]);"},
        {"invpd by panels", "r = rows(invpd(m));"},
        {"qr_new by panels", "r = rows(qr_new(m));"},
        {"olsqr by panels", "r = rows(olsqr(a[1:300], m));"},
        {"olsqr2 by panels", "{ b, e, f } = olsqr2(a[1:300], m); r = rows(b);"},
        {"eighv by panels", "{ va, ve } = eighv(m); r = rows(va);"},
        {"bandchol", "r = rows(bandchol(ones(300000, 1) ~ (2 * ones(300000, 1))));"},
        {"bandltsol", "r = rows(bandltsol(a, ones(300000, 1) ~ (2 * ones(300000, 1))));"},
        {"solpd", "r = sumc(solpd(a[1:300], m));"},
        {"invpd by the own kernels", "r = sumc(sumc(invpd(m[1:10, 1:10])));"},
        {"a square solve by Crout", "r = sumc(a[1:20] / m[1:20, 1:20]);"},
        {"least squares by the own Cholesky", "r = sumc(d / g);"},
        {"fft", "r = rows(fft(d[1:65536]));"},
        {"rfft", "r = rows(rfft(d[1:65536]));"},
        {"fgetsa", "r = rows(fgetsa(h, 1000)); call fseek(h, 0, 0);"},
        {"__strsplit at a delimiter", "r = rows(__strsplit(lns, \",\"));"},
        {"__strsplit into tokens", "r = rows(__strsplit(lns));"},
        {"strreplace of a string array", "r = rows(strreplace(lns, \",\", \";\"));"},
        {"a Stata file's rows", "r = rows(__rsreadm(\"" + std::string(ORVEX_STATPKG_DATA) +
                                    "people.dta\", \"\", 1|0, 1));"},
        {"a noncentral quantile search", "r = sumc(cdfchincinv(0.5 * ones(3, 1), 3, 1));"},
    };
    for (const StopCase& c : cases) {
        ASSERT_EQ(run("r = -1;"), 0);
        EXPECT_EQ(run(c.statement.c_str()), 0) << c.name << ": " << lastRunErrors;
        EXPECT_NE(global("r"), -1.0) << c.name << ": runs to its end without a request";
        ASSERT_EQ(run("r = -1;"), 0);
        ProgramHandle* ph = ORVEX_CompileString(wh, c.statement.c_str(), 0, 0);
        ASSERT_NE(ph, nullptr) << c.name;
        takeHookErrors();
        ORVEX_StopAll();
        EXPECT_EQ(ORVEX_Execute(ph), ERR_USER_INTERRUPT) << c.name;
        ORVEX_ClearStopAll();
        ORVEX_FreeProgram(ph);
        lastRunErrors = takeHookErrors();
        EXPECT_EQ(global("r"), -1.0) << c.name << ": the built-in ran to its end";
        EXPECT_EQ(lastRunErrors.find("error"), std::string::npos) << c.name << ": " << lastRunErrors;
    }
}

// A poll that raises the stop request from another thread at its n-th call, then polls as usual.
std::atomic<int> pollsLeft{0}; // the caller and a detached job both poll
bool pollRaisingAStop() {
    if (--pollsLeft == 0) std::thread([] { ORVEX_StopAll(); }).join();
    return engStopPoll();
}

// A stop request that comes between two panels of a factorisation ends the run with the stop
// error; the assigned variable keeps its value. Steps of little work make panels at order 500.
TEST_F(LongBuiltins, AStopBetweenPanelsLeavesTheTargetUnchanged) {
    ASSERT_EQ(run("rndseed 3; m = rndu(500, 500) + eye(500) * 500; y = rndu(500, 1);"
                  "p = m'm; x = m[., 1:60]; h = complex(p, (m - m') / 1000);"
                  "w = rndu(1200, 20); z = rndu(1200, 1);"),
              0)
        << lastRunErrors;
    const char* statements[] = {"r = inv(m);", "r = linsolve(y, m);", "r = solpd(y, p);", "r = chol(p);",
                                "r = invpd(p);", "r = qr_new(m);", "r = olsqr(y, x);", "{ r, u } = lu(m);",
                                "r = eigh(p);", "{ r, v } = eighv(p);", "r = y / m;", "r = (y ~ y) / m;",
                                "r = y / m[., 1:300];", "r = complex(y ~ y, y ~ y) / h;", "r = complex(y, y) / h;", "r = chol(h);",
                                "{ r, d } = ldl(p);", "r = ldlp(p);", "r = (y ~ y) / h[., 1:300];", "r = svds(m);",
                                "{ r, s, v } = svdusv(m);", "{ r, s, v } = svdcusv(m[., 1:420]');",
                                "{ r, s, v } = lapsvdcusv(m);", "r = norm(m, 2);", "r = norm(m, \"nuc\");",
                                "{ r, z } = hess(m);", "r = eig(m);", "{ r, z } = schur(m);",
                                "{ r, z } = schur(m, \"real\", \"lhp\");", "r = sylvester(m, m, m);",
                                "r = lapgeigh(p, p + eye(500));", "{ r, v } = lapgeighv(p, p + eye(500));",
                                "r = z / w;"}; // the last: X'X by slices of rows
    const double previousWork = panelInstallStepWork(1.0);
    const PanelPoll previous = panelInstallPoll(pollRaisingAStop);
    for (const char* statement : statements) {
        ASSERT_EQ(run("r = -1;"), 0);
        ProgramHandle* ph = ORVEX_CompileString(wh, statement, 0, 0);
        ASSERT_NE(ph, nullptr) << statement;
        takeHookErrors();
        pollsLeft = 2;
        EXPECT_EQ(ORVEX_Execute(ph), ERR_USER_INTERRUPT) << statement;
        EXPECT_LT(pollsLeft, 1) << statement << ": stopped before its second panel";
        ORVEX_ClearStopAll();
        ORVEX_FreeProgram(ph);
        takeHookErrors();
        EXPECT_EQ(global("r"), -1.0) << statement;
    }
    panelInstallPoll(previous);
    panelInstallStepWork(previousWork);
}

// The polls of a stepped job on its own thread, counted. At the job's poll stopAtJobPoll a stop
// request is raised and the poll waits until the caller has left and the request is withdrawn (as
// the next statement would), then lets the job go on: the polls the job makes after that reach
// here only when the job missed that its caller left.
struct JobPolls {
    std::atomic<int> made{0}, afterTheStop{0};
    int stopAt = 0;
    std::mutex lock;
    std::condition_variable changed;
    bool withdrawn = false;
    void reset(int at) {
        made = afterTheStop = 0;
        stopAt = at;
        withdrawn = false;
    }
    void withdraw() {
        const std::lock_guard<std::mutex> hold(lock);
        withdrawn = true;
        changed.notify_all();
    }
} jobPolls;

bool pollInAJob() {
    if (!detachedOnCallThread()) return engStopPoll(); // the caller waiting for the job
    const int made = ++jobPolls.made;
    if (made > jobPolls.stopAt) ++jobPolls.afterTheStop;
    if (made != jobPolls.stopAt) return engStopPoll();
    std::thread([] { ORVEX_StopAll(); }).join();
    std::unique_lock<std::mutex> hold(jobPolls.lock);
    jobPolls.changed.wait(hold, [] { return jobPolls.withdrawn; });
    return false;
}

// A stop request in the middle of a stepped job that runs on a thread of its own: the statement
// ends with the stop error at once and leaves the assigned variable unchanged, and the job, its
// caller gone, ends at its next step although the request is withdrawn by then.
TEST_F(LongBuiltins, AStopInADetachedJobEndsItAtItsNextStep) {
    ASSERT_EQ(run("rndseed 3; m = rndu(500, 500) + eye(500) * 500; y = rndu(500, 1);"
                  "p = m'm; h = complex(p, (m - m') / 1000);"),
              0)
        << lastRunErrors;
    const char* statements[] = {"r = inv(m);", "r = linsolve(y, m);", "r = y / m;", "r = (y ~ y) / m;",
                                "r = y / m[., 1:450];", "r = complex(y ~ y, y ~ y) / h;",
                                "r = (y ~ y) / h[., 1:450];", "r = chol(p);", "r = chol(h);", "r = invpd(p);",
                                "r = solpd(y, p);", "r = svds(m);", "{ r, s, v } = svdusv(m);",
                                "{ r, s, v } = svdcusv(m[., 1:420]');", "r = eig(m);", "{ r, z } = schur(m);",
                                "{ r, z } = schur(m, \"real\", \"lhp\");", "{ z, r } = hess(m);", "r = eigh(p);",
                                "{ r, v } = eighv(p);", "{ l, r } = lu(m);", "{ l, r } = lu(h);", "r = qr_new(m);",
                                "{ r, d } = ldl(p);", "r = ldlp(p);", "r = olsqr(y, m);",
                                "{ r, e, f } = olsqr2(y, m);", "{ r, v } = lapgeighv(p, p + eye(500));"};
    const double previousWork = panelInstallStepWork(1.0);
    const double previousMin = detachedInstallMinWork(1.0);
    const PanelPoll previous = panelInstallPoll(pollInAJob);
    for (const char* statement : statements) {
        ASSERT_EQ(run("r = -1;"), 0);
        ProgramHandle* ph = ORVEX_CompileString(wh, statement, 0, 0);
        ASSERT_NE(ph, nullptr) << statement;
        takeHookErrors();
        jobPolls.reset(2);
        EXPECT_EQ(ORVEX_Execute(ph), ERR_USER_INTERRUPT) << statement;
        ORVEX_ClearStopAll();
        jobPolls.withdraw();
        detachedWaitIdle();
        EXPECT_GE(jobPolls.made.load(), 2) << statement << ": no job on a thread of its own";
        EXPECT_EQ(jobPolls.afterTheStop.load(), 0) << statement << ": the job ran on past its next step";
        ORVEX_FreeProgram(ph);
        takeHookErrors();
        EXPECT_EQ(global("r"), -1.0) << statement;
    }
    panelInstallPoll(previous);
    detachedInstallMinWork(previousMin);
    panelInstallStepWork(previousWork);
}

// Run on a thread of their own, the stepped jobs give the bits of the same steps run directly.
TEST_F(LongBuiltins, DetachedJobsGiveTheResultsOfTheDirectSteps) {
    ASSERT_EQ(run("rndseed 4; m = rndu(500, 500) + eye(500) * 500; y = rndn(500, 3);"
                  "p = m'm; h = complex(p, (m - m') / 1000); g = rndn(900, 450);"),
              0)
        << lastRunErrors;
    const char* statements[] = {"r = inv(m);", "r = linsolve(y, m);", "r = y[., 1] / m;", "r = y / m;",
                                "r = y / m[., 1:450];", "r = complex(y, y) / h;", "r = g[., 1:2] / g;",
                                "r = chol(p);", "r = chol(h);", "r = invpd(p);", "r = solpd(y, p);",
                                "r = svds(m);", "{ u, s, r } = svdusv(m);", "{ u, s, r } = svdcusv(m[., 1:420]');",
                                "r = eig(m);", "{ r, z } = schur(m, \"real\", \"lhp\");", "{ z, r } = hess(m);",
                                "{ va, r } = eighv(p);", "{ l, r } = lu(h);", "r = qr_new(m);", "{ r, d } = ldl(p);",
                                "r = olsqr(y, m);", "{ va, r } = lapgeighv(p, p + eye(500));"};
    const double previousWork = panelInstallStepWork(1e7);
    for (const char* statement : statements) {
        const double previousMin = detachedInstallMinWork(1e300); // the steps on the caller's thread
        ASSERT_EQ(run(statement), 0) << statement << ": " << lastRunErrors;
        ASSERT_EQ(run("direct = r;"), 0);
        detachedInstallMinWork(1.0);
        const uint64_t started = detachedCallsStarted();
        ASSERT_EQ(run(statement), 0) << statement << ": " << lastRunErrors;
        EXPECT_GT(detachedCallsStarted(), started) << statement << ": not detached";
        detachedInstallMinWork(previousMin);
        ASSERT_EQ(run("same = sumc(sumc(abs(real(r) - real(direct)) + abs(imag(r) - imag(direct)))) == 0;"), 0)
            << lastRunErrors;
        EXPECT_EQ(global("same"), 1.0) << statement;
    }
    panelInstallStepWork(previousWork);
}

// A poll that raises the stop request from another thread while the detached call numbered
// stopInCall runs (calls that earlier stops left running may run beside it). The start hook holds
// that call until the stop is raised, so that it cannot end before the caller's poll.
std::atomic<bool> raisedInACall{true}; // true: no stop to raise, no call to hold
std::atomic<uint64_t> stopInCall{0};
std::mutex raisedLock;
std::condition_variable raisedChanged;
void setRaisedInACall(bool raised) {
    {
        const std::lock_guard<std::mutex> hold(raisedLock);
        raisedInACall = raised;
    }
    raisedChanged.notify_all();
}
bool pollStoppingADetachedCall() {
    if (!raisedInACall && detachedCallsStarted() >= stopInCall && detachedCallsRunning() > 0) {
        std::thread([] { ORVEX_StopAll(); }).join();
        setRaisedInACall(true);
    }
    return engStopPoll();
}
void holdTheStoppedCall() {
    std::unique_lock<std::mutex> hold(raisedLock);
    raisedChanged.wait(hold, [] { return raisedInACall || detachedCallsStarted() < stopInCall; });
}

// The built-ins whose long steps are calls of the math kit on a thread of their own: a pending stop
// request and one that comes while such a call runs give the stop error and leave the assigned
// variable unchanged; a call whose blocks cannot be copied is refused with the memory error.
TEST_F(LongBuiltins, AStopDuringOneLongCallLeavesTheTargetUnchanged) {
    // Order 420 where the steps around the call start at order 400 (eig, schur and eighv), order 60
    // where calls run detached from any size.
    ASSERT_EQ(run("rndseed 5; m = rndn(420, 420); p = m'm + eye(420);"
                  "g = rndn(60, 60); k = g'g + eye(60); y = rndn(60, 1);"
                  "c = complex(g, g'); h = c * c'; q = h + 60 * eye(60);"),
              0)
        << lastRunErrors;
    struct Row {
        const char* statement;
        uint64_t call; // the detached call the stop comes in
    };
    const Row rows[] = {{"r = eig(m);", 1},
                        {"{ r, z } = schur(m);", 1},
                        {"r = eig(m * 1e150);", 1}, // scaled by the library: one call
                        {"{ r, z } = schur(m * 1e150);", 1},
                        {"r = sylvester(m, g + 50 * eye(60), m[., 1:60]);", 2}, // the triangular solve
                        {"r = sylvester(c, c + 50 * eye(60), g);", 3},
                        {"{ r, t, a, b } = qz(g, k);", 1},
                        {"{ r, t, a, b } = lapgschur(g, k, \"lhp\");", 1},
                        {"{ r, b } = lapgeig(g, k);", 1},
                        {"{ r, b, vl, vr } = lapgeigv(g, k);", 1},
                        {"{ r, b, vl, vr } = lapgeigv(c, q);", 1},
                        {"r = svdsol(y, g);", 1},
                        {"{ r, s, v } = lapsvdcusv(c);", 1},
                        {"{ r, z } = schur(c);", 1},
                        {"{ r, z } = hess(c);", 2}, // the unitary factor
                        {"{ r, v } = lapgeighv(h, q);", 1},
                        {"{ r, t, a, b } = qz(c, q);", 1},
                        {"{ r, v } = eighv(p);", 1}};
    const double previousWork = detachedInstallMinWork(1.0);
    const PanelPoll previous = panelInstallPoll(pollStoppingADetachedCall);
    const DetachedStartHook previousHook = detachedInstallStartHook(holdTheStoppedCall);
    for (const Row& row : rows) {
        const char* statement = row.statement;
        ProgramHandle* ph = ORVEX_CompileString(wh, statement, 0, 0);
        ASSERT_NE(ph, nullptr) << statement;
        ASSERT_EQ(run("r = -1;"), 0);
        takeHookErrors();
        ORVEX_StopAll();
        setRaisedInACall(true); // a pending request only
        EXPECT_EQ(ORVEX_Execute(ph), ERR_USER_INTERRUPT) << statement << ", pending";
        ORVEX_ClearStopAll();
        EXPECT_EQ(global("r"), -1.0) << statement << ", pending";

        stopInCall = detachedCallsStarted() + row.call;
        setRaisedInACall(false);
        EXPECT_EQ(ORVEX_Execute(ph), ERR_USER_INTERRUPT) << statement;
        EXPECT_TRUE(raisedInACall) << statement << ": the detached call did not run";
        ORVEX_ClearStopAll();
        EXPECT_EQ(global("r"), -1.0) << statement;

        const size_t limit = detachedInstallCopyLimit(1);
        const uint64_t started = detachedCallsStarted();
        setRaisedInACall(true);
        takeHookErrors();
        EXPECT_EQ(ORVEX_Execute(ph), ERR_PROGRAM_EXECUTE_FAILED) << statement << ", no room for the copies";
        detachedInstallCopyLimit(limit);
        EXPECT_NE(takeHookErrors().find("Insufficient memory"), std::string::npos) << statement;
        EXPECT_EQ(detachedCallsStarted(), started) << statement << ": a call started without its copies";
        EXPECT_EQ(global("r"), -1.0) << statement;
        ORVEX_FreeProgram(ph);
        takeHookErrors();
    }
    detachedInstallStartHook(previousHook);
    panelInstallPoll(previous);
    detachedInstallMinWork(previousWork);
    detachedWaitIdle(); // the calls the stops left running
}

} // namespace
