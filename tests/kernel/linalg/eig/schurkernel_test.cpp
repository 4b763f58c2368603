// The eigenvalue-selection predicates at their boundaries, the per-thread tolerance they read, and
// the reordering of the LAPACK Schur kernels.
#include "linalg/eig/schurkernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <latch>
#include <limits>
#include <thread>

namespace {
constexpr double TOL = 2.23e-16;
const double NaN = std::numeric_limits<double>::quiet_NaN();

struct StdCase {
    const char* name;
    double re, im;
    bool sel[6]; // udi udo lhp rhp ref cef
};

TEST(SchurSelect, StandardProblemBoundaries) {
    const StdCase cases[] = {
        {"inside the disk", 0.5, 0.0, {1, 0, 0, 1, 1, 0}},
        {"modulus exactly 1", -1.0, 0.0, {0, 0, 1, 0, 1, 0}},
        {"real part exactly 0", 0.0, 2.0, {0, 1, 0, 0, 0, 1}},
        {"imaginary part exactly the tolerance", -3.0, TOL, {0, 1, 1, 0, 0, 0}},
        {"NaN", NaN, NaN, {0, 0, 0, 0, 0, 0}},
    };
    SchurTolScope scope(TOL);
    for (const StdCase& c : cases) {
        SCOPED_TRACE(c.name);
        const lk_complex16 w{c.re, c.im};
        for (int32_t s = SCHUR_SORT_UDI; s <= SCHUR_SORT_CEF; ++s) {
            EXPECT_EQ(schurSelectDgees(s)(&c.re, &c.im), c.sel[s - 1]) << "dgees sort " << s;
            EXPECT_EQ(schurSelectZgees(s)(&w), c.sel[s - 1]) << "zgees sort " << s;
        }
    }
    EXPECT_EQ(schurSelectDgees(SCHUR_SORT_NONE), nullptr);
}

TEST(SchurSelect, GeneralizedProblemBoundaries) {
    SchurTolScope scope(TOL);
    // dgges, beta = 0: lhp/rhp by the sign of alphar, ref and cef both when alphai is 0, never udi/udo.
    const double ar = -2.0, zero = 0.0, one = 1.0;
    const bool infinite[6] = {0, 0, 1, 0, 1, 1};
    for (int32_t s = SCHUR_SORT_UDI; s <= SCHUR_SORT_CEF; ++s)
        EXPECT_EQ(schurSelectDgges(s)(&ar, &zero, &zero), infinite[s - 1]) << "sort " << s;
    EXPECT_EQ(schurSelectDgges(SCHUR_SORT_REF)(&ar, &one, &zero), 0);
    // zgges, beta = 0: selected by none.
    const lk_complex16 a{-2.0, 1.0}, b0{0.0, 0.0}, b1{0.0, 1.0}, imagAxis{0.0, 3.0};
    for (int32_t s = SCHUR_SORT_UDI; s <= SCHUR_SORT_CEF; ++s) EXPECT_EQ(schurSelectZgges(s)(&a, &b0), 0);
    // zgges: q = alpha / beta formed directly; (-2 + i)/i = 1 + 2i.
    EXPECT_EQ(schurSelectZgges(SCHUR_SORT_RHP)(&a, &b1), 1);
    EXPECT_EQ(schurSelectZgges(SCHUR_SORT_CEF)(&a, &b1), 1);
    // A real part of exactly 0 counts as the left half plane in the complex generalized problem.
    const lk_complex16 bOne{1.0, 0.0};
    EXPECT_EQ(schurSelectZgges(SCHUR_SORT_LHP)(&imagAxis, &bOne), 1);
    EXPECT_EQ(schurSelectZgges(SCHUR_SORT_RHP)(&imagAxis, &bOne), 0);
}

TEST(SchurSelect, SortNamesByTheirFirstThreeLetters) {
    EXPECT_EQ(schurSortFromString("UDIxyz", 6), SCHUR_SORT_UDI);
    EXPECT_EQ(schurSortFromString("cef", 3), SCHUR_SORT_CEF);
    EXPECT_EQ(schurSortFromString("rh", 2), -1);
    EXPECT_EQ(schurSortFromString("abc", 3), -1);
}

TEST(SchurSelect, ToleranceBelongsToTheCallingThread) {
    std::latch bothSet(2), bothRead(2);
    const double wr = 1.0, wi = 1e-3;
    lk_logical other = -1;
    std::thread t([&] {
        SchurTolScope scope(1e-2);
        bothSet.arrive_and_wait();
        other = schurSelectDgees(SCHUR_SORT_REF)(&wr, &wi);
        bothRead.arrive_and_wait();
    });
    {
        SchurTolScope scope(1e-6);
        bothSet.arrive_and_wait();
        EXPECT_EQ(schurSelectDgees(SCHUR_SORT_REF)(&wr, &wi), 0);
        bothRead.arrive_and_wait();
        EXPECT_EQ(schurImagTolerance(), 1e-6);
    }
    t.join();
    EXPECT_EQ(other, 1);
}

TEST(SchurFactor, RealReorderingAndUnsorted) {
    // Column order of [[2, 1], [0, 0.5]]: eigenvalues 2 and 0.5.
    for (auto [sort, first] : {std::pair{SCHUR_SORT_UDI, 0.5}, std::pair{SCHUR_SORT_UDO, 2.0},
                               std::pair{SCHUR_SORT_NONE, 2.0}}) {
        double a[4] = {2.0, 0.0, 1.0, 0.5};
        double *z = nullptr, *block = a; // small orders work on the caller's block
        ASSERT_EQ(schurFactorReal(2, &block, &z, sort, TOL), 0);
        EXPECT_NEAR(a[0], first, 1e-14) << "sort " << sort;
        EXPECT_NE(z, nullptr);
        std::free(z);
    }
}

TEST(SchurFactor, ComplexTriangular) {
    lk_complex16 a[4] = {{0, 0}, {1, 0}, {-1, 0}, {0, 0}}; // rotation: eigenvalues +-i
    lk_complex16* z = nullptr;
    ASSERT_EQ(schurFactorComplex(2, a, &z, SCHUR_SORT_NONE, TOL), 0);
    EXPECT_NEAR(std::hypot(a[1].re, a[1].im), 0.0, 1e-15);
    EXPECT_NEAR(std::fabs(a[0].im), 1.0, 1e-14);
    std::free(z);
}

} // namespace
