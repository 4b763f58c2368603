// A dimension the BLAS layer refuses ends the operation with "Result too large.", never a result that
// was not computed: every product and solve path that reaches BLAS or LAPACK.
#include "base/errortable.h"
#include "linalgkit/linalgkit.h"
#include "opfixture.h"
#include "operators/stackops.h"

namespace {

class BlasRefusalTest : public OpTest {
protected:
    void SetUp() override { previous = lkSetDimensionLimit(1); } // every call with a dimension of 2 or more refused
    void TearDown() override { lkSetDimensionLimit(previous); }
    lk_int previous = 0;
};

std::vector<double> ramp(size_t n) {
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = double(i % 7) + 1;
    return v;
}

using Handler = int32_t (*)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, int32_t);

TEST_F(BlasRefusalTest, EveryBlasPathReportsTheRefusal) {
    struct Case {
        const char* name;
        Handler op;
        ValueCell left, right;
    } cases[] = {
        {"matrix times column (dgemv)", op_mult, matCell(20, 20, ramp(400)), matCell(20, 1, ramp(20))},
        {"row times matrix (dgemv)", op_mult, matCell(1, 30, ramp(30)), matCell(30, 30, ramp(900))},
        {"array planes, square (dgemm)", op_mult, arrayCell({2, 20, 20}, ramp(800)), matCell(20, 20, ramp(400))},
        {"array planes (dgemm)", op_mult, arrayCell({2, 20, 13}, ramp(520)), matCell(13, 7, ramp(91))},
        {"complex array planes (zgemm)", op_mult, arrayCell({2, 3, 4}, ramp(48), true), matCell(4, 5, ramp(20))},
        {"x'y of two columns (ddot)", op_xprimey, matCell(30, 1, ramp(30)), matCell(30, 1, ramp(30))},
        {"x'y of a matrix and a column (dgemv)", op_xprimey, matCell(30, 30, ramp(900)), matCell(30, 1, ramp(30))},
        {"complex least squares (zgemm, zposv)", op_div, matCell(4, 1, ramp(4)), matCell(4, 2, ramp(16), true)},
    };
    for (const Case& c : cases) EXPECT_EQ(call2(c.op, c.left, c.right), -ERR_TOO_LARGE) << c.name;
}

} // namespace
