// Declarations (declare, external) through the workspace values they leave, and constant
// assignments through their code listings and runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compilefixture.h"
#include "compiler/declare.h"
#include "compiler/letstmt.h"
#include "values/structdef.h"
#include "core/structtable.h"
#include "compiler/symdeclare.h"
#include "state/callframe.h"
#include "core/symbols.h"
#include "values/valuecell.h"
#include "state/workspace.h"

namespace {

// Copies the cell's data as raw 8-byte words, so size counts words and not elements: a complex
// value shows its real parts followed by its imaginary parts, and an array shows its dimensions
// before its elements. The size test keeps memcpy away from a cell that may have no data.
std::vector<double> words(const ValueCell* c) {
    std::vector<double> v(size_t(c->size));
    if (c->size) std::memcpy(v.data(), c->data, size_t(c->size) * 8);
    return v;
}

// A single string holds its characters directly, and its cols is the length with the terminator (6
// for HELLO), not an element count. It therefore has to be handled before the loop, which takes
// rows * cols as the number of entries.
std::vector<std::string> strings(const ValueCell* c) {
    if (valType(c) == VT_STRING) return {std::string(static_cast<const char*>(c->data))};
    std::vector<std::string> v;
    const StrArrayEntry* e = valStrArrayEntries(c);
    // Each entry's offset counts from the start of the character area, not from the start of the
    // cell's data.
    for (int64_t i = 0; i < c->rows * c->cols; ++i) v.emplace_back(valStrArrayChars(c) + e[i].offset);
    return v;
}

// A structure definition without members in the live table, as the struct statement adds one.
void addStructDef(Workspace* ws, const char* name) { ASSERT_EQ(structDefAdd(ws, name, 0, nullptr), 0); }

int32_t structDefIndex(const Workspace* ws, const char* name) { return structDefFind(&ws->structDefs, name); }

// Reads the kind kept with the symbol, which can differ from the type of its value: after "declare
// string s;" the kind is VT_STRARRAY while the value is a VT_STRING. An unknown name gives -1.
int16_t kindOf(CompSession& s, const char* name) {
    int64_t off = compSymbolFind(s.session(), name);
    return off < 0 ? int16_t(-1) : compSymbolValue(s.session(), off)->kind;
}

// The numbers are compared as a whole vector, so a case fixes their order and count; {109, 8} does
// not match {8, 109} or {109}.
struct ErrorCase {
    const char* text;
    std::vector<int32_t> errors;
};

class DeclFixture : public CompileFixture {
protected:
    // The cases run in one session, so a statement can meet names left by those before it. The
    // trace names the statement that failed.
    void expectErrors(const std::vector<ErrorCase>& cases) {
        for (const ErrorCase& c : cases) {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(errors(c.text), c.errors);
        }
    }
};

class Declare : public DeclFixture {};

TEST_F(Declare, NumericValues) {
    struct Case {
        const char* text;
        const char* name;
        uint32_t type;
        int64_t rows, cols;
        std::vector<double> data;
        bool complex;
    };
    // An unbraced list becomes a column and a braced one is split into rows at the commas. A
    // single value fills the given dimensions, so b[2,3] = 7 holds six sevens, and f[0,4] ends as
    // a 1x1 zero. For arrays, rows is the number of dimensions and cols is 0; i[2,2] therefore has
    // rows 2 and the words 2 2 1 2 3 4. In g the values 1 and 3+2i are stored as 1 3, then 0 2.
    const Case cases[] = {
        {"declare matrix a = 1 2 3;", "a", VT_MAT, 3, 1, {1, 2, 3}, false},
        {"declare matrix b[2,3] = 7;", "b", VT_MAT, 2, 3, {7, 7, 7, 7, 7, 7}, false},
        {"declare matrix c = { 1 2, 3 4 };", "c", VT_MAT, 2, 2, {1, 2, 3, 4}, false},
        {"declare d[2];", "d", VT_MAT, 2, 1, {0, 0}, false},
        {"declare e;", "e", VT_MAT, 1, 1, {0}, false},
        {"declare matrix f[0,4];", "f", VT_MAT, 1, 1, {0}, false},
        {"declare matrix g = 1 3+2i;", "g", VT_MAT, 2, 1, {1, 3, 0, 2}, true},
        {"declare h = { 0x1F \"AB\" -.5 };", "h", VT_MAT, 1, 3, {31, std::bit_cast<double>(uint64_t(0x4241)), -0.5}, false},
        {"declare array i[2,2] = 1 2 3 4;", "i", VT_ARRAY, 2, 0, {2, 2, 1, 2, 3, 4}, false},
        {"declare array j = 5 6;", "j", VT_ARRAY, 1, 0, {2, 5, 6}, false},
        {"declare array k;", "k", VT_ARRAY, 1, 0, {1, 0}, false},
        {"declare array l[2,1,2];", "l", VT_ARRAY, 3, 0, {2, 1, 2, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No run follows: declare leaves its value in the workspace during the compile. Globals
        // outlive one compile, so each case has a name of its own and does not become a
        // redeclaration.
        compile(c.text);
        EXPECT_TRUE(s.errorNumbers().empty());
        const ValueCell* v = s.global(c.name);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(valType(v), c.type);
        EXPECT_EQ(kindOf(s, c.name), int16_t(c.type));
        EXPECT_EQ(v->rows, c.rows);
        EXPECT_EQ(v->cols, c.cols);
        EXPECT_EQ(valIsComplex(v), c.complex);
        EXPECT_NE(v->flags & VF_STATIC, 0u);
        EXPECT_EQ(words(v), c.data);
    }
}

TEST_F(Declare, EmptyListIsTheEmptyMatrix) {
    compile("declare matrix z = {};");
    const ValueCell* v = s.global("z");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(valIsEmpty(v));
    EXPECT_EQ(v->rows, 1);
    EXPECT_EQ(v->cols, 1);
    ASSERT_EQ(v->size, 1u);
    // The pattern is a NaN, which would fail an ordinary comparison of doubles, so its bits are
    // compared. Size 1 with these bits, and not size 0, is what an empty matrix looks like.
    EXPECT_EQ(std::bit_cast<uint64_t>(words(v)[0]), 0x7fffffff0000ffffull);
}

TEST_F(Declare, StringValues) {
    struct Case {
        const char* text;
        const char* name;
        uint32_t type;
        int16_t kind;
        int64_t rows, cols;
        std::vector<std::string> items;
    };
    // Unquoted words are folded to upper case and quoted text keeps its case. One unbraced word
    // without dimensions gives a VT_STRING, while several words or given dimensions give a
    // VT_STRARRAY. Escapes work inside quotes, and \255 is stored as the two characters CR LF.
    const Case cases[] = {
        {"declare string s;", "s", VT_STRING, VT_STRARRAY, 1, 1, {""}},
        {"declare string t[2,2];", "t", VT_STRARRAY, VT_STRARRAY, 2, 2, {"", "", "", ""}},
        {"declare string u = abc \"de f\";", "u", VT_STRARRAY, VT_STRARRAY, 2, 1, {"ABC", "de f"}},
        {"declare string w = { a b, \"c\\td\" e };", "w", VT_STRARRAY, VT_STRARRAY, 2, 2, {"A", "B", "c\td", "E"}},
        {"declare string x = hello;", "x", VT_STRING, VT_STRING, 1, 6, {"HELLO"}},
        {"declare string y[1,3] = z;", "y", VT_STRARRAY, VT_STRARRAY, 1, 3, {"Z", "Z", "Z"}},
        {"declare string q[2,1] = { \"p\", \"\\255\" };", "q", VT_STRARRAY, VT_STRARRAY, 2, 1, {"p", "\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        compile(c.text);
        EXPECT_TRUE(s.errorNumbers().empty());
        const ValueCell* v = s.global(c.name);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(valType(v), c.type);
        EXPECT_EQ(kindOf(s, c.name), c.kind);
        EXPECT_EQ(v->rows, c.rows);
        EXPECT_EQ(v->cols, c.cols);
        EXPECT_EQ(strings(v), c.items);
    }
    // Dimensions belong to the name they follow: a stays a single string although b in the same
    // statement is 2x3.
    compile("declare string a, b[2,3];");
    EXPECT_EQ(valType(s.global("a")), VT_STRING);
    EXPECT_EQ(valType(s.global("b")), VT_STRARRAY);
    EXPECT_EQ(s.global("b")->rows * s.global("b")->cols, 6);
    // After the closing brace a comma starts the next declaration, which has its own initialiser.
    compile("declare string c2 = { x y }, d2 = v;");
    EXPECT_EQ(strings(s.global("c2")), (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(strings(s.global("d2")), (std::vector<std::string>{"V"}));
}

TEST_F(Declare, ListErrors) {
    // Where a more exact number exists it comes first and the general 8 follows. With x[2,2],
    // three unbraced values do not match the four elements (109), and braced rows of three do not
    // match two columns (46); two braced rows against x[3,2] give 47. Strings have numbers of
    // their own, such as 461 for surplus elements and 459 or 460 for a missing brace. The name in
    // the last case has 33 characters.
    expectErrors({
        {"declare matrix x[2,2] = 1 2 3;", {109, 8}},
        {"declare matrix x = { 1 2, 3 };", {8}},
        {"declare matrix x = { 1 2, 3 4 5 };", {8}},
        {"declare matrix x = { 1 2 ;", {8}},
        {"declare matrix x[2,2] = { 1 2 3, 4 5 6 };", {46, 8}},
        {"declare matrix x[3,2] = { 1 2, 4 5 };", {47, 8}},
        {"declare matrix x = { , };", {452, 8}},
        {"declare matrix x = 1 2 3 x;", {8}},
        {"declare matrix x = 1, y;", {8}},
        {"declare matrix x[2;", {8}},
        {"declare matrix x[-1];", {8}},
        {"declare array x[2,0];", {8}},
        {"declare string x[2,2] = { a b };", {109, 8}},
        {"declare string x[2,2] = { a b, c d, e f };", {461, 8}},
        {"declare string x[1,2] = { a b c };", {461, 8}},
        {"declare string x[1,2] = { a b", {459, 8}},
        {"declare string x[2,2] = { a b, c", {460, 8}},
        {"declare string x[3,1] = a b;", {109, 8}},
        {"declare string x = {};", {8}},
        {"declare string x = a } b;", {8}},
        {"declare sparse matrix s = 1;", {20}},
        {"declare sparse s;", {8}},
        {"declare proc p;", {8}},
        {"declare matrix = 1;", {8}},
        {"declare x != ? 1;", {8}},
        {"declare x { 1 };", {8}},
        {"declare abcdefghijabcdefghijabcdefghijabc = 1;", {91}},
    });
}

TEST_F(Declare, InitialiserBeyondTheBuffer) {
    // The smallest buffer makes 1100 values, 8800 bytes as doubles, too many for it. If
    // DECL_BUFFER_MIN grows beyond that, the loop below needs more values or nothing overflows.
    s.ws->declBufferSize = int32_t(DECL_BUFFER_MIN);
    std::string braced = "declare matrix big = {", plain = "declare matrix big2 = ";
    for (int i = 0; i < 1100; ++i) braced += " 1", plain += " 1";
    // The same overflow has a different first number in each form: 565 inside braces and 291 for a
    // plain list.
    EXPECT_EQ(errors((braced + " };").c_str()), (std::vector<int32_t>{565, 8}));
    EXPECT_EQ(errors((plain + ";").c_str()), (std::vector<int32_t>{291, 8}));
    EXPECT_EQ(s.global("big")->size, 0u); // created, never given a value
}

// The statements build on each other: r becomes 1, then 2 with a warning, and must stay 2 through
// both ?= and :=.
TEST_F(Declare, ReinitialisationAndWarnings) {
    s.ws->declareWarn = 1;
    compile("declare matrix r = 1;");
    compile("declare matrix r = 2;");
    EXPECT_EQ(s.globalScalar("r"), 2);
    EXPECT_NE(s.errorFileText().find("Warning : Reinitializing DECLARE != : 'R'"), std::string::npos);
    // On an initialised r, ?= keeps the old value, and the rest of the statement is dropped with
    // it.
    compile("declare matrix r ?= 3, later = 5;");
    EXPECT_EQ(s.globalScalar("r"), 2);
    EXPECT_EQ(s.global("later"), nullptr); // the statement ends at once
    EXPECT_NE(s.errorFileText().find("Warning : Not reinitializing DECLARE ?= : 'R'"), std::string::npos);
    // := on an initialised value is an error and not a warning, and here too the old value stays.
    EXPECT_EQ(errors("declare matrix r := 4;"), std::vector<int32_t>{73});
    EXPECT_EQ(s.globalScalar("r"), 2);
    // Without an initialised value the marks do nothing.
    compile("declare matrix fresh := 6;");
    EXPECT_EQ(s.globalScalar("fresh"), 6);
}

TEST_F(Declare, RedefinitionKeepsTheSymbol) {
    struct Case {
        const char* setup;
        const char* text;
        const char* name;
        const char* message;
    };
    // The messages show the name in upper case when the new declaration has an initialiser and as
    // written when it has none: 'M2' against 'm'. Arrays appear as "unknown" on either side, so
    // the text of those cases does not name the kind.
    const Case cases[] = {
        {"declare matrix m = { 1 2, 3 4 };", "declare string m;", "m", "redefinition of matrix 'm' being declared as string"},
        {"declare matrix m2 = { 1 2, 3 4 };", "declare string m2 = abc;", "m2", "redefinition of matrix 'M2' being declared as string"},
        {"declare string st = abc def;", "declare array st = 1 2;", "st", "redefinition of string 'ST' being declared as unknown"},
        {"declare string st2 = abc def;", "declare matrix st2;", "st2", "redefinition of string 'st2' being declared as matrix"},
        {"declare array ar = 1 2;", "declare matrix ar = 1;", "ar", "redefinition of unknown 'AR' being declared as matrix"},
        {"declare matrix sm = { 1 2 };", "declare sparse matrix sm;", "sm", "redefinition of matrix 'sm' being declared as sparse matrix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        compile(c.setup);
        // This copies the cell but not the data it points to. Equal pointers afterwards show that
        // the refused declaration did not replace the storage, so the copied pointer is compared
        // and never read through.
        const ValueCell before = *s.global(c.name);
        const int16_t kind = kindOf(s, c.name);
        // The refusal must leave all three as they were: data pointer, value type and symbol kind.
        // A kind changed alone would make later statements compile for a type the value does not
        // have.
        compile(c.text);
        EXPECT_EQ(s.session()->errorCount, 1);
        EXPECT_NE(s.errorFileText().find(c.message), std::string::npos) << s.errorFileText();
        const ValueCell* after = s.global(c.name);
        EXPECT_EQ(after->data, before.data);
        EXPECT_EQ(valType(after), valType(&before));
        EXPECT_EQ(kindOf(s, c.name), kind);
    }
}

// These are the permitted counterparts of the refused redefinitions: a string may replace a string
// of another size, and a 1x1 number may become a string, while the 2x2 matrix in the test before
// may not.
TEST_F(Declare, StringOverAStringAndScalarsTakeTheKind) {
    compile("declare string a = x y;");
    compile("declare string a = p q r;");
    EXPECT_TRUE(s.errorNumbers().empty());
    EXPECT_EQ(s.global("a")->rows, 3);
    compile("sc = 5;");
    // Unlike declare, an assignment gives its value only when the code runs, so without this run
    // sc would not yet hold the 5 that the next statement replaces.
    s.run();
    compile("declare string sc = hi;");
    EXPECT_EQ(s.session()->errorCount, 0);
    EXPECT_EQ(strings(s.global("sc")), std::vector<std::string>{"HI"});
}

TEST_F(Declare, SparsePlaceholderAndLocals) {
    s.ws->autoloadState = 0; // the failed procedure stays unresolved
    compile("declare sparse matrix sp, sq;");
    for (const char* name : {"sp", "sq"}) {
        const ValueCell* v = s.global(name);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(valType(v), VT_SPARSEMAT);
        EXPECT_EQ(kindOf(s, name), int16_t(VT_SPARSEMAT));
        // A sparse declaration takes no initialiser, so the value is an empty placeholder: 1x1,
        // with one word of the same bits as the empty matrix.
        EXPECT_TRUE(valIsEmpty(v));
        EXPECT_EQ(v->rows, 1);
        EXPECT_EQ(std::bit_cast<uint64_t>(words(v)[0]), 0x7fffffff0000ffffull);
    }
    compile("declare sparse matrix sp;"); // kept as it is
    EXPECT_EQ(s.errorNumbers(), std::vector<int32_t>{});
    // Inside a procedure, a name already made by local cannot be declared sparse (73), while the
    // declaration in p2 introduces its own local and compiles.
    EXPECT_EQ(errors("proc p1; local a; declare sparse matrix a; endp;"), std::vector<int32_t>{73});
    compile("proc p2; declare sparse matrix b; endp;");
    EXPECT_EQ(s.errorNumbers(), std::vector<int32_t>{});
    EXPECT_EQ(s.global("b"), nullptr); // a local, no global
}

TEST_F(Declare, External) {
    s.ws->autoloadState = 0; // names no library defines
    // external says what a name is without giving it a value, so the kind of the symbol is what
    // these checks read.
    compile("external matrix em; external string es; external proc ep; external keyword ek; "
            "external fn ef; external array ea; external sparse matrix esp;");
    EXPECT_EQ(s.session()->errorCount, 0);
    const std::pair<const char*, int32_t> kinds[] = {{"em", VT_MAT}, {"es", VT_STRING}, {"ep", VT_PROC},
                                                     {"ek", VT_KEYWORD}, {"ef", VT_FUN}, {"ea", VT_ARRAY},
                                                     {"esp", VT_SPARSEMAT}};
    for (const auto& [name, kind] : kinds) EXPECT_EQ(kindOf(s, name), int16_t(kind)) << name;

    // Repeating a kind is accepted, and em may still turn from matrix to string because nothing
    // has given it data. The change from proc to fn below is refused.
    compile("external proc ep; external string em;");
    EXPECT_EQ(s.session()->errorCount, 0);
    compile("external fn ep;");
    EXPECT_NE(s.errorFileText().find("redefinition of proc 'ep' being declared as fn"), std::string::npos);
    // A matrix never takes over another kind's data.
    compile("declare string str = a b;");
    // The pointer is kept to show that the refused external leaves the string's storage in place
    // as well as its kind.
    const void* data = s.global("str")->data;
    compile("external matrix str;");
    EXPECT_EQ(s.session()->errorCount, 1);
    EXPECT_NE(s.errorFileText().find("redefinition of string 'str' being declared as matrix"), std::string::npos);
    EXPECT_EQ(kindOf(s, "str"), int16_t(VT_STRARRAY));
    EXPECT_EQ(s.global("str")->data, data);

    // An unknown structure name has a number of its own (507), and so has a structure name that is
    // too long, here 35 characters (91).
    expectErrors({
        {"external;", {8}},
        {"external x;", {8}},
        {"external matrix ;", {8}},
        {"external struct nosuch p;", {507}},
        {"external struct abcdefghijabcdefghijabcdefghijabcde p;", {91}},
    });
}

TEST_F(Declare, ExternalStructuresAndPointers) {
    s.ws->autoloadState = 0;
    // Both definitions must be in the table before the compile, since external struct with an
    // unknown name fails with 507 and creates nothing to check.
    addStructDef(s.ws, "pt");
    addStructDef(s.ws, "other");
    const int32_t pt = structDefIndex(s.ws, "pt");
    compile("external struct pt *p, q;");
    EXPECT_EQ(s.session()->errorCount, 0);
    // The star belongs to the single name after it: in "*p, q" p is a pointer and q a structure.
    EXPECT_EQ(kindOf(s, "p"), int16_t(VT_POSTRUCT));
    EXPECT_EQ(kindOf(s, "q"), int16_t(VT_OSTRUCT));
    // For a structure symbol the low word of value holds the index of its definition in the table.
    // Pointer and structure both carry it, which is how a later declaration can be checked against
    // the same definition.
    EXPECT_EQ(int32_t(dblLowWord(s.global("p")->value)), pt);
    EXPECT_EQ(int32_t(dblLowWord(s.global("q")->value)), pt);
    // A blank between the star and the name makes no difference.
    compile("external struct pt * r;");
    EXPECT_EQ(kindOf(s, "r"), int16_t(VT_POSTRUCT));
    compile("external struct pt q;");
    EXPECT_EQ(s.session()->errorCount, 0);
    // The kind matches here, a pointer both times, but the definition does not, so comparing kinds
    // alone would miss it. The message prints both forms, the old *pt and the new *other.
    compile("external struct other *p;");
    EXPECT_EQ(s.session()->errorCount, 1);
    const std::string f = s.errorFileText();
    EXPECT_NE(f.find("Redefinition of 'p'"), std::string::npos) << f;
    EXPECT_NE(f.find("     (struct *pt)p being declared external struct *other"), std::string::npos) << f;
    // The reverse case: the definition is the same, but q is a structure and not a pointer.
    compile("external struct pt *q;");
    EXPECT_NE(s.errorFileText().find("redefinition of structure 'q' being declared as unknown"), std::string::npos);
}

class Let : public DeclFixture {};

TEST_F(Let, ConstantListings) {
    struct Case {
        const char* text;
        const char* listing;
    };
    // Each listing pushes the target, carries the constant inside the LET instruction, then
    // assigns it. A leading matrix, string or sparse matrix selects its own LET form, while the
    // let word gives plain LET even for let string. Size counts 8-byte words: ABC with its
    // terminator fits in one, and array a needs 2 dimensions plus 4 elements, so 6. Unlike
    // declare, string t[2,2] fills its elements with "0" and not with empty strings.
    const Case cases[] = {
        {"x = { 1 2, 3 4 };", "MAT+OP_TARGET x; LET 2x2 type 6 size 4: 1 2 3 4; ASSIGN; AUTOSTOP"},
        {"let c = 1 3+2i;", "MAT+OP_TARGET c; LET 2x1 type 6 cplx size 4: 1 3 0 2; ASSIGN; AUTOSTOP"},
        {"let z[2,3];", "MAT+OP_TARGET z; LET 2x3 type 6 size 6: 0 0 0 0 0 0; ASSIGN; AUTOSTOP"},
        {"let e = {};", "MAT+OP_TARGET e; LET 1x1 type 6 empty size 1: nan; ASSIGN; AUTOSTOP"},
        {"let w;", "MAT+OP_TARGET w; LET 1x1 type 6 size 1: 0; ASSIGN; AUTOSTOP"},
        {"matrix m[2] = 5 6;", "MAT+OP_TARGET m; MATRIXLET 2x1 type 6 size 2: 5 6; ASSIGN; AUTOSTOP"},
        {"let array a[2,2] = 1;", "ARRAY+OP_TARGET a; LET 2x0 type 17 size 6: 2 2 1 1 1 1; ASSIGN; AUTOSTOP"},
        {"let array b;", "ARRAY+OP_TARGET b; LET 1x0 type 17 size 2: 1 0; ASSIGN; AUTOSTOP"},
        {"let string s = abc;", "STRARRAY+OP_TARGET s; LET 1x4 type 13 size 1: \"ABC\"; ASSIGN; AUTOSTOP"},
        {"string t[2,2];", "STRARRAY+OP_TARGET t; STRINGLET 2x2 type 15 size 9: \"0\" \"0\" \"0\" \"0\"; ASSIGN; AUTOSTOP"},
        {"string u = { \"a b\" c };", "STRARRAY+OP_TARGET u; STRINGLET 1x2 type 15 size 5: \"a b\" \"C\"; ASSIGN; AUTOSTOP"},
        {"string v;", "STRARRAY+OP_TARGET v; STRINGLET 1x1 type 13 size 1: \"\"; ASSIGN; AUTOSTOP"},
        {"sparse matrix sp;", "SPARSEMAT+OP_TARGET sp; SPARSEMATLET 1x1 type 38 size 1: 0; ASSIGN; AUTOSTOP"},
        {"let sparse matrix sq;", "SPARSEMAT+OP_TARGET sq; SPARSEMATLET 1x1 type 38 size 1: 0; ASSIGN; AUTOSTOP"},
        {"proc p; local l; l = { 7 8 }; endp;", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string l = compile(c.text);
        EXPECT_TRUE(s.errorNumbers().empty());
        // The procedure case has no expected listing and is checked for compiling without errors;
        // the next test reads the code inside a procedure body.
        if (*c.listing) {
            EXPECT_EQ(l, c.listing);
        }
    }
}

TEST_F(Let, LocalTargets) {
    // The locals are listed by position, so the order in "local l, t" makes l #1 and t #2.
    compile("proc p; local l, t; l = { 7 8 }; string t = a; sparse matrix sp; endp;");
    ASSERT_TRUE(s.errorNumbers().empty());
    const int64_t off = compSymbolFind(s.session(), "p");
    const SymbolValue* v = compSymbolValue(s.session(), off);
    ASSERT_NE(v, nullptr);
    // Lists the procedure's own code and keeps just the targets and LET lines. Dropping the lines
    // between them lets the checks below search for a target directly followed by its constant.
    const std::string body = [&] {
        std::string out;
        const auto* h = static_cast<const ProcHeader*>(v->cell.data);
        // The procedure's code starts right behind the header in the same data block, so the
        // header's size has to be skipped before listing.
        const auto* base = reinterpret_cast<const uint8_t*>(h) + sizeof(ProcHeader);
        for (const std::string& line : compListCode(s.ws, base, h->descriptorOffset - 32))
            if (line.find("LET") != std::string::npos || line.find("+OP_TARGET") != std::string::npos)
                out += (out.empty() ? "" : "; ") + line;
        return out;
    }();
    EXPECT_NE(body.find("LMAT+OP_TARGET #1; LET 1x2 type 6 size 2: 7 8"), std::string::npos) << body;
    EXPECT_NE(body.find("LSTRARRAY+OP_TARGET #2; STRINGLET 1x2 type 13 size 1: \"A\""), std::string::npos) << body;
    EXPECT_EQ(body.find("SPARSEMATLET"), std::string::npos) << body; // a sparse local, no code
}

TEST_F(Let, Errors) {
    // A name that is already a statement word or a function cannot be a target (276). Sparse
    // matrices take neither dimensions nor values here (20), and inside a procedure let does not
    // create a missing name: g was never made local, hence 25.
    expectErrors({
        {"let x = 1 2 3 x;", {8}},
        {"let;", {8}},
        {"let proc p = 1;", {8}},
        {"let print = 1;", {276}},
        {"let sqrt = 1;", {276}},
        {"sparse matrix s[3,3];", {20}},
        {"sparse matrix s = 1;", {20}},
        {"sparse s;", {8}},
        {"let x[2,2] = 1 2 3;", {109, 8}},
        {"let x = { 1 2, 3 };", {8}},
        {"let x = ! 1;", {8}},
        {"let x { 1 };", {8}},
        {"let x 5;", {8}},
        {"string s1 = a } b;", {8}},
        {"string s2 = { a b } c;", {8}},
        {"proc p; let g = 1; endp;", {25}},
    });
    EXPECT_EQ(kindOf(s, "s"), int16_t(VT_MAT)); // a failed statement leaves the kind
    compile("declare string gs = a b;");
    // A plain assignment of a constant list is held to the same rule as a declaration: gs already
    // has string data, so the compile reports the redefinition.
    compile("gs = { 1 2 };");
    EXPECT_NE(s.errorFileText().find("redefinition of string 'gs' being declared as matrix"), std::string::npos);
}

TEST_F(Let, RunsLeaveTheValues) {
    // All the forms stand in one program, so each constant must also be stepped over correctly for
    // the following statement to run.
    compile("x = { 1 2, 3 4 }; let c = 1 3+2i; string t[2,2]; let string u = abc; "
            "let array a[2,2] = 1 2 3 4; string v = { p q, r \"s t\" }; sparse matrix sp; y = {};");
    ASSERT_TRUE(s.errorNumbers().empty());
    ASSERT_EQ(s.run(), 0) << s.output;
    const ValueCell* x = s.global("x");
    EXPECT_EQ(x->rows, 2);
    EXPECT_EQ(x->cols, 2);
    // The words have the layout the declare tests expect, now produced by running the code: c
    // holds the real parts 1 3 and then the imaginary parts 0 2, and a begins with its dimensions
    // 2 2.
    EXPECT_EQ(words(x), (std::vector<double>{1, 2, 3, 4}));
    const ValueCell* c = s.global("c");
    EXPECT_TRUE(valIsComplex(c));
    EXPECT_EQ(words(c), (std::vector<double>{1, 3, 0, 2}));
    EXPECT_EQ(strings(s.global("t")), (std::vector<std::string>{"0", "0", "0", "0"}));
    EXPECT_EQ(valType(s.global("u")), VT_STRING);
    EXPECT_EQ(strings(s.global("u")), std::vector<std::string>{"ABC"});
    EXPECT_EQ(valType(s.global("a")), VT_ARRAY);
    EXPECT_EQ(words(s.global("a")), (std::vector<double>{2, 2, 1, 2, 3, 4}));
    EXPECT_EQ(strings(s.global("v")), (std::vector<std::string>{"P", "Q", "R", "s t"}));
    EXPECT_EQ(valType(s.global("sp")), VT_SPARSEMAT);
    EXPECT_TRUE(valIsEmpty(s.global("y")));
}

} // namespace
