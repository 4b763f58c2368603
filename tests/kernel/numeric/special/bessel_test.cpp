// Bessel kernels against a 40-digit reference table, and the edge cases of their forms.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/special/bessel.h"

namespace {

// `kind` is 'J' or 'Y'; the table test takes any other letter as K.
struct Reference {
    char kind;
    int64_t n;
    double x;
    double value;
};

// Each row holds kind, order, argument and value, separated by commas. A file that cannot be
// opened gives an empty vector and no error, so the caller has to check the size.
std::vector<Reference> loadTable() {
    std::vector<Reference> rows;
    std::ifstream in(ORVEX_BESSEL_TABLE);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        std::string kind, n, x, v;
        std::getline(s, kind, ',');
        std::getline(s, n, ',');
        std::getline(s, x, ',');
        std::getline(s, v, ',');
        // A malformed number makes the conversion throw, which fails the test instead of skipping
        // the row.
        rows.push_back({kind[0], std::stoll(n), std::stod(x), std::stod(v)});
    }
    return rows;
}

double computeJ(int64_t n, double x) { return n == 0 ? besselJ0(x) : n == 1 ? besselJ1(x) : besselJn(n, x); }
// Order 0 must be sent to besselY0 here, since besselYn answers it with Y1.
double computeY(int64_t n, double x) { return n == 0 ? besselY0(x) : n == 1 ? besselY1(x) : besselYn(n, x); }

// Comparing bits lets a NaN be matched, which == never does.
uint64_t bits(double d) { return std::bit_cast<uint64_t>(d); }

} // namespace

// The J and Y forms carry about eight digits (their published coefficients have ten), Miller's
// recurrence with its start order of sqrt(40 n) above n about seven (J2(2) is off by 1.8e-7);
// Cody's K forms carry full double precision.
constexpr double JY_TOLERANCE = 2.5e-8;
constexpr double MILLER_TOLERANCE = 2.5e-7;
constexpr double K_TOLERANCE = 1e-13;

TEST(BesselTable, AgreesWithHighPrecisionReference) {
    auto table = loadTable();
    // Without this stop an empty or shortened table would pass, as the loop would simply check
    // fewer rows.
    ASSERT_EQ(table.size(), 456u) << "reference table " << ORVEX_BESSEL_TABLE;
    for (const Reference& r : table) {
        double got;
        double tol;
        if (r.kind == 'J') {
            got = computeJ(r.n, r.x);
            // J2(2) falls under the wider tolerance, J2(3) under the narrower one.
            bool miller = r.n >= 2 && std::fabs(r.x) <= double(r.n);
            // The bound is absolute up to magnitude 1 and relative above it, so values near a zero
            // of the function don't demand impossible relative accuracy.
            tol = (miller ? MILLER_TOLERANCE : JY_TOLERANCE) * std::fmax(1.0, std::fabs(r.value));
        } else if (r.kind == 'Y') {
            got = computeY(r.n, r.x);
            tol = JY_TOLERANCE * std::fmax(1.0, std::fabs(r.value));
        } else {
            // A failed call may leave `got` unset, so the test stops before using it.
            ASSERT_EQ(besselKn(r.n, r.x, &got), 0);
            // K decays like e^-x, and an absolute bound would accept zero for large x. The bound
            // is therefore purely relative.
            tol = K_TOLERANCE * std::fabs(r.value);
        }
        EXPECT_NEAR(got, r.value, tol) << r.kind << r.n << "(" << r.x << ")";
    }
}

TEST(BesselJ, ValuesAtZeroAndSymmetry) {
    EXPECT_NEAR(besselJ0(0.0), 1.0, 3e-9); // the ratio of the two constant terms
    EXPECT_EQ(besselJ1(0.0), 0.0);
    for (int64_t n : {2, 3, 7}) EXPECT_EQ(besselJn(n, 0.0), 0.0);
    // The arguments lie on both sides of 8 and on it, and the symmetry must hold exactly at each.
    for (double x : {0.3, 7.999, 8.0, 12.5}) {
        EXPECT_EQ(besselJ1(-x), -besselJ1(x));
        EXPECT_EQ(besselJn(3, -x), -besselJn(3, x));
        EXPECT_EQ(besselJn(2, -x), besselJn(2, x));
    }
}

TEST(BesselY, RecurrenceFromOrdersZeroAndOne) {
    // Y2 = (2/x) Y1 - Y0, and x = 1 makes the factor 2.
    EXPECT_EQ(besselYn(2, 1.0), 2.0 * besselY1(1.0) - besselY0(1.0));
    EXPECT_EQ(besselYn(1, 3.0), besselY1(3.0));
    EXPECT_EQ(besselYn(0, 3.0), besselY1(3.0));
}

TEST(BesselK, ZeroNegativeAndOverflow) {
    double r = 5.0;
    // A zero argument counts as success with an infinite result; only a negative one is refused.
    EXPECT_EQ(besselK0(0.0, &r), 0);
    EXPECT_EQ(r, std::numeric_limits<double>::infinity());
    EXPECT_EQ(besselK1(0.0, &r), 0);
    EXPECT_EQ(r, std::numeric_limits<double>::infinity());
    EXPECT_EQ(besselKn(4, 0.0, &r), 0);
    EXPECT_EQ(r, std::numeric_limits<double>::infinity());
    // A known finite value replaces the infinity, so that a write by the refused calls would show.
    r = 5.0;
    EXPECT_EQ(besselK0(-1.0, &r), BESSEL_BAD_ARGUMENT);
    EXPECT_EQ(besselKn(3, -1.0, &r), BESSEL_BAD_ARGUMENT);
    EXPECT_EQ(r, 5.0) << "nothing written";
    // All exponent bits and the mantissa are set, so this is a NaN and must be compared through
    // bits().
    const uint64_t marker = 0x7fffffffffffffffull;
    // K0(800) is of the order of e^-800, far below the smallest double. Recurring from two zeros
    // would give 0, so the marker reports the loss.
    EXPECT_EQ(besselKn(2, 800.0, &r), 0);
    EXPECT_EQ(bits(r), marker) << "K0 and K1 underflow together";
    // For small x, K2 is about 2/x^2, here 2e600.
    EXPECT_EQ(besselKn(2, 1e-300, &r), 0);
    EXPECT_EQ(bits(r), marker) << "K2(1e-300) is beyond the double range";
    // Stepping through 2^60 orders would not finish in practice, so the recurrence has to stop
    // once the values overflow.
    EXPECT_EQ(besselKn(int64_t(1) << 60, 1.0, &r), 0) << "a huge order ends";
    EXPECT_EQ(bits(r), marker);
    double a, b;
    besselKn(-5, 2.0, &a);
    besselKn(5, 2.0, &b);
    EXPECT_EQ(a, b) << "the order is taken by magnitude";
}
