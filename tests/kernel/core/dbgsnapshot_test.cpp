// The call-chain snapshot, variable lookup, structure member paths and pointers, local positions.
#include <bit>
#include <string>

#include "values/structdef.h"
#include "core/structvalue.h"
#include "core/dbgsnapshot.h"
#include "debugfixture.h"

namespace {

using Snapshot = DebugTest;

// A rows x cols structure array whose members are scalars: member k of element e holds e * 10 + k.
// The member block is exactly as long as the array needs.
ValueCell structArray(int64_t rows, int64_t cols, std::initializer_list<const char*> names) {
    const uint64_t count = names.size();
    const uint64_t records = count * uint64_t(rows * cols);
    // The zero fill also ends each name, since strncpy below copies at most one byte less than the
    // field. Records lie element by element: with the members t and u, u of element 1 is record 1
    // * 2 + 1 = 3.
    auto* m = static_cast<StructMember*>(calloc(records, sizeof(StructMember)));
    for (uint64_t e = 0; e < uint64_t(rows * cols); ++e) {
        uint64_t k = 0;
        for (const char* n : names) {
            StructMember& r = m[e * count + k];
            r.type = VT_SCALAR;
            strncpy(r.name, n, sizeof r.name - 1);
            r.cell.flags = VF_SCALAR_STATIC;
            r.cell.value = double(e * 10 + k);
            ++k;
        }
    }
    ValueCell c{};
    c.flags = VT_OSTRUCT;
    // A structure cell keeps its member count in the high 32 bits of the value field's bit
    // pattern, not as a number; member() reads it back from there.
    c.value = std::bit_cast<double>(count << 32);
    c.rows = rows;
    c.cols = cols;
    // The size is counted in units of 8 bytes, as for a matrix of doubles, and not in records.
    c.size = records * (sizeof(StructMember) / 8);
    c.data = m;
    return c;
}

// Both indices count from 0 and neither is checked, so a caller must stay inside the array. The
// result points into the structure's own block and is valid until that is freed.
StructMember* member(ValueCell& s, uint64_t element, uint64_t k) {
    const uint64_t count = dblHighWord(s.value);
    return static_cast<StructMember*>(s.data) + element * count + k;
}

// Turns member k of every element into a copy of the given structure (the outer value owns them).
void nest(Workspace* ws, ValueCell& outer, uint64_t k, int64_t rows, int64_t cols,
          std::initializer_list<const char*> names) {
    // Each element gets a block of its own. Were one block shared, freeing the outer structure
    // would release it once per element.
    for (uint64_t e = 0; e < uint64_t(outer.rows * outer.cols); ++e) {
        StructMember* m = member(outer, e, k);
        m->type = VT_OSTRUCT;
        m->cell = structArray(rows, cols, names);
        m->cell.flags |= VF_STATIC;
    }
    (void)ws;
}

// Builds a structure pointer: the kind goes in the high 32 bits of the value field and the target
// in rows. For kind 1 the target is the offset of a symbol's value, for kind 2 an index into the
// value stack.
ValueCell pointerTo(uint32_t kind, int64_t target) {
    ValueCell p{};
    p.flags = VT_POSTRUCT | VF_STATIC;
    p.value = std::bit_cast<double>(uint64_t(kind) << 32);
    p.rows = target;
    return p;
}

} // namespace

