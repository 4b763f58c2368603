// Extraction through `]`, `,` and `:`: matrices, scalars, N-d arrays, sparse matrices, strings,
// string arrays and structures, the fast paths and the column metadata of dataframes.
#include "idxfixture.h"

#include "values/structdef.h"
#include "core/lrucache.h"
#include "core/opcodes.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfservices.h"
#include "indexing/idxcommon.h"
#include "indexing/idxops.h"
#include "sparselib/sparsedense.h"
#include "sparselib/sparsetriplets.h"

namespace {

// Runs index expressions against variables registered with global and checks the cell in stack[1]
// or the negative error code. An index reaches ] as a scalar or as a list of sublists, which subs,
// sub and run encode word by word. The comma and colon operators take scalars and either finish
// the extraction themselves, when the next opcode is ], or leave a list for op_rbrk. Results may
// own a block or share the variable's, so the tests release the owned ones before the slot is used
// again.
constexpr uint32_t kRbrk = OPC_RBRK;
// An opcode other than ], which makes the comma operator build an index list instead of finishing
// the extraction.
constexpr uint32_t kOther = 0;

// Sublists stay plain word vectors until subs joins them, and list then copies the words into the
// block that an index cell carries.
struct ExtractTest : IdxFixture {
    static ValueCell list(std::vector<int64_t> w) {
        auto* b = static_cast<int64_t*>(malloc(w.size() * 8));
        std::copy(w.begin(), w.end(), b);
        ValueCell c{};
        c.data = b;
        // size is the number of 8-byte words in the list.
        c.size = w.size();
        c.flags = VT_IND;
        return c;
    }
    // One sublist: the selection as a plain list; 0 stands for all.
    static std::vector<int64_t> sub(std::vector<int64_t> idx) {
        if (idx.size() == 1 && idx[0] == 0) return {5, IDX_KIND_ALL, 0, 0, 0};
        // Five header words come before the indices: length in words, kind, stored entries,
        // selected elements and largest index. sub({3, 1, 3}) becomes 8, IDX_KIND_PLAIN, 3, 3, 3
        // and then 3, 1, 3.
        std::vector<int64_t> s{int64_t(idx.size()) + 5, IDX_KIND_PLAIN, int64_t(idx.size()), int64_t(idx.size()),
                               *std::max_element(idx.begin(), idx.end())};
        s.insert(s.end(), idx.begin(), idx.end());
        return s;
    }
    // Encodes the range from a to b as one run, in either direction. The stored end lies one step
    // past b: run(3, 1) selects 3 elements with largest index 3, and its last words are start 3,
    // end 0, step -1. Equal ends give one element with step -1.
    static std::vector<int64_t> run(int64_t a, int64_t b) {
        const int64_t s = a < b ? 1 : -1;
        return {9, IDX_KIND_RUNS, 1, (a < b ? b - a : a - b) + 1, std::max(a, b), IDX_RUN_MARK, a, b + s, s};
    }
    static ValueCell subs(std::vector<std::vector<int64_t>> parts) {
        // The first word is the length of the whole list and is filled in last, once the parts are
        // appended; the second is the number of sublists. subs({sub({2})}) takes 2 + 6 = 8 words.
        std::vector<int64_t> w{0, int64_t(parts.size())};
        for (auto& p : parts) w.insert(w.end(), p.begin(), p.end());
        w[0] = int64_t(w.size());
        return list(w);
    }
    // ref[index] through `]`; the result is stack[1].
    int32_t rbrk(const ValueCell& ref, const ValueCell& index) {
        int32_t t = push({ref, index});
        t = op_rbrk(ws, stack.data(), &freed, frame, t);
        live = t > 0 ? t : 0;
        return t;
    }
    // ref[a, b]: the comma, with `]` next (fast path allowed) or through the general path.
    int32_t comma(const ValueCell& ref, const ValueCell& a, const ValueCell& b, bool fast = true) {
        const uint32_t* pc = fast ? &kRbrk : &kOther;
        const uint32_t* start = pc;
        int32_t t = push({ref, a, b});
        t = op_commaop(ws, stack.data(), &freed, frame, t, &pc);
        // Two cells left are the reference and a finished index list, which ] still has to apply.
        // One cell is the result itself, and pc must then have moved past the ].
        if (t == 2) t = op_rbrk(ws, stack.data(), &freed, frame, t);
        else if (t == 1) { EXPECT_EQ(pc, start + 1); } // the `]` was consumed
        live = t > 0 ? t : 0;
        return t;
    }
    int32_t colon(const ValueCell& ref, double g, double c) {
        const uint32_t* pc = &kRbrk;
        int32_t t = push({ref, scalar(g), scalar(c)});
        t = op_colonop(ws, stack.data(), &freed, frame, t, &pc);
        // As with the comma, two cells left mean that the range was turned into a list for ].
        if (t == 2) t = op_rbrk(ws, stack.data(), &freed, frame, t);
        live = t > 0 ? t : 0;
        return t;
    }
    // Turns row-major dense values into a sparse matrix, skipping zeros and counting rows and
    // columns from 1.
    ValueCell sparse(int64_t r, int64_t k, std::vector<double> dense) {
        std::vector<double> v, ri, ci;
        for (int64_t i = 0; i < r; ++i)
            for (int64_t j = 0; j < k; ++j)
                if (double x = dense[size_t(i * k + j)])
                    v.push_back(x), ri.push_back(double(i + 1)), ci.push_back(double(j + 1));
        SparseMatrix* m = sparseNewReal(uint64_t(r), uint64_t(k));
        EXPECT_EQ(sparseSetTriplets(m, v.size(), v.data(), ri.data(), ci.data(), SPARSE_BASE_ONE), 0);
        EXPECT_EQ(sparseFinalize(m), 0);
        ValueCell c{};
        idxSetSparseResult(&c, m, false);
        return c;
    }
    static std::vector<double> dense(const ValueCell& c) {
        auto* m = static_cast<SparseMatrix*>(c.data);
        std::vector<double> out(m->rows * m->cols);
        EXPECT_EQ(sparseToDense(m, SPARSE_BASE_ONE, nullptr, m->rows, nullptr, m->cols, out.data()), 0);
        return out;
    }
    // Element [r, c] is 3 * (r - 1) + c, so an expected value shows which position it came from.
    ValueCell m33() { return global(mat(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9})); }
};

