#include <gtest/gtest.h>

#include <cmath>

#include "asm.h"
#include "assignfixture.h"

namespace {

// ---- Globals and locals. ----

TEST_F(AssignTest, SelfAssignmentMovesNothing) {
    setGlobalMatrix("m", 2, 2, {1, 2, 3, 4});
    defineString("s", "text");
    SymbolValue* sa = global("sa");
    ASSERT_EQ(valSetStringArray(&sa->cell, 1, 2, std::vector<const char*>{"a", "bc"}.data()), 0);
    sa->cell.flags |= VF_STATIC;
    sa->kind = VT_STRARRAY;
    for (const char* name : {"m", "s", "sa"}) {
        SymbolValue* v = global(name);
        const ValueCell before = v->cell;
        top = 0;
        pushGlobalTarget(name);
        pushView(name);
        EXPECT_EQ(assign(), 0) << name;
        EXPECT_EQ(v->cell.data, before.data) << name << ": the block stays in place";
        EXPECT_EQ(v->cell.flags, before.flags) << name;
        EXPECT_EQ(v->cell.size, before.size) << name;
    }
}

TEST_F(AssignTest, TemporariesAreTakenOverAndViewsCopied) {
    top = 0;
    pushGlobalTarget("x");
    pushMat(1, 3, {1, 2, 3});
    void* block = stack[top].data;
    ASSERT_EQ(assign(), 0);
    SymbolValue* x = global("x");
    EXPECT_EQ(x->cell.data, block) << "a temporary's block is handed over";
    EXPECT_EQ(x->cell.flags, VT_MAT | VF_STATIC);
    EXPECT_EQ(x->kind, VT_MAT);

    pushGlobalTarget("y");
    pushView("x");
    ASSERT_EQ(assign(), 0);
    SymbolValue* y = global("y");
    EXPECT_NE(y->cell.data, x->cell.data) << "another symbol's block is copied";
    EXPECT_EQ(elements(y->cell), (std::vector<double>{1, 2, 3}));
}

TEST_F(AssignTest, ScalarReplacesAMatrixAndLeavesNoBlock) {
    setGlobalMatrix("g", 2, 1, {1, 2});
    top = 0;
    pushGlobalTarget("g");
    pushScalar(5.0);
    ASSERT_EQ(assign(), 0);
    SymbolValue* g = global("g");
    EXPECT_EQ(g->cell.flags, VF_SCALAR_STATIC);
    EXPECT_EQ(g->cell.data, nullptr);
    EXPECT_EQ(g->cell.value, 5.0);
    EXPECT_EQ(g->kind, VT_SCALAR);
}

TEST_F(AssignTest, ArraysAndForms) {
    top = 0;
    pushGlobalTarget("a", OPC_ARRAY);
    pushArray({2, 2}, {1, 2, 3, 4});
    ASSERT_EQ(assign(), 0);
    EXPECT_EQ(global("a")->kind, VT_ARRAY);
    EXPECT_EQ(global("a")->cell.rows, 2);

    pushGlobalTarget("a", OPC_ARRAY);
    pushMat(1, 1, {1});
    EXPECT_EQ(assign(), -181) << "a matrix into the array form";
}

TEST_F(AssignTest, LocalsAreHeldByTheirFrame) {
    exec->callDepth = 2;
    CallFrame& f = exec->frames[2];
    f.argBase = 0;
    top = 0;
    pushScalar(0.0); // local 1
    f.top = top;
    exec->frame = &f;
    pushLocalTarget(1);
    pushMat(2, 1, {4, 5});
    ASSERT_EQ(assign(), 1);
    EXPECT_EQ(stack[1].flags, VT_MAT | asgFrameMarks(2));
    EXPECT_EQ(elements(stack[1]), (std::vector<double>{4, 5}));

    pushLocalTarget(1);
    pushScalar(3.0);
    ASSERT_EQ(assign(), 1);
    EXPECT_EQ(stack[1].flags, VF_SCALAR_STATIC) << "the held block was freed";
}

// ---- Errors of the store. ----

TEST_F(AssignTest, StoreErrors) {
    const int32_t def = defineStructType("t", {VT_SCALAR, VT_MAT, VT_STRING});
    const int32_t other = defineStructType("u", {VT_SCALAR});
    setGlobalStruct("s", def, 1, 1, 0.0);
    setGlobalStruct("arr", def, 2, 1, 0.0);
    const int64_t s = symLookup(ws.get(), "s", 0);
    const int64_t arr = symLookup(ws.get(), "arr", 0);
    SymbolValue* gp = global("gp");
    gp->cell = {};
    gp->cell.flags = VT_POSTRUCT | VF_STATIC;
    gp->cell.value = std::bit_cast<double>((uint64_t(ASG_PTR_GLOBAL) << 32) | uint32_t(def));
    gp->kind = VT_POSTRUCT;

    struct Case {
        const char* what;
        std::function<void()> push;
        int32_t error;
    };
    const Case cases[] = {
        {"2x1 matrix into a scalar member", [&] { pushStructTarget(OPC_OSTRUCTELEM, s, {0}); pushMat(2, 1, {1, 2}); }, 503},
        {"1x1 complex into a scalar member",
         [&] { pushStructTarget(OPC_OSTRUCTELEM, s, {0}); pushComplex(1, 1, {1}, {2}); }, 71},
        {"empty matrix into a scalar member",
         [&] { pushStructTarget(OPC_OSTRUCTELEM, s, {0}); valSetEmptyMatrix(&stack[++top]); }, 436},
        {"array 1x2 into a scalar member",
         [&] { pushStructTarget(OPC_OSTRUCTELEM, s, {0}); pushArray({1, 2}, {1, 2}); }, 446},
        {"array 2x2x3 into a matrix member",
         [&] { pushStructTarget(OPC_OSTRUCTELEM, s, {1}); pushArray({2, 2, 3}, std::vector<double>(12, 1.0)); }, 517},
        {"2x2 string array into a string member",
         [&] { pushStructTarget(OPC_OSTRUCTELEM, s, {2}); pushStrArray(2, 2, {"a", "b", "c", "d"}); }, 71},
        {"structure of another definition",
         [&] { pushStructTarget(OPC_OSTRUCT, s, {}); stack[++top] = makeStruct(other, 1, 1, 0.0); }, 506},
        {"pointer to a local into a global pointer", [&] {
             pushGlobalTarget("gp", OPC_POSTRUCT);
             ValueCell& p = stack[++top];
             p = {};
             p.flags = VT_POSTRUCT | VF_FRAME;
             p.value = std::bit_cast<double>((uint64_t(ASG_PTR_LOCAL) << 32) | uint32_t(def));
         }, 549},
        {"member of a structure array without an index",
         [&] { pushStructTarget(OPC_OSTRUCTELEM, arr, {0}); pushScalar(1.0); }, 519},
        {"matrix into the procedure form", [&] { pushGlobalTarget("m", OPC_PROC); pushMat(1, 1, {1}); }, 181},
        {"no reference mark", [&] { pushScalar(1.0); pushScalar(2.0); }, 136},
    };
    for (const Case& c : cases) {
        top = 0;
        c.push();
        EXPECT_EQ(assign(), -c.error) << c.what;
    }
    top = 0;
    pushScalar(1.0);
    EXPECT_EQ(assign(), -105) << "one cell";
}

// ---- Members. ----

TEST_F(AssignTest, MemberStoresFollowTheDeclaredType) {
    const int32_t def = defineStructType("t", {VT_SCALAR, VT_MAT, VT_STRARRAY, VT_STRING, VT_ARRAY});
    SymbolValue* v = setGlobalStruct("s", def, 1, 1, 0.0);
    const int64_t s = symLookup(ws.get(), "s", 0);
    StructMember* m = members(v->cell);

    top = 0;
    pushStructTarget(OPC_OSTRUCTELEM, s, {0});
    pushMat(1, 1, {9.5});
    ASSERT_EQ(assign(), 0);
    EXPECT_EQ(m[0].cell.value, 9.5) << "1x1 matrix into a scalar member";

    pushStructTarget(OPC_OSTRUCTELEM, s, {1});
    pushArray({1, 2, 3}, {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(assign(), 0);
    EXPECT_EQ(m[1].cell.rows, 2);
    EXPECT_EQ(m[1].cell.cols, 3);
    EXPECT_EQ(m[1].cell.flags, VT_MAT | VF_STATIC);
    EXPECT_EQ(elements(m[1].cell), (std::vector<double>{1, 2, 3, 4, 5, 6}));

    pushStructTarget(OPC_OSTRUCTELEM, s, {2});
    pushString("one");
    ASSERT_EQ(assign(), 0);
    EXPECT_EQ(valType(&m[2].cell), VT_STRARRAY) << "a string into a string-array member";
    EXPECT_EQ(strElement(m[2].cell, 0), "one");

    pushStructTarget(OPC_OSTRUCTELEM, s, {3});
    pushStrArray(1, 1, {"two"});
    ASSERT_EQ(assign(), 0);
    EXPECT_EQ(valType(&m[3].cell), VT_STRING);
    EXPECT_STREQ(static_cast<char*>(m[3].cell.data), "two");

    pushStructTarget(OPC_OSTRUCTELEM, s, {4});
    pushScalar(4.0);
    ASSERT_EQ(assign(), 0);
    EXPECT_EQ(m[4].cell.rows, 1);
    EXPECT_EQ(static_cast<double*>(m[4].cell.data)[0], 1.0) << "order 1";
    EXPECT_EQ(static_cast<double*>(m[4].cell.data)[1], 4.0);

    pushStructTarget(OPC_OSTRUCTELEM, s, {0});
    pushArray({1, 1}, {6.0});
    ASSERT_EQ(assign(), 0);
    EXPECT_EQ(m[0].cell.value, 6.0) << "array of orders 1, 1 into a scalar member";
}

TEST_F(AssignTest, RunTimeIndexSelectsTheElement) {
    const int32_t def = defineStructType("t", {VT_SCALAR, VT_MAT});
    SymbolValue* v = setGlobalStruct("arr", def, 2, 1, 0.0);
    top = 0;
    pushIndex({IxDim::list({2})}); // the run-time index operand
    pushStructTarget(OPC_DRIXOSTRUCTELEM, symLookup(ws.get(), "arr", 0), {VM_PATH_ELEMENT, 0}, 1);
    pushScalar(8.0);
    ASSERT_EQ(assign(), 0);
    EXPECT_EQ(members(v->cell)[2].cell.value, 8.0) << "element 2, member 0";
    EXPECT_EQ(members(v->cell)[0].cell.value, 0.0);
}

TEST_F(AssignTest, StructureAndPointerStores) {
    const int32_t def = defineStructType("t", {VT_SCALAR, VT_MAT});
    SymbolValue* s = setGlobalStruct("s", def, 1, 1, 0.0);
    setGlobalStruct("t", def, 1, 1, 5.0);
    top = 0;
    pushStructTarget(OPC_OSTRUCT, symLookup(ws.get(), "s", 0), {});
    pushView("t");
    ASSERT_EQ(assign(), 0);
    EXPECT_NE(s->cell.data, global("t")->cell.data) << "a deep copy of a view";
    EXPECT_EQ(members(s->cell)[0].cell.value, 5.0);
    EXPECT_EQ(s->cell.flags & VF_OWNERSHIP, VF_STATIC);

    SymbolValue* gp = global("gp");
    gp->cell = {};
    gp->cell.flags = VT_POSTRUCT | VF_STATIC;
    gp->cell.value = std::bit_cast<double>((uint64_t(ASG_PTR_GLOBAL) << 32) | uint32_t(def));
    pushGlobalTarget("gp", OPC_POSTRUCT);
    ValueCell& p = stack[++top];
    p = {};
    p.flags = VT_POSTRUCT | VF_STATIC;
    p.value = gp->cell.value;
    p.rows = symLookup(ws.get(), "s", 0);
    ASSERT_EQ(assign(), 0);
    EXPECT_EQ(gp->cell.rows, p.rows);

    // Through the pointer, a member of s.
    pushStructTarget(OPC_PROSTRUCTELEM, symLookup(ws.get(), "gp", 0), {0});
    pushScalar(11.0);
    ASSERT_EQ(assign(), 0);
    EXPECT_EQ(members(s->cell)[0].cell.value, 11.0);
}

// A procedure's local structure that is a view of a global's block (an argument passed by value), and
// a local pointer to it: a member store through the pointer must not reach the global.
TEST_F(AssignTest, MemberStoreThroughPointerMakesSharedBlockPrivate) {
    const int32_t def = defineStructType("t", {VT_SCALAR, VT_MAT});
    SymbolValue* g = setGlobalStruct("g", def, 1, 1, 1.0);
    top = 0;
    exec->callDepth = 1;
    CallFrame& f = exec->frames[1];
    f.argBase = 0;
    stack[++top] = g->cell; // local 1: the view, static alone
    ValueCell& ptr = stack[++top]; // local 2: the pointer
    ptr = {};
    ptr.flags = VT_POSTRUCT | VF_FRAME;
    ptr.value = std::bit_cast<double>((uint64_t(ASG_PTR_LOCAL) << 32) | uint32_t(def));
    ptr.rows = 1;
    f.top = top;
    exec->frame = &f;
    pushStructTarget(OPC_LPROSTRUCTELEM, 2, {1});
    pushMat(1, 1, {42.0});
    ASSERT_EQ(assign(), 2);
    EXPECT_NE(stack[1].data, g->cell.data);
    EXPECT_EQ(stack[1].flags & (VF_OWNERSHIP | VF_DEPTH_MASK), asgFrameMarks(1));
    EXPECT_EQ(elements(members(stack[1])[1].cell), (std::vector<double>{42.0}));
    EXPECT_EQ(elements(members(g->cell)[1].cell), (std::vector<double>{1.0})) << "the global is untouched";
    structValueFree(ws.get(), &stack[1]);
}

TEST_F(AssignTest, FailedAllocationLeavesTheOldValue) {
    setGlobalMatrix("x", 1, 2, {1, 2});
    SymbolValue* x = global("x");
    void* before = x->cell.data;
    double other[2] = {7, 8};
    top = 0;
    pushGlobalTarget("x");
    ValueCell& v = stack[++top]; // a view whose copy cannot be had
    v = {};
    v.flags = VT_MAT | VF_STATIC;
    v.rows = 1;
    v.cols = int64_t(1) << 56;
    v.size = uint64_t(1) << 56;
    v.data = other;
    EXPECT_EQ(assign(), -30);
    EXPECT_EQ(x->cell.data, before);
    EXPECT_EQ(x->cell.cols, 2);
    EXPECT_EQ(elements(x->cell), (std::vector<double>{1, 2}));
}

TEST_F(AssignTest, PopStoresTheValueBelowItsTarget) {
    top = 0;
    pushScalar(3.0);
    pushGlobalTarget("p");
    ASSERT_EQ(stmt_pop(ws.get(), exec, stack, &freed, top), 0);
    EXPECT_EQ(global("p")->cell.value, 3.0);
}

// ---- Multiple assignment. ----

class MassignTest : public AssignTest {
protected:
    int32_t massign(uint32_t k) {
        const uint32_t word = k;
        const uint32_t* pc = &word;
        const int32_t r = op_massign(ws.get(), exec, stack, &freed, pc, top);
        EXPECT_EQ(pc, &word + 1) << "the operand is always passed";
        if (r >= 0) top = r;
        return r;
    }
};

TEST_F(MassignTest, PairsFromTheTopDown) {
    top = 0;
    pushGlobalTarget("a");
    pushGlobalTarget("b");
    pushScalar(1.0);
    pushMat(1, 1, {2.0});
    ASSERT_EQ(massign(2), 0);
    EXPECT_EQ(global("a")->cell.value, 1.0);
    EXPECT_EQ(elements(global("b")->cell), (std::vector<double>{2.0}));

    pushGlobalTarget("c");
    pushGlobalTarget("c");
    pushScalar(1.0);
    pushScalar(2.0);
    ASSERT_EQ(massign(2), 0);
    EXPECT_EQ(global("c")->cell.value, 1.0) << "the first target is stored last";
}

TEST_F(MassignTest, CountErrors) {
    struct Case {
        const char* what;
        std::function<void()> push;
        int32_t error;
    };
    const Case cases[] = {
        {"fewer returns", [&] { pushGlobalTarget("a"); pushScalar(1); pushScalar(2); }, 527},
        {"more returns", [&] { pushGlobalTarget("a"); pushScalar(0); pushScalar(0); pushScalar(1); pushScalar(2); }, 528},
        {"surplus below the targets",
         [&] { pushScalar(0); pushGlobalTarget("a"); pushGlobalTarget("b"); pushScalar(1); pushScalar(2); }, 168},
    };
    for (const Case& c : cases) {
        top = 0;
        c.push();
        EXPECT_EQ(massign(2), -c.error) << c.what;
    }
}

TEST_F(MassignTest, IndexedTargetTakesItsList) {
    setGlobalMatrix("v", 1, 3, {0, 0, 0});
    top = 0;
    pushGlobalTarget("v", OPC_MAT, true);
    pushIndex({IxDim::list({2})});
    pushGlobalTarget("w");
    pushScalar(5.0);
    pushScalar(6.0);
    ASSERT_EQ(massign(2), 0);
    EXPECT_EQ(elements(global("v")->cell), (std::vector<double>{0, 5, 0}));
    EXPECT_EQ(global("w")->cell.value, 6.0);
}

// ---- Through the executor. ----

TEST(AssignProgram, SelfAssignmentAndStoreRunThroughTheLoop) {
    VmRunFixture f;
    auto* block = static_cast<double*>(malloc(2 * sizeof(double)));
    block[0] = 1.5;
    block[1] = 2.5;
    ValueCell m{};
    valSetMatrix(&m, block, 1, 2);
    m.flags = VT_MAT | VF_STATIC;
    const int64_t x = f.addGlobal(m, VT_MAT);
    const int64_t y = f.addGlobal(scalarCell(0.0), VT_SCALAR);
    CodeAsm a;
    a.global(OPC_MAT_TG, x).global(OPC_MAT, x).op(OPC_ASSIGN); // x = x
    a.global(OPC_MAT_TG, y).global(OPC_MAT, x).op(OPC_ASSIGN); // y = x
    a.autostop();
    int32_t top = 0;
    ASSERT_EQ(f.run(a, top), 0);
    EXPECT_EQ(top, 0) << "nothing is left on the stack";
    EXPECT_EQ(f.values[1].cell.data, block);
    ASSERT_EQ(f.values[2].kind, VT_MAT);
    EXPECT_NE(f.values[2].cell.data, block);
    EXPECT_EQ(static_cast<double*>(f.values[2].cell.data)[1], 2.5);
    free(f.values[1].cell.data);
    free(f.values[2].cell.data);
}

} // namespace
