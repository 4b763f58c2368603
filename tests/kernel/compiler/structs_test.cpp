// Structure definitions and values, the struct statement and member paths in expressions.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/compsession.h"
#include "values/structdef.h"
#include "core/structtable.h"
#include "core/structcopy.h"
#include "core/structvalue.h"
#include "compiler/symdeclare.h"
#include "complisting.h"
#include "values/freedblocks.h"
#include "core/symbols.h"

namespace {

// Compiles struct statements and inspects what they leave in the workspace: definitions in a
// table, and values whose cell points to an array of members. Each member has a cell of its own,
// so a structure within a structure is another such array one level down, and copying and freeing
// have to follow that chain. The later tests check the statement's errors and printed definitions,
// and the code made for member paths, which names members by their position in the definition.
const StructMember* members(const ValueCell* c) { return static_cast<const StructMember*>(c->data); }

// A negative offset means that the name is unknown, which becomes null here. It gives the whole
// symbol entry, needed where a test looks at the kind or replaces the cell.
SymbolValue* globalValue(CompSession& s, const char* name) {
    int64_t off = compSymbolFind(s.session(), name);
    return off < 0 ? nullptr : compSymbolValue(s.session(), off);
}

// All fields start at zero, so a name shorter than STRUCT_NAME_LEN stays terminated although
// strncpy stops at the limit.
StructMemberDef member(int32_t type, const char* name, int32_t structIndex = 0) {
    StructMemberDef d{};
    d.type = type;
    d.structIndex = structIndex;
    strncpy(d.name, name, STRUCT_NAME_LEN);
    return d;
}

std::string stringOf(const ValueCell& c) { return std::string(static_cast<const char*>(c.data)); }

} // namespace

// Declaring an instance fills it at once, during the compile. No run is needed before its members
// can be read.
TEST(StructValues, NewInstanceHoldsTheDefaultOfEveryMemberKind) {
    CompSession s;
    ASSERT_EQ(s.compileText("struct Q { scalar v; }; struct P { scalar a; string s; struct Q inner; matrix m; "
                            "string array sa; array ar; sparse matrix sp }; struct P x;"),
              0);
    const ValueCell* x = s.global("x");
    ASSERT_TRUE(x && x->data);
    EXPECT_EQ(x->flags, 0x8013u);
    EXPECT_EQ(x->rows, 1);
    EXPECT_EQ(x->cols, 1);
    // The value field of a structure is not a number but two words: the index of the definition
    // below and the member count above. Q is 0 and P is 1, and P has 7 members.
    EXPECT_EQ(dblLowWord(x->value), 1u); // P is the second definition
    EXPECT_EQ(dblHighWord(x->value), 7u);
    // The size counts 11 units for each member, 77 for the 7 members of P.
    EXPECT_EQ(x->size, 7u * 11u);
    const StructMember* m = members(x);
    EXPECT_EQ(m[0].type, VT_SCALAR);
    EXPECT_STREQ(m[0].name, "a");
    EXPECT_EQ(m[0].cell.value, 0.0);
    // A scalar lives in the value field and has no block, so data is null for it alone among the
    // kinds tested for data here.
    EXPECT_EQ(m[0].cell.data, nullptr);
    EXPECT_EQ(m[1].cell.flags, 0x800Du);
    EXPECT_EQ(stringOf(m[1].cell), "");
    const ValueCell& inner = m[2].cell;
    EXPECT_EQ(inner.flags, 0x8013u);
    EXPECT_EQ(dblLowWord(inner.value), 0u);
    // The inner structure gets its own member array straight away, so a path such as x.inner.v
    // leads somewhere without an assignment first.
    ASSERT_TRUE(inner.data);
    EXPECT_EQ(members(&inner)[0].type, VT_SCALAR);
    EXPECT_EQ(members(&inner)[0].cell.value, 0.0);
    EXPECT_EQ(m[3].cell.flags, 0xC006u);
    // The default element is a NaN, which is unequal even to itself, so the bits are compared
    // instead of the values.
    EXPECT_EQ(std::bit_cast<uint64_t>(*static_cast<const double*>(m[3].cell.data)), 0x7fffffff0000ffffull);
    EXPECT_EQ(m[4].cell.flags, 0x800Fu);
    EXPECT_EQ(m[4].cell.size, 3u);
    EXPECT_EQ(static_cast<const uint64_t*>(m[4].cell.data)[1], 1u); // one byte: the terminator
    EXPECT_EQ(m[5].cell.flags, 0x8011u);
    EXPECT_EQ(m[5].cell.rows, 1);
    EXPECT_EQ(m[5].cell.cols, 0);
    EXPECT_EQ(static_cast<const double*>(m[5].cell.data)[0], 1.0);
    EXPECT_EQ(m[6].cell.flags, 0xC026u);
}