TEST_F(ExtractTest, MatrixRowsRepeatAndRangesRunBackwards) {
    ValueCell x = m33();
    ASSERT_EQ(rbrk(x, subs({sub({3, 1, 3}), sub({0})})), 1);
    EXPECT_EQ(stack[1].rows, 3);
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{7, 8, 9, 1, 2, 3, 7, 8, 9}));
    releaseCell(stack[1]);
    ASSERT_EQ(rbrk(x, subs({sub({0}), run(3, 1)})), 1);
    // A descending column run reverses each row while the rows keep their order.
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{3, 2, 1, 6, 5, 4, 9, 8, 7}));
    releaseCell(stack[1]);
    ASSERT_EQ(rbrk(x, subs({sub({0}), sub({3, 1, 2})})), 1); // a stretch of two moves as a block
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{3, 1, 2, 6, 4, 5, 9, 7, 8}));
    releaseCell(stack[1]);
    ASSERT_EQ(rbrk(x, subs({run(3, 2), sub({2})})), 1);
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{8, 5}));
    EXPECT_EQ(stack[1].cols, 1);
    releaseCell(stack[1]);
    ASSERT_EQ(rbrk(x, subs({sub({2}), sub({3}), sub({9})})), 1); // third sublist not read: a 1x1 matrix
    EXPECT_EQ(valType(&stack[1]), VT_MAT);
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{6}));
}

