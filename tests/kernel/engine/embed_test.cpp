// The embedding interface's readers for the desktop on a workspace made through it: value
// readers over every kind of value, held read and write tokens, scans of source text by handle
// and library snapshots by handle, with bad handles and indices outside the values.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "engine/orveximport.h"
#include "progs_fixture.h"

namespace {

// One program that gives every test the same variables. The pieces join into a single line of
// source, so each statement needs its own semicolon. Some values are picked for edge cases: m2 has
// two nonzero elements out of four, v holds numbers whose order as text differs from their order
// as numbers, and e is empty.
constexpr const char* VALUES_PROGRAM =
    "d = { 1 2, 3 4 };"
    "z = complex(1|2, 3|4);"
    "a = areshape(seqa(1, 1, 8), 2|2|2);"
    "str = \"hello\";"
    "sa = \"ab\" $| \"cde\";"
    "m2 = { 0 2, 3 0 };"
    "sparse matrix sp;"
    "sp = densetosp(m2, 0);"
    "struct Pt { matrix x; string name; };"
    "struct Pt p;"
    "p.x = 5;"
    "p.name = \"origin\";"
    "df = asdf(\"a\" $| \"b\" $| \"a\", \"letter\");"
    "dt = asdate(\"2020-01-01\" $| \"2021-05-03\");"
    "v = { 9, 10, 9 };"
    "cat = setcoltypes(v, \"Category\");"
    "one = 7;"
    "e = {};";

// Fixture with one workspace holding the values of VALUES_PROGRAM, and a debug session on it that
// the tests use to find a variable's cell by name. The program has to run before the session is
// opened and the tests look anything up.
struct Embed : HostWorkspace {
    uidebugSession* s = nullptr;

    void SetUp() override {
        HostWorkspace::SetUp();
        ASSERT_EQ(run(VALUES_PROGRAM), 0) << lastRunErrors;
        s = uidebugSessionCreate(wh, nullptr, 1);
        ASSERT_NE(s, nullptr);
    }
    void TearDown() override {
        // The session was created on wh, so it goes first, while the base class still has the
        // workspace.
        uidebugSessionFree(s);
        HostWorkspace::TearDown();
    }