TEST_F(Snapshot, MemberPathsSelectTheElementAndMemberAndStayInsideTheArray) {
    // Indices in a path count from 1 and elements from 0, so s[2] is element 1 and s[3,1] element
    // 2. An index of 0 or one that is no number selects the first. Member names match in either
    // case, and an index after a scalar member is ignored. The two huge indices are there for
    // overflow: one does not fit 64 bits, the other is 2 to the power 62 and would wrap once
    // scaled to a byte offset.
    ValueCell s = structArray(3, 1, {"t", "u"});
    struct Case {
        const char* path;
        int64_t element; // -1: no member
        int32_t k;
        int32_t scalar;
    } cases[] = {
        {"s[2].t", 1, 0, 1},    {"s[0,0].t", 0, 0, 1}, {"s", -1, 0, 0},        {"s.T", 0, 0, 1},
        {"s[3,1].U", 2, 1, 1},  {"s[2].t[1,3]", 1, 0, 1}, {"s[ 2 ].u", 1, 1, 1}, {"s[x].t", 0, 0, 1},
        {"s[2].nosuch", -1, 0, 0}, {"s.", -1, 0, 0},
        // Indices typed in the debugger outside the 3 x 1 array.
        {"s[4].t", -1, 0, 0},   {"s[1,2].t", -1, 0, 0}, {"s[-1].t", -1, 0, 0}, {"s[2,-1].t", -1, 0, 0},
        {"s[99999999999999999999].t", -1, 0, 0}, {"s[4611686018427387904,1].t", -1, 0, 0},
    };
    for (const Case& c : cases) {
        // Starts at a value that no case expects, so the check below proves that the call wrote
        // it.
        int32_t scalar = 7;
        ValueCell* r = dbgResolveMemberPath(c.path, &s, &scalar);
        if (c.element < 0) {
            EXPECT_EQ(r, nullptr) << c.path;
            continue;
        }
        // Compares addresses: the result must be the member's own cell inside the array, not a
        // copy of it.
        EXPECT_EQ(r, &member(s, uint64_t(c.element), uint64_t(c.k))->cell) << c.path;
        EXPECT_EQ(scalar, c.scalar) << c.path;
    }
    // A member name longer than any is copied with bounds and found nowhere.
    const std::string longPath = "s." + std::string(500, 'u');
    EXPECT_EQ(dbgResolveMemberPath(longPath.c_str(), &s, nullptr), nullptr);
    EXPECT_NE(dbgResolveMemberPath("s.t", &s, nullptr), nullptr); // scalarMember may be null
    // A shallow copy that shares the member block of s. Its records are still there, so the null
    // result must come from the row count; only s is freed.
    ValueCell empty = s;
    empty.rows = 0;
    EXPECT_EQ(dbgResolveMemberPath("s.t", &empty, nullptr), nullptr);
    structValueFree(&ws, &s);
}

TEST_F(Snapshot, MemberPathsDescendIntoStructureMembers) {
    ValueCell s = structArray(1, 1, {"k", "t"});
    // Member 1, t, becomes a 1x3 structure array, while k stays a scalar.
    nest(&ws, s, 1, 1, 3, {"u", "v"});
    ValueCell& t = member(s, 0, 1)->cell;
    int32_t scalar = 0;
    EXPECT_EQ(dbgResolveMemberPath("s.t.u", &s, &scalar), &member(t, 0, 0)->cell);
    EXPECT_EQ(scalar, 1);
    // Column 3 of the single row is element 2, and V matches v, which is member 1.
    EXPECT_EQ(dbgResolveMemberPath("s.t[1,3].V", &s, nullptr), &member(t, 2, 1)->cell);
    // At the first level a failed step gives null. Once a structure member has been reached, a
    // path that ends or fails there gives that structure instead.
    EXPECT_EQ(dbgResolveMemberPath("s.t", &s, nullptr), &t);       // no member of t named
    EXPECT_EQ(dbgResolveMemberPath("s.t[1,4].u", &s, nullptr), &t); // outside t: t itself
    EXPECT_EQ(dbgResolveMemberPath("s.t.w", &s, nullptr), &t);
    structValueFree(&ws, &s);
}

