#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "asm.h"
#include "core/pushops.h"
#include "state/arglist.h"

namespace {

struct StackOps : ::testing::Test, VmRunFixture {
    std::vector<void*> blocks;
    ~StackOps() override {
        for (void* b : blocks) free(b);
    }
    double* block(std::initializer_list<double> d) {
        double* b = static_cast<double*>(malloc(d.size() * 8));
        std::copy(d.begin(), d.end(), b);
        blocks.push_back(b);
        return b;
    }
    ValueCell matrix(int64_t r, int64_t c, std::initializer_list<double> d, bool cplx = false) {
        ValueCell m{};
        m.flags = VT_MAT | VF_STATIC | (cplx ? VF_COMPLEX : 0);
        m.rows = r;
        m.cols = c;
        m.size = d.size();
        m.data = block(d);
        return m;
    }
    // Runs one instruction sequence, returns the final top.
    int32_t top(CodeAsm& a, int32_t start = 0) {
        int32_t t = start;
        run(a, t);
        return t;
    }
    void own(const ValueCell& c) {
        if (c.data && !(c.flags & VF_OWNERSHIP)) blocks.push_back(c.data);
    }
};

} // namespace

TEST_F(StackOps, UninitialisedVariablesAreRefusedWith152) {
    ValueCell empty{};
    empty.flags = VT_MAT | VF_OWNERSHIP;
    const int64_t g = addGlobal(empty, VT_MAT);
    ValueCell noText{};
    noText.flags = VT_STRING | VF_STATIC;
    noText.rows = 1;
    const int64_t s = addGlobal(noText, VT_STRING);
    stack[1] = empty;                                     // local 1: declared, never assigned
    stack[2] = scalarCell(4.0);                          // local 2: a scalar
    stack[2].rows = 0;                                   // scalars are pushed without the test
    struct Case { uint32_t op; int64_t loc; int32_t top; } cases[] = {
        {OPC_MAT, g, -152}, {OPC_STRING, s, -152}, {OPC_LMAT, 1, -152}, {OPC_LSTRARRAY, 1, -152},
        {OPC_LMAT, 2, 3},
    };
    for (const Case& c : cases) {
        CodeAsm a;
        a.op(c.op).i64(c.loc).autostop();
        EXPECT_EQ(top(a, 2), c.top) << c.op;
    }
    EXPECT_EQ(stack[3].value, 4.0);
}

TEST_F(StackOps, ViewCopiesKeepTheVariablesMarks) {
    const int64_t g = addGlobal(matrix(1, 2, {1, 2}), VT_MAT);
    CodeAsm a;
    a.global(OPC_MAT, g).realConst(2.5).marker(nanCode(1789)).autostop();
    ASSERT_EQ(top(a), 3);
    EXPECT_EQ(stack[1].data, values[1].cell.data);
    EXPECT_EQ(stack[1].flags, values[1].cell.flags);
    EXPECT_EQ(stack[2].value, 2.5);
    EXPECT_EQ(stack[2].flags, VF_SCALAR_STATIC);
    EXPECT_EQ(stack[3].flags, VF_MARKER);
    EXPECT_EQ(dblLowWord(stack[3].value), 1789u);
}

TEST_F(StackOps, FrameLimit) {
    const int64_t p = addGlobal(ValueCell{}, VT_PROC);
    state->frameCount = VM_MAX_CALL_FRAMES - 1;
    CodeAsm a;
    a.global(OPC_PROC, p).autostop();
    EXPECT_EQ(top(a, 5), 5) << "the 4096th frame is accepted";
    EXPECT_EQ(state->frameCount, VM_MAX_CALL_FRAMES);
    EXPECT_EQ(state->frames[VM_MAX_CALL_FRAMES].argBase, 5);
    EXPECT_EQ(state->frames[VM_MAX_CALL_FRAMES].symbol, p);
    CodeAsm b;
    b.global(OPC_PROC, p).autostop();
    EXPECT_EQ(top(b, 5), -70);
    EXPECT_EQ(state->frameCount, VM_MAX_CALL_FRAMES);
}

