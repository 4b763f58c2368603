// Element rules of the comparisons: the results table, the missing-value modes, complex pairs and short
// strings, each checked through the handlers on scalars, 1x1 matrices and the all-pairs forms.
#include <cmath>

#include "reltesthelp.h"

namespace {

// Ties the element-by-element form and the all-pairs form of one comparison to its name, so a test
// can run both forms from one table row and expect the same answer for a single pair.
struct SixOps {
    RelBinary dot, all;
    const char* name;
};
// The order is a contract: index k here is also the index into PairCase::expect and into the
// expect arrays of the missing-value modes, where k == 1 is read as "/=". Reordering these rows
// without the others makes the tests check the wrong operator.
const SixOps kOps[6] = {
    {op_doteq, op_eq, "=="}, {op_dotne, op_ne, "/="}, {op_dotle, op_le, "<="},
    {op_dotge, op_ge, ">="}, {op_dotlt, op_lt, "<"},  {op_dotgt, op_gt, ">"},
};

struct PairCase {
    const char* what;
    double x, y;
    double expect[6]; // ==, /=, <=, >=, <, > with the default settings
};

// The missing value and the error code count as the same value here, so with the default settings
// they are equal and also satisfy <= and >=. Against a number only /= holds. The other NaN rows
// follow a different rule: == may hold while <= and >= do not, and two outside NaNs are equal only
// when their bits agree, so kNanOutside against kNanOutside2 gives /= alone.
const PairCase kPairs[] = {
    {"two numbers", 1.0, 2.0, {0, 1, 1, 0, 1, 0}},
    {"equal numbers", 2.0, 2.0, {1, 0, 1, 1, 0, 0}},
    {"+0 and -0", 0.0, -0.0, {1, 0, 1, 1, 0, 0}},
    {"both missing", kMissing, kMissing, {1, 0, 1, 1, 0, 0}},
    {"missing and a number", kMissing, 2.0, {0, 1, 0, 0, 0, 0}},
    {"a number and missing", 2.0, kMissing, {0, 1, 0, 0, 0, 0}},
    {"error code and missing", kErrorCode, kMissing, {1, 0, 1, 1, 0, 0}},
    {"error code and a number", kErrorCode, 0.0, {0, 1, 0, 0, 0, 0}},
    {"+inf and +inf", kInf, kInf, {1, 0, 1, 1, 0, 0}},
    {"-inf and +inf", -kInf, kInf, {0, 1, 1, 0, 1, 0}},
    {"NaN-class NaN twice", kNanClassOnly, kNanClassOnly, {1, 0, 0, 0, 0, 0}},
    {"missing and NaN-class NaN", kMissing, kNanClassOnly, {1, 0, 0, 0, 0, 0}},
    {"outside NaN twice", kNanOutside, kNanOutside, {1, 0, 0, 0, 0, 0}},
    {"outside NaNs, other bits", kNanOutside, kNanOutside2, {0, 1, 0, 0, 0, 0}},
    {"last bit differs", 1.0, std::nextafter(1.0, 2.0), {0, 1, 1, 0, 1, 0}},
};

} // namespace

TEST_F(RelTest, ResultsTableOnScalarsMatricesAndAllPairs) {
    for (const PairCase& c : kPairs) {
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(std::string(c.what) + " " + kOps[k].name);
            // The operands are built anew for each operator because the result replaces the left
            // cell, so a reused one would feed the previous 0 or 1 into the next comparison.
            ValueCell& a = scalar(c.x);
            ASSERT_EQ(run(kOps[k].dot, a, scalar(c.y)), 0);
            EXPECT_EQ(a.flags, VF_SCALAR_STATIC); // two scalars stay a scalar held in the cell
            EXPECT_EQ(a.value, c.expect[k]);

            // One-element matrices are not collapsed: the element-by-element form must return a
            // matrix here, unlike the scalar pair above.
            ValueCell& m = mat(1, 1, {c.x});
            ASSERT_EQ(run(kOps[k].dot, m, mat(1, 1, {c.y})), 0);
            EXPECT_EQ(valType(&m), VT_MAT);
            EXPECT_EQ(real(m), std::vector<double>{c.expect[k]});

            // The all-pairs form reduces to a single truth value, so even a matrix on the left
            // ends up as a scalar held in the cell.
            ValueCell& s = mat(1, 1, {c.x});
            ASSERT_EQ(run(kOps[k].all, s, scalar(c.y)), 0);
            EXPECT_EQ(s.flags, VF_SCALAR_STATIC);
            EXPECT_EQ(s.value, c.expect[k]);
        }
    }
}

