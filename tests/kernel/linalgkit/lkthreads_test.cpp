// Thread counts of the layer: the process count and the per-thread local count.
#include <gtest/gtest.h>

#include <thread>

#include "linalgkit/linalgkit.h"

// Checks which thread count is in force when a process count and a thread's own count are both
// set, then multiplies matrices from three threads with different counts. A local count overrides
// the process count for its own thread, and setting it returns the one before, with 0 meaning
// none.
TEST(LkThreads, LocalCountBelongsToItsThread) {
    MKL_Set_Num_Threads(2);
    EXPECT_EQ(MKL_Get_Max_Threads(), 2);
    EXPECT_EQ(MKL_Set_Num_Threads_Local(1), 0);
    EXPECT_EQ(MKL_Get_Max_Threads(), 1);
    int32_t other = -1, previous = -1;
    std::thread t([&] {
        other = MKL_Get_Max_Threads();
        previous = MKL_Set_Num_Threads_Local(3);
    });
    t.join();
    EXPECT_EQ(other, 2) << "a new thread follows the process count";
    EXPECT_EQ(previous, 0);
    // Setting 0 drops the local count. The returned 1 is this thread's own, untouched by the 3
    // that t set.
    EXPECT_EQ(MKL_Set_Num_Threads_Local(0), 1);
    EXPECT_EQ(MKL_Get_Max_Threads(), 2);
    MKL_Set_Num_Threads(0); // ignored
    EXPECT_EQ(MKL_Get_Max_Threads(), 2);
    MKL_Free_Buffers();
    MKL_Thread_Free_Buffers();
}

TEST(LkThreads, CallsFromThreadsWithOwnCountsStayCorrect) {
    MKL_Set_Num_Threads(4);
    auto work = [](int32_t local, double* out) {
        MKL_Set_Num_Threads_Local(local);
        const lk_int n = 200;
        std::vector<double> a(n * n, 1.0), c(n * n);
        const double one = 1, zero = 0;
        for (int rep = 0; rep < 5; ++rep)
            dgemm("N", "N", &n, &n, &n, &one, a.data(), &n, a.data(), &n, &zero, c.data(), &n);
        *out = c[n * n - 1];
    };
    double r1 = 0, r2 = 0, r3 = 0;
    // t3 passes 0 and so follows the process count of 4. The results are read after the joins,
    // when no thread writes them any more.
    std::thread t1(work, 1, &r1), t2(work, 2, &r2), t3(work, 0, &r3);
    t1.join();
    t2.join();
    t3.join();
    // A product of two 200 x 200 matrices of ones has 200 in each element, exact in a double.
    EXPECT_EQ(r1, 200.0);
    EXPECT_EQ(r2, 200.0);
    EXPECT_EQ(r3, 200.0);
}
