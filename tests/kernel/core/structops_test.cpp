#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "asm.h"
#include "values/structdef.h"
#include "core/pushops.h"

namespace {

// A single-index list: 8, 1, 6, plain, 1, 1, i, i.
std::vector<int64_t> oneIndex(int64_t i) { return {8, 1, 6, INT64_MAX, 1, 1, i, i}; }
std::vector<int64_t> twoIndexes(int64_t i, int64_t j) {
    return {14, 2, 6, INT64_MAX, 1, 1, i, i, 6, INT64_MAX, 1, 1, j, j};
}
std::vector<int64_t> wholeDimension() { return {7, 1, 5, INT64_MAX - 2, 0, 0, 0}; }

ValueCell indexCell(std::vector<int64_t>& words) {
    ValueCell c{};
    c.flags = VT_IND | VF_STATIC;
    c.rows = 1;
    c.size = words.size();
    c.data = words.data();
    return c;
}

ValueCell structCell(int64_t r, int64_t c, uint32_t def, uint32_t count, StructMember* m) {
    ValueCell s{};
    s.value = std::bit_cast<double>((uint64_t(count) << 32) | def);
    s.flags = VT_OSTRUCT | VF_STATIC;
    s.rows = r;
    s.cols = c;
    s.size = uint64_t(r * c * count) * 11;
    s.data = m;
    return s;
}

struct StructOps : ::testing::Test, VmRunFixture {
    // A 3 x 1 structure array of definition 4, members {scalar a, matrix b}.
    std::vector<StructMember> members = std::vector<StructMember>(6);
    double matrixData[3] = {10, 20, 30};
    int64_t g = 0;
    StructOps() {
        for (int e = 0; e < 3; ++e) {
            members[2 * e].type = VT_SCALAR;
            members[2 * e].cell = scalarCell(e + 1.0);
            members[2 * e + 1].type = VT_MAT;
            members[2 * e + 1].cell.flags = VT_MAT | VF_STATIC;
            members[2 * e + 1].cell.rows = members[2 * e + 1].cell.cols = 1;
            members[2 * e + 1].cell.size = 1;
            members[2 * e + 1].cell.data = &matrixData[e];
        }
        g = addGlobal(structCell(3, 1, 4, 2, members.data()), VT_OSTRUCT);
    }
};

} // namespace

TEST(StructElementIndex, Cases) {
    StructMember none[1]{};
    ValueCell s45 = structCell(4, 5, 0, 1, none), s11 = structCell(1, 1, 0, 1, none);
    auto two = twoIndexes(2, 3), big = oneIndex(21), whole = wholeDimension(), nothing = std::vector<int64_t>{2, 0};
    auto i2 = oneIndex(2), over = twoIndexes(5, 1);
    ValueCell notList = scalarCell(1.0);
    struct Case { const ValueCell* s; ValueCell ix; int32_t result; } cases[] = {
        {&s45, indexCell(two), 7}, {&s45, indexCell(big), -3}, {&s11, indexCell(whole), 0},
        {&s45, indexCell(whole), -3}, {&s11, indexCell(nothing), -204}, {&s11, notList, -165},
        {&s45, indexCell(over), -58}, {&s11, indexCell(i2), -58},
    };
    for (const Case& c : cases) EXPECT_EQ(structElementIndex(c.s, &c.ix), c.result);
}

TEST_F(StructOps, IndexedPathSelectsTheElementWithoutTheArrayTest) {
    auto ix = oneIndex(2);
    stack[1] = indexCell(ix);
    CodeAsm a;
    a.op(OPC_DRIXOSTRUCTELEM).i64(g).word(1).word(2).word(VM_PATH_ELEMENT).word(1).autostop();
    int32_t top = 1;
    ASSERT_EQ(run(a, top), VM_STATUS_DONE);
    ASSERT_EQ(top, 1) << "the result replaces the index operand";
    EXPECT_EQ(stack[1].data, &matrixData[1]);
    EXPECT_EQ(stack[1].flags & VF_OWNERSHIP, VF_STATIC) << "a member view is static";

    CodeAsm b; // the same member step without the index
    b.op(OPC_OSTRUCTELEM).i64(g).word(1).word(1).autostop();
    top = 0;
    EXPECT_EQ(run(b, top), VM_STATUS_FAILED);
    EXPECT_EQ(top, -519);
}