TEST_F(Snapshot, StructurePointersAreFollowedWhenTheirTargetExists) {
    // The last argument of 1 adds the name when it is absent, so the entry exists before its
    // offset is used as a target.
    const int64_t g = symLookup(&ws, "s", 1);
    ValueCell* global = &symValueByOffset(&ws, g)->cell;
    struct Case {
        ValueCell p;
        ValueCell* want;
    } cases[] = {
        {pointerTo(1, g), global},
        {pointerTo(2, 5), &stack[5]},
        {pointerTo(1, g + 1), nullptr},                          // not an entry's offset
        {pointerTo(1, int64_t(kTableSize) * SYM_VALUE_BYTES), nullptr}, // beyond the table
        {pointerTo(2, kStackSize + 12), nullptr},                // beyond the value stack
        {pointerTo(2, -1), nullptr},
        {pointerTo(3, 0), nullptr},                              // no such kind
    };
    for (Case& c : cases) {
        ValueCell* r = dbgDerefStructPointer(&c.p, &ws, stack.data());
        // A null in the table means that the pointer cannot be followed; the call then hands back
        // the pointer's own cell, never null.
        EXPECT_EQ(r, c.want ? c.want : &c.p) << c.p.rows;
    }
    // A cell that is not a structure pointer also comes back as it is, so a caller need not test
    // the type first.
    ValueCell m = scalarCell(1);
    EXPECT_EQ(dbgDerefStructPointer(&m, &ws, stack.data()), &m);
}

TEST_F(Snapshot, LookupFollowsAGlobalPointerThenTheMember) {
    SymbolValue* s = symValueByOffset(&ws, symLookup(&ws, "s", 1));
    s->kind = VT_OSTRUCT;
    s->cell = structArray(2, 1, {"t", "u"});
    s->cell.flags |= VF_STATIC;
    SymbolValue* p = symValueByOffset(&ws, symLookup(&ws, "p", 1));
    p->kind = VT_POSTRUCT;
    // p holds only the offset of s, not its members, so freeing s at the end is enough.
    p->cell = pointerTo(1, symLookup(&ws, "s", 0));

    // No procedure is active in a fresh state, so the snapshot has level 0 alone and names are
    // looked up among the globals.
    freshState();
    CallStackSnapshot* snap = dbgCallStackSnapshot(&ws, state.get(), stack.data());
    ASSERT_NE(snap, nullptr);
    int32_t scalar = 0;
    // p is followed to s first, and the member is then looked up there; without an index the first
    // element is taken.
    EXPECT_EQ(dbgLookupVariable(snap, 0, "p.t", &scalar), &member(s->cell, 0, 0)->cell);
    EXPECT_EQ(scalar, 1);
    EXPECT_EQ(dbgLookupVariable(snap, 0, "S[2].u", nullptr), &member(s->cell, 1, 1)->cell);
    EXPECT_EQ(dbgLookupVariable(snap, 0, "s", &scalar), &s->cell);
    // The flag is set back to 0 when the whole variable is named, so a value left from an earlier
    // lookup does not survive.
    EXPECT_EQ(scalar, 0);
    EXPECT_EQ(dbgLookupVariable(snap, 0, "s[3].t", nullptr), &s->cell); // outside: the structure
    EXPECT_EQ(dbgLookupVariable(snap, 0, "nosuch", nullptr), nullptr);
    EXPECT_EQ(dbgLookupVariable(snap, 1, "s", nullptr), nullptr); // no such level
    // At 3002 characters the expression finds nothing at all, not even the structure that s[3].t
    // falls back to.
    const std::string longExpr = "s." + std::string(3000, 't');
    EXPECT_EQ(dbgLookupVariable(snap, 0, longExpr.c_str(), nullptr), nullptr);
    dbgCallStackFree(snap);
    dbgCallStackFree(nullptr);
    structValueFree(&ws, &s->cell);
}