TEST_F(StackOps, EveryPushTestsTheStackSize) {
    // Target, indexed-target and reference pushes as well as value pushes: 57 at a full stack.
    const int64_t g = addGlobal(matrix(1, 1, {1}), VT_MAT);
    const uint32_t ops[] = {OPC_MAT, OPC_MAT_IX, OPC_MAT_TG, OPC_MAT_IXTG, OPC_LMAT_TG, OPC_PROC_TG,
                            OPC_LSPARSEMAT_IXTG, OPC_SCAL, OPC_MARKER};
    for (uint32_t op : ops) {
        stack[kStackSize + 1] = scalarCell(-1.0);
        CodeAsm a;
        a.op(op).i64(g).autostop();
        EXPECT_EQ(top(a, kStackSize), -57) << op;
        EXPECT_EQ(stack[kStackSize + 1].value, -1.0) << "nothing written past the stack: " << op;
    }
    CodeAsm c;
    c.intConst(1).autostop();
    EXPECT_EQ(top(c, kStackSize), -57);
}

TEST_F(StackOps, ReferenceAndTargetCells) {
    struct Case { uint32_t op; uint32_t flags; } cases[] = {
        {OPC_LMAT_IX, 0x18807}, {OPC_LSTR_IX, 0x18807}, {OPC_STRING_IX, 0x18806}, {OPC_FARG_IX, 0x1880e},
        {OPC_SPARSEMAT_IX, 0x18826}, {OPC_LSPARSEMAT_IX, 0x18827}, {OPC_LSTRARRAY_TG, 0x19007},
        {OPC_ARRAY_TG, 0x19006}, {OPC_PROC_TG, 0x19008}, {OPC_SPARSEMAT_TG, 0x19026},
        {OPC_LARRAY_IXTG, 0x19807}, {OPC_STRARRAY_IXTG, 0x19806}, {OPC_LSPARSEMAT_IXTG, 0x19827},
    };
    for (const Case& c : cases) {
        CodeAsm a;
        a.op(c.op).i64(112).autostop();
        ASSERT_EQ(top(a), 1) << c.op;
        EXPECT_EQ(stack[1].flags, c.flags) << c.op;
        EXPECT_EQ(stack[1].rows, 112);
    }
}

TEST_F(StackOps, StringAndValueConstantsAreOwnedCopies) {
    CodeAsm a;
    a.stringConst("hello").intConst(3);
    // A 2 x 1 matrix constant.
    a.op(OPC_LET).i64(2).i64(1).word(0).word(0).word(VT_MAT).word(0).i64(2).f64(1.5).f64(-2.5);
    a.autostop();
    ASSERT_EQ(top(a), 3) << std::string(stack[1].data ? "" : "no data");
    own(stack[1]);
    own(stack[3]);
    EXPECT_EQ(stack[1].flags, uint32_t(VT_STRING));
    EXPECT_EQ(stack[1].cols, 6);
    EXPECT_STREQ(static_cast<const char*>(stack[1].data), "hello");
    EXPECT_EQ(stack[2].value, 3.0) << "the next instruction starts after the string";
    EXPECT_EQ(stack[3].flags, uint32_t(VT_MAT));
    EXPECT_EQ(stack[3].rows, 2);
    EXPECT_EQ(static_cast<double*>(stack[3].data)[1], -2.5);
}

TEST_F(StackOps, StringConstantWithTooFewWordsStillHoldsItsBytes) {
    CodeAsm a;
    const char text[] = "seventeen bytes!";
    a.op(OPC_STRCON_ORVEX).i64(1).i64(sizeof text).bytes(text, sizeof text).autostop();
    ASSERT_EQ(top(a), 1);
    own(stack[1]);
    EXPECT_EQ(stack[1].size, 3u);
    EXPECT_STREQ(static_cast<const char*>(stack[1].data), text);
}