TEST_F(ExtractTest, MatrixErrors) {
    ValueCell x = m33();
    // A matrix with several rows and columns needs two indices; one alone gives -3 on either path,
    // even though 2 would be in range.
    EXPECT_EQ(rbrk(x, scalar(2)), -3);                       // fast path
    EXPECT_EQ(rbrk(x, subs({sub({2})})), -3);                // general path
    EXPECT_EQ(rbrk(x, subs({sub({4}), sub({1})})), -58);
    EXPECT_EQ(comma(x, scalar(-1), scalar(1)), -58);
    EXPECT_EQ(comma(x, scalar(1), scalar(4)), -58);
    ValueCell row = global(mat(1, 3, {1, 2, 3}));
    // A row vector accepts a single index, so here 4 fails for its range and not for the number of
    // indices.
    EXPECT_EQ(rbrk(row, subs({sub({4})})), -58);
    EXPECT_EQ(colon(row, 2, 4), -58);
    EXPECT_EQ(colon(x, 1, 2), -3);
    ValueCell unset{};
    // A matrix type with null data and zero dimensions: indexing it is reported with a code of its
    // own.
    unset.flags = VT_MAT | VF_STATIC;
    EXPECT_EQ(rbrk(global(unset), subs({sub({1})})), -152);
    ValueCell proc{};
    // A procedure cell has no elements to select and is refused whatever the index.
    proc.flags = VT_PROC | VF_STATIC;
    proc.rows = 1;
    EXPECT_EQ(rbrk(global(proc), subs({sub({1})})), -458);
}

TEST_F(ExtractTest, ScalarSourceGivesCopiesInTheSelectedShape) {
    ValueCell s = global(scalar(5));
    // A scalar acts as a 1x1 matrix: index 1 may be repeated, here as three columns, but index 2
    // is out of range.
    ASSERT_EQ(rbrk(s, subs({sub({1}), sub({1, 1, 1})})), 1);
    EXPECT_EQ(stack[1].rows, 1);
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{5, 5, 5}));
    releaseCell(stack[1]);
    EXPECT_EQ(rbrk(s, subs({sub({2}), sub({1})})), -58);
    // 0 selects everything and 1 the first element, which are the same thing for a scalar.
    for (double i : {0.0, 1.0}) {
        ASSERT_EQ(rbrk(s, scalar(i)), 1);
        EXPECT_EQ(stack[1].value, 5);
    }
    EXPECT_EQ(rbrk(s, scalar(2)), -58);
    ASSERT_EQ(comma(s, scalar(0), scalar(1)), 1);
    EXPECT_EQ(stack[1].value, 5);
    ASSERT_EQ(colon(s, 1, 1), 1);
    EXPECT_EQ(stack[1].value, 5);
    EXPECT_EQ(colon(s, 1, 2), -58);
}

TEST_F(ExtractTest, FastPathsShareTheWholeValueAndCopyParts) {
    ValueCell x = m33();
    ASSERT_EQ(comma(x, scalar(0), scalar(0)), 1);
    EXPECT_EQ(stack[1].data, var(x).data); // the variable's own value, not owned
    EXPECT_FALSE(valOwnsBlock(&stack[1]));
    ASSERT_EQ(comma(x, scalar(-0.5), scalar(1)), 1); // -0.5 truncates to 0: column 1
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{1, 4, 7}));
    EXPECT_TRUE(valOwnsBlock(&stack[1]));
    releaseCell(stack[1]);
    ASSERT_EQ(comma(x, scalar(2), scalar(0)), 1);
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{4, 5, 6}));
    releaseCell(stack[1]);
    ASSERT_EQ(comma(x, scalar(2), scalar(3)), 1);
    // A single real element sits in the cell's value and has no block, so nothing is released
    // after it.
    EXPECT_EQ(stack[1].flags, VF_SCALAR_STATIC);
    EXPECT_EQ(stack[1].value, 6);
    // The general path gives the same values.
    ASSERT_EQ(comma(x, scalar(2), scalar(0), false), 1);
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{4, 5, 6}));
    releaseCell(stack[1]);

    ValueCell v = global(mat(1, 5, {10, 20, 30, 40, 50}));
    // Index 0 selects the whole vector, so the result shares the variable's block and must not be
    // released.
    ASSERT_EQ(rbrk(v, scalar(0)), 1);
    EXPECT_EQ(stack[1].data, var(v).data);
    // A range whose first bound is the larger runs backwards: elements 4, 3, 2 are 40, 30, 20.
    ASSERT_EQ(colon(v, 4, 2), 1);
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{40, 30, 20}));
    EXPECT_EQ(stack[1].rows, 1);
    releaseCell(stack[1]);
    ASSERT_EQ(colon(v, 2, 4), 1);
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{20, 30, 40}));
}