// With two missing values, ==, <= and >= return the first setting, /= returns the second, and <
// and > give 0 whatever the settings are. In mode 2 both settings are 0, so == and /= are both
// false and neither can be computed as the negation of the other.
TEST_F(RelTest, MissingModesDecideTwoMissingValues) {
    struct Mode {
        double e, u;
        double expect[6];
    };
    const Mode modes[] = {
        {0, 1, {0, 1, 0, 0, 0, 0}}, // mode 0: unequal
        {1, 0, {1, 0, 1, 1, 0, 0}}, // mode 1: equal (default)
        {0, 0, {0, 0, 0, 0, 0, 0}}, // mode 2: neither
    };
    for (const Mode& m : modes) {
        ws->missingEqual = m.e;
        ws->missingSecond = m.u;
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(std::string(kOps[k].name) + " E=" + std::to_string(m.e) + " U=" + std::to_string(m.u));
            // The four positions pair missing with missing, missing with the error code, the error
            // code with missing, and missing with missing again, so one run shows that the
            // settings treat the two values alike in either order.
            ValueCell& a = mat(2, 2, {kMissing, kMissing, kErrorCode, kMissing});
            ASSERT_EQ(run(kOps[k].dot, a, mat(2, 2, {kMissing, kErrorCode, kMissing, kMissing})), 0);
            EXPECT_EQ(real(a), std::vector<double>(4, m.expect[k]));
            ValueCell& s = scalar(kMissing);
            ASSERT_EQ(run(kOps[k].all, s, mat(1, 2, {kMissing, kMissing})), 0);
            EXPECT_EQ(s.value, m.expect[k]);
            // A missing value against a number is decided without the settings.
            ValueCell& n = scalar(kMissing);
            ASSERT_EQ(run(kOps[k].dot, n, scalar(3.0)), 0);
            // Index 1 is "/=", the one comparison that holds between a missing value and a number.
            EXPECT_EQ(n.value, k == 1 ? 1.0 : 0.0);
        }
    }
}

