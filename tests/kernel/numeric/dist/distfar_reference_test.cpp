// Far tails and limits of the distribution kernels against a high-precision reference table
// (mpmath, data/dist_far_reference.py): values that once fell to 0, a subnormal, a constant or the
// wrong limit, and the rounding that once took a probability below 0.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/dist/bvnrect.h"
#include "numeric/dist/distfamilies.h"
#include "dist/referencetable.h"

namespace {

// A kernel's value with the absolute error it promises for these arguments.
struct Result {
    double value;
    double bound;
};

Result rectangle(const std::vector<double>& a) {
    BvnRectState st;
    const double p = bvnRectangle(&st, a[0], a[1], a[2], a[3], a[4]);
    return {p, st.totalErr};
}

struct Family {
    Result (*compute)(const std::vector<double>&);
    double relTolerance;
    double absTolerance;
};

// The non-central F tail sums its Poisson terms to 1e-15 of the sum, the quantile's search ends
// on a relative 1e-15; the rectangle carries its own bound; Lenth's sum stops on an absolute 1e-15.
const std::map<std::string, Family>& families() {
    static const std::map<std::string, Family> f = {
        {"fncCdf", {[](const std::vector<double>& a) { return Result{fncCdf(a[0], a[1], a[2], a[3]), 0}; }, 1e-12, 0}},
        {"fncCdfInv",
         {[](const std::vector<double>& a) { return Result{fncCdfInv(a[0], a[1], a[2], a[3]), 0}; }, 1e-12, 0}},
        {"bvnRect", {rectangle, 1e-12, 0}},
        {"genParetoCdf",
         {[](const std::vector<double>& a) { return Result{genParetoCdf(a[0], a[1], a[2], a[3]), 0}; }, 1e-14, 0}},
        {"laplaceCdfInv",
         {[](const std::vector<double>& a) { return Result{laplaceCdfInv(a[0], a[1], a[2]), 0}; }, 1e-15, 0}},
        {"tncCdf", {[](const std::vector<double>& a) { return Result{tncCdf(a[0], a[1], a[2]), 0}; }, 1e-14, 3e-15}},
    };
    return f;
}

} // namespace

TEST(DistFarTable, AgreesWithHighPrecisionReference) {
    const auto table = loadReferenceTable(ORVEX_DIST_FAR_TABLE);
    ASSERT_GT(table.size(), 300u) << "reference table " << ORVEX_DIST_FAR_TABLE;
    std::map<std::string, int> seen;
    for (const ReferenceRow& r : table) {
        const auto it = families().find(r.family);
        ASSERT_NE(it, families().end()) << r.family;
        const Result got = it->second.compute(r.args);
        const double tol = it->second.relTolerance * std::fabs(r.value) + it->second.absTolerance + got.bound;
        std::ostringstream where;
        where.precision(17);
        where << r.family << "(";
        for (size_t i = 0; i < r.args.size(); ++i) where << (i ? ", " : "") << r.args[i];
        where << ")";
        EXPECT_NEAR(got.value, r.value, tol) << where.str();
        if (r.family == "bvnRect") {
            EXPECT_GE(got.value, 0) << where.str() << ": a rectangle of positive widths below 0";
        }
        ++seen[r.family];
    }
    EXPECT_EQ(seen.size(), families().size());
}
