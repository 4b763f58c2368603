// Thread-loop tasks storing slices of one global matrix at the same time. Each task prints "meet"
// and waits in the output hook until the other has printed too, so the two stores after it run
// on two pool threads at once (the thread sanitizer's run checks that they touch nothing shared
// but their own elements).
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "complisting.h"
#include "core/executor.h"

namespace {

constexpr int TASKS = 2;

std::mutex meetLock;
std::condition_variable meetSignal;
int arrived = 0;

void meetingOutput(const char* text) {
    if (!std::strstr(text, "meet")) return;
    std::unique_lock<std::mutex> hold(meetLock);
    ++arrived;
    meetSignal.notify_all();
    meetSignal.wait(hold, [] { return arrived >= TASKS; });
}

} // namespace

TEST(ThreadStores, SliceStoresOfTasksMeetingInTheLoop) {
    if (std::thread::hardware_concurrency() < unsigned(TASKS)) GTEST_SKIP() << "one processor: the tasks cannot meet";
    struct Case {
        const char* text;
        int64_t rows, cols;
        std::vector<double> want; // row by row
    };
    const Case cases[] = {
        {"g = zeros(2, 3); threadfor i(1, 2, 1); r = i * (1~2~3); print \"meet\"; g[i, .] = r; threadendfor;",
         2, 3, {1, 2, 3, 2, 4, 6}},
        {"g = zeros(3, 2); threadfor i(1, 2, 1); r = i * (1|2|3); print \"meet\"; g[., i] = r; threadendfor;",
         3, 2, {1, 2, 2, 4, 3, 6}},
        {"g = zeros(2, 4); threadfor i(1, 2, 1); r = 10 * i; print \"meet\"; g[i, 2:3] = r; threadendfor;",
         2, 4, {0, 10, 10, 0, 0, 20, 20, 0}},
        {"g = areshape(0, 2|2|2); threadfor i(1, 2, 1); r = i * ones(2, 2); print \"meet\"; g[i, ., .] = r; threadendfor;"
         " g = arraytomat(g[1, ., .]) ~ arraytomat(g[2, ., .]);",
         2, 4, {1, 1, 2, 2, 1, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        CompSession s;
        s.programOutput = meetingOutput;
        const std::string text = "call sysstate(42, " + std::to_string(TASKS) + "); " + c.text;
        ASSERT_EQ(s.compileText(text.c_str()), 0) << c.text << ": " << s.listingText();
        arrived = 0;
        EXPECT_EQ(s.run(), VM_STATUS_DONE) << c.text << s.output;
        EXPECT_EQ(arrived, TASKS) << c.text;
        const ValueCell* g = s.global("g");
        ASSERT_NE(g, nullptr) << c.text;
        ASSERT_EQ(valType(g), VT_MAT) << c.text;
        ASSERT_EQ(g->rows, c.rows) << c.text;
        ASSERT_EQ(g->cols, c.cols) << c.text;
        const auto* d = static_cast<const double*>(g->data);
        EXPECT_EQ(std::vector<double>(d, d + c.rows * c.cols), c.want) << c.text;
    }
}