    // Finds the cell of a variable for the readers under test. A name that is not found is
    // recorded as a failure but the null is still returned, so the reader called next gets a null
    // value instead of the test stopping here. The local and member outputs are required by the
    // lookup and not used.
    const ValueCell* value(const char* name) {
        int32_t local = 0, member = 0;
        const ValueCell* c = uidebugLookupVariable(s, name, &local, &member, 1);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // The result starts zeroed, so a failed read gives a shape of zeros next to the recorded
    // failure instead of stray memory.
    ORVEX_ValueShape_s shape(const char* name) {
        ORVEX_ValueShape_s out{};
        EXPECT_EQ(ORVEX_ValueGetShape(value(name), &out), 0) << name;
        return out;
    }
    // Reads one element's text into a buffer filled with 0xff bytes. Returning buf.c_str() cuts
    // the result at the first NUL, which has to come from the call itself, so a missing terminator
    // shows up as trailing garbage in the comparison.
    std::string text(const ValueCell* v, int64_t i, int64_t size = 64) {
        std::string buf(size_t(size), '\xff');
        int64_t length = -1;
        EXPECT_EQ(ORVEX_ValueElementText(wh, v, i, buf.data(), size, &length), 0);
        return buf.c_str();
    }
};

TEST_F(Embed, TypeAndShapeOfEveryKind) {
    struct Case {
        const char* name;
        int32_t type;
        int64_t rows, cols, elements;
        int32_t complex, dataframe;
    };
    // Elements are counted by the kind of value. The string reports five columns but one element,
    // the sparse matrix all 2 x 2 = 4 positions and not its two nonzeros, and the 2x2x2 array 8
    // elements with its number of dimensions, 3, in rows.
    const Case cases[] = {
        {"d", VT_MAT, 2, 2, 4, 0, 0},         {"z", VT_MAT, 2, 1, 2, 1, 0},
        {"a", VT_ARRAY, 3, 0, 8, 0, 0},       {"str", VT_STRING, 1, 5, 1, 0, 0},
        {"sa", VT_STRARRAY, 2, 1, 2, 0, 0},   {"sp", VT_SPARSEMAT, 2, 2, 4, 0, 0},
        {"p", VT_OSTRUCT, 1, 1, 1, 0, 0},     {"df", VT_MAT, 3, 1, 3, 0, 1},
        {"e", VT_MAT, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t type = -1;
        ASSERT_EQ(ORVEX_ValueType(value(c.name), &type), 0);
        EXPECT_EQ(type, c.type);
        const ORVEX_ValueShape_s sh = shape(c.name);
        EXPECT_EQ(sh.type, c.type);
        EXPECT_EQ(sh.rows, c.rows);
        // For an N-dimensional array the columns are left unchecked; its sizes are read through
        // ORVEX_ValueOrders.
        if (c.type != VT_ARRAY) {
            EXPECT_EQ(sh.cols, c.cols);
        }
        EXPECT_EQ(sh.elements, c.elements);
        EXPECT_EQ(sh.complex, c.complex);
        EXPECT_EQ(sh.dataframe, c.dataframe);
        EXPECT_EQ(sh.empty, c.elements == 0);
    }
}

TEST_F(Embed, NullHandlesAndOutputsGive471) {
    int32_t type = 0;
    ORVEX_ValueShape_s sh;
    double re, im;
    EXPECT_EQ(ORVEX_ValueType(nullptr, &type), ERR_NULL_POINTER);
    // A failing reader leaves the same code for ORVEX_GetError as it returns.
    EXPECT_EQ(ORVEX_GetError(), ERR_NULL_POINTER);
    EXPECT_EQ(ORVEX_ValueType(value("d"), nullptr), ERR_NULL_POINTER);
    EXPECT_EQ(ORVEX_ValueGetShape(nullptr, &sh), ERR_NULL_POINTER);
    EXPECT_EQ(ORVEX_ValueElement(nullptr, 0, &re, &im), ERR_NULL_POINTER);
    EXPECT_EQ(ORVEX_ValueElementText(wh, nullptr, 0, nullptr, 0, nullptr), ERR_NULL_POINTER);
    char buf[8];
    EXPECT_EQ(ORVEX_ValueElementText(wh, value("str"), 0, nullptr, 8, nullptr), ERR_NULL_POINTER);
    // A buffer of size 0 is treated like a null one, as it could not hold even the terminator.
    EXPECT_EQ(ORVEX_ValueElementText(wh, value("str"), 0, buf, 0, nullptr), ERR_NULL_POINTER);
}

TEST_F(Embed, ElementsOfDenseComplexAndNdValues) {
    struct Case {
        const char* name;
        int64_t index;
        double re, im;
    };
    // Indices count from 0 over the whole value. For z, index 1 is the second row, 2 + 4i. For the
    // array, 0 and 7 are the first and last of its eight elements, so its orders are not counted
    // as elements.
    const Case cases[] = {{"d", 0, 1, 0}, {"d", 3, 4, 0}, {"z", 1, 2, 4}, {"a", 0, 1, 0}, {"a", 7, 8, 0}};
    for (const Case& c : cases) {
        // Both parts start at -1, so the zeros expected for the imaginary part of real values must
        // have been written by the call.
        double re = -1, im = -1;
        ASSERT_EQ(ORVEX_ValueElement(value(c.name), c.index, &re, &im), 0) << c.name << c.index;
        EXPECT_EQ(re, c.re);
        EXPECT_EQ(im, c.im);
    }
    int64_t orders[3] = {};
    ASSERT_EQ(ORVEX_ValueOrders(value("a"), orders, 3), 0);
    // Packs the three orders into one number: 2 * 100 + 2 * 10 + 2 = 222.
    EXPECT_EQ(orders[0] * 100 + orders[1] * 10 + orders[2], 222);
    // Room for two orders is too little for three dimensions, and the call refuses instead of
    // giving the first two.
    EXPECT_EQ(ORVEX_ValueOrders(value("a"), orders, 2), ERR_INDEX_RANGE);
    EXPECT_EQ(ORVEX_ValueOrders(value("d"), orders, 3), ERR_TYPE_MISMATCH);
}

TEST_F(Embed, IndicesOutsideAndOtherKindsAreRefused) {
    double re, im;
    const char* t;
    int64_t n;
    // The matrix has four elements, so 4 is the first index past the end.
    EXPECT_EQ(ORVEX_ValueElement(value("d"), 4, &re, &im), ERR_INDEX_RANGE);
    EXPECT_EQ(ORVEX_ValueElement(value("d"), -1, &re, &im), ERR_INDEX_RANGE);
    EXPECT_EQ(ORVEX_GetError(), ERR_INDEX_RANGE);
    EXPECT_EQ(ORVEX_ValueElement(value("a"), 8, &re, &im), ERR_INDEX_RANGE);
    EXPECT_EQ(ORVEX_ValueElement(value("str"), 0, &re, &im), ERR_TYPE_MISMATCH);
    // The shape of a sparse matrix counts four elements, yet they cannot be read one at a time by
    // index. Its contents come out through the triplets.
    EXPECT_EQ(ORVEX_ValueElement(value("sp"), 0, &re, &im), ERR_TYPE_MISMATCH);
    EXPECT_EQ(ORVEX_ValueStringArrayElement(value("sa"), 2, &t, &n), ERR_INDEX_RANGE);
    EXPECT_EQ(ORVEX_ValueStringArrayElement(value("str"), 0, &t, &n), ERR_TYPE_MISMATCH);
    char buf[8];
    // A string is a single element, so index 1 is outside, however many characters the string has.
    EXPECT_EQ(ORVEX_ValueElementText(wh, value("str"), 1, buf, 8, nullptr), ERR_INDEX_RANGE);
    // A plain matrix has no column types to turn a number into text, so it is refused even for a
    // valid index.
    EXPECT_EQ(ORVEX_ValueElementText(wh, value("d"), 0, buf, 8, nullptr), ERR_ARGUMENT_MUST_DATAFRAME);
    EXPECT_EQ(ORVEX_ValueElementText(wh, value("sp"), 0, buf, 8, nullptr), ERR_TYPE_MISMATCH);
}

TEST_F(Embed, TextsOfStringsAndStringArraysAreBounded) {
    EXPECT_EQ(text(value("str"), 0), "hello");
    EXPECT_EQ(text(value("sa"), 1), "cde");
    // Four bytes take three characters and the terminator. The reported length is that of the full
    // text, 5, so a caller can see that the text was cut and how much room it needs.
    char small[4];
    int64_t length = 0;
    ASSERT_EQ(ORVEX_ValueElementText(wh, value("str"), 0, small, sizeof small, &length), 0);
    EXPECT_STREQ(small, "hel"); // cut and terminated
    EXPECT_EQ(length, 5);
    const char* t = nullptr;
    ASSERT_EQ(ORVEX_ValueStringArrayElement(value("sa"), 0, &t, &length), 0);
    EXPECT_EQ(std::string(t, size_t(length)), "ab");
}

TEST_F(Embed, StructureMembersByIndexAndName) {
    const ValueCell* p = value("p");
    uint32_t count = 0;
    ASSERT_EQ(ORVEX_ValueStructMemberCount(p, &count), 0);
    EXPECT_EQ(count, 2u);
    const ValueCell* m = nullptr;
    const char* name = nullptr;
    int32_t type = 0;
    // The first number picks the structure within the value and the second the member within it. p
    // is a single structure with two members, so structure 1 and member 2 are the first indices
    // out of range below.
    ASSERT_EQ(ORVEX_ValueStructMember(p, 0, 1, &m, &name, &type), 0);
    EXPECT_STREQ(name, "name");
    EXPECT_EQ(type, VT_STRING);
    // A member comes back as an ordinary cell, which the other value readers take like any
    // variable.
    EXPECT_EQ(text(m, 0), "origin");
    // The index starts at 9 so that the expected 0 must have been written. Looking up "X" finds
    // the member x, so the case of the name does not matter.
    uint32_t k = 9;
    ASSERT_EQ(ORVEX_ValueStructMemberByName(p, 0, "X", &m, &k, &type), 0);
    EXPECT_EQ(k, 0u);
    double re, im;
    ASSERT_EQ(ORVEX_ValueElement(m, 0, &re, &im), 0);
    EXPECT_EQ(re, 5);
    EXPECT_EQ(ORVEX_ValueStructMember(p, 0, 2, &m, &name, &type), ERR_INDEX_RANGE);
    EXPECT_EQ(ORVEX_ValueStructMember(p, 1, 0, &m, &name, &type), ERR_INDEX_RANGE);
    EXPECT_EQ(ORVEX_ValueStructMemberByName(p, 0, "nosuch", &m, &k, &type), ERR_SYMBOL_NOT_FOUND);
    EXPECT_EQ(ORVEX_ValueStructMember(value("d"), 0, 0, &m, &name, &type), ERR_TYPE_MISMATCH);
    EXPECT_EQ(ORVEX_ValueStructMemberCount(value("d"), &count), ERR_TYPE_MISMATCH);
}

TEST_F(Embed, SparseTripletsNeedTheNonZeroCount) {
    const ValueCell* sp = value("sp");
    uint64_t n = 0;
    ASSERT_EQ(ORVEX_ValueSparseCount(sp, &n), 0);
    ASSERT_EQ(n, 2u);
    double values[2], rows[2], cols[2];
    ORVEX_SparseTriplets_s out{2, values, rows, cols};
    ASSERT_EQ(ORVEX_ValueSparseTriplets(sp, &out), 0);
    // Folds both triplets into one sum, so the test holds whichever of the two is listed first.
    // With 3 at (2,1) and 2 at (1,2) it is 3 * 2 * 10 + 1 = 61 plus 2 * 1 * 10 + 2 = 22, together
    // 83.
    const double sum = values[0] * rows[0] * 10 + cols[0] + values[1] * rows[1] * 10 + cols[1];
    EXPECT_EQ(sum, 3 * 2 * 10 + 1 + 2 * 1 * 10 + 2); // (2,1) = 3 and (1,2) = 2, from 1
    // The count is the room the caller has in its three arrays. Less than the number of nonzeros
    // is an error and not a request for the first few.
    out.count = 1;
    EXPECT_EQ(ORVEX_ValueSparseTriplets(sp, &out), ERR_INDEX_RANGE);
    EXPECT_EQ(ORVEX_ValueSparseCount(value("d"), &n), ERR_TYPE_MISMATCH);
    // The count is still too small here, so the expected code also shows that null arrays are
    // found before the count is compared.
    out.values = nullptr;
    EXPECT_EQ(ORVEX_ValueSparseTriplets(sp, &out), ERR_NULL_POINTER);
}

TEST_F(Embed, DataframeColumnsNamesKindsLabelsAndDates) {
    char buf[64];
    int64_t length = 0;
    int32_t kind = -1;
    ASSERT_EQ(ORVEX_ValueColumnName(wh, value("df"), 0, buf, sizeof buf, &length), 0);
    EXPECT_STREQ(buf, "letter");
    ASSERT_EQ(ORVEX_ValueColumnKind(wh, value("df"), 0, &kind), 0);
    EXPECT_EQ(kind, COLTYPE_CATEGORY);
    ASSERT_EQ(ORVEX_ValueColumnKind(wh, value("dt"), 0, &kind), 0);
    EXPECT_EQ(kind, COLTYPE_DATE);
    EXPECT_EQ(columnTypeName(kind), "Date");

    int64_t labels = 0;
    ASSERT_EQ(ORVEX_ValueColumnLabelCount(wh, value("cat"), 0, &labels), 0);
    ASSERT_EQ(labels, 2);
    int32_t code = -1;
    // Index 1 is the second label in code order. The values 9, 10, 9 give "10" the code 0 and "9"
    // the code 1, which is the order of the texts and not of the numbers.
    ASSERT_EQ(ORVEX_ValueColumnLabel(wh, value("cat"), 0, 1, &code, buf, sizeof buf, &length), 0);
    EXPECT_EQ(std::string(buf) + "@" + std::to_string(code), text(value("cat"), 0) + "@1"); // codes ascending
    EXPECT_EQ(text(value("cat"), 0), "9");
    EXPECT_EQ(text(value("cat"), 1), "10");
    EXPECT_EQ(text(value("df"), 1), "b");

    ASSERT_EQ(ORVEX_ValueColumnDateFormat(wh, value("dt"), 0, buf, sizeof buf, &length), 0);
    EXPECT_EQ(text(value("dt"), 1), "2021-05-03");
    EXPECT_EQ(ORVEX_ValueColumnDateFormat(wh, value("df"), 0, buf, sizeof buf, &length), ERR_TYPE_MISMATCH);
    // There are two labels, at indices 0 and 1, so 2 is the first index outside.
    EXPECT_EQ(ORVEX_ValueColumnLabel(wh, value("cat"), 0, 2, &code, buf, sizeof buf, &length), ERR_INDEX_RANGE);
    EXPECT_EQ(ORVEX_ValueColumnLabel(wh, value("dt"), 0, 0, &code, buf, sizeof buf, &length), ERR_TYPE_MISMATCH);
}

TEST_F(Embed, ColumnLabelsByCodeAndInOnePass) {
    char buf[64];
    int64_t length = 0;
    // The 1 here is a label's code, not its position in the list. A code that no label has, such
    // as 7, is an index error.
    ASSERT_EQ(ORVEX_ValueColumnLabelOf(wh, value("cat"), 0, 1, buf, sizeof buf, &length), 0);
    EXPECT_EQ(std::string(buf), text(value("cat"), 0));
    EXPECT_EQ(ORVEX_ValueColumnLabelOf(wh, value("cat"), 0, 7, buf, sizeof buf, &length), ERR_INDEX_RANGE);
    EXPECT_EQ(ORVEX_ValueColumnLabelOf(wh, value("dt"), 0, 0, buf, sizeof buf, &length), ERR_TYPE_MISMATCH);

    std::vector<std::pair<int32_t, std::string>> seen;
    // The lambda captures nothing, so it can be passed as a plain function pointer, and the vector
    // reaches it through the context argument. Each text is copied into a std::string, so nothing
    // depends on how long the pointer stays valid after the callback returns.
    auto each = [](void* context, int32_t code, const char* t) {
        static_cast<decltype(seen)*>(context)->emplace_back(code, t);
    };
    ASSERT_EQ(ORVEX_ValueColumnLabels(wh, value("cat"), 0, each, &seen), 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_LT(seen[0].first, seen[1].first);
    // The pass starts with the lowest code, so "10" with code 0 comes first. That is the text of
    // the second row, hence index 1.
    EXPECT_EQ(seen[0].second + "@" + std::to_string(seen[0].first), text(value("cat"), 1) + "@0");
    EXPECT_EQ(ORVEX_ValueColumnLabels(wh, value("cat"), 0, nullptr, nullptr), ERR_NULL_POINTER);
    EXPECT_EQ(ORVEX_ValueColumnLabels(wh, value("d"), 0, each, &seen), ERR_ARGUMENT_MUST_DATAFRAME);
}

// A table editor's text for a string column: the code of a label it has, else a new label, which
// a copy that shared the labels does not get; other kinds take no text.
TEST_F(Embed, AStringColumnTakesANewLabelForItsFrameAlone) {
    // The copy is made before any label is added, so it still has the old labels when sf gets a
    // new one.
    ASSERT_EQ(run("sf = setcoltypes(df, \"string\"); copy = sf;"), 0) << lastRunErrors;
    // value() hands out const cells for reading, while adding a label changes the frame itself.
    auto* df = const_cast<ValueCell*>(value("sf"));
    int32_t code = -1;
    // The label "b" already exists, so the call must answer with the code that the second row
    // stores, not with a fresh one.
    ASSERT_EQ(ORVEX_ValueColumnAddLabel(wh, df, 0, "b", &code), 0);
    EXPECT_EQ(code, int32_t(static_cast<const double*>(df->data)[1])); // the code row 2 holds
    int64_t before = 0, after = 0, copied = 0;
    ASSERT_EQ(ORVEX_ValueColumnLabelCount(wh, df, 0, &before), 0);
    ASSERT_EQ(ORVEX_ValueColumnAddLabel(wh, df, 0, "typed text", &code), 0);
    char buf[64];
    int64_t length = 0;
    ASSERT_EQ(ORVEX_ValueColumnLabelOf(wh, value("sf"), 0, code, buf, sizeof buf, &length), 0);
    EXPECT_EQ(std::string(buf), "typed text");
    ASSERT_EQ(ORVEX_ValueColumnLabelCount(wh, value("sf"), 0, &after), 0);
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(text(value("sf"), 1), "b"); // the old codes keep their texts
    ASSERT_EQ(ORVEX_ValueColumnLabelCount(wh, value("copy"), 0, &copied), 0);
    EXPECT_EQ(copied, before);
    // A category column has labels too, but it takes no new text. The date column is refused with
    // the same code, and the plain matrix v fails earlier, as not being a dataframe at all.
    EXPECT_EQ(ORVEX_ValueColumnAddLabel(wh, const_cast<ValueCell*>(value("cat")), 0, "x", &code), ERR_TYPE_MISMATCH);
    EXPECT_EQ(ORVEX_ValueColumnAddLabel(wh, const_cast<ValueCell*>(value("dt")), 0, "x", &code), ERR_TYPE_MISMATCH);
    EXPECT_EQ(ORVEX_ValueColumnAddLabel(wh, const_cast<ValueCell*>(value("v")), 0, "x", &code),
              ERR_ARGUMENT_MUST_DATAFRAME);
    EXPECT_EQ(ORVEX_ValueColumnAddLabel(wh, df, 0, nullptr, &code), ERR_NULL_POINTER);
    std::atomic<int> stage{0}; // another thread holds the workspace: refused at once, no wait
    // The stage passes the turn between the threads: the holder sets 1 once it has the token, and
    // the test sets 2 after the refused call. A read token is enough to block the call, since
    // adding a label is a write.
    std::thread holder([&] {
        WorkspaceToken* t = ORVEX_WorkspaceLockRead(wh);
        stage = 1;
        while (stage.load() != 2) std::this_thread::yield();
        ORVEX_WorkspaceUnlockRead(t);
    });
    while (stage.load() != 1) std::this_thread::yield();
    EXPECT_EQ(ORVEX_ValueColumnAddLabel(wh, df, 0, "later", &code), ERR_LOCK_VIOLATION);
    stage = 2;
    holder.join();
    // The same call succeeds once the holder has left, so the refusal kept no lock behind.
    EXPECT_EQ(ORVEX_ValueColumnAddLabel(wh, df, 0, "later", &code), 0);
}

TEST_F(Embed, DataframeReadersRefuseBadHandlesColumnsAndPlainMatrices) {
    char buf[8];
    int32_t kind;
    int64_t n;
    // The dataframe has one column, so 1 is already past the end.
    EXPECT_EQ(ORVEX_ValueColumnKind(wh, value("df"), 1, &kind), ERR_INDEX_RANGE);
    EXPECT_EQ(ORVEX_ValueColumnKind(wh, value("df"), -1, &kind), ERR_INDEX_RANGE);
    EXPECT_EQ(ORVEX_ValueColumnKind(wh, value("d"), 0, &kind), ERR_ARGUMENT_MUST_DATAFRAME);
    EXPECT_EQ(ORVEX_ValueColumnName(wh, value("str"), 0, buf, 8, nullptr), ERR_ARGUMENT_MUST_DATAFRAME);
    EXPECT_EQ(ORVEX_ValueColumnLabelCount(wh, nullptr, 0, &n), ERR_NULL_POINTER);
    auto* bad = reinterpret_cast<WorkspaceHandle*>(s); // memory that is no handle
    EXPECT_EQ(ORVEX_ValueColumnKind(bad, value("df"), 0, &kind), ERR_WORKSPACE_INACTIVE_CORRUPT);
    // A null workspace gives the same code as memory that is no handle. A null value, two steps
    // above, gives the null pointer code instead.
    EXPECT_EQ(ORVEX_ValueColumnName(nullptr, value("df"), 0, buf, 8, nullptr), ERR_WORKSPACE_INACTIVE_CORRUPT);
}

TEST_F(Embed, HeldReadTokenLetsReadersInAndRefusesWriters) {
    ProgramHandle* ph = ORVEX_CompileString(wh, "x = 1;", 0, 0);
    ASSERT_NE(ph, nullptr);
    WorkspaceToken* t = ORVEX_WorkspaceLockRead(wh);
    ASSERT_NE(t, nullptr);
    double d = 0;
    EXPECT_EQ(ORVEX_GetDouble(wh, &d, "one"), 0);
    EXPECT_EQ(d, 7);
    int32_t kind = -1;
    EXPECT_EQ(ORVEX_ValueColumnKind(wh, value("df"), 0, &kind), 0); // a shared call under the token
    EXPECT_EQ(ORVEX_PutDouble(wh, 1, "w"), ERR_LOCK_VIOLATION);      // an exclusive one is refused
    EXPECT_EQ(ORVEX_WorkspaceLockRead(wh), nullptr);                 // a second token likewise
    EXPECT_EQ(ORVEX_GetError(), ERR_LOCK_VIOLATION);
    EXPECT_EQ(ORVEX_WorkspaceLockWrite(wh), nullptr);
    // The refused unlock leaves the token valid, as the matching unlock at the end of the test
    // still succeeds.
    EXPECT_EQ(ORVEX_WorkspaceUnlockWrite(t), ERR_LOCK_VIOLATION);    // the other mode's unlock
    EXPECT_EQ(ORVEX_Execute(ph), ERR_LOCK_VIOLATION); // a program's lock comes before its workspace's
    std::thread other([&] {                            // another thread reads alongside
        double x = 0;
        EXPECT_EQ(ORVEX_GetDouble(wh, &x, "one"), 0);
        // A token belongs to the thread that took it. Other threads may read while it is held, but
        // they cannot release it.
        EXPECT_EQ(ORVEX_WorkspaceUnlockRead(t), ERR_LOCK_VIOLATION); // not its token
    });
    // Joined before the unlock, so the other thread's read is sure to have run while the token was
    // held.
    other.join();
    EXPECT_EQ(ORVEX_WorkspaceUnlockRead(t), 0);
    EXPECT_EQ(ORVEX_PutDouble(wh, 1, "w"), 0);
    EXPECT_EQ(ORVEX_Execute(ph), 0);
    ORVEX_FreeProgram(ph);
}

TEST_F(Embed, HeldWriteTokenSpansAReadAndADelete) {
    WorkspaceToken* t = ORVEX_WorkspaceLockWrite(wh);
    ASSERT_NE(t, nullptr);
    // The thread with the write token can make both shared and exclusive calls on the workspace
    // without blocking itself.
    EXPECT_EQ(ORVEX_GetSymbolType(wh, "str"), VT_STRING); // shared under the write token
    EXPECT_EQ(ORVEX_PutDouble(wh, 3, "w"), 0);              // exclusive again
    // The refusal shows in ORVEX_GetError. The handle has to survive, as the rest of this test and
    // TearDown still use it.
    ORVEX_FreeWorkspace(wh);                                 // refused, the handle stays
    EXPECT_EQ(ORVEX_GetError(), ERR_LOCK_VIOLATION);
    EXPECT_EQ(ORVEX_GetSymbolType(wh, "str"), VT_STRING);
    std::atomic<bool> read{false};
    std::thread reader([&] {
        double x = 0;
        ORVEX_GetDouble(wh, &x, "w");
        // x starts at 0, so read becomes true just when the reader saw the 3 stored under the
        // token.
        read = x == 3;
    });
    // This holds whether the reader is already waiting inside ORVEX_GetDouble or has not started
    // yet, so the check does not depend on timing.
    EXPECT_FALSE(read.load()); // kept out until the token goes (it cannot have got in)
    EXPECT_EQ(ORVEX_WorkspaceUnlockWrite(t), 0);
    reader.join();
    EXPECT_TRUE(read.load());
    EXPECT_EQ(ORVEX_WorkspaceUnlockWrite(t), ERR_LOCK_VIOLATION); // released once only
}

TEST_F(Embed, TokensOnBadHandlesAreRefused) {
    EXPECT_EQ(ORVEX_WorkspaceLockRead(nullptr), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_WORKSPACE_INACTIVE_CORRUPT);
    // The session's memory stands in for a pointer that is no workspace handle.
    EXPECT_EQ(ORVEX_WorkspaceLockWrite(reinterpret_cast<WorkspaceHandle*>(s)), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_WORKSPACE_INACTIVE_CORRUPT);
    EXPECT_EQ(ORVEX_WorkspaceUnlockRead(nullptr), ERR_LOCK_VIOLATION);
    WorkspaceToken* t = ORVEX_WorkspaceLockRead(wh); // the failures left nothing held
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ORVEX_WorkspaceUnlockRead(t), 0);
}

TEST_F(Embed, ScanSourceTokensSymbolsAndErrors) {
    const std::string src = "proc (1) = f(x);\n  local y;\n  y = x + 1; /* c */\n  retp(y);\nendp;\n";
    ORVEX_Scan* scan = ORVEX_ScanSource(wh, "<buffer>", src.data(), int64_t(src.size()));
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(ORVEX_ScanErrorCount(scan), 0);
    const int64_t n = ORVEX_ScanTokenCount(scan);
    ASSERT_GT(n, 10);
    bool comment = false, localRef = false;
    for (int64_t i = 0; i < n; ++i) {
        ORVEX_ScanToken_s t;
        ASSERT_EQ(ORVEX_ScanToken(scan, i, &t), 0);
        // This assigns instead of accumulating, so if several tokens had this kind, the last one
        // would decide.
        if (t.kind == 25) comment = t.startLine == 3;
        // A token without a symbol has a negative index, and its text may be null, so both are
        // checked before strcmp and before the symbol is fetched.
        if (t.symbol < 0 || !t.text || strcmp(t.text, "y") != 0) continue;
        ORVEX_ScanSymbol_s sym;
        ASSERT_EQ(ORVEX_ScanSymbol(scan, t.symbol, &sym), 0);
        localRef = localRef || (sym.line == 2 && strcmp(sym.owner, "f") == 0);
    }
    EXPECT_TRUE(comment);
    EXPECT_TRUE(localRef);
    ORVEX_ScanToken_s t;
    ORVEX_ScanSymbol_s sym;
    int64_t at;
    // The count is one past the last index. The source has no errors, so for the error list even
    // index 0 is outside.
    EXPECT_EQ(ORVEX_ScanToken(scan, n, &t), ERR_INDEX_RANGE);
    EXPECT_EQ(ORVEX_ScanSymbol(scan, ORVEX_ScanSymbolCount(scan), &sym), ERR_INDEX_RANGE);
    EXPECT_EQ(ORVEX_ScanError(scan, 0, &at), ERR_INDEX_RANGE);
    EXPECT_EQ(ORVEX_ScanToken(scan, 0, nullptr), ERR_NULL_POINTER);
    ORVEX_ScanFree(scan);
}

TEST_F(Embed, ScanSourceSeesTheWorkspacesKeywords) {
    const std::string src = "kw hello;\n";
    // Scans the same text with the given workspace and returns the kind of its first token, kw.
    // Only that number outlives the scan, so the scan can be freed before returning.
    auto firstKind = [&](WorkspaceHandle* h) {
        ORVEX_Scan* scan = ORVEX_ScanSource(h, "<buffer>", src.data(), int64_t(src.size()));
        ORVEX_ScanToken_s t{};
        EXPECT_EQ(ORVEX_ScanToken(scan, 0, &t), 0);
        ORVEX_ScanFree(scan);
        return t.kind;
    };
    const int64_t before = firstKind(wh);
    // Defining the keyword in the workspace changes how kw is classified although the text stays
    // the same, so the scan must consult the workspace's symbols.
    ASSERT_EQ(run("keyword kw(s); print s; endp;"), 0) << lastRunErrors;
    EXPECT_NE(firstKind(wh), before); // now a keyword call of this workspace
}

// A GUI thread's scan and a background job's library snapshot never wait: while another thread
// writes in the workspace they give up at once as busy, and work as usual once the writer has left.
TEST_F(Embed, NoWaitCallsGiveUpWhileAWriterHoldsTheWorkspace) {
    const std::string src = "x = 1;\n";
    // Each row wraps one no-wait call and frees its result, so the loop below sees just whether
    // there was one. The free functions also take the null that a busy call gives back.
    const struct {
        const char* name;
        std::function<bool(WorkspaceHandle*, int32_t*)> call; // true: a result came back (and was freed)
    } calls[] = {
        {"scan",
         [&](WorkspaceHandle* h, int32_t* busy) {
             ORVEX_Scan* scan = ORVEX_ScanSourceNoWait(h, "<buffer>", src.data(), int64_t(src.size()), busy);
             ORVEX_ScanFree(scan);
             return scan != nullptr;
         }},
        {"snapshot",
         [](WorkspaceHandle* h, int32_t* busy) {
             LibSnapshot* snap = ORVEX_LibSnapshotCreateNoWait(h, busy);
             ORVEX_LibSnapshotFree(snap);
             return snap != nullptr;
         }},
    };
    for (const auto& c : calls) {
        std::atomic<int> stage{0};
        // The writer has to be another thread, because the owner of a write token may go on
        // calling into the workspace. It sets stage to 1 once it holds the token and releases it
        // when the test sets 2.
        std::thread writer([&] {
            WorkspaceToken* t = ORVEX_WorkspaceLockWrite(wh);
            stage = 1;
            while (stage.load() != 2) std::this_thread::yield();
            ORVEX_WorkspaceUnlockWrite(t);
        });
        while (stage.load() != 1) std::this_thread::yield();
        int32_t busy = 0;
        // Giving up shows in three ways: no result, busy set to 1 and the lock violation as the
        // last error. A null result with busy 0 means some other failure, so a caller knows when
        // trying again makes sense.
        EXPECT_FALSE(c.call(wh, &busy)) << c.name;
        EXPECT_EQ(busy, 1) << c.name;
        EXPECT_EQ(ORVEX_GetError(), ERR_LOCK_VIOLATION) << c.name;
        stage = 2;
        writer.join();
        // The flag still holds 1 from the refused call, so the call that succeeds has to reset it
        // to 0.
        EXPECT_TRUE(c.call(wh, &busy)) << c.name;
        EXPECT_EQ(busy, 0) << c.name;
        EXPECT_FALSE(c.call(nullptr, &busy)) << c.name;
        EXPECT_EQ(busy, 0) << c.name << ": a bad handle is no busy workspace";
    }
}

TEST_F(Embed, ScanSourceMarksErrorsAndRefusesBadInput) {
    // The name has 48 characters. The scan still returns a result and marks the fault on a token
    // instead of failing as a whole.
    const std::string src = "x = a_name_that_is_much_longer_than_thirty_two_chars;\n";
    ORVEX_Scan* scan = ORVEX_ScanSource(wh, "<buffer>", src.data(), int64_t(src.size()));
    ASSERT_NE(scan, nullptr);
    ASSERT_GE(ORVEX_ScanErrorCount(scan), 1);
    int64_t at = -1;
    // An entry in the error list is the index of a token, and that token carries the error code.
    ASSERT_EQ(ORVEX_ScanError(scan, 0, &at), 0);
    ORVEX_ScanToken_s t;
    ASSERT_EQ(ORVEX_ScanToken(scan, at, &t), 0);
    EXPECT_NE(t.error, 0);
    ORVEX_ScanFree(scan);

    // Each refusal gives null and leaves its reason in ORVEX_GetError: first the handle, then the
    // missing file name, then the negative length.
    EXPECT_EQ(ORVEX_ScanSource(nullptr, "<buffer>", "x", 1), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_WORKSPACE_INACTIVE_CORRUPT);
    EXPECT_EQ(ORVEX_ScanSource(wh, nullptr, "x", 1), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_NULL_POINTER);
    EXPECT_EQ(ORVEX_ScanSource(wh, "<buffer>", "x", -1), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_INVALID_ARG);
    // A count cannot return an error code that could be taken for a number of tokens, so a null
    // scan counts as -1. Freeing null is allowed.
    EXPECT_EQ(ORVEX_ScanTokenCount(nullptr), -1);
    ORVEX_ScanFree(nullptr);
}

TEST_F(Embed, LibrarySnapshotByHandle) {
    ASSERT_EQ(run("library;"), 0) << lastRunErrors; // the active index read into the workspace
    LibSnapshot* snap = ORVEX_LibSnapshotCreate(wh);
    ASSERT_NE(snap, nullptr);
    for (int32_t list : {ORVEX_LIBSNAP_LIBRARIES, ORVEX_LIBSNAP_FILES, ORVEX_LIBSNAP_SYMBOLS,
                         ORVEX_LIBSNAP_DEFINITIONS})
        EXPECT_GE(ORVEX_LibSnapshotCount(snap, list), 0) << list;
    // The four lists are the valid choices. Any other number answers -1, which differs from the 0
    // of a list that is empty.
    EXPECT_EQ(ORVEX_LibSnapshotCount(snap, 4), -1);
    const char* path = nullptr;
    int32_t library = -1;
    // The list may be empty, so the first entry is read only if there is one. The same goes for
    // files and symbols below.
    if (ORVEX_LibSnapshotCount(snap, ORVEX_LIBSNAP_LIBRARIES) > 0) {
        EXPECT_EQ(ORVEX_LibSnapshotLibrary(snap, 0, &path), 0);
        EXPECT_NE(strstr(path, ".lcg"), nullptr) << path;
    }
    if (ORVEX_LibSnapshotCount(snap, ORVEX_LIBSNAP_FILES) > 0) {
        EXPECT_EQ(ORVEX_LibSnapshotFile(snap, 0, &path, &library), 0);
        EXPECT_GE(library, 0);
    }
    // A definition new to the snapshot answers 0, and a second one under the same name answers 2.
    EXPECT_EQ(ORVEX_LibSnapshotDefineStruct(snap, "seg", "struct seg { matrix a; string b; }"), 0);
    EXPECT_EQ(ORVEX_LibSnapshotDefineStruct(snap, "seg", "struct seg { matrix a; }"), 2);
    char** names = ORVEX_LibSnapshotMemberNames(snap, "seg");
    ASSERT_NE(names, nullptr);
    ASSERT_NE(names[0], nullptr);
    // Member names come with their leading dot.
    EXPECT_STREQ(names[0], ".a");
    // The list belongs to the caller and is freed on its own, apart from the snapshot.
    ORVEX_FreeStringList(names);
    const int64_t symbols = ORVEX_LibSnapshotCount(snap, ORVEX_LIBSNAP_SYMBOLS);
    ORVEX_LibSymbol_s sym;
    if (symbols > 0) {
        EXPECT_EQ(ORVEX_LibSnapshotSymbol(snap, ORVEX_LIBSNAP_SYMBOLS, 0, &sym), 0);
        EXPECT_GT(strlen(sym.name), 0u);
    }
    // The count is one past the last symbol, so this index is outside even when the list is empty.
    EXPECT_EQ(ORVEX_LibSnapshotSymbol(snap, ORVEX_LIBSNAP_SYMBOLS, symbols, &sym), ERR_INDEX_RANGE);
    // Files are not symbols, so this is refused as a wrong argument whatever the index.
    EXPECT_EQ(ORVEX_LibSnapshotSymbol(snap, ORVEX_LIBSNAP_FILES, 0, &sym), ERR_INVALID_ARG);
    EXPECT_EQ(ORVEX_LibSnapshotFile(snap, -1, &path, &library), ERR_INDEX_RANGE);
    EXPECT_EQ(ORVEX_LibSnapshotLibrary(nullptr, 0, &path), ERR_NULL_POINTER);
    ORVEX_LibSnapshotFree(snap);

    EXPECT_EQ(ORVEX_LibSnapshotCreate(nullptr), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_WORKSPACE_INACTIVE_CORRUPT);
    EXPECT_EQ(ORVEX_LibSnapshotCount(nullptr, 0), -1);
    ORVEX_LibSnapshotFree(nullptr);
}

// Needs no workspace, so it is a plain test without the fixture. It pins table positions and
// numbers that a program built against the header may rely on, such as row 4 of the date formats
// and the value 1 of the traceback kind.
TEST(EmbedTables, SnifferTablesThroughThePublicHeader) {
    const auto rows = dateFormatTable();
    ASSERT_EQ(rows.size(), size_t(DATE_FORMAT_ROWS));
    EXPECT_EQ(rows[4].second, "%Y-%m-%d");
    EXPECT_EQ(columnTypeName(COLTYPE_STRING), "String");
    EXPECT_EQ(columnTypeName(COLTYPE_CATEGORY), "Category");
    // A kind without a name gives an empty text and no error.
    EXPECT_EQ(columnTypeName(7), "");
    formatted_error report{};
    report.kind = ERR_KIND_TRACEBACK;
    EXPECT_EQ(report.kind, 1);
}

} // namespace

TEST_F(Embed, ElementBlocksOfTableEditorsAreBoundedAndWritable) {
    struct Case {
        const char* name;
        int32_t slot;
        int64_t count;
        bool complexParts;
    };
    // Slot 0 gives the whole block: four elements for d, two for each part of z, all eight of the
    // array and one for the scalar. Slot 1 of d gives a count of 1.
    const Case cases[] = {{"d", 0, 4, false}, {"z", 0, 2, true}, {"a", 0, 8, false}, {"one", 0, 1, false},
                          {"d", 1, 1, false}};
    for (const Case& c : cases) {
        double *re = nullptr, *im = nullptr;
        int64_t n = -1;
        ASSERT_EQ(ORVEX_ValueElements(const_cast<ValueCell*>(value(c.name)), c.slot, &re, &im, &n), 0) << c.name;
        EXPECT_EQ(n, c.count) << c.name;
        // For a real value both pointers are the same, so a write through im would change the real
        // element. An editor has to compare the two before it offers imaginary parts.
        EXPECT_EQ(im != re, c.complexParts) << c.name;
    }
    double *re = nullptr, *im = nullptr;
    int64_t n = 0;
    EXPECT_EQ(ORVEX_ValueElements(const_cast<ValueCell*>(value("str")), 0, &re, &im, &n), ERR_TYPE_MISMATCH);
    EXPECT_EQ(ORVEX_ValueElements(nullptr, 0, &re, &im, &n), ERR_NULL_POINTER);
    ASSERT_EQ(ORVEX_ValueElements(const_cast<ValueCell*>(value("a")), 0, &re, &im, &n), 0);
    re[7] = 80; // the array's last element, past its orders
    double x = 0, y = 0;
    // The cell is looked up again by name, so reading 80 shows that the block is the variable's
    // own storage and not a copy.
    ASSERT_EQ(ORVEX_ValueElement(value("a"), 7, &x, &y), 0);
    EXPECT_EQ(x, 80);
}

TEST_F(Embed, MissingTextNumberClassesAndDateTexts) {
    char buf[16];
    ASSERT_EQ(ORVEX_MissingText(wh, buf, 16, nullptr), 0);
    EXPECT_STREQ(buf, ".");
    EXPECT_EQ(ORVEX_MissingText(nullptr, buf, 16, nullptr), ERR_WORKSPACE_INACTIVE_CORRUPT);
    // The result is a signed class number: -1 for the missing value, -7 for negative infinity and
    // 2 for 2.5.
    EXPECT_EQ(ORVEX_ClassifyDouble(ORVEX_MissingValue()), -1);
    EXPECT_EQ(ORVEX_ClassifyDouble(-HUGE_VAL), -7);
    EXPECT_EQ(ORVEX_ClassifyDouble(2.5), 2);
    char date[32];
    int64_t length = 0;
    // The number counts seconds from the start of 1970, so 86400.25 is one day and a quarter of a
    // second later. The text has 10 characters of date, a space and 12 of time, which makes 23.
    ASSERT_EQ(ORVEX_FormatDate(86400.25, "%Y-%m-%d %H:%M:%S.%L", date, 32, &length), 0);
    EXPECT_STREQ(date, "1970-01-02 00:00:00.250");
    EXPECT_EQ(length, 23);
    // A null format falls back to the date alone.
    ASSERT_EQ(ORVEX_FormatDate(0, nullptr, date, 32, nullptr), 0);
    EXPECT_STREQ(date, "1970-01-01");
    EXPECT_EQ(ORVEX_FormatDate(NAN, "%Y", date, 32, nullptr), ERR_TYPE_MISMATCH);
    // The text needs ten characters and a terminator. Unlike ORVEX_ValueElementText, which cuts,
    // this call refuses a buffer that is too small.
    EXPECT_EQ(ORVEX_FormatDate(0, "%Y-%m-%d", date, 4, nullptr), ERR_TYPE_MISMATCH); // does not fit
}

// A date text read whole by a format gives what asdate gives for it; a day the month has not, another
// form or characters left over give no date.
TEST_F(Embed, DateTextsReadWholeByAFormat) {
    // The refused rows cover days and months out of range, 29 February in a year that is not a
    // leap year, another order of the parts, text left after the format is used up, and text that
    // ends before the format does.
    const struct {
        const char* text;
        const char* format;
        bool date;
    } cases[] = {
        {"2024-03-07", "%Y-%m-%d", true},      {"2024-02-29", nullptr, true},
        {"2024-03-07 13:45", "%Y-%m-%d %H:%M", true}, {"2024-02-30", "%Y-%m-%d", false},
        {"2024-12-32", "%Y-%m-%d", false},     {"2024-13-45", "%Y-%m-%d", false},
        {"2023-02-29", "%Y-%m-%d", false},     {"03/07/2024", "%Y-%m-%d", false},
        {"hello", "%Y-%m-%d", false},          {"2024-03-07 05:00", "%Y-%m-%d", false},
        {"2024-03", "%Y-%m-%d", false},        {"", "%Y-%m-%d", false},
    };
    for (const auto& c : cases) {
        double seconds = -1;
        const int32_t status = ORVEX_ParseDate(c.text, c.format, &seconds);
        EXPECT_EQ(status == 0, c.date) << c.text;
        // For refused texts just the status matters, so there is nothing to compare with asdate.
        if (!c.date) continue;
        // Runs asdate on the same text in the workspace. A null format is written out here as
        // %Y-%m-%d, so the comparison also pins the default of ORVEX_ParseDate.
        const std::string program = std::string("pd = asdate(\"") + c.text + "\", \"" + (c.format ? c.format : "%Y-%m-%d") + "\");";
        ASSERT_EQ(run(program.c_str()), 0) << lastRunErrors;
        double asdate = 0, imag = 0;
        ASSERT_EQ(ORVEX_ValueElement(value("pd"), 0, &asdate, &imag), 0);
        // Compared exactly, without a tolerance: both paths must arrive at the same double.
        EXPECT_EQ(seconds, asdate) << c.text;
    }
    double seconds = 0;
    EXPECT_EQ(ORVEX_ParseDate(nullptr, "%Y", &seconds), ERR_NULL_POINTER);
}
