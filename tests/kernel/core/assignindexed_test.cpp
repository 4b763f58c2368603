/*
 * Runs indexed assignment on hand-built stacks and checks both the returned code and the place
 * afterwards. Most tests go through a helper that pushes a global target, an index list and a
 * value, then runs the assignment; those with locals, member paths or structure values build the
 * stack themselves. A success returns the new top, which is 0 when nothing lies below the
 * operands, and a failure returns the negated error number. The places covered are matrices,
 * scalars, arrays, strings, string arrays, sparse matrices and structures. Several tests also
 * check who holds a block after the store, because a wrong mark or a shared block would not show
 * in the element values.
 */
#include <gtest/gtest.h>

#include "assignfixture.h"

namespace {

using V = std::vector<double>;

class IndexedTest : public AssignTest {
protected:
    // x[dims] = value for a global x; the value is pushed by the caller's lambda.
    int32_t store(const char* name, std::initializer_list<IxDim> dims, const std::function<void()>& pushValue,
                  uint32_t form = OPC_MAT) {
        // Drops operands that a failed assignment left behind. It also drops any locals, so tests
        // with a call frame cannot use this helper.
        top = 0;
        pushGlobalTarget(name, form, true);
        pushIndex(dims);
        // The value has to be pushed last, which is why callers pass a function and not a ready
        // cell.
        pushValue();
        return assign();
    }
};

TEST_F(IndexedTest, MatrixElementsAndErrors) {
    struct Case {
        const char* what;
        int64_t rows, cols;
        // An initializer_list does not own its elements. Brace-initializing the aggregate keeps
        // the backing arrays alive as long as the cases array, so Case should stay an aggregate.
        std::initializer_list<IxDim> dims;
        std::function<void()> value;
        int32_t result;
        V after;
    };
    // These return a push to be run later, once the target and index list are on the stack; the
    // arguments are captured by value to last until then.
    auto scalar = [this](double x) { return [this, x] { pushScalar(x); }; };
    auto mat = [this](int64_t r, int64_t c, V e) { return [this, r, c, e] { pushMat(r, c, e); }; };
    // Values are taken row by row and follow the order of the indexes. In the 3x3 block case rows
    // 2, 3 and columns 3, 1 receive -1, -2, -3, -4: row 2 gets -1 in column 3 and -2 in column 1,
    // row 3 gets -3 and -4 likewise.
    const Case cases[] = {
        {"row vector x[2]", 1, 3, {IxDim::list({2})}, scalar(5), 0, {1, 5, 3}},
        {"column vector x[2]", 3, 1, {IxDim::list({2})}, scalar(5), 0, {1, 5, 3}},
        {"2x2 with one index", 2, 2, {IxDim::list({2})}, scalar(5), -3, {1, 2, 3, 4}},
        {"past the end", 1, 3, {IxDim::list({4})}, scalar(5), -58, {1, 2, 3}},
        {"a whole column", 3, 3, {IxDim::all(), IxDim::list({2})}, scalar(0), 0, {1, 0, 3, 4, 0, 6, 7, 0, 9}},
        {"rows don't match", 3, 3, {IxDim::list({1, 2}), IxDim::list({1})}, mat(1, 2, {7, 8}), -47,
         {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"columns don't match", 3, 3, {IxDim::list({1}), IxDim::list({1, 2})}, mat(2, 1, {7, 8}), -46,
         {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"x[1 1] keeps the later element", 1, 3, {IxDim::list({1, 1})}, mat(1, 2, {7, 8}), 0, {8, 2, 3}},
        {"x[3:1] reverses", 1, 3, {IxDim::run(3, 1)}, mat(1, 3, {10, 20, 30}), 0, {30, 20, 10}},
        {"a block of a 3x3", 3, 3, {IxDim::run(2, 3), IxDim::list({3, 1})}, mat(2, 2, {-1, -2, -3, -4}), 0,
         {1, 2, 3, -2, 5, -1, -4, 8, -3}},
        {"an array value becomes a matrix", 1, 3, {IxDim::all()},
         [this] { pushArray({1, 1, 3}, {4, 5, 6}); }, 0, {4, 5, 6}},
        {"a string array value", 1, 3, {IxDim::list({1})}, [this] { pushStrArray(1, 1, {"a"}); }, -71,
         {1, 2, 3}},
    };
    for (const Case& c : cases) {
        V start(size_t(c.rows * c.cols));
        for (size_t k = 0; k < start.size(); ++k) start[k] = double(k + 1);
        // Rebuilt for each case with 1, 2, 3 and so on, so no case sees the result of another.
        setGlobalMatrix("x", c.rows, c.cols, start);
        EXPECT_EQ(store("x", c.dims, c.value), c.result) << c.what;
        // Checked for failures too: a refused store must leave the elements as they were.
        EXPECT_EQ(elements(global("x")->cell), c.after) << c.what;
        top = 0;
    }
}

TEST_F(IndexedTest, ComplexValueMakesTheRealPlaceComplex) {
    setGlobalMatrix("x", 2, 2, {1, 2, 3, 4});
    ASSERT_EQ(store("x", {IxDim::list({1}), IxDim::list({2})}, [&] { pushComplex(1, 1, {9}, {5}); }), 0);
    const ValueCell& x = global("x")->cell;
    EXPECT_TRUE(valIsComplex(&x));
    // Four real elements become two planes of four. The imaginary plane is zero except at x[1,2],
    // the second element, which gets 5.
    EXPECT_EQ(x.size, 8u);
    EXPECT_EQ(elements(x), (V{1, 9, 3, 4, 0, 5, 0, 0}));

    // A 1x1 complex value is not broadcast.
    EXPECT_EQ(store("x", {IxDim::all(), IxDim::list({1})}, [&] { pushComplex(1, 1, {1}, {1}); }), -47);
}

// A scalar accepts one or two indexes, as a 1x1 matrix would, and any index above 1 is out of
// range.
TEST_F(IndexedTest, ScalarPlace) {
    defineScalar("s", 1.0);
    EXPECT_EQ(store("s", {IxDim::list({1})}, [&] { pushScalar(7); }), 0);
    EXPECT_EQ(global("s")->cell.value, 7.0);
    EXPECT_EQ(store("s", {IxDim::list({1}), IxDim::list({1})}, [&] { pushScalar(8); }), 0);
    EXPECT_EQ(global("s")->cell.value, 8.0);
    EXPECT_EQ(store("s", {IxDim::list({2})}, [&] { pushScalar(9); }), -58);

    // Complex: a 1x1 complex matrix, static, and the symbol is a matrix from now on.
    ASSERT_EQ(store("s", {IxDim::list({1})}, [&] { pushComplex(1, 1, {2}, {3}); }), 0);
    const SymbolValue* v = global("s");
    // Compares the whole flag word, so an extra ownership or depth mark would fail as well.
    EXPECT_EQ(v->cell.flags, VT_MAT | VF_COMPLEX | VF_STATIC);
    EXPECT_EQ(v->kind, VT_MAT);
    EXPECT_EQ(elements(v->cell), (V{2, 3}));
}

TEST_F(IndexedTest, ScalarMemberMadeComplexStaysWithItsStructure) {
    const int32_t def = defineStructType("t", {VT_SCALAR, VT_MAT});
    SymbolValue* s = setGlobalStruct("s", def, 1, 1, 0.0);
    exec->callDepth = 3; // a frame-owned mark would name this depth
    top = 0;
    // The path {0} picks the first member, the scalar one. The index list then selects within that
    // member, not within the structure.
    pushStructTarget(OPC_OSTRUCTELEM, symLookup(ws.get(), "s", 0), {0}, 0, true);
    pushIndex({IxDim::list({1})});
    pushComplex(1, 1, {4}, {5});
    ASSERT_EQ(assign(), 0);
    const ValueCell& m = members(s->cell)[0].cell;
    // The new block belongs to the structure, so it must carry no mark of the frame at depth 3,
    // although the store ran at that depth.
    EXPECT_EQ(m.flags, VT_MAT | VF_COMPLEX | VF_STATIC);
    EXPECT_EQ(elements(m), (V{4, 5}));
}

TEST_F(IndexedTest, LocalViewGetsAPrivateCopy) {
    setGlobalMatrix("g", 1, 2, {1, 2});
    top = 0;
    // Depth 1 goes with frames[1]. With argBase 0, local 1 is stack[1].
    exec->callDepth = 1;
    CallFrame& f = exec->frames[1];
    f.argBase = 0;
    stack[++top] = global("g")->cell; // an argument: a view of the global
    // The frame's top covers the argument but not the operands pushed next.
    f.top = top;
    exec->frame = &f;
    pushLocalTarget(1, OPC_LMAT, true);
    pushIndex({IxDim::list({2})});
    pushScalar(9);
    // The argument stays on the stack below the three consumed operands, so the new top is 1.
    ASSERT_EQ(assign(), 1);
    EXPECT_EQ(elements(global("g")->cell), (V{1, 2}));
    EXPECT_EQ(elements(stack[1]), (V{1, 9}));
    // The copy made for the store is now owned by the frame at depth 1, while the argument began
    // as a view without ownership.
    EXPECT_EQ(stack[1].flags & (VF_OWNERSHIP | VF_DEPTH_MASK), asgFrameMarks(1));
    // No call returns here to release the frame's copy, so the test frees it and clears the cell.
    free(stack[1].data);
    stack[1] = {};
}

// The place is a 2x3x4 array whose elements start as 0 to 23, so an untouched element still equals
// its own offset.
TEST_F(IndexedTest, ArrayPlaces) {
    V start(24);
    for (size_t k = 0; k < 24; ++k) start[k] = double(k);
    auto reset = [&] {
        SymbolValue* v = global("a");
        clearGlobal(v);
        // The three orders come first in the block, followed by the 24 elements, 27 doubles in
        // all.
        V block{2, 3, 4};
        block.insert(block.end(), start.begin(), start.end());
        v->cell.data = allocDoubles(block);
        v->cell.rows = 3;
        v->cell.size = block.size();
        v->cell.flags = VT_ARRAY | VF_STATIC;
        v->kind = VT_ARRAY;
    };
    // Takes zero-based positions, unlike the index lists. The 3 skips the orders, 12 is the size
    // of a plane and 4 that of a row: at(1, 2, 3) reads entry 3 + 12 + 8 + 3 = 26, the last one.
    auto at = [&](int i, int j, int k) { return static_cast<double*>(global("a")->cell.data)[3 + i * 12 + j * 4 + k]; };

    reset();
    V plane(12);
    for (size_t k = 0; k < 12; ++k) plane[k] = 100.0 + double(k);
    // One leading index and two whole dimensions select a 3x4 plane, which matches the matrix.
    // at(0, 2, 3) is element 11 of the plane, hence 111.
    ASSERT_EQ(store("a", {IxDim::list({1}), IxDim::all(), IxDim::all()}, [&] { pushMat(3, 4, plane); }, OPC_ARRAY), 0);
    EXPECT_EQ(at(0, 0, 0), 100.0);
    EXPECT_EQ(at(0, 2, 3), 111.0);
    EXPECT_EQ(at(1, 0, 0), 12.0) << "the second plane is untouched";

    reset();
    ASSERT_EQ(store("a", {IxDim::list({1}), IxDim::list({2}), IxDim::all()}, [&] { pushMat(1, 4, {7, 8, 9, 10}); },
                    OPC_ARRAY),
              0);
    EXPECT_EQ(at(0, 1, 0), 7.0);
    EXPECT_EQ(at(0, 1, 3), 10.0);
    // The last element of the row before the stored one, which must keep its starting value 3.
    EXPECT_EQ(at(0, 0, 3), 3.0);

    reset();
    ASSERT_EQ(store("a", {IxDim::list({1}), IxDim::list({2}), IxDim::list({3})}, [&] { pushScalar(-5); }, OPC_ARRAY), 0);
    EXPECT_EQ(at(0, 1, 2), -5.0);

    struct Case {
        const char* what;
        std::initializer_list<IxDim> dims;
        std::function<void()> value;
        int32_t error;
    };
    // Error numbers are listed as positive and negated in the comparison. A scalar is refused for
    // a whole row here, although in a matrix it fills a column. Index 3 is out of range because
    // the first order is 2.
    const Case errors[] = {
        {"leading dimension selects two", {IxDim::all(), IxDim::list({1}), IxDim::list({1})},
         [&] { pushMat(2, 1, {1, 2}); }, 149},
        {"a 1x2 the same way", {IxDim::all(), IxDim::list({1}), IxDim::list({1})}, [&] { pushMat(1, 2, {1, 2}); }, 149},
        {"a scalar into a row", {IxDim::list({1}), IxDim::list({2}), IxDim::all()}, [&] { pushScalar(5); }, 149},
        {"too many indexes", {IxDim::list({1}), IxDim::list({1}), IxDim::list({1}), IxDim::list({1})},
         [&] { pushScalar(5); }, 53},
        {"too few indexes", {IxDim::list({1})}, [&] { pushScalar(5); }, 3},
        {"a value of more dimensions", {IxDim::all(), IxDim::all(), IxDim::all()},
         [&] { pushArray({1, 2, 3, 4}, V(24, 0.0)); }, 517},
        {"index out of range", {IxDim::list({3}), IxDim::list({1}), IxDim::list({1})}, [&] { pushScalar(5); }, 58},
    };
    for (const Case& c : errors) {
        // Without a fresh array, a case that wrongly stored something could affect the ones after
        // it.
        reset();
        EXPECT_EQ(store("a", c.dims, c.value, OPC_ARRAY), -c.error) << c.what;
    }

    // A two-character string stores its character element.
    reset();
    // The characters go into the eight bytes of one element as they are, not converted to a
    // number.
    ASSERT_EQ(store("a", {IxDim::list({2}), IxDim::list({3}), IxDim::list({4})}, [&] { pushString("ab"); }, OPC_ARRAY),
              0);
    const double e = at(1, 2, 3);
    char bytes[8];
    memcpy(bytes, &e, 8);
    // The explicit length matters: the string would otherwise end at the first zero and the
    // padding would go unchecked.
    EXPECT_EQ(std::string(bytes, 8), std::string("ab\0\0\0\0\0\0", 8));
}

// A string acts as a single element: index 1 or [1,1] replaces the whole text, whatever its
// length, and index 2 is out of range. A 1x1 string array is accepted as the value, a 1x2 one is
// not.
TEST_F(IndexedTest, StringPlace) {
    defineString("s", "old");
    ASSERT_EQ(store("s", {IxDim::list({1})}, [&] { pushString("replacement"); }, OPC_STRING), 0);
    EXPECT_STREQ(static_cast<char*>(global("s")->cell.data), "replacement");
    EXPECT_EQ(store("s", {IxDim::list({2})}, [&] { pushString("x"); }, OPC_STRING), -58);
    EXPECT_EQ(store("s", {IxDim::list({1})}, [&] { pushStrArray(1, 2, {"a", "b"}); }, OPC_STRING), -46);
    ASSERT_EQ(store("s", {IxDim::list({1}), IxDim::list({1})}, [&] { pushStrArray(1, 1, {"element"}); }, OPC_STRING), 0);
    EXPECT_STREQ(static_cast<char*>(global("s")->cell.data), "element");
    // cols counts the terminating zero: seven letters and one more.
    EXPECT_EQ(global("s")->cell.cols, 8);
}

TEST_F(IndexedTest, StringArrayElementsGrowAndMove) {
    auto reset = [&] {
        SymbolValue* v = global("sa");
        clearGlobal(v);
        // The temporary vector lives until the end of this statement, long enough for the call
        // that reads its pointers.
        ASSERT_EQ(valSetStringArray(&v->cell, 1, 3, std::vector<const char*>{"one", "two", "three"}.data()), 0);
        v->cell.flags |= VF_STATIC;
        v->kind = VT_STRARRAY;
    };
    auto texts = [&] {
        const ValueCell& c = global("sa")->cell;
        return std::vector<std::string>{strElement(c, 0), strElement(c, 1), strElement(c, 2)};
    };
    using S = std::vector<std::string>;

    reset();
    ASSERT_EQ(store("sa", {IxDim::list({2})}, [&] { pushString("a much longer middle"); }, OPC_STRARRAY), 0);
    EXPECT_EQ(texts(), (S{"one", "a much longer middle", "three"}));
    const ValueCell& c = global("sa")->cell;
    // Six words for the three entries, then the characters with their terminators: "one" takes 4
    // bytes, the new middle 21 and "three" 6. The old "two" must leave no space behind.
    EXPECT_EQ(c.size, 6 + valWordsFor(4 + 21 + 6));

    reset();
    // The chosen elements are not adjacent, so "two" between them has to survive while its
    // neighbours are replaced.
    ASSERT_EQ(store("sa", {IxDim::list({1, 3})}, [&] { pushStrArray(1, 2, {"A", "C"}); }, OPC_STRARRAY), 0);
    EXPECT_EQ(texts(), (S{"A", "two", "C"}));

    reset();
    ASSERT_EQ(store("sa", {IxDim::all()}, [&] { pushStrArray(1, 3, {"x", "y", "z"}); }, OPC_STRARRAY), 0);
    EXPECT_EQ(texts(), (S{"x", "y", "z"}));

    reset();
    // A single string is not spread over two selected elements.
    EXPECT_EQ(store("sa", {IxDim::list({1, 2})}, [&] { pushString("s"); }, OPC_STRARRAY), -46);
}

TEST_F(IndexedTest, SparseElements) {
    const V start{1, 0, 0, 0, 2, 0, 0, 0, 3};
    setGlobalSparse("sp", 3, 3, start);
    // Position [2,3] held no stored value, so the store has to add an entry and not just overwrite
    // one.
    ASSERT_EQ(store("sp", {IxDim::list({2}), IxDim::list({3})}, [&] { pushScalar(5); }, OPC_SPARSEMAT), 0);
    EXPECT_EQ(sparseDense(global("sp")->cell), (V{1, 0, 0, 0, 2, 5, 0, 0, 3}));

    // A scalar is not spread over a row of a sparse matrix, and three indexes are too many for it.
    EXPECT_EQ(store("sp", {IxDim::list({2}), IxDim::all()}, [&] { pushScalar(5); }, OPC_SPARSEMAT), -46);
    EXPECT_EQ(store("sp", {IxDim::list({1}), IxDim::list({1}), IxDim::list({1})}, [&] { pushScalar(5); }, OPC_SPARSEMAT),
              -20);

    // A dense whole-matrix store rebuilds it without the zeros.
    ASSERT_EQ(store("sp", {IxDim::all(), IxDim::all()}, [&] { pushMat(3, 3, {0, 7, 0, 0, 0, 0, 8, 0, 0}); },
                    OPC_SPARSEMAT),
              0);
    EXPECT_EQ(sparseDense(global("sp")->cell), (V{0, 7, 0, 0, 0, 0, 8, 0, 0}));
    // Reading the matrix back as dense cannot tell a stored zero from a missing one, so the count
    // of nonzeros is checked as well.
    EXPECT_EQ(sparseGetProperty(static_cast<SparseMatrix*>(global("sp")->cell.data), SPARSE_PROP_NNZ), 2u);

    // Part of it from another sparse matrix.
    top = 0;
    pushGlobalTarget("sp", OPC_SPARSEMAT, true);
    // Selects row 3, columns 1 and 2, so the row 8, 0, 0 becomes 4, 6, 0.
    pushIndex({IxDim::list({3}), IxDim::list({1, 2})});
    ValueCell& v = stack[++top];
    v = {};
    // No static mark, so the sparse value is a temporary like the other pushed values.
    v.flags = VT_SPARSEMAT;
    v.rows = 1;
    v.cols = 2;
    v.size = SPARSE_MATRIX_WORDS;
    v.data = makeSparse(1, 2, {4, 6});
    ASSERT_EQ(assign(), 0);
    EXPECT_EQ(sparseDense(global("sp")->cell), (V{0, 7, 0, 0, 0, 0, 4, 6, 0}));

    // A complex element makes the whole matrix complex.
    ASSERT_EQ(store("sp", {IxDim::list({1}), IxDim::list({1})}, [&] { pushComplex(1, 1, {2}, {3}); }, OPC_SPARSEMAT), 0);
    EXPECT_TRUE(valIsComplex(&global("sp")->cell));
    // Nine real parts and then nine imaginary ones. Elements other than [1,1] keep their real part
    // and get a zero imaginary part.
    EXPECT_EQ(sparseDense(global("sp")->cell), (V{2, 7, 0, 0, 0, 0, 4, 6, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(IndexedTest, StructureElements) {
    const int32_t def = defineStructType("t", {VT_SCALAR, VT_MAT});
    // Same member types as the first definition but a different number, so the refusal below shows
    // that definitions are compared, not layouts.
    const int32_t other = defineStructType("u", {VT_SCALAR, VT_MAT});
    SymbolValue* st = setGlobalStruct("st", def, 1, 3, 0.0);
    // Two records per element, the scalar first: element 1 (zero-based) has its scalar in record 2
    // and its matrix in record 3.
    auto scalarOf = [&](int element) { return members(st->cell)[element * 2].cell.value; };

    top = 0;
    pushGlobalTarget("st", OPC_MAT, true);
    pushIndex({IxDim::list({2})});
    stack[++top] = makeStruct(def, 1, 1, 50.0);
    ASSERT_EQ(assign(), 0);
    EXPECT_EQ(scalarOf(0), 0.0);
    EXPECT_EQ(scalarOf(1), 50.0);
    // The matrix member has to arrive along with the scalar one.
    EXPECT_EQ(elements(members(st->cell)[3].cell), (V{50.0}));

    top = 0;
    pushGlobalTarget("st", OPC_MAT, true);
    pushIndex({IxDim::list({2})});
    stack[++top] = makeStruct(other, 1, 1, 0.0);
    EXPECT_EQ(assign(), -506);

    top = 0;
    pushGlobalTarget("st", OPC_MAT, true);
    pushIndex({IxDim::all()});
    stack[++top] = makeStruct(def, 1, 3, 70.0);
    // Noted before the assignment, which consumes the operand cell.
    void* block = stack[top].data;
    ASSERT_EQ(assign(), 0);
    // Equal pointers show that the temporary's block was moved into the global and not copied.
    EXPECT_EQ(st->cell.data, block) << "the whole member block is replaced";
    // The third element of a structure built from base 70.
    EXPECT_EQ(scalarOf(2), 72.0);
}

TEST_F(IndexedTest, BadListsAndPlaces) {
    setGlobalMatrix("x", 1, 2, {1, 2});
    top = 0;
    pushGlobalTarget("x", OPC_MAT, true);
    // Builds a list of two words, total length 2 and zero dimensions.
    pushIndex({});
    pushScalar(1);
    EXPECT_EQ(assign(), -1) << "no dimensions: internal error, reported";
    EXPECT_FALSE(ErrorCapture::records.empty());
    // The result is a plain -1, so the number is looked for in the captured message.
    EXPECT_NE(std::string(ErrorCapture::records.back().message).find("204"), std::string::npos);

    top = 0;
    // The index list is on the stack but the target lacks VF_INDEXED, and the mismatch is refused.
    pushGlobalTarget("x", OPC_MAT, false); // not an indexed target
    pushIndex({IxDim::list({1})});
    pushScalar(1);
    EXPECT_EQ(assign(), -136);

    // The name belongs to a procedure, which has no elements to store into.
    defineProc("f", VT_PROC, 16, 0, 0, false);
    EXPECT_EQ(store("f", {IxDim::list({1})}, [&] { pushScalar(1); }), -458);
}

} // namespace

namespace {

// s.y[2] = v through a local pointer whose pointee is a view of a global's block: the store goes into
// a private copy, and the member's own elements change in that copy only.
TEST_F(IndexedTest, MemberElementsThroughPointerIntoSharedBlock) {
    const int32_t def = defineStructType("t", {VT_SCALAR, VT_MAT});
    SymbolValue* g = global("g");
    g->cell = makeStruct(def, 1, 1, 0.0);
    g->cell.flags |= VF_STATIC;
    g->kind = VT_OSTRUCT;
    StructMember* gm = members(g->cell);
    // makeStruct gave this member a 1x1 block; it is freed before a 1x3 one takes its place, so
    // that index 2 exists.
    free(gm[1].cell.data);
    valSetMatrix(&gm[1].cell, allocDoubles({1, 2, 3}), 1, 3);
    gm[1].cell.flags = VT_MAT | VF_STATIC;

    top = 0;
    exec->callDepth = 1;
    CallFrame& f = exec->frames[1];
    f.argBase = 0;
    // Shares the member block with the global, and this sharing is what the store must break.
    stack[++top] = g->cell; // local 1: a view, static alone
    ValueCell& ptr = stack[++top]; // local 2: a pointer to local 1
    ptr = {};
    ptr.flags = VT_POSTRUCT | VF_FRAME;
    // The high 32 bits say that the pointee is a local, the low 32 hold its definition number, and
    // rows below names local 1.
    ptr.value = std::bit_cast<double>((uint64_t(ASG_PTR_LOCAL) << 32) | uint32_t(def));
    ptr.rows = 1;
    f.top = top;
    exec->frame = &f;
    // The target is local 2, the pointer, and path {1} picks the matrix member of what it points
    // to.
    pushStructTarget(OPC_LPROSTRUCTELEM, 2, {1}, 0, true);
    pushIndex({IxDim::list({2})});
    pushScalar(20);
    // Both locals remain below the consumed operands.
    ASSERT_EQ(assign(), 2);
    EXPECT_EQ(elements(gm[1].cell), (V{1, 2, 3})) << "the global is untouched";
    // Local 1 itself was redirected to the private copy, while the pointer still names it by
    // number.
    EXPECT_NE(stack[1].data, g->cell.data);
    EXPECT_EQ(elements(members(stack[1])[1].cell), (V{1, 20, 3}));
    // The copy has blocks of its own for its members, so it is freed as a structure and not with a
    // single free.
    structValueFree(ws.get(), &stack[1]);
}

} // namespace
