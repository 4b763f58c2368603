/*
 * Assembles small programs that call a procedure d with variable arguments, and checks what the
 * instructions for getting, counting and typing those arguments leave on the stack. The pieces of
 * code are passed around as Emit functions, which append instructions to a CodeAsm; callWith joins
 * them into d and a main program and runs both. Successful results start at stack[1] and have to
 * be read before releaseStack, while a failed run is recognised by its negative top.
 */
#include <functional>

#include "core/opcodes.h"
#include "callfixture.h"

namespace {


using Emit = std::function<void(CodeAsm&)>;

struct Dynargs : CallTest {
    // d(a; local x; ...) returns `returns` values computed by its body; called as d(100, varargs...).
    int32_t callWith(const Emit& varargs, const Emit& body, int32_t returns, int32_t* status = nullptr) {
        // The procedure is defined first, because the main program needs its handle for the call.
        CodeAsm b;
        body(b);
        b.op(OPC_PROCRET);
        const int64_t d = defineProc("d", b, ProcSpec().args(1).locals(1).returns(returns).varargs());
        CodeAsm a;
        // The 100 fills the one declared argument, so variable arguments are numbered from 1
        // behind it: in d(100, 10, 20) number 1 is 10.
        a.global(OPC_PROC, d).intConst(100);
        varargs(a);
        a.op(OPC_CALLPROC).autostop();
        return runMain(a, status);
    }
};

// LET constant of any type with its empty flag.
CodeAsm& constValue(CodeAsm& a, uint32_t type, int64_t rows, int64_t cols, bool empty,
                    std::initializer_list<double> d) {
    // The element count comes from the list and not from rows times columns, so a caller can give
    // a shape that does not match its data, such as 0 by 0 with one value.
    a.op(OPC_LET).i64(rows).i64(cols).word(0).word(empty ? 1 : 0).word(type).word(0).i64(int64_t(d.size()));
    for (double x : d) a.f64(x);
    return a;
}

const Emit tenTwenty = [](CodeAsm& a) { a.intConst(10).intConst(20); };
const Emit justTen = [](CodeAsm& a) { a.intConst(10); };

} // namespace

TEST_F(Dynargs, GetSelectsVariableArgumentsAndDefaults) {
    // Defaults go by position in the request and fill only what is missing. In "mixed" the call
    // has the single argument 10, and the request {1, 2} has defaults 7 and 8: number 1 exists and
    // gives 10, number 2 does not and gives 8, and the 7 is not used. Without defaults a missing
    // argument becomes an empty matrix. A fractional index is cut, so 1.9 selects number 1.
    struct Case {
        const char* name;
        Emit varargs;
        Emit index;
        std::vector<int32_t> defaults;
        std::vector<double> expect; // NaN-free values; -1 stands for an empty matrix
    } cases[] = {
        {"pair", tenTwenty, [](CodeAsm& a) { constMatrix(a, 2, 1, {1, 2}); }, {}, {10, 20}},
        {"second", tenTwenty, [](CodeAsm& a) { a.intConst(2); }, {}, {20}},
        {"truncated", tenTwenty, [](CodeAsm& a) { a.realConst(1.9); }, {}, {10}},
        {"oneElement", tenTwenty, [](CodeAsm& a) { constMatrix(a, 1, 1, {2}); }, {}, {20}},
        {"pastEndDefault", tenTwenty, [](CodeAsm& a) { a.intConst(3); }, {99}, {99}},
        {"pastEndEmpty", justTen, [](CodeAsm& a) { constMatrix(a, 1, 2, {2, 3}); }, {}, {-1, -1}},
        {"pastEndDefaults", justTen, [](CodeAsm& a) { constMatrix(a, 1, 2, {2, 3}); }, {7, 8}, {7, 8}},
        {"mixed", justTen, [](CodeAsm& a) { constMatrix(a, 1, 2, {1, 2}); }, {7, 8}, {10, 8}},
    };
    for (const Case& c : cases) {
        CallCapture::clear();
        const Emit body = [&](CodeAsm& b) {
            // The marker goes below the inputs, whose number varies with the defaults, and has to
            // be pushed before the index.
            b.marker(nanCode(OPC_DYNARGSGET));
            c.index(b);
            for (int32_t v : c.defaults) b.intConst(v);
            b.op(OPC_DYNARGSGET);
        };
        int32_t status;
        // d is declared with as many results as the case expects, because each requested argument
        // comes back as a separate value.
        const int32_t top = callWith(c.varargs, body, int32_t(c.expect.size()), &status);
        ASSERT_EQ(top, int32_t(c.expect.size())) << c.name << " " << messages();
        EXPECT_EQ(status, VM_STATUS_DONE) << c.name;
        for (size_t j = 0; j < c.expect.size(); ++j) {
            const ValueCell& r = stack[1 + j];
            if (c.expect[j] < 0) {
                EXPECT_EQ(r.flags, VT_MAT | VF_EMPTY) << c.name << j;
            } else {
                EXPECT_EQ(valType(&r), VT_SCALAR) << c.name << j;
                EXPECT_EQ(r.value, c.expect[j]) << c.name << j;
            }
        }
        releaseStack(top);
    }
}

