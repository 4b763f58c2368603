// ~ and | in their two-operand and chained forms: dense matrices, strings and scalars as character
// elements, empty operands, complex parts, dataframes, structures and sparse matrices.
#include "idxfixture.h"

#include "values/structdef.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfrecords.h"
#include "files/dataframes/dfservices.h"
#include "indexing/catops.h"
#include "indexing/idxcommon.h"
#include "sparselib/sparsedense.h"
#include "sparselib/sparsetriplets.h"

namespace {

// Joins operands placed on a value stack and checks the result in stack[1] or the negative error
// code. pair drives the two-operand operators and chain the counted instructions, while bothForms
// puts equal operands through both so that their results must agree. A join takes over the
// operands it is given, so bothForms builds a new set for each run, and a test that needs a value
// afterwards passes view(v) and releases v itself. live records the stack top after a join, or 0
// after an error, and releaseAll frees the cells before the next case.
struct ConcatTest : IdxFixture {
    int32_t pair(bool horizontal, ValueCell l, ValueCell r) {
        int32_t t = push({l, r});
        t = horizontal ? op_hcat(ws, stack.data(), &freed, frame, t) : op_vcat(ws, stack.data(), &freed, frame, t);
        live = t > 0 ? t : 0;
        return t;
    }
    int32_t chain(bool horizontal, std::vector<ValueCell> ops) {
        const uint32_t n = uint32_t(ops.size());
        // The instruction reads its operand count from the word at pc, as it would from the code
        // stream.
        const uint32_t* pc = &n;
        int32_t t = push(ops);
        t = horizontal ? op_chainedhcat(ws, stack.data(), &freed, frame, &pc, t)
                       : op_chainedvcat(ws, stack.data(), &freed, frame, &pc, t);
        // The operator must step past its count word whether or not the join succeeds; this check
        // runs before t is looked at, so the error cases are held to it too.
        EXPECT_EQ(pc, &n + 1);
        live = t > 0 ? t : 0;
        return t;
    }
    // Runs a case through both forms: the pairwise operator and the chained instruction.
    template <class Check>
    void bothForms(bool horizontal, std::vector<ValueCell> (*make)(), Check check) {
        // make is a plain function pointer, so the lambdas passed in cannot capture. That is why
        // sparse and structure are static, while dataframe, which needs ws, is not.
        auto a = make();
        int32_t t = pair(horizontal, a[0], a[1]);
        check(t, "pairwise");
        releaseAll(t);
        auto b = make();
        t = chain(horizontal, b);
        check(t, "chained");
        releaseAll(t);
    }
    void releaseAll(int32_t t) {
        // A negative t from a failed join skips the loop, and slot 0 is left alone because
        // operands start at slot 1.
        for (int32_t k = t; k > 0; --k) releaseCell(stack[size_t(k)]);
        live = 0;
    }
    // Builds a sparse cell from row-major dense values: zeros are skipped and the rest become
    // triplets with 1-based indices. With cplx the imaginary part is the negated real part, so
    // sparse(1, 2, {0, 4}, true) stores 4 - 4i at row 1, column 2.
    static ValueCell sparse(int64_t r, int64_t k, std::vector<double> d, bool cplx = false) {
        std::vector<double> v, im, ri, ci;
        for (int64_t i = 0; i < r; ++i)
            for (int64_t j = 0; j < k; ++j)
                if (double x = d[size_t(i * k + j)]) {
                    v.push_back(x), im.push_back(-x);
                    ri.push_back(double(i + 1)), ci.push_back(double(j + 1));
                }
        SparseMatrix* m = cplx ? sparseNewComplex(uint64_t(r), uint64_t(k)) : sparseNewReal(uint64_t(r), uint64_t(k));
        if (cplx) {
            // The complex call takes the real parts followed by the imaginary parts in one array.
            // The count passed is therefore ri.size(), since v is now twice as long as the number
            // of entries.
            v.insert(v.end(), im.begin(), im.end());
            EXPECT_EQ(sparseSetTripletsComplex(m, ri.size(), v.data(), ri.data(), ci.data(), SPARSE_BASE_ONE), 0);
        } else {
            EXPECT_EQ(sparseSetTriplets(m, v.size(), v.data(), ri.data(), ci.data(), SPARSE_BASE_ONE), 0);
        }
        EXPECT_EQ(sparseFinalize(m), 0);
        ValueCell c{};
        idxSetSparseResult(&c, m, cplx);
        return c;
    }
    // Expands the matrix row by row. A complex one needs twice the room, because its whole real
    // block comes before its whole imaginary block.
    static std::vector<double> dense(const ValueCell& c) {
        auto* m = static_cast<SparseMatrix*>(c.data);
        std::vector<double> out(m->rows * m->cols * (valIsComplex(&c) ? 2 : 1));
        if (valIsComplex(&c))
            EXPECT_EQ(sparseToDenseComplex(m, SPARSE_BASE_ONE, nullptr, m->rows, nullptr, m->cols, out.data()), 0);
        else
            EXPECT_EQ(sparseToDense(m, SPARSE_BASE_ONE, nullptr, m->rows, nullptr, m->cols, out.data()), 0);
        return out;
    }
    // A 1 x k structure of definition def with one scalar member per element.
    static ValueCell structure(uint32_t def, std::vector<double> v) {
        // Zeroed memory, so the record fields not set below start as 0.
        auto* recs = static_cast<StructMember*>(calloc(v.size(), sizeof(StructMember)));
        for (size_t q = 0; q < v.size(); ++q) {
            recs[q].type = VT_MAT;
            recs[q].cell = mat(1, 1, {v[q]});
            recs[q].cell.flags |= VF_STATIC;
        }
        ValueCell s{};
        s.data = recs;
        s.rows = 1;
        s.cols = int64_t(v.size());
        // size counts 8-byte words, not bytes or elements.
        s.size = v.size() * sizeof(StructMember) / 8;
        // The bits of value hold two 32-bit numbers: the member count, 1, in the upper half and
        // the definition in the lower. For def 3 the pattern is 0x0000000100000003.
        s.value = std::bit_cast<double>((uint64_t(1) << 32) | def);
        s.flags = VT_OSTRUCT;
        return s;
    }
    static std::vector<double> members(const ValueCell& s) {
        std::vector<double> out;
        auto* recs = static_cast<const StructMember*>(s.data);
        // With one member per element, record q is element q; a structure of more members would
        // need a stride here.
        for (int64_t q = 0; q < s.rows * s.cols; ++q) out.push_back(*static_cast<const double*>(recs[q].cell.data));
        return out;
    }
    // Marks a zero matrix as a dataframe. The columns get ids but no metadata records, which is
    // why names in the dataframe test shows them as "-".
    ValueCell dataframe(std::vector<uint32_t> colIds, int64_t rows = 1) {
        ColumnMetainfo* mi = dfNewMetainfo(ws, int64_t(colIds.size()));
        for (size_t k = 0; k < colIds.size(); ++k) mi->columnIds[k] = colIds[k];
        ValueCell c = mat(rows, int64_t(colIds.size()), {});
        c.flags |= VF_METADATA;
        // The matrix points to its metainfo by id, kept as a double in value; VF_METADATA says
        // that value is to be read that way.
        c.value = double(mi->id);
        return c;
    }
    std::vector<uint32_t> ids(const ValueCell& c) {
        if (!(c.flags & VF_METADATA)) return {};
        const ColumnMetainfo* mi = dfFindMetainfo(ws, uint32_t(c.value));
        // An unknown id gives {999}, so a mark that leads nowhere cannot be mistaken for an
        // unmarked matrix, which gives an empty list.
        if (!mi) return {999};
        return std::vector<uint32_t>(mi->columnIds, mi->columnIds + mi->columnCount);
    }
};

TEST_F(ConcatTest, StringsAndScalarsJoinAsCharacterElements) {
    bothForms(true, [] { return std::vector<ValueCell>{str("ab"), str("cd")}; }, [&](int32_t t, const char* form) {
        ASSERT_EQ(t, 1) << form;
        EXPECT_EQ(stack[1].cols, 2);
        EXPECT_EQ(elems(stack[1]), (std::vector<double>{chars("ab"), chars("cd")})) << form;
    });
    bothForms(true, [] { return std::vector<ValueCell>{str("abcdefghij"), scalar(1)}; }, [&](int32_t t, const char*) {
        ASSERT_EQ(t, 1);
        // One element holds eight characters, so "abcdefghij" is cut after the h.
        EXPECT_EQ(charText(elems(stack[1])[0]), "abcdefgh");
        EXPECT_EQ(elems(stack[1])[1], 1.0);
    });
    bothForms(false, [] { return std::vector<ValueCell>{scalar(3), scalar(4)}; }, [&](int32_t t, const char*) {
        ASSERT_EQ(t, 1);
        EXPECT_EQ(stack[1].rows, 2);
        EXPECT_EQ(elems(stack[1]), (std::vector<double>{3, 4}));
    });
    // A string whose block is the variable's stays untouched.
    ValueCell v = str("xy");
    ValueCell shared = view(v);
    ASSERT_EQ(pair(true, shared, scalar(2)), 1);
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{chars("xy"), 2}));
    EXPECT_STREQ(static_cast<const char*>(v.data), "xy");
    releaseCell(v);
}