// The copy has to be deep at both levels: the matrix and string of P, and the matrix inside the
// nested q.
TEST(StructValues, PrivateCopySurvivesFreeingTheSource) {
    CompSession s;
    ASSERT_EQ(s.compileText("struct Q { matrix w; }; struct P { matrix m; string t; struct Q q; }; struct P x; "
                            "x.m = 5; x.t = \"abc\"; x.q.w = 7;"),
              0);
    ASSERT_EQ(s.run(), 0) << s.output;
    SymbolValue* v = globalValue(s, "x");
    ASSERT_TRUE(v && v->cell.data);
    // This copies the cell alone, so both cells point to the same members until structValueDup
    // gives copy a block of its own.
    ValueCell copy = v->cell;
    ASSERT_EQ(structValueDup(s.ws, &copy), 0);
    EXPECT_NE(copy.data, v->cell.data);
    EXPECT_EQ(copy.flags & VF_OWNERSHIP, 0u); // the copy owns its block
    // The source is freed before the copy is read. Anything still shared between them would be
    // gone by the checks below.
    structValueFree(s.ws, &v->cell);
    EXPECT_EQ(v->cell.data, nullptr);
    const StructMember* m = members(&copy);
    EXPECT_EQ(*static_cast<const double*>(m[0].cell.data), 5.0);
    EXPECT_EQ(stringOf(m[1].cell), "abc");
    EXPECT_EQ(*static_cast<const double*>(members(&m[2].cell)[0].cell.data), 7.0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(m[i].cell.flags & VF_STATIC) << i;
    // No symbol holds the copy, so the test has to free it.
    structValueFree(s.ws, &copy);
}

TEST(StructValues, FreeOnceFreesASharedMemberBlockOnce) {
    CompSession s;
    ASSERT_EQ(s.compileText("struct P { matrix m; string t; }; struct P x; x.m = 5;"), 0);
    ASSERT_EQ(s.run(), 0) << s.output;
    SymbolValue* v = globalValue(s, "x");
    ASSERT_TRUE(v && v->cell.data);
    ValueCell a = v->cell, b = v->cell; // two cells over one member block
    // The symbol gives up the block, which now belongs to a and b; otherwise the session could
    // free it a second time.
    v->cell.data = nullptr;
    FreedBlockSet* set = nullptr;
    ASSERT_EQ(freedBlockSetCreate(&set), 0);
    // The set remembers the blocks already freed and is handed on to the next call, which is how
    // the second call recognises the block of b.
    EXPECT_EQ(structValueFreeOnce(s.ws, &set, set, &a), 0);
    EXPECT_EQ(structValueFreeOnce(s.ws, &set, set, &b), 0); // already in the set: nothing freed again
    EXPECT_EQ(a.data, nullptr);
    freedBlockSetDestroy(&set);
}

// Adding a name that exists does not replace the definition but compares with it: 0 when they
// agree, 465 for another member count, 466 for another type, 467 for another member name. The type
// name is compared without regard to case, member names with it.
TEST(StructDefs, AddVerifiesAgainstTheLiveDefinition) {
    CompSession s;
    const StructMemberDef live[] = {member(VT_MAT, "x"), member(VT_STRING, "name")};
    ASSERT_EQ(structDefAdd(s.ws, "pt", 2, live), 0);
    struct Case {
        const char* what;
        const char* type;
        std::vector<StructMemberDef> members;
        int32_t result;
    } cases[] = {
        {"identical", "pt", {member(VT_MAT, "x"), member(VT_STRING, "name")}, 0},
        {"type name in another case", "PT", {member(VT_MAT, "x"), member(VT_STRING, "name")}, 0},
        {"member name in another case", "pt", {member(VT_MAT, "x"), member(VT_STRING, "Name")}, 467},
        {"one member fewer", "pt", {member(VT_MAT, "x")}, 465},
        {"another member type", "pt", {member(VT_MAT, "x"), member(VT_STRARRAY, "name")}, 466},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(structDefAdd(s.ws, c.type, int32_t(c.members.size()), c.members.data()), c.result) << c.what;
        EXPECT_EQ(s.ws->structDefs.count, 1) << c.what; // never a second definition of pt
    }
    ASSERT_EQ(structDefAdd(s.ws, "other", 1, live), 0);
    // The index is the position in the table, and struct values store it to find their definition.
    EXPECT_EQ(s.ws->structDefs.defs[1].index, 1);
    EXPECT_EQ(structDefFind(&s.ws->structDefs, "OTHER"), 1);
    // The lookup ignores case, unlike the comparison in structDefAdd: NAME finds name at position
    // 1. A missing member gives -1, as 0 is a valid position.
    EXPECT_EQ(structMemberFind(&s.ws->structDefs.defs[0], "NAME"), 1);
    EXPECT_EQ(structMemberFind(&s.ws->structDefs.defs[0], "nosuch"), -1);
}

TEST(StructDefs, PublishCopiesTheLiveTable) {
    CompSession s;
    structDefsPublish(s.ws, &s.ws->structDefs); // an empty live table
    EXPECT_EQ(s.ws->publishedStructDefs.count, 0);
    ASSERT_EQ(s.compileText("struct P { matrix m; scalar k; };"), 0); // a compile publishes at its end
    const StructDefTable& pub = s.ws->publishedStructDefs;
    ASSERT_EQ(pub.count, 1);
    EXPECT_STREQ(pub.defs[0].name, "P");
    // The member arrays are copied as well, so the published table does not depend on the arrays
    // of the live one.
    EXPECT_NE(pub.defs[0].members, s.ws->structDefs.defs[0].members);
    EXPECT_STREQ(pub.defs[0].members[1].name, "k");
}

// The statement is stricter than structDefAdd: defining A twice gives 505 even when both
// definitions are the same. The limit is 1024 members, tested on both sides, and x and X count as
// the same member.
TEST(StructStatement, DefinitionErrors) {
    auto membersText = [](int n) {
        std::string t = "struct Big {";
        for (int i = 0; i < n; ++i) t += " scalar m" + std::to_string(i) + ";";
        return t + " };";
    };
    struct Case {
        const char* what;
        std::string text;
        std::vector<int32_t> errors;
    } cases[] = {
        {"the same definition twice", "struct A { matrix x; string s }; struct A { matrix x; string s };", {505}},
        {"1,024 members", membersText(1024), {}},
        {"1,025 members", membersText(1025), {509}},
        {"members differing in case", "struct A { matrix x; matrix X; };", {510}},
        {"unknown member kind", "struct A { vector x; };", {8}},
        {"no member name", "struct A { matrix ; };", {8}},
        {"member of an undefined type", "struct A { struct B b; };", {507}},
        {"undefined type declared", "struct A a;", {507}},
        {"pointer to an undefined type", "struct A *p { matrix x; };", {507}},
        {"definition inside a procedure", "proc f; struct A { matrix x; }; endp;", {468}},
        {"no type name", "struct { matrix x; };", {8}},
        {"text after the instance", "struct A { matrix x; } a, b;", {8}},
        {"another type for a global", "struct A { matrix x; }; struct B { matrix y; }; struct A v; struct B v;", {505}},
    };
    for (const Case& c : cases) {
        // A new session for each row, since definitions left by one row would change the errors of
        // the next.
        CompSession s;
        s.compileText(c.text.c_str());
        EXPECT_EQ(s.errorNumbers(), c.errors) << c.what;
    }
}

TEST(StructStatement, DeclaresInstancesAndPointers) {
    CompSession s;
    // An instance can be declared again with the same type, as a is here, and instances and
    // pointers can share one statement.
    ASSERT_EQ(s.compileText("struct P { scalar v; } q; struct P a, *b, c; struct P a;"), 0);
    for (const char* name : {"q", "a", "c"}) {
        const ValueCell* v = s.global(name);
        ASSERT_TRUE(v) << name;
        EXPECT_EQ(valType(v), VT_OSTRUCT) << name;
        EXPECT_NE(v->data, nullptr) << name;
    }
    const SymbolValue* b = globalValue(s, "b");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->kind, VT_POSTRUCT);
    // The compiler may set marks about the use of a symbol in the same field, so they are masked
    // out before the comparison.
    EXPECT_EQ(b->cell.flags & ~(SYMF_REFERENCED | SYMF_LIBRARY_VAR | SYMF_MARK_200 | SYMF_USED_VAR), 0x8017u);
    EXPECT_EQ(b->cell.rows, 0);
    EXPECT_EQ(b->cell.data, nullptr);
    // A pointer has no members yet but already knows its type: the low word is 0, the index of P.
    EXPECT_EQ(dblLowWord(b->cell.value), 0u);
    // A matrix of that name is no structure: the redefinition message, the matrix kept.
    s.resetProgram();
    ASSERT_EQ(s.compileText("m = 1;"), 0);
    EXPECT_NE(s.compileText("struct P m;"), 0);
    EXPECT_EQ(globalValue(s, "m")->kind, VT_MAT);
    EXPECT_NE(s.errorFileText().find("redefinition of matrix 'm' being declared as structure"), std::string::npos)
        << s.errorFileText();
}