TEST_F(Dynargs, GetHandsOverAnOwnedVariableArgumentWithoutACopy) {
    const Emit owned = [](CodeAsm& a) {
        constMatrix(a, 1, 3, {1, 2, 3});
        // The probe notes the matrix cell while it is being passed as an argument. Finding the
        // same data pointer in the result shows that the elements were not copied on the way.
        a.op(OPC_TEST_PROBE);
    };
    const Emit body = [](CodeAsm& b) { b.marker(nanCode(OPC_DYNARGSGET)).intConst(1).op(OPC_DYNARGSGET); };
    ASSERT_EQ(callWith(owned, body, 1), 1);
    EXPECT_EQ(stack[1].data, CallCapture::probed.data);
    EXPECT_EQ(stack[1].flags & VF_OWNERSHIP, 0u);
    releaseStack(1);
}

TEST_F(Dynargs, GetRefusesBadRequests) {
    // Here top is the negative result of the run. In "defaultCount" two arguments are requested
    // with one default, which is refused although both arguments exist: defaults must be absent or
    // match the request in number.
    struct Case {
        const char* name;
        Emit varargs;
        Emit args; // what follows the marker
        int32_t top;
        const char* message;
    } cases[] = {
        {"zero", tenTwenty, [](CodeAsm& a) { a.intConst(0); }, -709,
         "Error in 'dynargsGet': input 1 must be a scalar > 0, or a 2x1 matrix in ascending order\n"},
        {"descending", tenTwenty, [](CodeAsm& a) { constMatrix(a, 2, 1, {2, 1}); }, -709,
         "Error in 'dynargsGet': input 1 must be a scalar > 0, or a 2x1 matrix in ascending order\n"},
        {"defaultCount", tenTwenty, [](CodeAsm& a) { constMatrix(a, 2, 1, {1, 2}).intConst(5); }, -53,
         "Error in 'dynargsGet': '2' dynamic arguments requested, but '1' default values provided\n"},
        {"complex", tenTwenty, [](CodeAsm& a) { constMatrix(a, 1, 1, {1, 0}, true); }, -43,
         "Error in 'dynargsGet': input 1 must be a scalar or real 2x1 vector\n"},
        {"three", tenTwenty, [](CodeAsm& a) { constMatrix(a, 3, 1, {1, 2, 3}); }, -43,
         "Error in 'dynargsGet': input 1 must be a scalar or real 2x1 vector\n"},
        {"empty", tenTwenty, [](CodeAsm& a) { constValue(a, VT_MAT, 1, 1, true, {0}); }, -43,
         "Error in 'dynargsGet': input 1 must be a scalar or real 2x1 vector\n"},
        {"text", tenTwenty, [](CodeAsm& a) { a.stringConst("1"); }, -644, ""},
        {"noInputs", tenTwenty, [](CodeAsm&) {}, -105,
         "Error in dynargsGet: Less than 1 or more than 100 inputs passed in\n"},
        {"uninitialised", [](CodeAsm& a) { constValue(a, VT_MAT, 0, 0, false, {0}); },
         [](CodeAsm& a) { a.intConst(1); }, -152, ""},
        {"tooFar", tenTwenty, [](CodeAsm& a) { a.intConst(1000); }, -57, ""},
    };
    for (const Case& c : cases) {
        CallCapture::clear();
        const Emit body = [&](CodeAsm& b) {
            b.marker(nanCode(OPC_DYNARGSGET));
            // A case may add nothing here, as "noInputs" does; the instruction then finds its
            // marker with no input above it.
            c.args(b);
            b.op(OPC_DYNARGSGET);
        };
        int32_t status;
        EXPECT_EQ(callWith(c.varargs, body, 0, &status), c.top) << c.name;
        EXPECT_EQ(status, VM_STATUS_FAILED) << c.name;
        const std::string text = messages();
        // Only the leading part, as long as the expected message, is compared, so further text may
        // follow it.
        EXPECT_EQ(text.substr(0, strlen(c.message)), c.message) << c.name;
    }
}