TEST_F(ConcatTest, DenseShapesComplexPartsAndEmptyOperands) {
    bothForms(true, [] { return std::vector<ValueCell>{mat(2, 1, {1, 2}), mat(2, 2, {3, 4, 5, 6}, {7, 8, 9, 10})}; },
              [&](int32_t t, const char* form) {
                  ASSERT_EQ(t, 1);
                  EXPECT_TRUE(valIsComplex(&stack[1])) << form;
                  // The real rows are 1 3 4 and 2 5 6. The first operand has no imaginary part, so
                  // zeros stand in for it in the imaginary rows 0 7 8 and 0 9 10.
                  EXPECT_EQ(elems(stack[1]), (std::vector<double>{1, 3, 4, 2, 5, 6, 0, 7, 8, 0, 9, 10})) << form;
              });
    bothForms(false, [] { return std::vector<ValueCell>{mat(1, 2, {1, 2}, {5, 6}), mat(1, 2, {3, 4})}; },
              [&](int32_t t, const char* form) {
                  ASSERT_EQ(t, 1);
                  EXPECT_EQ(elems(stack[1]), (std::vector<double>{1, 2, 3, 4, 5, 6, 0, 0})) << form;
              });
    bothForms(true, [] { return std::vector<ValueCell>{empty(), mat(1, 2, {1, 2})}; }, [&](int32_t t, const char*) {
        ASSERT_EQ(t, 1);
        // An empty operand adds nothing and is not held to the shape rule, on either side.
        EXPECT_EQ(elems(stack[1]), (std::vector<double>{1, 2}));
    });
    bothForms(false, [] { return std::vector<ValueCell>{mat(1, 2, {1, 2}), empty()}; }, [&](int32_t t, const char*) {
        ASSERT_EQ(t, 1);
        EXPECT_EQ(elems(stack[1]), (std::vector<double>{1, 2}));
    });
    bothForms(true, [] { return std::vector<ValueCell>{empty(), empty()}; }, [&](int32_t t, const char* form) {
        ASSERT_EQ(t, 1);
        EXPECT_TRUE(valIsEmpty(&stack[1])) << form;
    });
    // ~ needs equal row counts and | equal column counts: 2 rows against 3 give -47, 3 columns
    // against 2 give -46.
    EXPECT_EQ(pair(true, mat(2, 3, {}), mat(3, 1, {})), -47);
    EXPECT_EQ(pair(false, mat(2, 3, {}), mat(1, 2, {})), -46);
    EXPECT_EQ(chain(true, {mat(2, 3, {}), mat(3, 1, {})}), -47);
    EXPECT_EQ(chain(false, {mat(2, 3, {}), mat(1, 2, {})}), -46);
}

