// The string operators: $~ and $| with valToStringArray, $+ and the two comparison families.
#include "idxfixture.h"

#include "indexing/catops.h"

namespace {

// Runs the string operators on a small value stack and checks the cells they leave there. Each
// test pushes a left and a right operand through binary or compare, which hand the top index to
// the operator and return what it returns: the new top, or a negative code on refusal. The result
// is then read from stack[1]. The helpers record the remaining cells in live, and drop must
// release a result that owns a block before the next pair is pushed.
struct StrOpsTest : IdxFixture {
    int32_t binary(int32_t (*op)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, int32_t), ValueCell l,
                   ValueCell r) {
        int32_t t = push({l, r});
        t = op(ws, exec.get(), stack.data(), &freed, t);
        // A negative return leaves no result, so live becomes 0 and a later drop releases nothing.
        live = t > 0 ? t : 0;
        return t;
    }
    int32_t compare(StrRelation rel, bool dot, ValueCell l, ValueCell r) {
        int32_t t = push({l, r});
        t = strCompareOp(ws, exec.get(), stack.data(), &freed, t, rel, dot);
        live = t > 0 ? t : 0;
        return t;
    }
    // The stored length counts the terminator: "ab" gives 3 and an empty text gives 1.
    std::vector<int64_t> lengths(const ValueCell& c) {
        std::vector<int64_t> out;
        for (int64_t q = 0; q < c.rows * c.cols; ++q) out.push_back(int64_t(valStrArrayEntries(&c)[q].length));
        return out;
    }
    void drop() {
        // Cells are numbered from 1, so the loop stops before index 0.
        for (int32_t k = live; k > 0; --k) releaseCell(stack[size_t(k)]);
        live = 0;
    }
};

TEST_F(StrOpsTest, StringArrayJoins) {
    // Side by side the row counts must agree: 2 against 1 is refused with 47. Stacked, the same
    // operands share one column and give 2 + 1 rows.
    EXPECT_EQ(binary(op_hcatstrarray, strArray(2, 1, {"a", "b"}), str("x")), -47);
    ASSERT_EQ(binary(op_vcatstrarray, strArray(2, 1, {"a", "b"}), str("x")), 1);
    EXPECT_EQ(stack[1].rows, 3);
    EXPECT_EQ(texts(stack[1]), (std::vector<std::string>{"a", "b", "x"}));
    drop();
    ASSERT_EQ(binary(op_hcatstrarray, strArray(1, 2, {"p", "q"}), mat(1, 1, {chars("ab")})), 1);
    EXPECT_EQ(texts(stack[1]), (std::vector<std::string>{"p", "q", "ab"}));
    EXPECT_EQ(lengths(stack[1]).back(), 3);
    drop();
    ASSERT_EQ(binary(op_hcatstrarray, mat(1, 2, {chars("abcdefgh"), 1.0}), str("z")), 1);
    EXPECT_EQ(lengths(stack[1]), (std::vector<int64_t>{9, 1, 2})); // 8 characters; 1.0 holds none
    drop();
    // The test keeps ownership of sa and pushes only views of it, so one block can serve several
    // joins. The joins with an empty operand return that very block, not a copy, which is why the
    // data pointers are compared and no drop follows them.
    ValueCell sa = strArray(1, 2, {"k", "l"});
    ASSERT_EQ(binary(op_hcatstrarray, view(sa), empty()), 1); // an empty right leaves the left
    EXPECT_EQ(stack[1].data, sa.data);
    ASSERT_EQ(binary(op_vcatstrarray, empty(), view(sa)), 1); // an empty left gives the right
    EXPECT_EQ(stack[1].data, sa.data);
    ASSERT_EQ(binary(op_vcatstrarray, view(sa), view(sa)), 1);
    EXPECT_EQ(texts(stack[1]), (std::vector<std::string>{"k", "l", "k", "l"}));
    // "k" and "l" take two characters each with their terminators, so the second half's offsets
    // are raised by 4.
    EXPECT_EQ(valStrArrayEntries(&stack[1])[2].offset, 4u); // moved by the first half's characters
    drop();
    releaseCell(sa);
    EXPECT_EQ(binary(op_hcatstrarray, str("a"), mat(1, 1, {1}, {1})), 1);
    drop();
    ValueCell s{};
    s.flags = VT_OSTRUCT;
    EXPECT_EQ(binary(op_vcatstrarray, str("a"), s), -165);
}