TEST_F(ExtractTest, ComplexElementsStayComplexMatrices) {
    ValueCell z = global(mat(2, 3, {1, 2, 3, 4, 5, 6}, {-1, -2, -3, -4, -5, -6}));
    ASSERT_EQ(comma(z, scalar(2), scalar(3)), 1);
    // value has room for one double, so a complex element comes back as a 1x1 matrix whose block
    // holds the real and then the imaginary part.
    EXPECT_EQ(stack[1].flags, VT_MAT | VF_COMPLEX);
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{6, -6}));
    releaseCell(stack[1]);
    ASSERT_EQ(rbrk(z, subs({sub({2}), sub({2})})), 1);
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{5, -5}));
    releaseCell(stack[1]);
    ASSERT_EQ(comma(z, scalar(0), scalar(1)), 1);
    EXPECT_TRUE(valIsComplex(&stack[1]));
    // The column's real parts 1 and 4 come first, then its imaginary parts, as in a whole complex
    // matrix.
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{1, 4, -1, -4}));
    releaseCell(stack[1]);
    ValueCell zv = global(mat(1, 3, {1, 2, 3}, {7, 8, 9}));
    ASSERT_EQ(rbrk(zv, scalar(2)), 1);
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{2, 8}));
    releaseCell(stack[1]);
    ASSERT_EQ(colon(zv, 3, 2), 1);
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{3, 2, 9, 8}));
}

TEST_F(ExtractTest, ArraysKeepEveryDimension) {
    // An array's block starts with its orders, here 2, 3, 4, and the 24 elements follow with the
    // last index changing fastest.
    std::vector<double> a{2, 3, 4};
    for (int q = 0; q < 24; ++q) a.push_back(q);
    ValueCell arr{};
    arr.data = malloc(a.size() * 8);
    memcpy(arr.data, a.data(), a.size() * 8);
    // For an array, rows is the number of dimensions, and size counts the orders as well as the
    // elements: 3 + 24 = 27.
    arr.rows = 3;
    arr.size = a.size();
    arr.flags = VT_ARRAY;
    ValueCell x = global(arr);
    ASSERT_EQ(rbrk(x, subs({sub({1}), sub({0}), run(2, 3)})), 1);
    EXPECT_EQ(valType(&stack[1]), VT_ARRAY);
    EXPECT_EQ(stack[1].rows, 3);
    // The result begins with its orders 1, 3, 2. Row j of the first plane starts at 4 * (j - 1),
    // so columns 2 and 3 give 1 2, 5 6 and 9 10.
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{1, 3, 2, 1, 2, 5, 6, 9, 10}));
    releaseCell(stack[1]);
    EXPECT_EQ(rbrk(x, subs({sub({1}), sub({4}), sub({1})})), -58);
    // Four sublists for three dimensions give the count error and not the range error.
    EXPECT_EQ(rbrk(x, subs({sub({1}), sub({1}), sub({1}), sub({1})})), -53);
    EXPECT_EQ(rbrk(x, subs({sub({1}), sub({1})})), -53); // N - 1 sublists need a last order of 1
    EXPECT_EQ(rbrk(x, subs({sub({1})})), -3);

    std::vector<double> b{2, 3, 1, 0, 1, 2, 3, 4, 5};
    ValueCell arr2{};
    arr2.data = malloc(b.size() * 8);
    memcpy(arr2.data, b.data(), b.size() * 8);
    arr2.rows = 3;
    arr2.size = b.size();
    arr2.flags = VT_ARRAY;
    ValueCell y = global(arr2);
    ASSERT_EQ(rbrk(y, subs({sub({2}), sub({3})})), 1);
    // The omitted last index is taken as 1. Element [2, 3, 1] lies at 1 * 3 + 2 = 5, and the
    // result keeps three orders of 1.
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{1, 1, 1, 5}));
}

