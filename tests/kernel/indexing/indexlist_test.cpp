// Index lists: the word layouts the handlers build, space and colon joins, the comma, and the
// errors of the index operand rule.
#include "idxfixture.h"

#include "core/opcodes.h"
#include "indexing/idxcommon.h"
#include "indexing/idxops.h"

namespace {

// Checks index lists word by word as the operators build, join and extend them. A list starts with
// its total word count and its number of sublists; a sublist holds its length, kind, number of
// pieces, number of selected indices and largest index, then the pieces. A plain piece is one
// word, while a run takes four: mark, start, the first value past the end, and step. Operators
// take operands from the top of the stack and return the new top, or a negated error code. Joins
// leave their list in the lower cell, so tests chain them by refilling the cell above.
constexpr int64_t P = IDX_KIND_PLAIN, R = IDX_KIND_RUNS, A = IDX_KIND_ALL, M = IDX_RUN_MARK;

struct IndexListTest : IdxFixture {
    // The selection of sublist k, runs expanded.
    static std::vector<int64_t> selection(const ValueCell& list, int64_t k, int64_t extent = 0) {
        // The extent matters only for a sublist of kind A, which stores no indices of its own; the
        // default 0 suits the other kinds.
        IdxCursor c = idxCursor(idxSublist(static_cast<const int64_t*>(list.data), k), extent);
        std::vector<int64_t> out;
        int64_t i;
        while (idxNext(c, &i)) out.push_back(i);
        return out;
    }
    // Consistency of a list: word 0, sublist lengths, counts and largest index.
    static void expectConsistent(const ValueCell& list) {
        const auto* b = static_cast<const int64_t*>(list.data);
        int64_t at = IDX_HDR_WORDS;
        for (int64_t k = 0; k < b[1]; ++k) {
            const int64_t* s = b + at;
            // An all sublist has no fixed selection to compare, so only its length takes part,
            // through the running offset.
            if (s[1] != A) {
                auto sel = selection(list, k);
                EXPECT_EQ(int64_t(sel.size()), s[IDX_SUB_COUNT]);
                // The largest index is not always the last one: 1:5:2 ends at 2 but must record 5.
                // The sublist must select at least one index, or there is no maximum to read.
                EXPECT_EQ(*std::max_element(sel.begin(), sel.end()), s[IDX_SUB_MAX]);
            }
            at += s[0];
        }
        EXPECT_EQ(at, b[0]);
        // The block may have room beyond the words in use, so its size is only an upper bound.
        EXPECT_LE(uint64_t(b[0]), list.size);
    }
};

TEST_F(IndexListTest, OperandRuleBuildsTheSingleAllAndVectorLayouts) {
    // The operand rule truncates: 3.9 selects index 3, giving one piece, one index and largest
    // index 3.
    ValueCell c = scalar(3.9);
    ASSERT_EQ(idxOperandToList(ws, &c), 0);
    EXPECT_EQ(words(c), (std::vector<int64_t>{8, 1, 6, P, 1, 1, 3, 3}));
    EXPECT_EQ(valType(&c), VT_IND);
    EXPECT_TRUE(valOwnsBlock(&c));
    valRelease(ws, &c);

    c = scalar(-0.5); // truncates to 0: all
    ASSERT_EQ(idxOperandToList(ws, &c), 0);
    auto w = words(c);
    ASSERT_EQ(w.size(), 7u);
    EXPECT_EQ(w[1], 1);
    EXPECT_EQ(w[2], 5);
    EXPECT_EQ(w[3], A);
    valRelease(ws, &c);

    // A matrix is read as a flat vector in storage order, and each element is truncated, so 2.9
    // becomes 2. The total 11 is two header words plus a sublist of 9: five words of its own and
    // four indices.
    c = mat(2, 2, {4, 2.9, 1, 7});
    ASSERT_EQ(idxOperandToList(ws, &c), 0);
    EXPECT_EQ(words(c), (std::vector<int64_t>{11, 1, 9, P, 4, 4, 7, 4, 2, 1, 7}));
    valRelease(ws, &c);
}

// Lists the handlers build are read the same way by indexed assignment's selection reader.
TEST_F(IndexListTest, AssignmentReaderSeesTheSameSelections) {
    const uint32_t next = 0;
    const uint32_t* pc = &next;
    int32_t t = push({scalar(2), scalar(9)}); // 2 9:7:8
    t = op_space(ws, stack.data(), &freed, frame, t);
    stack[2] = scalar(7);
    // Only the last piece, 9, becomes a run, giving 2 9 8 7; the next colon turns back from 7 and
    // adds 8.
    t = op_colonop(ws, stack.data(), &freed, frame, 2, &pc);
    stack[2] = scalar(8);
    t = op_colonop(ws, stack.data(), &freed, frame, 2, &pc);
    ValueCell ref{};
    ref.flags = VF_OWNERSHIP | VF_INDEXED | 6;
    // The list has to move up before cell 1 is overwritten, because the comma expects the
    // reference below its index operands.
    stack[2] = stack[1];
    stack[1] = ref;
    stack[3] = scalar(0);
    t = op_commaop(ws, stack.data(), &freed, frame, 3, &pc);
    ASSERT_EQ(t, 2);
    const ValueCell& list = stack[2];
    ASSERT_EQ(ixDimensions(&list), 2);
    IxSelection sel;
    ASSERT_EQ(ixSelect(ixBlock(&list, 0), 10, sel), 0);
    std::vector<int64_t> got;
    // The assignment reader yields zero-based positions, while list words count from 1.
    for (int64_t p : sel) got.push_back(p + 1);
    EXPECT_EQ(got, selection(list, 0));
    EXPECT_EQ(got, (std::vector<int64_t>{2, 9, 8, 7, 8}));
    ASSERT_EQ(ixSelect(ixBlock(&list, 1), 4, sel), 0);
    EXPECT_TRUE(sel.all);
    live = t;
}

// The operand rule returns positive error codes, unlike the operators, which return them negated.
// Zero means all only as a lone index; inside a vector it is refused.
TEST_F(IndexListTest, OperandRuleRefusals) {
    struct Case {
        const char* name;
        ValueCell cell;
        int32_t err;
    } cases[] = {
        {"negative lone index", scalar(-1), 58},
        {"missing value", scalar(missingValue()), 58},
        {"infinity", scalar(HUGE_VAL), 58},
        {"zero inside a vector", mat(1, 2, {1, 0}), 58},
        {"NaN inside a vector", mat(1, 2, {1, std::nan("")}), 58},
        {"a string", str("ab"), 165},
    };
    for (auto& k : cases) {
        EXPECT_EQ(idxOperandToList(ws, &k.cell), k.err) << k.name;
        // A refused operand is still the caller's to release.
        valRelease(ws, &k.cell);
    }
}

TEST_F(IndexListTest, SpaceJoinsRoundedIndicesIntoThePairAndAppends) {
    // The space join rounds where the operand rule truncates: 2.9 gives 3 here. The second join
    // then appends to the existing list and keeps the repeated 3, so the count is 3 while the
    // largest index stays 3.
    int32_t t = push({scalar(2.9), scalar(1)});
    t = op_space(ws, stack.data(), &freed, frame, t);
    ASSERT_EQ(t, 1);
    EXPECT_EQ(words(stack[1]), (std::vector<int64_t>{9, 1, 7, P, 2, 2, 3, 3, 1}));
    stack[2] = scalar(2.5); // rounded half away from zero
    t = op_space(ws, stack.data(), &freed, frame, 2);
    ASSERT_EQ(t, 1);
    EXPECT_EQ(words(stack[1]), (std::vector<int64_t>{10, 1, 8, P, 3, 3, 3, 3, 1, 3}));
    live = t;
}

// A joined index must be at least 1 after rounding, on either side, so zero does not mean all
// here. An assignment target as right operand, or fewer than two cells on the stack, gives -105.
TEST_F(IndexListTest, SpaceRefusals) {
    struct Case {
        const char* name;
        ValueCell left, right;
        int32_t result;
    } cases[] = {
        {"zero", scalar(1), scalar(0), -58},
        {"0.4 rounds to 0", scalar(0.4), scalar(2), -58},
        {"a 1x2 matrix", scalar(1), mat(1, 2, {1, 2}), -71},
        {"a complex element", scalar(1), mat(1, 1, {1}, {1}), -71},
    };
    for (auto& k : cases) {
        int32_t t = push({k.left, k.right});
        EXPECT_EQ(op_space(ws, stack.data(), &freed, frame, t), k.result) << k.name;
    }
    ValueCell target = scalar(1);
    target.flags |= VF_REFERENCE;
    int32_t t = push({scalar(1), target});
    EXPECT_EQ(op_space(ws, stack.data(), &freed, frame, t), -105);
    // Cell 2 still holds the previous target; only the top index of 1 tells the operator that an
    // operand is missing.
    t = push({scalar(1)});
    EXPECT_EQ(op_space(ws, stack.data(), &freed, frame, t), -105);
}

TEST_F(IndexListTest, ColonMakesRangesAndExtendsTheLastPiece) {
    const uint32_t next = 0; // no RBRK follows
    const uint32_t* pc = &next;
    int32_t t = push({scalar(7), scalar(4)});
    t = op_colonop(ws, stack.data(), &freed, frame, t, &pc);
    ASSERT_EQ(t, 1);
    // 7:4 is stored as start 7, stop 3 and step -1. The stop is one step past the last member, so
    // the run yields 7 6 5 4: one piece, four indices, largest 7.
    EXPECT_EQ(words(stack[1]), (std::vector<int64_t>{11, 1, 9, R, 1, 4, 7, M, 7, 3, -1}));
    // push() overwrites cells without freeing them, so the list has to be released before the next
    // case.
    releaseCell(stack[1]);

    t = push({scalar(3), scalar(3)}); // a:a is the single index
    t = op_colonop(ws, stack.data(), &freed, frame, t, &pc);
    EXPECT_EQ(words(stack[1]), (std::vector<int64_t>{8, 1, 6, P, 1, 1, 3, 3}));
    releaseCell(stack[1]);

    t = push({scalar(2), scalar(9)}); // 2 9:7
    t = op_space(ws, stack.data(), &freed, frame, t);
    stack[2] = scalar(7);
    t = op_colonop(ws, stack.data(), &freed, frame, 2, &pc);
    ASSERT_EQ(t, 1);
    // The plain 2 stays in front and 9 turns into a run that stops before 6. One run is enough to
    // make the whole sublist kind R; two pieces select four indices.
    EXPECT_EQ(words(stack[1]), (std::vector<int64_t>{12, 1, 10, R, 2, 4, 9, 2, M, 9, 6, -1}));
    EXPECT_EQ(selection(stack[1], 0), (std::vector<int64_t>{2, 9, 8, 7}));
    live = t;
}

// a:b:c: the left list ends in a run; the colon continues from the run's last member instead of
// reading the run's step word as an index.
TEST_F(IndexListTest, ColonAfterARunExtendsTheRun) {
    const uint32_t next = 0;
    const uint32_t* pc = &next;
    // The joining member is not repeated: 1:3:5 has a single 3, and 1:3:3 adds nothing. The
    // direction may turn, as in 1:5:2, which climbs to 5 and then comes down to 2.
    struct Case {
        double a, b, c;
        std::vector<int64_t> sel;
    } cases[] = {
        {1, 3, 5, {1, 2, 3, 4, 5}},
        {1, 5, 2, {1, 2, 3, 4, 5, 4, 3, 2}},
        {6, 4, 1, {6, 5, 4, 3, 2, 1}},
        {1, 3, 3, {1, 2, 3}},
    };
    for (auto& k : cases) {
        int32_t t = push({scalar(k.a), scalar(k.b)});
        t = op_colonop(ws, stack.data(), &freed, frame, t, &pc);
        stack[2] = scalar(k.c);
        t = op_colonop(ws, stack.data(), &freed, frame, 2, &pc);
        ASSERT_EQ(t, 1);
        EXPECT_EQ(selection(stack[1], 0), k.sel) << k.a << ":" << k.b << ":" << k.c;
        expectConsistent(stack[1]);
        releaseCell(stack[1]);
    }
}

// Both ends must be scalars with an index of at least 1. The end 0.5 is refused, although the
// space join would round it up to 1.
TEST_F(IndexListTest, ColonRefusals) {
    const uint32_t next = 0;
    const uint32_t* pc = &next;
    struct Case {
        const char* name;
        ValueCell g, c;
        int32_t result;
    } cases[] = {
        {"end not scalar", scalar(1), mat(1, 2, {1, 2}), -41},
        {"start not scalar", mat(1, 2, {1, 2}), scalar(3), -41},
        {"end zero", scalar(1), scalar(0.5), -58},
        {"start negative", scalar(-2), scalar(3), -58},
    };
    for (auto& k : cases) {
        int32_t t = push({k.g, k.c});
        EXPECT_EQ(op_colonop(ws, stack.data(), &freed, frame, t, &pc), k.result) << k.name;
    }
}

TEST_F(IndexListTest, CommaAppendsSublistsInWrittenOrder) {
    const uint32_t next = 0;
    const uint32_t* pc = &next;
    ValueCell ref{};
    ref.flags = VF_OWNERSHIP | VF_INDEXED | 6;
    int32_t t = push({ref, scalar(1), scalar(0)});
    // With two plain operands the comma starts a list in cell 2 and leaves the reference in cell
    // 1. The 13 words are the header of 2, the single index of 6 and the all sublist of 5.
    t = op_commaop(ws, stack.data(), &freed, frame, t, &pc);
    ASSERT_EQ(t, 2);
    auto w = words(stack[2]);
    ASSERT_EQ(w.size(), 2u + 6 + 5);
    EXPECT_EQ(std::vector<int64_t>(w.begin(), w.begin() + 8), (std::vector<int64_t>{13, 2, 6, P, 1, 1, 1, 1}));
    EXPECT_EQ(w[8], 5);
    EXPECT_EQ(w[9], A);
    // Now cell 2 already holds a list, so the comma appends one sublist of 7 words: the total goes
    // from 13 to 20 and the first two sublists keep their place.
    stack[3] = mat(1, 2, {4, 2});
    t = op_commaop(ws, stack.data(), &freed, frame, 3, &pc); // a[1, ., 4 2]
    ASSERT_EQ(t, 2);
    w = words(stack[2]);
    EXPECT_EQ(w[0], 20);
    EXPECT_EQ(w[1], 3);
    EXPECT_EQ(std::vector<int64_t>(w.begin() + 13, w.end()), (std::vector<int64_t>{7, P, 2, 2, 4, 4, 2}));
    live = t;
}

TEST_F(IndexListTest, StructureFormsBuildListsWithoutFetching) {
    // No reference lies below the operands in these forms, so the finished list ends up in cell 1
    // and not in cell 2.
    int32_t t = push({scalar(2)});
    ASSERT_EQ(op_sirbrk(ws, stack.data(), &freed, frame, t), 1);
    EXPECT_EQ(words(stack[1]), (std::vector<int64_t>{8, 1, 6, P, 1, 1, 2, 2}));
    releaseCell(stack[1]);
    ValueCell arr{};
    auto* d = static_cast<double*>(malloc(4 * 8));
    // The block holds the orders first and the elements after them: rows counts the two orders,
    // and size covers all four doubles.
    d[0] = 1, d[1] = 2, d[2] = 3, d[3] = 1; // orders 1 x 2: one index plane
    arr.data = d;
    arr.rows = 2;
    arr.size = 4;
    arr.flags = VT_ARRAY;
    t = push({arr, scalar(1)});
    // The null code pointer shows that this form must build its list without looking at the next
    // opcode. The array plane gives the sublist 3 1 and the scalar gives the second, in 2 + 7 + 6
    // = 15 words.
    t = op_sicommaop(ws, stack.data(), &freed, frame, t, nullptr);
    ASSERT_EQ(t, 1);
    EXPECT_EQ(words(stack[1]), (std::vector<int64_t>{15, 2, 7, P, 2, 2, 3, 3, 1, 6, P, 1, 1, 1, 1}));
    live = t;
}

// The pushed zero is what the operand rule reads as all. The full-stack check must follow the
// workspace's stackSize, since the vector itself has 12 spare cells.
TEST_F(IndexListTest, DotPushesZeroAndRefusesAFullStack) {
    ASSERT_EQ(op_dot(ws, stack.data(), &freed, frame, 0), 1);
    EXPECT_EQ(stack[1].flags, VF_SCALAR_STATIC);
    EXPECT_EQ(stack[1].value, 0.0);
    EXPECT_EQ(op_dot(ws, stack.data(), &freed, frame, kStack), -31);
}

TEST_F(IndexListTest, RbrkOnATargetLeavesTheListForAssignment) {
    ValueCell target{};
    // VF_REFERENCE marks the cell as an assignment target, so the bracket must return a top of 2,
    // with target and list both kept, instead of fetching an element.
    target.flags = VF_OWNERSHIP | VF_INDEXED | VF_REFERENCE | 6;
    // One scalar index: the list stays in its cell and lays out as the single-index list.
    int32_t t = push({target, scalar(2.5)});
    EXPECT_EQ(op_rbrk(ws, stack.data(), &freed, frame, t), 2);
    ASSERT_TRUE(idxIsCellList(&stack[2]));
    // The in-cell form has no block to read, so its words are written into this buffer; one index
    // fills 8 of them. The scalar 2.5 is truncated to 2.
    int64_t b[IDX_CELL_MAX_WORDS];
    ValueCell laidOut;
    idxCellListWords(&stack[2], b, &laidOut);
    EXPECT_EQ(words(laidOut), (std::vector<int64_t>{8, 1, 6, P, 1, 1, 2, 2}));
    // A vector of indexes builds its list block.
    t = push({target, mat(1, 2, {3, 1})});
    EXPECT_EQ(op_rbrk(ws, stack.data(), &freed, frame, t), 2);
    EXPECT_EQ(words(stack[2]), (std::vector<int64_t>{9, 1, 7, P, 2, 2, 3, 3, 1}));
    live = 2;
}

TEST_F(IndexListTest, CommaBeforeRbrkOnATargetKeepsBothIndexesInTheCell) {
    ValueCell target{};
    target.flags = VF_OWNERSHIP | VF_INDEXED | VF_REFERENCE | 7;
    // The comma looks at the next opcode: finding RBRK it finishes both steps itself and moves pc
    // past it, so the bracket must not be run again.
    const uint32_t code[] = {OPC_RBRK, OPC_AUTOSTOP};
    const uint32_t* pc = code;
    int32_t t = push({target, scalar(2), scalar(3)});
    EXPECT_EQ(op_commaop(ws, stack.data(), &freed, frame, t, &pc), 2);
    EXPECT_EQ(pc, code + 1); // the RBRK is done
    ASSERT_TRUE(idxIsCellList(&stack[2]));
    int64_t b[IDX_CELL_MAX_WORDS];
    ValueCell laidOut;
    idxCellListWords(&stack[2], b, &laidOut);
    // Each index gets its own single-index sublist, in written order: 2 + 6 + 6 = 14 words.
    EXPECT_EQ(words(laidOut), (std::vector<int64_t>{14, 2, 6, P, 1, 1, 2, 2, 6, P, 1, 1, 3, 3}));
    live = 2;
}

TEST_F(IndexListTest, RbrkOnAnUnknownReferenceIsAnInternalError) {
    ValueCell ref{};
    // Without VF_REFERENCE the bracket has to fetch through the reference, and type 30 is one it
    // cannot fetch from.
    ref.flags = VF_OWNERSHIP | VF_INDEXED | 30;
    int32_t t = push({ref, mat(1, 2, {1, 2})});
    EXPECT_EQ(op_rbrk(ws, stack.data(), &freed, frame, t), -100);
    // The message arrives through the fixture's onError; a substring search allows other text
    // around it.
    EXPECT_NE(errors.find("Internal executer error 202"), std::string::npos);
}

} // namespace