TEST(StructStatement, ListingIsExact) {
    CompSession s;
    {
        // Stands before the compile because struct -l prints while the text is compiled.
        CompileOutput out;
        ASSERT_EQ(s.compileText("struct -l;"), 0);
        EXPECT_EQ(CompileOutput::text, ""); // an empty table prints nothing
    }
    s.resetProgram();
    ASSERT_EQ(s.compileText("struct Q { scalar v; }; struct P { matrix m; string s; string array sa; scalar x; "
                            "array ar; struct Q q; sparse matrix sp; };"),
              0);
    struct Case {
        const char* text;
        std::string output;
    } cases[] = {
        {"struct -l;", "\nstruct Q {\n    scalar v;\n};\n\nstruct P {\n    matrix m;\n    string s;\n"
                       "    string array sa;\n    scalar x;\n    array ar;\n    struct Q q;\n    sparse matrix sp;\n};\n\n"},
        {"struct -l Q;", "\nstruct Q {\n    scalar v;\n};\n\n"},
        {"struct -l q;", "\n"}, // the name's case matters
    };
    for (const Case& c : cases) {
        CompileOutput out;
        // Clears the program between rows; the definitions compiled above stay and are what the
        // rows print.
        s.resetProgram();
        ASSERT_EQ(s.compileText(c.text), 0) << c.text;
        EXPECT_EQ(CompileOutput::text, c.output) << c.text;
    }
}