TEST_F(ExtractTest, SparseSelectionsFollowTheListsRepeatsIncluded) {
    const std::vector<double> d{1, 0, 2, 0, 3, 0, 4, 0, 5};
    ValueCell sp = global(sparse(3, 3, d));
    ASSERT_EQ(rbrk(sp, subs({run(3, 1), sub({0})})), 1);
    EXPECT_EQ(valType(&stack[1]), VT_SPARSEMAT);
    EXPECT_EQ(dense(stack[1]), (std::vector<double>{4, 0, 5, 0, 3, 0, 1, 0, 2}));
    releaseCell(stack[1]);
    // A repeated index selects the row twice, as dense indexing does.
    ValueCell x = global(mat(3, 3, d));
    ASSERT_EQ(rbrk(x, subs({sub({3, 1, 3}), sub({3, 3})})), 1);
    // The dense result for the same lists serves as the expected value, so sparse and dense
    // indexing are held to the same repeats and order.
    const std::vector<double> want = elems(stack[1]);
    releaseCell(stack[1]);
    ASSERT_EQ(rbrk(sp, subs({sub({3, 1, 3}), sub({3, 3})})), 1);
    EXPECT_EQ(dense(stack[1]), want);
    releaseCell(stack[1]);
    // A dense matrix ignores a third sublist; a sparse one refuses it.
    EXPECT_EQ(rbrk(sp, subs({sub({1}), sub({2}), sub({3})})), -53);
    EXPECT_EQ(rbrk(sp, subs({sub({4}), sub({1})})), -58);
    EXPECT_EQ(rbrk(sp, scalar(2)), -3);
    ASSERT_EQ(comma(sp, scalar(0), scalar(0)), 1);
    EXPECT_EQ(stack[1].data, var(sp).data);
    ASSERT_EQ(comma(sp, scalar(3), scalar(0)), 1);
    EXPECT_EQ(dense(stack[1]), (std::vector<double>{4, 0, 5}));
    releaseCell(stack[1]);
    ValueCell spv = global(sparse(1, 3, {0, 7, 8}));
    ASSERT_EQ(rbrk(spv, scalar(0)), 1);
    EXPECT_EQ(stack[1].data, var(spv).data);
    ASSERT_EQ(rbrk(spv, scalar(2)), 1);
    // One selected element stays a 1x1 sparse matrix instead of becoming a scalar.
    EXPECT_EQ(dense(stack[1]), (std::vector<double>{7}));
    releaseCell(stack[1]);
    EXPECT_EQ(rbrk(spv, scalar(4)), -58);
}

TEST_F(ExtractTest, StringArraysAndStrings) {
    ValueCell sa = global(strArray(1, 3, {"a", "", "ccc"}));
    ASSERT_EQ(rbrk(sa, subs({sub({3})})), 1);
    EXPECT_EQ(valType(&stack[1]), VT_STRING);
    // cols counts the terminator, so "ccc" gives 4.
    EXPECT_EQ(stack[1].cols, 4);
    EXPECT_EQ(texts(stack[1]), (std::vector<std::string>{"ccc"}));
    releaseCell(stack[1]);
    ASSERT_EQ(rbrk(sa, subs({sub({2})})), 1); // an empty text: the terminator alone
    EXPECT_EQ(stack[1].cols, 1);
    releaseCell(stack[1]);
    ASSERT_EQ(rbrk(sa, subs({sub({3, 3})})), 1);
    // One selected text becomes a string; two or more stay a string array, even when they are the
    // same text.
    EXPECT_EQ(valType(&stack[1]), VT_STRARRAY);
    EXPECT_EQ(texts(stack[1]), (std::vector<std::string>{"ccc", "ccc"}));
    releaseCell(stack[1]);
    ASSERT_EQ(rbrk(sa, subs({sub({1}), sub({3, 1}), sub({7})})), 1); // rows and columns only
    EXPECT_EQ(texts(stack[1]), (std::vector<std::string>{"ccc", "a"}));
    releaseCell(stack[1]);
    ValueCell m2 = global(strArray(2, 2, {"a", "b", "c", "d"}));
    EXPECT_EQ(rbrk(m2, subs({sub({2})})), -3);

    // A string is indexed as a 1x1 value: index 1 or all gives the whole text and never a
    // character, a repeated 1 gives a string array, and 2 is out of range.
    ValueCell s = global(str("hello"));
    ASSERT_EQ(rbrk(s, subs({sub({1})})), 1);
    EXPECT_EQ(texts(stack[1]), (std::vector<std::string>{"hello"}));
    EXPECT_TRUE(valOwnsBlock(&stack[1]));
    releaseCell(stack[1]);
    ASSERT_EQ(rbrk(s, subs({sub({1, 1})})), 1);
    EXPECT_EQ(texts(stack[1]), (std::vector<std::string>{"hello", "hello"}));
    releaseCell(stack[1]);
    EXPECT_EQ(rbrk(s, subs({sub({2})})), -58);
    ASSERT_EQ(rbrk(s, subs({sub({0}), sub({0})})), 1);
    EXPECT_EQ(texts(stack[1]), (std::vector<std::string>{"hello"}));
}