TEST_F(StackOps, ElementByConstantIndex) {
    ValueCell sa{};
    {
        // 1 x 3 string array "a", "bc", "d"
        const char chars[] = "a\0bc\0d";
        uint64_t* b = static_cast<uint64_t*>(calloc(7, 8));
        blocks.push_back(b);
        const uint64_t table[] = {0, 2, 2, 3, 5, 2};
        memcpy(b, table, sizeof table);
        memcpy(b + 6, chars, 7);
        sa.flags = VT_STRARRAY | VF_STATIC;
        sa.rows = 1;
        sa.cols = 3;
        sa.size = 7;
        sa.data = b;
    }
    ValueCell nd{};
    nd.flags = VT_ARRAY | VF_STATIC;
    nd.rows = 3;
    nd.size = 7;
    nd.data = block({1, 4, 1, 10, 20, 30, 40});
    ValueCell square = matrix(2, 2, {1, 2, 3, 4});
    ValueCell nd22{};
    nd22.flags = VT_ARRAY | VF_STATIC;
    nd22.rows = 2;
    nd22.size = 6;
    nd22.data = block({2, 2, 1, 2, 3, 4});
    const int64_t gScalar = addGlobal(scalarCell(9.0), VT_SCALAR);
    const int64_t gCplx = addGlobal(matrix(3, 1, {1, 2, 3, 10, 20, 30}, true), VT_MAT);
    const int64_t gSquare = addGlobal(square, VT_MAT);
    const int64_t gNd = addGlobal(nd, VT_ARRAY);
    const int64_t gNd22 = addGlobal(nd22, VT_ARRAY);
    const int64_t gSa = addGlobal(sa, VT_STRARRAY);
    struct Case { int64_t loc; uint32_t k; int32_t top; } cases[] = {
        {gScalar, 0, 1}, {gScalar, 1, -58}, {gCplx, 2, 1}, {gSquare, 0, -3}, {gNd, 3, 1}, {gNd22, 0, -547},
        {gSa, 1, 1}, {gSa, 3, -58},
    };
    for (const Case& c : cases) {
        CodeAsm a;
        a.op(OPC_CONSTINDEXELEM).word(6).word(c.k).i64(c.loc).autostop();
        const int32_t t = top(a);
        EXPECT_EQ(t, c.top) << c.loc << " " << c.k;
        if (t != 1) continue;
        own(stack[1]);
        if (c.loc == gScalar || c.loc == gNd) {
            EXPECT_EQ(stack[1].value, c.loc == gScalar ? 9.0 : 40.0);
        }
        if (c.loc == gCplx) {
            EXPECT_EQ(stack[1].flags, uint32_t(VT_MAT | VF_COMPLEX));
            EXPECT_EQ(static_cast<double*>(stack[1].data)[0], 3.0);
            EXPECT_EQ(static_cast<double*>(stack[1].data)[1], 30.0);
        }
        if (c.loc == gSa) {
            EXPECT_EQ(stack[1].flags, uint32_t(VT_STRING));
            EXPECT_STREQ(static_cast<const char*>(stack[1].data), "bc");
            EXPECT_EQ(stack[1].cols, 3);
        }
    }
}

TEST_F(StackOps, MoveHandsAGlobalsBlockToTheStack) {
    const int64_t g = addGlobal(matrix(1, 2, {5, 6}), VT_MAT);
    void* data = values[1].cell.data;
    CodeAsm a;
    a.global(OPC_MAT, g).op(OPC_MOVE).autostop();
    ASSERT_EQ(top(a), 1);
    EXPECT_EQ(stack[1].data, data);
    EXPECT_EQ(stack[1].flags & VF_OWNERSHIP, 0u) << "the stack cell owns the block now";
    EXPECT_EQ(values[1].kind, int16_t(VT_SCALAR));
    EXPECT_EQ(values[1].cell.flags, VF_SCALAR_STATIC);
    EXPECT_TRUE(isNanCoded(values[1].cell.value));
    EXPECT_EQ(values[1].cell.data, nullptr);
    // A scalar is left as it is.
    const int64_t s = addGlobal(scalarCell(2.0), VT_SCALAR);
    CodeAsm b;
    b.global(OPC_MAT, s).op(OPC_MOVE).autostop();
    ASSERT_EQ(top(b), 1);
    EXPECT_EQ(values[2].cell.value, 2.0);
}

TEST_F(StackOps, MoveWithoutAnArgumentIs105) {
    CodeAsm a;
    a.op(OPC_MOVE).autostop();
    EXPECT_EQ(top(a), -105);
}

TEST_F(StackOps, OperandPushOfAnUnknownCodeWritesTheOpcText) {
    static std::string out;
    out.clear();
    engThreadSlots().programOutput = [](const char* t) { out += t; };
    const uint32_t* pc = nullptr;
    EXPECT_EQ(vmPushOperand(&ws, state.get(), stack.data(), &freed, pc, 0, 5), -1);
    engThreadSlots().programOutput = nullptr;
    EXPECT_EQ(out, "OPC error = 5\n");
}

TEST_F(StackOps, VariableArgumentsAreTheCellsAboveTheDeclaredOnes) {
    ProcHeader header{};
    header.descriptors = 2;
    state->procHeader = &header;
    state->frameCount = 1;
    state->frame = &state->frames[1];
    state->frames[1].argBase = 0;
    state->frames[1].top = 4;
    for (int i = 1; i <= 4; ++i) stack[i] = scalarCell(i * 10.0);
    CodeAsm a;
    a.op(OPC_VARARGS).autostop();
    ASSERT_EQ(top(a, 4), 6);
    EXPECT_EQ(stack[5].value, 30.0);
    EXPECT_EQ(stack[6].value, 40.0);
    state->procHeader = nullptr;
}