TEST_F(ConcatTest, ChainedRunsJoinOnce) {
    ASSERT_EQ(chain(true, {mat(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}), mat(4, 3, {}), mat(4, 1, {9, 9, 9, 9})}), 1);
    EXPECT_EQ(stack[1].rows, 4);
    EXPECT_EQ(stack[1].cols, 6);
    const auto got = elems(stack[1]);
    // Each result row takes 2, 3 and 1 columns from the operands in turn, so the first row is 1 2,
    // three zeros, 9.
    EXPECT_EQ(std::vector<double>(got.begin(), got.begin() + 6), (std::vector<double>{1, 2, 0, 0, 0, 9}));
    releaseAll(1);
    ASSERT_EQ(chain(true, {str("a"), str("bb"), str("ccc")}), 1);
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{chars("a"), chars("bb"), chars("ccc")}));
    releaseAll(1);
    // A string counts as one element, so one row meets two and the join fails as it would for
    // numbers.
    EXPECT_EQ(chain(true, {str("a"), mat(2, 1, {1, 2})}), -47);
    // Empty operands are passed over at the start and in the middle of a run, and the scalar still
    // joins as a 1x1 matrix.
    ASSERT_EQ(chain(true, {empty(), mat(1, 1, {5}), empty(), scalar(6)}), 1);
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{5, 6}));
    releaseAll(1);
    ASSERT_EQ(chain(false, {mat(1, 2, {1, 2}), empty(), mat(2, 2, {3, 4, 5, 6})}), 1);
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    releaseAll(1);
    ASSERT_EQ(chain(false, {empty(), empty(), empty()}), 1);
    EXPECT_TRUE(valIsEmpty(&stack[1]));
    releaseAll(1);
    ASSERT_EQ(chain(true, {mat(1, 1, {7})}), 1); // a run of one
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{7}));
}