TEST_F(StrOpsTest, ToStringArrayConvertsInPlace) {
    ValueCell c = mat(2, 1, {chars("hi"), chars("there")});
    // Unlike the operators, the conversion returns 0 on success and 1 on failure, with the error
    // number found only in the message.
    ASSERT_EQ(valToStringArray(ws, exec.get(), &c), 0);
    EXPECT_EQ(c.flags, VT_STRARRAY);
    EXPECT_EQ(texts(c), (std::vector<std::string>{"hi", "there"}));
    // The size counts 8-byte units, rounded up: 32 bytes besides the text, 3 for "hi" and 6 for
    // "there" make 41, hence 6 units.
    EXPECT_EQ(c.size, (32 + 3 + 6 + 7) / 8u);
    releaseCell(c);
    ValueCell sp{};
    sp.flags = VT_SPARSEMAT;
    EXPECT_EQ(valToStringArray(ws, exec.get(), &sp), 1);
    EXPECT_NE(errors.find("71"), std::string::npos);
}

TEST_F(StrOpsTest, StringAddition) {
    ASSERT_EQ(binary(op_stradd, str("abc"), str("de")), 1);
    EXPECT_EQ(valType(&stack[1]), VT_STRING);
    // The column count of a string includes its terminator: 3 + 2 + 1.
    EXPECT_EQ(stack[1].cols, 6);
    EXPECT_EQ(texts(stack[1]), (std::vector<std::string>{"abcde"}));
    drop();
    // With a scalar on the left the result stays a scalar whose characters are packed into its 8
    // bytes. Of the ten characters "abcdefghij" the last two are lost, and a left side that is
    // already full takes nothing from the right.
    ASSERT_EQ(binary(op_stradd, scalar(chars("abcdef")), str("ghij")), 1);
    EXPECT_EQ(charText(stack[1].value), "abcdefgh");
    ASSERT_EQ(binary(op_stradd, scalar(chars("12345678")), str("x")), 1);
    EXPECT_EQ(charText(stack[1].value), "12345678");
    // A column of 2 and a row of 3 broadcast to 2x3, stored row by row.
    ASSERT_EQ(binary(op_stradd, strArray(2, 1, {"a", "b"}), strArray(1, 3, {"x", "y", "z"})), 1);
    EXPECT_EQ(texts(stack[1]), (std::vector<std::string>{"ax", "ay", "az", "bx", "by", "bz"}));
    drop();
    // Row counts 2 and 3 cannot broadcast, as neither is 1. The return is a plain -1 because error
    // 36 has already been reported.
    EXPECT_EQ(binary(op_stradd, strArray(2, 2, {"a", "b", "c", "d"}), strArray(3, 1, {"x", "y", "z"})), -1);
    EXPECT_NE(errors.find("36"), std::string::npos);
    ASSERT_EQ(binary(op_stradd, str("s"), mat(2, 1, {chars("1"), chars("2")})), 1);
    EXPECT_EQ(texts(stack[1]), (std::vector<std::string>{"s1", "s2"}));
    drop();
    // A 1x1 result collapses to a plain string, where the 2x1 operand above gave a string array.
    ASSERT_EQ(binary(op_stradd, str("s"), mat(1, 1, {chars("q")})), 1);
    EXPECT_EQ(valType(&stack[1]), VT_STRING);
    EXPECT_EQ(texts(stack[1]), (std::vector<std::string>{"sq"}));
    drop();
    // A matrix on the left keeps its element form even against a string array, so each sum is
    // again cut at 8 characters.
    ASSERT_EQ(binary(op_stradd, mat(1, 2, {chars("abcdef"), chars("x")}), strArray(1, 2, {"ghij", "y"})), 1);
    EXPECT_EQ(charText(elems(stack[1])[0]), "abcdefgh");
    EXPECT_EQ(charText(elems(stack[1])[1]), "xy");
    drop();
    ValueCell sp{};
    sp.flags = VT_SPARSEMAT;
    sp.flags |= VF_STATIC;
    sp.data = &sp; // never read: refused by type
    EXPECT_EQ(binary(op_stradd, str("a"), sp), -71);
}