TEST_F(Dynargs, GetCountAndTypesNeedAProcedure) {
    // The main program has no variable arguments to describe, so all three instructions fail with
    // -165 there. The get is built separately because it needs its marker and an index.
    for (uint32_t op : {OPC_DYNARGSCOUNT, OPC_DYNARGSTYPES}) {
        CodeAsm a;
        a.op(op).autostop();
        EXPECT_EQ(runMain(a), -165) << op;
    }
    CodeAsm g;
    g.marker(nanCode(OPC_DYNARGSGET)).intConst(1).op(OPC_DYNARGSGET).autostop();
    EXPECT_EQ(runMain(g), -165);
}

TEST_F(Dynargs, CountAndTypesDescribeTheVariableArguments) {
    const Emit body = [](CodeAsm& b) { b.op(OPC_DYNARGSCOUNT).op(OPC_DYNARGSTYPES); };
    // Exactly the declared arguments: no variable ones.
    ASSERT_EQ(callWith([](CodeAsm&) {}, body, 2), 2);
    EXPECT_EQ(stack[1].value, 0.0);
    // With no variable arguments the types come back as a matrix flagged empty, not as a scalar or
    // a missing value.
    EXPECT_EQ(stack[2].flags, VT_MAT | VF_EMPTY);
    releaseStack(2);

    const Emit varied = [](CodeAsm& a) {
        a.intConst(1);                                                 // scalar: 6
        constMatrix(a, 1, 2, {1, 2});                                  // matrix: 6
        a.stringConst("x");                                            // string: 13
        constValue(a, VT_ARRAY, 2, 0, false, {1, 2, 3, 4});            // N-d array: 21
        constValue(a, VT_MAT, 1, 1, true, {0});                        // marked empty: 0
        a.op(OPC_SPARSEMATLET).i64(1).i64(1).word(0).word(1).word(VT_SPARSEMAT).word(0).i64(0); // 38
    };
    ASSERT_EQ(callWith(varied, body, 2), 2);
    EXPECT_EQ(stack[1].value, 6.0);
    // One row for each variable argument, in the order of the call. A scalar and a matrix share
    // the code 6, and the empty flag takes precedence over the type, giving 0.
    ASSERT_EQ(stack[2].rows, 6);
    ASSERT_EQ(stack[2].cols, 1);
    // This points into the result on the stack, so the comparison has to come before the release.
    const double* types = static_cast<const double*>(stack[2].data);
    const double expect[] = {6, 6, 13, 21, 0, 38};
    for (int j = 0; j < 6; ++j) EXPECT_EQ(types[j], expect[j]) << j;
    releaseStack(2);
}