TEST_F(ConcatTest, OperandKindsThatCannotBeJoined) {
    EXPECT_EQ(pair(true, sparse(1, 1, {1}), mat(1, 1, {1})), -165);
    EXPECT_EQ(chain(true, {sparse(1, 1, {1}), mat(1, 1, {1})}), -165);
    EXPECT_EQ(pair(false, strArray(1, 1, {"a"}), mat(1, 1, {1})), -165);
    // Structures join when their definitions agree; definition 1 against 2 is refused both side by
    // side and stacked.
    EXPECT_EQ(pair(true, structure(1, {1}), structure(2, {2})), -508);
    EXPECT_EQ(chain(false, {structure(1, {1}), structure(2, {2})}), -508);
    ValueCell target = mat(1, 1, {1});
    // Marked as a reference, the operand is refused even though its data is an ordinary 1x1
    // matrix.
    target.flags |= VF_REFERENCE | VF_STATIC;
    EXPECT_EQ(pair(true, target, mat(1, 1, {2})), -105);
    EXPECT_EQ(chain(true, {target, mat(1, 1, {2})}), -105);
    free(target.data); // a reference never owns its block
    // One operand on the stack where the operator needs two.
    int32_t t = push({mat(1, 1, {1})});
    EXPECT_EQ(op_hcat(ws, stack.data(), &freed, frame, t), -105);
    // The count word asks for three operands while two are on the stack.
    const uint32_t three = 3;
    const uint32_t* pc = &three;
    t = push({mat(1, 1, {1}), mat(1, 1, {2})});
    EXPECT_EQ(op_chainedvcat(ws, stack.data(), &freed, frame, &pc, t), -105);
}

TEST_F(ConcatTest, DataframeColumnsCarryTheirMetadata) {
    // dataframe ~ plain: the plain columns get generic number records named by position.
    auto names = [&](const ValueCell& c) {
        std::vector<std::string> out;
        for (uint32_t id : ids(c)) {
            const ColumnMetadata* r = dfFindColumnMeta(ws, id);
            out.push_back(r && r->name ? r->name : "-");
        }
        return out;
    };
    ASSERT_EQ(pair(true, dataframe({11, 12}), mat(1, 1, {0})), 1);
    const std::vector<uint32_t> kept = ids(stack[1]);
    EXPECT_EQ(std::vector<uint32_t>(kept.begin(), kept.begin() + 2), (std::vector<uint32_t>{11, 12}));
    // The number in a generic name is the column's place in the result: two dataframe columns come
    // first, so the plain one is X3, not X1.
    EXPECT_EQ(names(stack[1]), (std::vector<std::string>{"-", "-", "X3"}));
    releaseAll(1);
    ASSERT_EQ(pair(true, mat(1, 2, {}), dataframe({11})), 1);
    EXPECT_EQ(ids(stack[1])[2], 11u);
    EXPECT_EQ(names(stack[1]), (std::vector<std::string>{"X1", "X2", "-"}));
    releaseAll(1);
    ASSERT_EQ(chain(true, {dataframe({11, 12}), mat(1, 1, {}), scalar(3)}), 1);
    EXPECT_EQ(names(stack[1]), (std::vector<std::string>{"-", "-", "X3", "X4"}));
    releaseAll(1);
    ValueCell first = dataframe({21, 22});
    const uint32_t firstId = uint32_t(first.value);
    ASSERT_EQ(pair(false, first, dataframe({31, 32})), 1); // | keeps the first operand's metadata
    EXPECT_EQ(uint32_t(stack[1].value), firstId);
    releaseAll(1);
    ASSERT_EQ(chain(false, {mat(1, 2, {}), dataframe({31, 32})}), 1);
    // In a | join the first operand decides. A plain matrix on top leaves the result unmarked,
    // although the dataframe below it has metadata.
    EXPECT_FALSE(stack[1].flags & VF_METADATA);
}

