// Distribution families against a high-precision reference table (mpmath), family by family.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/dist/distfamilies.h"
#include "dist/referencetable.h"
#include "numeric/special/gamma.h"

namespace {

double lanczos(double x) {
    int32_t err = 0;
    return gammaLanczos(x, &err);
}

struct Family {
    double (*compute)(const std::vector<double>&);
    double relTolerance;
    double absTolerance; // the methods whose sums stop on an absolute bound
};

// Full accuracy (a few units in 1e-14) where the method promises it: the beta and gamma ratios
// under the cumulative functions, the saddle-point probabilities, the closed forms; tail values
// that come out of exp of a large argument carry that argument's rounding on top (see the test).
// The six-term Lanczos series carries about ten digits. Lenth's non-central t sum and Ding's
// non-central chi-square series stop on an absolute error bound of 1e-15; the Poisson mixture of
// the non-central chi-square adds up AS 32 ratios, good to about 1e-13.
const std::map<std::string, Family>& families() {
    static const std::map<std::string, Family> f = {
        {"binomialCdf", {[](const std::vector<double>& a) { return binomialCdf(a[0], a[1], a[2]); }, 5e-14, 0}},
        {"negBinomialCdf", {[](const std::vector<double>& a) { return negBinomialCdf(a[0], a[1], a[2]); }, 5e-14, 0}},
        {"poissonCdf", {[](const std::vector<double>& a) { return poissonCdf(a[0], a[1]); }, 5e-14, 0}},
        {"betaCdfInv", {[](const std::vector<double>& a) { return betaCdfInv(a[0], a[1], a[2]); }, 5e-14, 0}},
        {"fCdfUpper", {[](const std::vector<double>& a) { return fCdfUpper(a[0], a[1], a[2]); }, 5e-14, 0}},
        {"fncCdf", {[](const std::vector<double>& a) { return fncCdf(a[0], a[1], a[2], a[3]); }, 5e-14, 0}},
        {"tCdfUpper", {[](const std::vector<double>& a) { return tCdfUpper(a[0], a[1]); }, 5e-14, 0}},
        {"tCdfUpperInv", {[](const std::vector<double>& a) { return tCdfUpperInv(a[0], a[1]); }, 5e-14, 1e-16}},
        {"tncCdf", {[](const std::vector<double>& a) { return tncCdf(a[0], a[1], a[2]); }, 5e-14, 3e-15}},
        {"chincCdf", {[](const std::vector<double>& a) { return chincCdf(a[0], a[1], a[2]); }, 5e-13, 1e-15}},
        {"binomialPmf", {[](const std::vector<double>& a) { return binomialPmf(a[0], a[1], a[2]); }, 5e-14, 0}},
        {"poissonPmf", {[](const std::vector<double>& a) { return poissonPmf(a[0], a[1]); }, 5e-14, 0}},
        {"hypergeoPmf", {[](const std::vector<double>& a) { return hypergeoPmf(a[0], a[1], a[2], a[3]); }, 5e-14, 0}},
        {"hypergeoCdf", {[](const std::vector<double>& a) { return hypergeoCdf(a[0], a[1], a[2], a[3]); }, 5e-14, 0}},
        {"gammaLanczos", {[](const std::vector<double>& a) { return lanczos(a[0]); }, 2e-10, 0}},
        {"genParetoCdf", {[](const std::vector<double>& a) { return genParetoCdf(a[0], a[1], a[2], a[3]); }, 5e-14, 0}},
        {"laplaceCdf", {[](const std::vector<double>& a) { return laplaceCdf(a[0], a[1], a[2]); }, 5e-15, 0}},
    };
    return f;
}

// A value near e^-L carries the rounding of L and of the terms that make it up, about L units
// of 1e-15 relative.
double expRounding(double value) {
    return value > 0 && value < 1e-3 ? 1e-15 * std::fabs(std::log(value)) : 0;
}

} // namespace

TEST(DistFamiliesTable, AgreesWithHighPrecisionReference) {
    const auto table = loadReferenceTable(ORVEX_DIST_FAMILIES_TABLE);
    ASSERT_GT(table.size(), 900u) << "reference table " << ORVEX_DIST_FAMILIES_TABLE;
    std::map<std::string, int> seen;
    for (const ReferenceRow& r : table) {
        const auto it = families().find(r.family);
        ASSERT_NE(it, families().end()) << r.family;
        const double got = it->second.compute(r.args);
        const double tol =
            (it->second.relTolerance + expRounding(r.value)) * std::fabs(r.value) + it->second.absTolerance;
        std::ostringstream where;
        where << r.family << "(";
        for (size_t i = 0; i < r.args.size(); ++i) where << (i ? ", " : "") << r.args[i];
        where << ")";
        EXPECT_NEAR(got, r.value, tol) << where.str();
        ++seen[r.family];
    }
    EXPECT_EQ(seen.size(), families().size());
}