TEST_F(ExtractTest, StructureSelectionsOwnDeepCopies) {
    // A 1x3 structure of one matrix member.
    const uint64_t m = 1;
    auto* recs = static_cast<StructMember*>(calloc(3, sizeof(StructMember)));
    for (int q = 0; q < 3; ++q) {
        recs[q].type = VT_MAT;
        recs[q].cell = mat(1, 1, {double(q + 1)});
        recs[q].cell.flags |= VF_STATIC;
    }
    ValueCell s{};
    s.data = recs;
    s.rows = 1;
    s.cols = 3;
    s.size = 3 * sizeof(StructMember) / 8;
    // The upper 32 bits of value hold the member count and the lower ones the structure's
    // definition.
    s.value = std::bit_cast<double>((m << 32) | 4u);
    s.flags = VT_OSTRUCT;
    ValueCell ref = global(s);
    ref.flags = (ref.flags & ~VF_TYPE_MASK) | 6;
    ASSERT_EQ(rbrk(ref, subs({sub({0})})), 1);
    auto* got = static_cast<StructMember*>(stack[1].data);
    ASSERT_NE(got, recs);
    EXPECT_NE(got[0].cell.data, recs[0].cell.data); // member data copied too
    // Writing into the result and then reading the source proves that the two share no member
    // data.
    static_cast<double*>(got[0].cell.data)[0] = 99;
    EXPECT_EQ(static_cast<double*>(recs[0].cell.data)[0], 1);
    releaseCell(stack[1]);
    ASSERT_EQ(rbrk(ref, subs({sub({3, 1})})), 1);
    EXPECT_EQ(stack[1].cols, 2);
    got = static_cast<StructMember*>(stack[1].data);
    // The records follow the index list, element 3 before element 1.
    EXPECT_EQ(static_cast<double*>(got[0].cell.data)[0], 3);
    EXPECT_EQ(static_cast<double*>(got[1].cell.data)[0], 1);
    releaseCell(stack[1]);
    EXPECT_EQ(rbrk(ref, subs({sub({4})})), -58);
}

// ---- Dataframes: a selection of fewer columns never keeps the whole source metainfo. ----

struct DataframeTest : ExtractTest {
    // The variable's own metainfo; a result with the same id kept it whole, and one with another
    // id had its metadata derived.
    ColumnMetainfo* source = nullptr;
    ValueCell df(int64_t rows, int64_t cols) {
        source = dfNewMetainfo(ws, cols);
        for (int64_t k = 0; k < cols; ++k) source->columnIds[k] = uint32_t(11 + k);
        std::vector<double> v;
        for (int64_t q = 0; q < rows * cols; ++q) v.push_back(double(q + 1));
        ValueCell c = mat(rows, cols, v);
        c.flags |= VF_METADATA;
        // The matrix refers to its metainfo by id, stored as a double in value.
        c.value = double(source->id);
        source->refCount = 1; // held by the variable
        return c;
    }
    // Expects the metadata mark to be set; a marked cell whose metainfo cannot be found gives an
    // empty list.
    std::vector<uint32_t> ids(const ValueCell& c) {
        EXPECT_TRUE(c.flags & VF_METADATA);
        const ColumnMetainfo* mi = dfFindMetainfo(ws, uint32_t(c.value));
        if (!mi) return {};
        return std::vector<uint32_t>(mi->columnIds, mi->columnIds + mi->columnCount);
    }
};