// A metadata mark without a metainfo is reported through the message writer with error 117.
TEST_F(ConcatTest, ChainedInternalErrorGoesThroughTheMessageWriter) {
    ValueCell broken = mat(1, 1, {1});
    broken.flags |= VF_METADATA;
    broken.value = 4242;
    // Standard output is captured to prove that nothing is printed there; the text must arrive in
    // errors instead.
    testing::internal::CaptureStdout();
    const int32_t t = chain(true, {dataframe({11}), broken});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(t, -117);
    EXPECT_EQ(out, "");
    EXPECT_NE(errors.find("internal error"), std::string::npos);
}

TEST_F(ConcatTest, StructuresMoveTheirRecords) {
    bothForms(true, [] { return std::vector<ValueCell>{structure(3, {1, 2}), structure(3, {5})}; },
              [&](int32_t t, const char* form) {
                  ASSERT_EQ(t, 1);
                  EXPECT_EQ(stack[1].cols, 3) << form;
                  EXPECT_EQ(members(stack[1]), (std::vector<double>{1, 2, 5})) << form;
              });
    bothForms(false, [] { return std::vector<ValueCell>{structure(3, {1}), structure(3, {5})}; },
              [&](int32_t t, const char* form) {
                  ASSERT_EQ(t, 1);
                  EXPECT_EQ(stack[1].rows, 2) << form;
                  EXPECT_EQ(members(stack[1]), (std::vector<double>{1, 5})) << form;
              });
    // A variable's structure is deep-copied, so the result can change without touching it.
    ValueCell v = structure(3, {8});
    for (bool horizontal : {true, false}) {
        ASSERT_EQ(pair(horizontal, view(v), view(v)), 1);
        auto* recs = static_cast<StructMember*>(stack[1].data);
        // Different member pointers show that the data was copied and not just the record array.
        // Shared members would be freed with the result while v still uses them.
        EXPECT_NE(recs[0].cell.data, static_cast<StructMember*>(v.data)[0].cell.data);
        releaseAll(1);
        ASSERT_EQ(chain(horizontal, {view(v), view(v), view(v)}), 1);
        // The same variable fills three operands, so each occurrence needs a copy of its own.
        EXPECT_EQ(members(stack[1]), (std::vector<double>{8, 8, 8}));
        releaseAll(1);
    }
    EXPECT_EQ(members(v), (std::vector<double>{8}));
    releaseCell(v);
}

TEST_F(ConcatTest, SparseMatricesStaySparse) {
    bothForms(true, [] { return std::vector<ValueCell>{sparse(2, 1, {1, 0}), sparse(2, 2, {0, 2, 3, 0})}; },
              [&](int32_t t, const char* form) {
                  ASSERT_EQ(t, 1);
                  EXPECT_EQ(valType(&stack[1]), VT_SPARSEMAT);
                  // Row 1 is 1 beside 0 2 and row 2 is 0 beside 3 0.
                  EXPECT_EQ(dense(stack[1]), (std::vector<double>{1, 0, 2, 0, 3, 0})) << form;
              });
    bothForms(false, [] { return std::vector<ValueCell>{sparse(1, 2, {1, 0}), sparse(1, 2, {0, 4}, true)}; },
              [&](int32_t t, const char* form) {
                  ASSERT_EQ(t, 1);
                  EXPECT_TRUE(valIsComplex(&stack[1])) << form;
                  // One complex operand makes the whole result complex: the real block is 1 0 0 4,
                  // and the imaginary block holds zeros for the real operand and then 0 -4.
                  EXPECT_EQ(dense(stack[1]), (std::vector<double>{1, 0, 0, 4, 0, 0, 0, -4})) << form;
              });
    ASSERT_EQ(chain(false, {sparse(1, 2, {1, 0}), sparse(1, 2, {0, 2}), sparse(1, 2, {3, 3})}), 1);
    EXPECT_EQ(dense(stack[1]), (std::vector<double>{1, 0, 0, 2, 3, 3}));
    releaseAll(1);
    bothForms(false, [] { return std::vector<ValueCell>{sparse(1, 2, {1, 0}), sparse(1, 2, {0, 2})}; },
              [&](int32_t t, const char* form) {
                  ASSERT_EQ(t, 1);
                  EXPECT_EQ(dense(stack[1]), (std::vector<double>{1, 0, 0, 2})) << form;
              });
    // Sparse operands obey the same shape rules and give the same codes as dense ones.
    EXPECT_EQ(pair(true, sparse(2, 1, {1, 0}), sparse(1, 1, {1})), -47);
    EXPECT_EQ(chain(false, {sparse(1, 2, {1, 0}), sparse(1, 1, {1})}), -46);
}

} // namespace