TEST_F(StackOps, MoveHandsAFrameOwnedLocalsBlock) {
    ValueCell local = matrix(1, 1, {3});
    local.flags = VT_MAT | VF_FRAME; // owned by the frame at depth 0
    stack[1] = local;
    blocks.pop_back(); // the stack cell takes it over below
    state->frames[0].top = 1;
    CodeAsm a;
    a.local(OPC_LMAT, 1).op(OPC_MOVE).autostop();
    ASSERT_EQ(top(a, 1), 2);
    own(stack[2]);
    EXPECT_EQ(stack[2].flags & VF_OWNERSHIP, 0u);
    EXPECT_EQ(stack[1].flags, uint32_t(VT_MAT | VF_OWNERSHIP));
    EXPECT_EQ(stack[1].rows, 0);
    EXPECT_EQ(stack[1].data, nullptr);
}

TEST_F(StackOps, EmptySparseConstant) {
    ValueCell m = matrix(1, 1, {1});
    const int64_t dense = addGlobal(m, VT_MAT);
    const int64_t sparse = addGlobal(m, VT_SPARSEMAT);
    for (int64_t target : {dense, sparse}) {
        CodeAsm a;
        a.op(OPC_SPARSEMAT_TG).i64(target);
        a.op(OPC_SPARSEMATLET).i64(0).i64(0).word(0).word(1).word(VT_SPARSEMAT).word(0).i64(0).intConst(9);
        a.autostop();
        const int32_t t = top(a);
        if (target == dense) {
            EXPECT_EQ(t, -181);
            continue;
        }
        ASSERT_EQ(t, 3) << "the stored constant is skipped";
        own(stack[2]);
        EXPECT_EQ(stack[2].flags, uint32_t(VT_SPARSEMAT | VF_EMPTY));
        EXPECT_EQ(dblLowWord(*static_cast<double*>(stack[2].data)), NAN_CODE_EMPTY);
        EXPECT_EQ(stack[3].value, 9.0);
    }
}

TEST_F(StackOps, ConstantValuesNeedRoomForTwoCells) {
    CodeAsm a;
    a.op(OPC_LET).i64(1).i64(1).word(0).word(0).word(VT_MAT).word(0).i64(1).f64(1.0).autostop();
    EXPECT_EQ(top(a, kStackSize - 1), -31);
}

TEST_F(StackOps, EmbeddingInterfaceArguments) {
    double data[2] = {1, 2};
    ArgListItem_s matrixItem{};
    matrixItem.kind = VT_MAT;
    matrixItem.rows = 1;
    matrixItem.cols = 2;
    matrixItem.words = 2;
    matrixItem.data = data;
    matrixItem.freeable = 1;
    ArgListItem_s emptyItem{};
    emptyItem.kind = VT_MAT;
    ArgListItem_s badItem{};
    ArgListItem_s scalarItem{};
    scalarItem.kind = VT_SCALAR;
    scalarItem.value = 2.5;
    struct Case { uint32_t op; ArgListItem_s* item; int32_t start, top; uint32_t flags; } cases[] = {
        {OPC_PUSHARGUMENT, &matrixItem, 0, 1, 0x8006}, {OPC_PUSHARGUMENT, &scalarItem, 0, 1, 0x18010},
        {OPC_PUSHARGUMENT, &emptyItem, 0, 1, 0x4006}, {OPC_PUSHARGUMENT, &badItem, 0, -537, 0},
        {OPC_PUSHFREEABLEARGUMENT, &scalarItem, 0, -537, 0}, {OPC_PUSHARGUMENT, &matrixItem, kStackSize, -57, 0},
        {OPC_PUSHFREEABLEARGUMENT, &matrixItem, 0, 1, 0x0006},
    };
    for (const Case& c : cases) {
        CodeAsm a;
        a.op(c.op).i64(int64_t(reinterpret_cast<intptr_t>(c.item))).autostop();
        const int32_t t = top(a, c.start);
        EXPECT_EQ(t, c.top) << c.op << " kind " << c.item->kind;
        if (t < 0) continue;
        EXPECT_EQ(stack[1].flags, c.flags) << c.op << " kind " << c.item->kind;
        if (c.item == &emptyItem) { // an owned placeholder: drop it before the next case
            free(stack[1].data);
            stack[1] = ValueCell{};
        }
    }
    EXPECT_EQ(matrixItem.freeable, 0) << "the freeable push took the data over";
    EXPECT_EQ(stack[1].data, data);
}
