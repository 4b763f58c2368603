// The error-function and normal vector maths: reference values (60 digits at the doubles given),
// domain ends, NaNs, and blocks equal to the scalar functions element for element.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "numeric/special/vmlnormal.h"

namespace {
constexpr double INF = std::numeric_limits<double>::infinity();

double relErr(double got, double want) { return std::fabs(got - want) / std::fabs(want); }
} // namespace

TEST(VmlNormal, QuantileReferenceValues) {
    const struct {
        double p, x;
    } cases[] = {
        {4e-310, -37.62626047341709},  {1e-300, -37.047096299361199}, {1e-100, -21.273453560965324},
        {1e-20, -9.2623400897984076},  {0.001, -3.0902323061678135},  {0.02425, -1.9729610513118848},
        {0.3, -0.52440051270804082},   {0.7, 0.52440051270804066},    {0.975, 1.9599639845400539},
        {0.999999, 4.7534243088170878},
    };
    for (const auto& c : cases) EXPECT_LT(relErr(vmlCdfNormInv(c.p), c.x), 4e-16) << c.p;
    EXPECT_EQ(vmlCdfNormInv(0.5), 0.0);
    EXPECT_EQ(vmlCdfNormInv(0), -INF);
    EXPECT_EQ(vmlCdfNormInv(1), INF);
    EXPECT_TRUE(std::isnan(vmlCdfNormInv(1.5)));
    EXPECT_TRUE(std::isnan(vmlCdfNormInv(-0.1)));
    // round trip through the distribution function (Phi magnifies the last bit of x by about x^2)
    for (double p : {1e-12, 0.01, 0.2, 0.45, 0.5 + 1e-9, 0.8, 0.99})
        EXPECT_LT(relErr(vmlCdfNorm(vmlCdfNormInv(p)), p), 1e-14) << p;
}

TEST(VmlNormal, ErrorFunctionInversesReferenceValues) {
    const struct {
        double x, z;
    } erfinvCases[] = {
        {1e-18, 8.8622692545275808e-19}, {0.1, 0.088855990494257692}, {0.5, 0.47693627620446987},
        {0.9, 1.1630871536766742},       {0.999999, 3.4589107372754988},
    };
    for (const auto& c : erfinvCases) {
        EXPECT_LT(relErr(vmlErfInv(c.x), c.z), 4e-16) << c.x;
        EXPECT_EQ(vmlErfInv(-c.x), -vmlErfInv(c.x));
    }
    const struct {
        double y, z;
    } erfcinvCases[] = {
        {1e-300, 26.209469960516124}, {1e-10, 4.5728249673894853},   {0.3, 0.73286907795921687},
        {1.7, -0.73286907795921678},  {1.9999, -2.7510639057120797},
    };
    for (const auto& c : erfcinvCases) EXPECT_LT(relErr(vmlErfcInv(c.y), c.z), 4e-16) << c.y;
    EXPECT_EQ(vmlErfInv(1), INF);
    EXPECT_EQ(vmlErfInv(-1), -INF);
    EXPECT_TRUE(std::signbit(vmlErfInv(-0.0)));
    EXPECT_TRUE(std::isnan(vmlErfInv(1.01)));
    EXPECT_EQ(vmlErfcInv(0), INF);
    EXPECT_EQ(vmlErfcInv(2), -INF);
    EXPECT_EQ(vmlErfcInv(1), 0.0);
    EXPECT_TRUE(std::isnan(vmlErfcInv(-0.5)));
    EXPECT_TRUE(std::isnan(vmlErfcInv(2.5)));
}

TEST(VmlNormal, BlocksEqualScalarsAndKeepNaNs) {
    const double missing = std::bit_cast<double>(uint64_t(0x7FFFFFFF00000000));
    std::vector<double> in = {-3, -0.4, 0, 1e-9, 0.25, 0.5, 0.999, 1, 1.7, 40, -INF, INF, missing};
    for (int i = 0; i < 60; ++i) in.push_back(-2 + i / 15.0); // longer than a short block
    std::vector<double> out(in.size());
    const struct {
        void (*block)(int64_t, const double*, double*);
        double (*scalar)(double);
        const char* name;
    } fns[] = {
        {vdErf, vmlErf, "erf"},           {vdErfc, vmlErfc, "erfc"},
        {vdErfInv, vmlErfInv, "erfinv"},  {vdErfcInv, vmlErfcInv, "erfcinv"},
        {vdCdfNorm, vmlCdfNorm, "cdfnorm"}, {vdCdfNormInv, vmlCdfNormInv, "cdfnorminv"},
    };
    for (const auto& f : fns) {
        f.block(int64_t(in.size()), in.data(), out.data());
        for (size_t i = 0; i < in.size(); ++i) {
            const double s = f.scalar(in[i]);
            EXPECT_EQ(std::bit_cast<uint64_t>(out[i]), std::bit_cast<uint64_t>(s)) << f.name << " " << in[i];
        }
        EXPECT_TRUE(std::isnan(out[12])) << f.name; // the missing value gives a NaN
    }
    // in place
    std::vector<double> same = in;
    vdCdfNormInv(int64_t(same.size()), same.data(), same.data());
    vdCdfNormInv(int64_t(in.size()), in.data(), out.data());
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_EQ(std::bit_cast<uint64_t>(same[i]), std::bit_cast<uint64_t>(out[i]));
}

// The block form of PPND16 gives the scalar's bits at every position, whichever lanes of a group
// of four fall in the tails, from every start and in place; the scalar meets mpmath's quantiles.
TEST(VmlNormal, As241BlockEqualsScalarAtEveryPosition) {
    const struct {
        double p, x;
    } refs[] = {
        {0x1p-33, -6.3379577545537893},      {1e-300, -37.047096299361199},      {0.01, -2.3263478740408411},
        {0.074, -1.4466320671589785},        {0.076, -1.4325027208258116},       {0.3, -0.52440051270804078},
        {1 - 0x1p-33, 6.3379577545537893},
    };
    for (const auto& c : refs) EXPECT_LT(relErr(vmlAs241(c.p), c.x), 1e-15) << c.p;
    std::vector<double> in;
    for (const auto& c : refs) in.push_back(c.p);
    for (int i = 0; i < 301; ++i) in.push_back((i + 0.5) / 301.0); // tails and centre mixed in every lane
    in.push_back(std::numeric_limits<double>::quiet_NaN());
    for (size_t start = 0; start < 5; ++start) {
        const int64_t n = int64_t(in.size() - start);
        std::vector<double> out(size_t(n) + 1, 0.0), same(in.begin() + int64_t(start), in.end());
        vdAs241(n, in.data() + start, out.data());
        vdAs241(n, same.data(), same.data());
        for (int64_t i = 0; i < n; ++i) {
            const uint64_t want = std::bit_cast<uint64_t>(vmlAs241(in[start + size_t(i)]));
            EXPECT_EQ(std::bit_cast<uint64_t>(out[size_t(i)]), want) << start << " " << i;
            EXPECT_EQ(std::bit_cast<uint64_t>(same[size_t(i)]), want) << start << " " << i;
        }
        EXPECT_EQ(out[size_t(n)], 0.0); // nothing written past the end
    }
}
