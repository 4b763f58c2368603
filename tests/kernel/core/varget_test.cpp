/*
 * Checks reading and writing variables by name, for globals through varget and varput and for a
 * running procedure's locals through vargetl and varputl. Each test pushes its arguments on the
 * fixture's stack, runs a handler through call, and finds the result in the cell whose index the
 * handler returns; a negative return is a failure. Handlers for locals need enterProcedure first,
 * because it builds the descriptors and the frame that names are looked up in. The tests then
 * follow ownership: results own private blocks, while stored values are marked as held by the
 * global or the frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/assign.h"
#include "core/assignplace.h"
#include "state/callframe.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "core/varget.h"
#include "symfixture.h"

class VargetTest : public SymbolTest {
protected:
    void SetUp() override {
        SymbolTest::SetUp();
    }
    std::string lastDetail() const {
        return ErrorCapture::records.empty() ? std::string() : std::string(ErrorCapture::records.back().detail);
    }
    // Zero stands for "nothing reported", which lets the error table expect silence with an
    // ordinary number.
    uint32_t lastError() const { return ErrorCapture::records.empty() ? 0 : ErrorCapture::records.back().errnum; }

    // Enters a procedure frame whose descriptors name the arguments and locals; cells for them are
    // pushed as empty scalars.
    void enterProcedure(const std::vector<const char*>& names) {
        // The block holds the header, 8 bytes of gap, then one descriptor per name. It lives in
        // procBlock because exec->procHeader keeps pointing into it, so a second call replaces the
        // descriptors of the first.
        size_t bytes = sizeof(ProcHeader) + 8 + names.size() * sizeof(ProcParamDesc);
        procBlock.assign(bytes, 0);
        auto* h = reinterpret_cast<ProcHeader*>(procBlock.data());
        h->magic = PROC_MAGIC;
        h->descriptors = int32_t(names.size());
        h->descriptorOffset = int64_t(sizeof(ProcHeader) + 8);
        auto* d = reinterpret_cast<ProcParamDesc*>(procBlock.data() + h->descriptorOffset);
        for (size_t k = 0; k < names.size(); ++k) {
            strncpy(d[k].name, names[k], PROC_NAME_LEN);
            // Every local is declared with structure 3. Only the pointer checks in
            // VarputlTargetsLocalsByPosition depend on it.
            d[k].structIndex = 3;
        }
        exec->procHeader = h;
        exec->callDepth = 1;
        CallFrame& f = exec->frames[1];
        // argBase is the cell just below the first local, so name k, counted from zero, lives at
        // stack[argBase + 1 + k]. It must be taken before the cells are pushed.
        f.argBase = top;
        for (size_t k = 0; k < names.size(); ++k) pushScalar(0.0);
        f.top = top;
        exec->frame = &f;
    }
    // top is passed by value, so it stays at the last argument after the call. That suits varget,
    // whose result replaces its one argument; after varput and varputl, which turn two cells into
    // one, the tests reset top themselves.
    int32_t call(int32_t (*h)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t)) {
        return h(ws.get(), exec, stack, &freed, exec->frame, top);
    }
    std::vector<unsigned char> procBlock;
};

TEST_F(VargetTest, VargetCopiesGlobalsByName) {
    defineScalar("s", 4.5);
    defineMatrix("m", 2, 3, 10.0);
    defineString("str", "hello");

    // The symbol was defined as "s", so this lookup also shows that letter case is ignored.
    pushString("S");
    ASSERT_EQ(call(intr_varget), 1);
    EXPECT_EQ(valType(&stack[1]), VT_SCALAR);
    EXPECT_EQ(stack[1].value, 4.5);

    pushString("m");
    ASSERT_EQ(call(intr_varget), 2);
    const SymbolValue* m = symValueByOffset(ws.get(), symFind(ws.get(), "m"));
    EXPECT_EQ(valType(&stack[2]), VT_MAT);
    EXPECT_TRUE(valOwnsBlock(&stack[2])) << "the result owns a private block";
    EXPECT_NE(stack[2].data, m->cell.data);
    EXPECT_EQ(stack[2].rows, 2);
    EXPECT_EQ(stack[2].cols, 3);
    // The fixture fills the matrix upwards from 10, so the sixth element is 10 + 5 = 15.
    EXPECT_EQ(static_cast<double*>(stack[2].data)[5], 15.0);

    stack[++top] = {};
    valSetScalar(&stack[top], nameAsDouble("str")); // a name held in a scalar's 8 bytes
    ASSERT_EQ(call(intr_varget), 3);
    EXPECT_EQ(std::string(static_cast<char*>(stack[3].data)), "hello");
    // The length counts the terminating zero: five letters and one more.
    EXPECT_EQ(stack[3].cols, 6);
}

// A leading ampersand asks for the symbol's offset as a number instead of its value. A procedure
// can therefore be named here too, and the rest of the name still ignores case.
TEST_F(VargetTest, AmpersandGivesValueOffsetAlsoForProcedures) {
    defineMatrix("m", 1, 1);
    defineProc("myproc", VT_PROC, 64, 1, 0, false);
    pushString("&myproc");
    ASSERT_EQ(call(intr_varget), 1);
    EXPECT_EQ(stack[1].value, double(symFind(ws.get(), "myproc")));
    pushString("&M");
    ASSERT_EQ(call(intr_varget), 2);
    EXPECT_EQ(stack[2].value, double(symFind(ws.get(), "m")));
}

// Failures come in two forms: a bad argument returns -105 with nothing reported, while a bad
// variable returns -1 and leaves a record that carries the error number and the name.
TEST_F(VargetTest, VargetErrors) {
    defineUninitialized("u", VT_MAT);
    struct Case {
        const char* what;
        const char* name; // null: no argument
        bool reference;
        int32_t result;
        uint32_t reported;
        const char* detail;
    };
    const Case cases[] = {
        {"no argument", nullptr, false, -105, 0, ""},
        {"symbol reference", "x", true, -105, 0, ""},
        {"absent name", "nosuch", false, -1, 25, "nosuch"},
        {"value without rows", "u", false, -1, 152, "u"},
    };
    for (const Case& c : cases) {
        clearOutputs();
        top = 0;
        if (c.name) pushString(c.name);
        // These flags turn the pushed string into a reference that does not own its text, so the
        // test frees the block itself below and clears the cell to leave no stale pointer.
        if (c.reference) stack[top].flags |= VF_REFERENCE | VF_OWNERSHIP;
        EXPECT_EQ(call(intr_varget), c.result) << c.what;
        EXPECT_EQ(lastError(), c.reported) << c.what;
        EXPECT_EQ(lastDetail(), c.detail) << c.what;
        if (c.reference) free(stack[1].data);
        stack[1] = {};
    }
}

TEST_F(VargetTest, VargetDeepCopiesStructureMembers) {
    int32_t def = addStructDef("pt");
    defineStruct("st", def);
    pushString("st");
    ASSERT_EQ(call(intr_varget), 1);
    const SymbolValue* g = symValueByOffset(ws.get(), symFind(ws.get(), "st"));
    ASSERT_EQ(valType(&stack[1]), VT_OSTRUCT);
    EXPECT_NE(stack[1].data, g->cell.data);
    auto* mine = static_cast<StructMember*>(stack[1].data);
    auto* theirs = static_cast<StructMember*>(g->cell.data);
    EXPECT_EQ(mine[0].cell.value, 7.0);
    // Copying only the member array would leave both structures pointing at one matrix block, so a
    // change or a free on one side would damage the other.
    EXPECT_NE(mine[1].cell.data, theirs[1].cell.data) << "member data is copied too";
    EXPECT_EQ(static_cast<double*>(mine[1].cell.data)[1], 2.5);
    EXPECT_TRUE(mine[1].cell.flags & VF_STATIC) << "members stay owned by their structure";
}

TEST_F(VargetTest, VargetlReadsLocalsOfTheRunningProcedure) {
    pushString("g");
    EXPECT_EQ(call(intr_vargetl), -78) << "outside a procedure";
    memset(stack, 0, sizeof stack);
    // enterProcedure takes its base from top, so top must be back at 0 for the two locals to land
    // in cells 1 and 2.
    top = 0;

    enterProcedure({"first", "Second"});
    auto* d = static_cast<double*>(malloc(sizeof(double)));
    d[0] = 8.0;
    valSetMatrix(&stack[2], d, 1, 1);
    // The depth bits name call level 1, the frame that enterProcedure sets up. vargetl must copy
    // such a block, because the frame still holds the original.
    stack[2].flags |= VF_FRAME | (1u << VF_DEPTH_SHIFT); // the frame owns its local's block

    pushString("SECOND");
    ASSERT_EQ(call(intr_vargetl), 3);
    EXPECT_TRUE(valOwnsBlock(&stack[3]));
    EXPECT_NE(stack[3].data, stack[2].data);
    EXPECT_EQ(static_cast<double*>(stack[3].data)[0], 8.0);

    pushString("first"); // an argument holding a scalar
    // "first" is cell 1, directly above argBase. Setting it after the push is fine, since the name
    // is only looked up in the call.
    stack[1].value = 2.0;
    ASSERT_EQ(call(intr_vargetl), 4);
    EXPECT_EQ(stack[4].value, 2.0);

    clearOutputs();
    pushString("third");
    EXPECT_EQ(call(intr_vargetl), -1);
    EXPECT_EQ(lastError(), uint32_t(ERR_UNDEFINED));
    EXPECT_EQ(lastDetail(), "third");
    // The frame is never left in this test, so nobody else would release the block it holds.
    free(stack[2].data);
    stack[2] = {};
}

// The value is pushed first and the name second. The answer, 1 for stored, replaces the value in
// cell 1.
TEST_F(VargetTest, VarputStoresIntoGlobalsAndCreatesThem) {
    pushScalar(3.0);
    pushString("newvar");
    ASSERT_EQ(call(intr_varput), 1);
    EXPECT_EQ(stack[1].value, 1.0);
    const SymbolValue* v = symValueByOffset(ws.get(), symFind(ws.get(), "newvar"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->kind, VT_MAT) << "a scalar goes in as a matrix";
    EXPECT_EQ(valType(&v->cell), VT_MAT);
    // Global data is marked VF_STATIC, so a cell copied from the symbol does not count as the
    // owner of the block.
    EXPECT_EQ(v->cell.flags & VF_OWNERSHIP, VF_STATIC);
    ASSERT_EQ(v->cell.rows * v->cell.cols, 1);
    EXPECT_EQ(static_cast<double*>(v->cell.data)[0], 3.0);

    top = 0;
    pushString("text");
    pushString("NEWVAR");
    ASSERT_EQ(call(intr_varput), 1);
    // v was fetched before this store, so seeing the new type through it proves that the existing
    // entry was reused and no second one added.
    EXPECT_EQ(v->kind, VT_STRING) << "same symbol, case ignored";

    top = 0;
    pushString("newvar");
    ASSERT_EQ(call(intr_varget), 1);
    EXPECT_EQ(std::string(static_cast<char*>(stack[1].data)), "text");
}

TEST_F(VargetTest, VarputIntoFullDirectoryAnswersZero) {
    // The loop starts at 1 because entry 0 is reserved, so kCapacity - 1 symbols fill the
    // directory.
    for (int k = 1; k < kCapacity; ++k) defineScalar(("v" + std::to_string(k)).c_str(), 0.0);
    int32_t count = ws->symbolCount;
    pushMatrix({1.0, 2.0});
    pushString("oneTooMany");
    ASSERT_EQ(call(intr_varput), 1);
    // A full directory is not an error for varput: the call still returns 1, and the 0 in the
    // result says that nothing was stored. The matrix argument must have given way to that scalar.
    EXPECT_EQ(stack[1].value, 0.0);
    EXPECT_EQ(valType(&stack[1]), VT_SCALAR);
    EXPECT_EQ(ws->symbolCount, count);
}

TEST_F(VargetTest, VarputWithEmptyNameNeverReachesTheReservedEntry) {
    pushScalar(5.0);
    pushString("");
    ASSERT_EQ(call(intr_varput), 1);
    EXPECT_EQ(stack[1].value, 0.0);
    // Entry 0 still has no flags, so the value 5 did not end up there.
    EXPECT_EQ(ws->values[0].cell.flags, 0u);
}

TEST_F(VargetTest, VarputNeedsTwoArguments) {
    pushString("x");
    EXPECT_EQ(call(intr_varput), -105);
}

TEST_F(VargetTest, VarputlTargetsLocalsByPosition) {
    pushMatrix({1.0});
    pushString("x");
    EXPECT_EQ(call(intr_varputl), -79) << "outside a procedure";
    memset(stack, 0, sizeof stack);
    top = 0;

    enterProcedure({"a", "b", "c"});
    // Three locals occupy cells 1 to 3, so base is 3. The arguments go into cells 4 and 5 and the
    // answer into cell 4.
    const int32_t base = top;
    // A reference, so the checks below see what each store puts into the local's own cell.
    ValueCell& b = stack[exec->frame->argBase + 2];

    pushMatrix({4.0, 5.0});
    pushString("B");
    ASSERT_EQ(call(intr_varputl), base + 1);
    EXPECT_EQ(stack[base + 1].value, 1.0);
    EXPECT_EQ(valType(&b), VT_MAT);
    EXPECT_EQ(b.rows, 2);
    // A local's block carries the marks of its frame at depth 1, where a global's would carry
    // VF_STATIC.
    EXPECT_EQ(b.flags & (VF_OWNERSHIP | VF_DEPTH_MASK), asgFrameMarks(1)) << "held by the frame";
    EXPECT_EQ(static_cast<double*>(b.data)[1], 5.0);

    top = base;
    // The same local now changes from matrix to string; its type is not fixed by the first store.
    pushString("words");
    pushString("b");
    ASSERT_EQ(call(intr_varputl), base + 1);
    EXPECT_EQ(valType(&b), VT_STRING);
    EXPECT_EQ(std::string(static_cast<char*>(b.data)), "words");

    // A pointer local is named by its absolute stack cell and checked against its declared structure.
    top = base;
    stack[++top] = {};
    stack[top].flags = VT_POSTRUCT | VF_OWNERSHIP;
    // A pointer packs two 32-bit halves into the scalar's 8 bytes: the kind of target above, the
    // structure index below. Index 3 matches the declared structureIndex of "c", so the store is
    // accepted. The cast keeps the bits instead of converting the number.
    stack[top].value = std::bit_cast<double>((uint64_t(ASG_PTR_GLOBAL) << 32) | 3u);
    stack[top].rows = 7;
    pushString("c");
    EXPECT_EQ(call(intr_varputl), base + 1);
    const ValueCell& c = stack[exec->frame->argBase + 3];
    EXPECT_EQ(valType(&c), VT_POSTRUCT);
    EXPECT_EQ(c.rows, 7);

    top = base;
    stack[++top] = {};
    stack[top].flags = VT_POSTRUCT | VF_OWNERSHIP;
    // Only the low half differs: 4 against the declared 3, which gives -506.
    stack[top].value = std::bit_cast<double>((uint64_t(ASG_PTR_GLOBAL) << 32) | 4u);
    pushString("c");
    EXPECT_EQ(call(intr_varputl), -506) << "another structure's pointer";

    memset(stack, 0, sizeof stack);
    top = 0;
    enterProcedure({"a", "b", "c"});
    const int32_t again = top;
    pushMatrix({4.0});
    pushString("notALocal");
    EXPECT_EQ(call(intr_varputl), again + 1);
    // An unknown name also answers 1, so this result alone does not prove that a local was
    // written.
    EXPECT_EQ(stack[again + 1].value, 1.0) << "nothing stored";
}