// Equality looks at both parts, while the ordering comparisons look at the real parts only: 1+5i
// .<= 1-9i is true because 1 <= 1. If both real parts are missing, the setting decides and the
// imaginary parts do not count, so NaN+1i against NaN+7i gives 1 with E=1 and 0 with E=0. Missing
// imaginary parts beside equal real parts are equal even with E=0.
TEST_F(RelTest, ComplexPairs) {
    struct Case {
        const char* what;
        RelBinary op;
        std::vector<double> lre, lim, rre, rim; // empty imaginary: real operand
        double e;                               // missing-equal setting
        double expect;
    };
    const Case cases[] = {
        {"2 .== 2+0i", op_doteq, {2}, {}, {2}, {0}, 1, 1},
        {"2 .== 2+1i", op_doteq, {2}, {}, {2}, {1}, 1, 0},
        {"2 ./= 2+1i", op_dotne, {2}, {}, {2}, {1}, 1, 1},
        {"2-0i .== 2", op_doteq, {2}, {-0.0}, {2}, {}, 1, 1},
        {"1+5i .< 2", op_dotlt, {1}, {5}, {2}, {}, 1, 1},
        {"1+5i .<= 1-9i", op_dotle, {1}, {5}, {1}, {-9}, 1, 1},
        {"3+NaN .== 3+NaN, E=0", op_doteq, {3}, {kMissing}, {3}, {kMissing}, 0, 1},
        {"3+NaN .== 3+NaNclass", op_doteq, {3}, {kMissing}, {3}, {kNanClassOnly}, 1, 1},
        {"3+NaN ./= 3+NaN", op_dotne, {3}, {kMissing}, {3}, {kMissing}, 0, 0},
        {"NaN+1i .== NaN+7i, E=1", op_doteq, {kMissing}, {1}, {kMissing}, {7}, 1, 1},
        {"NaN+1i .== NaN+7i, E=0", op_doteq, {kMissing}, {1}, {kMissing}, {7}, 0, 0},
        {"1+2i == 1", op_eq, {1}, {2}, {1}, {}, 1, 0},
        {"1+0i == 1", op_eq, {1}, {0}, {1}, {}, 1, 1},
        {"1+2i > 0", op_gt, {1}, {2}, {0}, {}, 1, 1},
        {"1+2i /= 1+2i", op_ne, {1}, {2}, {1}, {2}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for each case before the run, so that an E=0 row does not carry over into the next
        // one.
        ws->missingEqual = c.e;
        ValueCell& l = mat(1, 1, c.lre, c.lim);
        ValueCell& r = mat(1, 1, c.rre, c.rim);
        ASSERT_EQ(run(c.op, l, r), 0);
        EXPECT_EQ(real(l), std::vector<double>{c.expect});
        EXPECT_FALSE(valIsComplex(&l)); // results are real
    }
}

// A string takes part as one element of eight bytes, so eight characters fit and nine give 71.
// Only the equality operators accept strings; an ordering comparison returns 71 even for two
// identical ones. Case and trailing blanks count.
TEST_F(RelTest, ShortStringsAsCharacterElements) {
    struct Case {
        const char* what;
        RelBinary op;
        const char* l;
        const char* r; // null: the number rnum
        double rnum;
        int32_t err;
        double expect;
    };
    const Case cases[] = {
        {"abc .== abc", op_doteq, "abc", "abc", 0, 0, 1},
        {"abc ./= abc", op_dotne, "abc", "abc", 0, 0, 0},
        {"8 characters == itself", op_eq, "abcdefgh", "abcdefgh", 0, 0, 1},
        {"8 characters differ in the last", op_eq, "abcdefgh", "abcdefgx", 0, 0, 0},
        {"case matters", op_doteq, "abc", "ABC", 0, 0, 0},
        {"trailing blank matters", op_doteq, "ab ", "ab", 0, 0, 0},
        {"empty string .== 0", op_doteq, "", nullptr, 0.0, 0, 1},
        {"empty string == 0", op_eq, "", nullptr, 0.0, 0, 1},
        {"string .== number", op_doteq, "abc", nullptr, 5.0, 0, 0},
        {"9 characters .==", op_doteq, "abcdefghi", "abc", 0, 71, 0},
        {"9 characters ==", op_eq, "abc", "abcdefghi", 0, 71, 0},
        {"string .<", op_dotlt, "abc", "abc", 0, 71, 0},
        {"string .>=", op_dotge, "abc", nullptr, 1.0, 71, 0},
        {"string >", op_gt, "abc", "abd", 0, 71, 0},
        {"number <= string", op_le, nullptr, "abc", 0, 71, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The one row without a left string expects 71, so the 1.0 used in its place is never
        // compared.
        ValueCell& l = c.l ? str(c.l) : scalar(1.0);
        ValueCell& r = c.r ? str(c.r) : scalar(c.rnum);
        ASSERT_EQ(run(c.op, l, r), c.err);
        if (c.err) continue;
        // The result is a scalar for the all-pairs form and is read as elements otherwise. Testing
        // for op_eq is enough, because the other all-pairs rows expect 71 and have already been
        // skipped.
        if (c.op == op_eq) EXPECT_EQ(l.value, c.expect);
        else EXPECT_EQ(real(l), std::vector<double>{c.expect});
    }
}

// These kinds must give 71 on either side, for element-by-element and all-pairs operators alike.
TEST_F(RelTest, StringArraysAndStructuresAreRefused) {
    const RelBinary ops[] = {op_doteq, op_dotne, op_dotlt, op_eq, op_ne, op_ge};
    for (RelBinary op : ops) {
        EXPECT_EQ(run(op, strArray(), scalar(1)), 71);
        EXPECT_EQ(run(op, mat(1, 2, {1, 2}), strArray()), 71);
        ValueCell& s = cell();
        // Only the flags are set, so the refusal has to rest on the type and not on the contents
        // of the cell.
        s.flags = VT_OSTRUCT | VF_OWNERSHIP;
        EXPECT_EQ(run(op, scalar(1), s), 71);
    }
}
