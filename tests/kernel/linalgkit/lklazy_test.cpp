// OpenBLAS's workers start at the first call, not at load; the variable lent for it comes back.
// Not the thread counts themselves (lkthreads_test.cpp). A binary of its own: no call may come first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "linalgkit/lkopenblas.h"

namespace {

int64_t taskCount() {
    int64_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// Whether the process was started with a thread count of the user's (the environment as it came).
bool startedWithCount() {
    std::ifstream in("/proc/self/environ", std::ios::binary);
    for (std::string entry; std::getline(in, entry, '\0');)
        for (const char* name : {"OPENBLAS_NUM_THREADS=", "GOTO_NUM_THREADS=", "OMP_NUM_THREADS="})
            if (entry.rfind(name, 0) == 0) return true;
    return false;
}

} // namespace

// CTest runs this with OLDPWD=/lent, a variable the start may lend.
TEST(LkLazyPool, WorkersStartAtTheFirstCall) {
    if (startedWithCount()) GTEST_SKIP() << "started with a thread count: OpenBLAS starts its workers at load";
    EXPECT_EQ(std::getenv("OPENBLAS_NUM_THREADS"), nullptr);
    ASSERT_NE(std::getenv("OLDPWD"), nullptr);
    EXPECT_STREQ(std::getenv("OLDPWD"), "/lent");
    EXPECT_EQ(taskCount(), 1);
    // The default count is the one OpenBLAS takes at load.
    EXPECT_EQ(MKL_Get_Max_Threads(), openblas_get_num_procs());
    const lk_int n = 300;
    std::vector<double> a(n * n, 1.0), c(n * n);
    const double one = 1, zero = 0;
    dgemm("N", "N", &n, &n, &n, &one, a.data(), &n, a.data(), &n, &zero, c.data(), &n);
    EXPECT_EQ(c[0], double(n));
    if (MKL_Get_Max_Threads() > 1) { EXPECT_GT(taskCount(), 1); }
}