// The steps operand gives the number of steps and then the member positions. s.inner.a is 2 1 1:
// two steps, inner at position 1 of P, then a at position 1 of Q. An index before the path is
// pushed first and appears as [] among the steps. A path that ends in a structure gets an OSTRUCT
// word, one that ends in a matrix or scalar member an OSTRUCTELEM word.
TEST(StructPaths, ListingsOfMemberReferences) {
    CompSession s;
    ASSERT_EQ(s.compileText("struct Q { scalar x; matrix a; }; struct P { matrix a; struct Q inner; }; "
                            "struct P s, *p;"),
              0);
    struct Case {
        const char* text;
        const char* listing;
    } cases[] = {
        {"y = s.a[2];", "MAT+OP_TARGET y; OSTRUCTELEM+OP_INDEXED s steps 1 0; INTSCAL 2; RBRK; ASSIGN"},
        {"y = s[2].a;", "MAT+OP_TARGET y; INTSCAL 2; SIRBRK; DRIXOSTRUCTELEM s brackets 1 steps 2 [] 0; ASSIGN"},
        {"y = s.inner.x;", "MAT+OP_TARGET y; OSTRUCTELEM s steps 2 1 0; ASSIGN"},
        {"y = s.inner;", "MAT+OP_TARGET y; OSTRUCT s steps 1 1; ASSIGN"},
        {"y = s[2].inner;", "MAT+OP_TARGET y; INTSCAL 2; SIRBRK; DRIXOSTRUCT s brackets 1 steps 2 [] 1; ASSIGN"},
        {"y = s[3];", "MAT+OP_TARGET y; OSTRUCT+OP_INDEXED s steps 0; INTSCAL 3; RBRK; ASSIGN"},
        {"y = p->a;", "MAT+OP_TARGET y; PROSTRUCTELEM p steps 1 0; ASSIGN"},
        {"y = p[1]->a;", "MAT+OP_TARGET y; INTSCAL 1; SIRBRK; PRDRIXOSTRUCTELEM p brackets 1 steps 2 [] 0; ASSIGN"},
        {"y = p[1].inner.x;",
         "MAT+OP_TARGET y; INTSCAL 1; SIRBRK; PRDRIXOSTRUCTELEM p brackets 1 steps 3 [] 1 0; ASSIGN"},
        {"s.inner.a = 1;", "OSTRUCTELEM+OP_TARGET s steps 2 1 1; INTSCAL 1; ASSIGN"},
    };
    for (const Case& c : cases) {
        // Keeps the definitions and the variables s and p, so the listing holds the code of this
        // row alone.
        s.resetProgram();
        ASSERT_EQ(s.compileText(c.text), 0) << c.text;
        EXPECT_EQ(s.listingText(), std::string(c.listing) + "; AUTOSTOP") << c.text;
    }
    // inner is a structure and not a pointer, so -> after it is refused, with 24 when the path
    // starts at the pointer p and 8 when it starts at s.
    struct Bad {
        const char* text;
        int32_t error;
    } bad[] = {
        {"y = p->inner->x;", 24}, {"y = s.inner->x;", 8},  {"y = s.nosuch;", 504},
        {"y = s[1][2].a;", 8},    {"y = s[1.a;", 33},      {"y = s.;", 8}, // no operator after the `.`
        {"y = s.*2;", 504},
    };
    for (const Bad& b : bad) {
        s.resetProgram();
        EXPECT_NE(s.compileText(b.text), 0) << b.text;
        // Stops here when nothing was reported, because the next line reads the first element.
        ASSERT_FALSE(s.errorNumbers().empty()) << b.text;
        // Only the first number is compared; a broken path may bring further messages after it.
        EXPECT_EQ(s.errorNumbers()[0], b.error) << b.text;
    }
}