TEST_F(DataframeTest, ColumnSelectionsDeriveTheSelectedColumnsMetadata) {
    ValueCell x = global(df(2, 3));
    ASSERT_EQ(comma(x, scalar(0), scalar(2)), 1); // x[., 2]: fast path
    EXPECT_EQ(ids(stack[1]), (std::vector<uint32_t>{12}));
    releaseCell(stack[1]);
    ASSERT_EQ(comma(x, scalar(2), scalar(0)), 1); // x[2, .] keeps the whole metainfo
    EXPECT_EQ(uint32_t(stack[1].value), source->id);
    releaseCell(stack[1]);
    ASSERT_EQ(rbrk(x, subs({sub({1, 2}), sub({3, 1})})), 1);
    EXPECT_EQ(ids(stack[1]), (std::vector<uint32_t>{13, 11}));
    // Remembered across the release: the derived metainfo must still be found after the result
    // that used it is gone.
    const uint32_t first = uint32_t(stack[1].value);
    releaseCell(stack[1]);
    ASSERT_EQ(rbrk(x, subs({sub({2}), sub({3, 1})})), 1); // same columns: the cached metainfo
    EXPECT_EQ(uint32_t(stack[1].value), first);
    releaseCell(stack[1]);
    ASSERT_EQ(rbrk(x, subs({sub({0}), sub({1, 2, 3})})), 1); // 1..k in order: all columns
    EXPECT_EQ(uint32_t(stack[1].value), source->id);
    releaseCell(stack[1]);
    ASSERT_EQ(rbrk(x, subs({sub({1}), sub({2, 3}), sub({1})})), 1); // three sublists derive as two
    EXPECT_EQ(ids(stack[1]), (std::vector<uint32_t>{12, 13}));
}

TEST_F(DataframeTest, RowVectorSelectionsDeriveTheirColumns) {
    ValueCell x = global(df(1, 4));
    // With one row, a single sublist selects columns, so 2 and 4 lead to ids 12 and 14.
    ASSERT_EQ(rbrk(x, subs({sub({2, 4})})), 1); // one sublist on a row-vector dataframe
    EXPECT_EQ(ids(stack[1]), (std::vector<uint32_t>{12, 14}));
    releaseCell(stack[1]);
    ASSERT_EQ(colon(x, 2, 4), 1); // x[2:4]
    EXPECT_EQ(ids(stack[1]), (std::vector<uint32_t>{12, 13, 14}));
    releaseCell(stack[1]);
    ASSERT_EQ(rbrk(x, scalar(3)), 1); // x[3]: a 1x1 dataframe of column 3
    // A scalar cell keeps its number in value, where a dataframe keeps its metainfo id, so the
    // element needs a matrix block to carry its metadata.
    EXPECT_EQ(valType(&stack[1]), VT_MAT);
    EXPECT_EQ(ids(stack[1]), (std::vector<uint32_t>{13}));
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{3}));
}

TEST_F(DataframeTest, ScalarElementsFollowThePolicy) {
    ValueCell x = global(df(2, 3));
    ASSERT_EQ(comma(x, scalar(1), scalar(2)), 1);
    // With the policy bit clear, a single element becomes a plain scalar and loses its column
    // metadata.
    EXPECT_EQ(stack[1].flags, VF_SCALAR_STATIC);
    // With this bit set, a single element stays a 1x1 dataframe of its column, both through the
    // comma and through a list given to ].
    ws->policy |= 2;
    ASSERT_EQ(comma(x, scalar(2), scalar(3)), 1);
    EXPECT_EQ(ids(stack[1]), (std::vector<uint32_t>{13}));
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{6}));
    releaseCell(stack[1]);
    ASSERT_EQ(rbrk(x, subs({sub({2}), sub({3})})), 1);
    EXPECT_EQ(ids(stack[1]), (std::vector<uint32_t>{13}));
}

TEST_F(DataframeTest, AMarkWithoutMetainfoIsDropped) {
    ValueCell c = mat(2, 2, {1, 2, 3, 4});
    c.flags |= VF_METADATA;
    c.value = 777; // no such metainfo
    ValueCell x = global(c);
    // The comma and the index list are both tried, since each has to drop the mark instead of
    // passing on an id that leads nowhere.
    ASSERT_EQ(comma(x, scalar(0), scalar(2)), 1);
    EXPECT_FALSE(stack[1].flags & VF_METADATA);
    releaseCell(stack[1]);
    ASSERT_EQ(rbrk(x, subs({sub({1}), sub({2, 1})})), 1);
    EXPECT_FALSE(stack[1].flags & VF_METADATA);
}

} // namespace