TEST_F(StructOps, ScalarMembersPushTheirValue) {
    auto ix = oneIndex(3);
    stack[1] = indexCell(ix);
    CodeAsm a;
    a.op(OPC_DRIXOSTRUCTELEM).i64(g).word(1).word(2).word(VM_PATH_ELEMENT).word(0).autostop();
    int32_t top = 1;
    ASSERT_EQ(run(a, top), VM_STATUS_DONE);
    EXPECT_EQ(stack[1].value, 3.0);
    EXPECT_EQ(stack[1].flags, VF_SCALAR_STATIC);
}

TEST_F(StructOps, MemberReferenceNeedsAMatrixLikeMember) {
    auto ix = oneIndex(1);
    for (uint32_t m : {1u, 0u}) {
        stack[1] = indexCell(ix);
        CodeAsm a;
        a.op(OPC_DRIXOSTRUCTELEM_IX).i64(g).word(1).word(2).word(VM_PATH_ELEMENT).word(m).autostop();
        int32_t top = 1;
        run(a, top);
        if (m == 1) {
            ASSERT_EQ(top, 1);
            EXPECT_EQ(stack[1].flags, 0x18815u);
            EXPECT_EQ(stack[1].rows, int64_t(reinterpret_cast<intptr_t>(&members[1].cell)));
        } else {
            EXPECT_EQ(top, -53);
        }
    }
}

TEST_F(StructOps, RunTimeIndexedFormsNeedTheirOperands) {
    CodeAsm a;
    a.op(OPC_DRIXOSTRUCTELEM).i64(g).word(1).word(2).word(VM_PATH_ELEMENT).word(1).autostop();
    int32_t top = 0;
    EXPECT_EQ(run(a, top), VM_STATUS_FAILED);
    EXPECT_EQ(top, -105);
}

TEST_F(StructOps, AddressAndDereferenceOfALocalStructure) {
    auto* one = static_cast<StructMember*>(calloc(1, sizeof(StructMember))); // released by the failing run
    one[0].type = VT_SCALAR;
    one[0].cell = scalarCell(8.0);
    stack[1] = structCell(1, 1, 4, 1, one); // local 1
    stack[1].flags = VT_OSTRUCT | VF_FRAME;
    state->frames[0].top = 2;
    CodeAsm a;
    a.op(OPC_AMP_LOSTRUCT).i64(1).word(0).autostop();
    int32_t top = 2;
    ASSERT_EQ(run(a, top), VM_STATUS_DONE);
    EXPECT_EQ(stack[3].flags, uint32_t(VT_POSTRUCT | VF_FRAME));
    EXPECT_EQ(dblHighWord(stack[3].value), 2u);
    EXPECT_EQ(dblLowWord(stack[3].value), 4u);
    EXPECT_EQ(stack[3].rows, 1);
    stack[2] = stack[3]; // local 2 holds the pointer
    for (uint32_t def : {4u, 5u}) {
        CodeAsm b;
        b.op(OPC_STAR_LOSTRUCT).i64(2).word(def).autostop();
        top = 2;
        run(b, top);
        EXPECT_EQ(top, def == 4 ? 3 : -152);
        if (def == 4) {
            EXPECT_EQ(stack[3].data, one);
        }
    }
    EXPECT_EQ(stack[1].data, nullptr) << "the error exit released the frame-owned local";
}

TEST_F(StructOps, TargetCellsCarryTheirPath) {
    CodeAsm a;
    a.op(OPC_DRIXOSTRUCTELEM_TG).i64(g).word(1).word(2).word(VM_PATH_ELEMENT).word(1).autostop();
    int32_t top = 0;
    ASSERT_EQ(run(a, top), VM_STATUS_DONE);
    EXPECT_EQ(top, 1);
    EXPECT_EQ(stack[1].flags, 0x19000u + OPC_DRIXOSTRUCTELEM);
    EXPECT_EQ(stack[1].aux, 1);
    EXPECT_EQ(uint32_t(stack[1].size), 2u);
    EXPECT_EQ(static_cast<const uint32_t*>(stack[1].data)[0], VM_PATH_ELEMENT);
    stack[kStackSize + 1] = scalarCell(-1.0);
    top = kStackSize;
    run(a, top);
    EXPECT_EQ(top, -57);
    EXPECT_EQ(stack[kStackSize + 1].value, -1.0);
}