TEST_F(Snapshot, LevelsOfADepthTwoRun) {
    // Runs while g, called by f, is active, so the state and stack are those of a live call chain.
    // Levels count from the main program at 0 up to the innermost call.
    hook = [this](VmContext& c) {
        CallStackSnapshot* snap = dbgCallStackSnapshot(c.ws, c.state, c.stack);
        ASSERT_NE(snap, nullptr);
        ASSERT_EQ(snap->levelCount, 3);
        const CallStackLevel* l = snap->levels;
        EXPECT_STREQ(l[0].name, "main");
        EXPECT_STREQ(l[0].file, "/src/main.ovs");
        EXPECT_EQ(l[0].line, 5);
        ASSERT_EQ(l[0].localCount, 2);
        EXPECT_STREQ(l[0].localNames[0], "f");
        EXPECT_STREQ(l[0].localNames[1], "g");
        // The main program has no call frame; the names listed for it are globals, here the two
        // procedures.
        EXPECT_EQ(l[0].frame, nullptr);

        EXPECT_STREQ(l[1].name, "f");
        EXPECT_STREQ(l[1].file, "/src/lib.ovs");
        EXPECT_EQ(l[1].line, 20);
        EXPECT_EQ(l[1].argCount, 1);
        EXPECT_EQ(l[1].returnCount, 0);
        ASSERT_EQ(l[1].localCount, 2);
        EXPECT_STREQ(l[1].argNames[0], "a");
        EXPECT_STREQ(l[1].localNames[1], "c");
        // A frame is saved when its procedure calls another, so f's frame is in savedFrame[2],
        // while g, still running, has the current one.
        EXPECT_EQ(l[1].frame, c.state->savedFrame[2]);

        EXPECT_STREQ(l[2].name, "g");
        EXPECT_EQ(l[2].line, 31);
        EXPECT_EQ(l[2].argCount + l[2].localCount, 0);
        EXPECT_EQ(l[2].frame, c.state->frame);

        ValueCell* a = dbgLookupVariable(snap, 1, "A", nullptr);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->value, 2.5);
        ValueCell* s = dbgLookupVariable(snap, 1, "c", nullptr);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(valType(s), VT_STRING);
        // The lookup does not go on to the caller: g has no variables, so the a of f is not found
        // from level 2. Level 3 does not exist.
        EXPECT_EQ(dbgLookupVariable(snap, 2, "a", nullptr), nullptr);
        EXPECT_EQ(dbgLookupVariable(snap, 3, "a", nullptr), nullptr);
        dbgCallStackFree(snap);

        CallFrame* f = c.state->savedFrame[2];
        // Arguments and locals share one numbering from 1, arguments first: a is 1, b is 2 and c
        // is 3. Adding the index to argBase gives the stack cell, so argBase is the slot just
        // before the first argument.
        EXPECT_EQ(dbgLocalIndex(c.ws, c.state, f, "b"), 2);
        EXPECT_EQ(dbgLocalIndex(c.ws, c.state, f, "C"), 3);
        EXPECT_EQ(dbgLocalIndex(c.ws, c.state, f, "zz"), -1);
        EXPECT_EQ(dbgLocalIndex(c.ws, c.state, c.state->frame, "a"), -1);
        EXPECT_EQ(c.stack[f->argBase + dbgLocalIndex(c.ws, c.state, f, "a")].value, 2.5);
        EXPECT_EQ(dbgLocalCell(c.ws, c.state, f, c.stack, "A"), &c.stack[f->argBase + 1]);
        EXPECT_EQ(dbgLocalCell(c.ws, c.state, f, c.stack, "zz"), nullptr);
        EXPECT_EQ(dbgLocalCell(c.ws, c.state, f, nullptr, "a"), nullptr); // no stack to look in
    };
    CodeAsm a;
    depthTwoProgram(a);
    int32_t status;
    // The checks in the hook happen inside this call; the status then shows that taking a snapshot
    // did not disturb the run.
    runMain(a, &status);
    EXPECT_EQ(status, VM_STATUS_DONE);
    freshState();
    EXPECT_EQ(dbgLocalIndex(&ws, state.get(), state->frame, "a"), -1); // no call active
}
