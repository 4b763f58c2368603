// Distribution cores against a 40-digit reference table (mpmath), per family and tail.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/dist/distcore.h"

namespace {

// Reads a comma-separated table of function name, up to three arguments and expected value, and
// runs each row through the kernel registered under that name. A row passes when its relative
// error stays within the tolerance of its family. The map returned by families() ties the two
// together: a name in the table needs an entry there, and that entry decides what a1, a2 and a3
// mean. The worst error per name is printed at the end.
struct Reference {
    std::string fn;
    double a1, a2, a3;
    double value;
};

// Functions with fewer than three arguments can leave columns blank, which read as 0. Text that
// strtod cannot parse also gives 0 without any error.
double field(const std::string& s) { return s.empty() ? 0.0 : std::strtod(s.c_str(), nullptr); }

std::vector<Reference> loadTable() {
    std::vector<Reference> rows;
    // If the file cannot be opened, the loop does not run and the empty result is caught by the
    // size check in the test.
    std::ifstream in(ORVEX_DIST_TABLE);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        std::string fn, a1, a2, a3, v;
        std::getline(s, fn, ',');
        std::getline(s, a1, ',');
        std::getline(s, a2, ',');
        std::getline(s, a3, ',');
        std::getline(s, v, ',');
        rows.push_back({fn, field(a1), field(a2), field(a3), field(v)});
    }
    return rows;
}

// The row gives a before x here, whereas the gammaIncomplete rows give x first.
double ratioP(double a, double x, bool upper) {
    double p = 0.0, q = 0.0;
    distGammaRatio(a, x, &p, &q);
    return upper ? q : p;
}

double betaRatio(double x, double a, double b, bool complement) {
    double w = 0.0, w1 = 0.0;
    // Rows hold x, a, b, but the kernel wants a, b, x and then the complement 1 - x. A nonzero
    // status marks the test as failed and the comparison still goes ahead.
    EXPECT_EQ(distBetaRatio(a, b, x, 1.0 - x, &w, &w1), 0);
    return complement ? w1 : w;
}

struct Family {
    // A plain function pointer suffices because the lambdas in the map capture nothing.
    double (*compute)(const Reference&);
    double relTolerance;
};

// Relative tolerances: full accuracy (a few units in 1e-14) where the method promises it. The AS 32 ratio and Stirling's
// log-gamma lose digits to exp(p ln x - x - ln Gamma(p)) and to the series near x = 0; the
// Peizer-Pratt normal approximation above 1000 degrees of freedom holds about six digits.
const std::map<std::string, Family>& families() {
    // The chi-square rows for the normal approximation have names of their own, though they call
    // the same kernel, so their 1e-5 does not loosen the 1e-12 of the other rows.
    static const std::map<std::string, Family> f = {
        {"normalCdf_lower", {[](const Reference& r) { return normalCdf(r.a1, 0); }, 1e-14}},
        {"normalCdf_upper", {[](const Reference& r) { return normalCdf(r.a1, 1); }, 1e-14}},
        {"lnGammaStirling", {[](const Reference& r) { return lnGammaStirling(r.a1); }, 1e-14}},
        {"distLnGamma", {[](const Reference& r) { return distLnGamma(r.a1); }, 1e-14}},
        {"distLnGammaCody", {[](const Reference& r) { return distLnGammaCody(r.a1); }, 3e-14}},
        {"gammaIncomplete_lower", {[](const Reference& r) { return gammaIncomplete(r.a1, r.a2, 0); }, 1e-12}},
        {"gammaIncomplete_upper", {[](const Reference& r) { return gammaIncomplete(r.a1, r.a2, 1); }, 1e-12}},
        {"distGammaRatio_P", {[](const Reference& r) { return ratioP(r.a1, r.a2, false); }, 1e-14}},
        {"distGammaRatio_Q", {[](const Reference& r) { return ratioP(r.a1, r.a2, true); }, 1e-14}},
        {"chiSquareCdf_lower", {[](const Reference& r) { return chiSquareCdf(r.a1, r.a2, 0); }, 1e-12}},
        {"chiSquareCdf_upper", {[](const Reference& r) { return chiSquareCdf(r.a1, r.a2, 1); }, 1e-12}},
        {"chiSquareCdf_normal_lower", {[](const Reference& r) { return chiSquareCdf(r.a1, r.a2, 0); }, 1e-5}},
        {"chiSquareCdf_normal_upper", {[](const Reference& r) { return chiSquareCdf(r.a1, r.a2, 1); }, 1e-5}},
        {"betaRatio_w", {[](const Reference& r) { return betaRatio(r.a1, r.a2, r.a3, false); }, 3e-14}},
        {"betaRatio_w1", {[](const Reference& r) { return betaRatio(r.a1, r.a2, r.a3, true); }, 3e-14}},
    };
    return f;
}

} // namespace

TEST(DistReferenceTable, EveryFamilyMeetsItsAccuracy) {
    const auto table = loadTable();
    ASSERT_GT(table.size(), 300u) << "reference table " << ORVEX_DIST_TABLE;
    std::map<std::string, double> worst;
    for (const Reference& r : table) {
        auto it = families().find(r.fn);
        // Stops the test before the end iterator could be dereferenced below.
        ASSERT_NE(it, families().end()) << "unknown function " << r.fn;
        const double got = it->second.compute(r);
        // A reference of 0 has no relative error, so the absolute one is used: for it a result of
        // 1e-15 counts as 1e-15.
        const double rel = r.value == 0.0 ? std::fabs(got) : std::fabs(got - r.value) / std::fabs(r.value);
        // A new name starts at 0. fmax drops a NaN, so a NaN result does not show in the summary;
        // the check below fails on it instead.
        worst[r.fn] = std::fmax(worst[r.fn], rel);
        EXPECT_LE(rel, it->second.relTolerance)
            << r.fn << "(" << r.a1 << ", " << r.a2 << ", " << r.a3 << ") = " << got << ", expected " << r.value;
    }
    for (const auto& [fn, rel] : worst) std::printf("  %-28s worst relative error %.2e\n", fn.c_str(), rel);
}