// The result is a single 1 or 0 for the whole operand pair. Ne is therefore not the negation of
// Eq: {"a", "b"} against {"a", "c"} gives 0 for both.
TEST_F(StrOpsTest, TheDollarFamilyNeedsEveryPair) {
    struct Case {
        const char* name;
        StrRelation rel;
        ValueCell l, r;
        double want;
    } cases[] = {
        {"equal arrays", StrRelation::Eq, strArray(2, 1, {"a", "b"}), strArray(2, 1, {"a", "b"}), 1},
        {"equal arrays differ nowhere", StrRelation::Ne, strArray(2, 1, {"a", "b"}), strArray(2, 1, {"a", "b"}), 0},
        {"one differs: not all equal", StrRelation::Eq, strArray(2, 1, {"a", "b"}), strArray(2, 1, {"a", "c"}), 0},
        {"one differs: not all different", StrRelation::Ne, strArray(2, 1, {"a", "b"}), strArray(2, 1, {"a", "c"}), 0},
        {"a prefix is smaller", StrRelation::Lt, str("ab"), str("abc"), 1},
        {"abc before abd", StrRelation::Lt, str("abc"), str("abd"), 1},
        {"upper case first", StrRelation::Lt, str("Z"), str("a"), 1},
        {"equal texts are <=", StrRelation::Le, str("ab"), str("ab"), 1},
        {"element equals string", StrRelation::Eq, mat(1, 1, {chars("ab")}), str("ab"), 1},
        {"element shorter than string", StrRelation::Eq, mat(1, 1, {chars("ab")}), str("abc"), 0},
        {"8 characters before 9", StrRelation::Lt, mat(1, 1, {chars("abcdefgh")}), str("abcdefghi"), 1},
        {"8 characters equal", StrRelation::Eq, mat(1, 1, {chars("abcdefgh")}), str("abcdefgh"), 1},
        {"scalars by bytes: 1 above 2", StrRelation::Lt, scalar(1), scalar(2), 0},
        {"scalars by bytes: 2 below 1", StrRelation::Lt, scalar(2), scalar(1), 1},
        {"greater", StrRelation::Gt, str("b"), str("a"), 1},
        {"greater or equal", StrRelation::Ge, str("a"), str("a"), 1},
    };
    for (auto& k : cases) {
        ASSERT_EQ(compare(k.rel, false, k.l, k.r), 1) << k.name;
        // The answer sits in the cell itself, so the loop needs no drop between cases.
        EXPECT_EQ(stack[1].flags, VF_SCALAR_STATIC) << k.name;
        // Scalars compare as raw bytes from the lowest address. On a little-endian machine 1.0
        // ends in F0 3F and 2.0 in 00 40, so the first differing byte puts 1 above 2.
        EXPECT_EQ(stack[1].value, k.want) << k.name;
    }
    // Here the mismatch comes back as the code itself, -36, while the dot family returns -1 for
    // the same shapes.
    EXPECT_EQ(compare(StrRelation::Eq, false, strArray(2, 2, {"a", "b", "c", "d"}), strArray(3, 1, {"a", "b", "c"})),
              -36);
    ValueCell s{};
    s.flags = VT_OSTRUCT;
    EXPECT_EQ(compare(StrRelation::Eq, false, s, str("a")), -165);
}

TEST_F(StrOpsTest, TheDotFamilyComparesEachPair) {
    ASSERT_EQ(compare(StrRelation::Eq, true, strArray(2, 1, {"a", "b"}), strArray(2, 1, {"a", "b"})), 1);
    EXPECT_EQ(stack[1].flags, VT_MAT);
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{1, 1}));
    drop();
    // The single right row is matched against both left rows: a=a, b=b, c against a fails, b=b.
    ASSERT_EQ(compare(StrRelation::Eq, true, strArray(2, 2, {"a", "b", "c", "b"}), strArray(1, 2, {"a", "b"})), 1);
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{1, 1, 0, 1}));
    drop();
    EXPECT_EQ(compare(StrRelation::Eq, true, strArray(2, 2, {"a", "b", "c", "d"}), strArray(3, 1, {"a", "b", "c"})),
              -1); // 36 reported by the broadcast rule itself
    EXPECT_NE(errors.find("36"), std::string::npos);
    // A 0/1 result goes into the left's block when it owns one of the result's size.
    ValueCell l = mat(1, 3, {chars("x"), chars("y"), chars("z")});
    // The address is taken before the call, because the operator may reuse or release the left
    // block.
    void* block = l.data;
    ASSERT_EQ(compare(StrRelation::Ne, true, l, str("y")), 1);
    EXPECT_EQ(stack[1].data, block);
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{1, 0, 1}));
    drop();
    ASSERT_EQ(compare(StrRelation::Le, true, scalar(chars("a")), strArray(1, 2, {"a", "b"})), 1);
    EXPECT_EQ(elems(stack[1]), (std::vector<double>{1, 1}));
    drop();
    ValueCell target = str("a");
    // The flag is the sole difference from an ordinary string, so the refusal with 105 comes from
    // being a reference and not from the text.
    target.flags |= VF_REFERENCE;
    EXPECT_EQ(compare(StrRelation::Eq, true, target, str("a")), -105);
    free(target.data); // a reference never owns its block
}

} // namespace
