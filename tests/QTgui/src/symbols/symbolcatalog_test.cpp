// The symbol catalogue: a library read from an index in the engine's library folder, completion entries,
// structure member completions, member row texts and string-array records.
#include "symbols/symbolcatalog.h"
#include "engine/orvexhost.h"

#include "enginefixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

using SnapshotPtr = std::unique_ptr<LibSnapshot, void (*)(LibSnapshot*)>;

// The index file catalogtest.lcg in the library folder, made active by a library statement.
void activateLibrary(WorkspaceHandle* ws)
{
    char home[1024] = {};
    ORVEX_GetHome(home);
    QFile index(QDir(QString::fromLocal8Bit(home)).filePath(QStringLiteral("lib/catalogtest.lcg")));
    // In a helper, a failed ASSERT returns from the helper alone, so librarySnapshot would still
    // go on to take its snapshot.
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // An unindented line names a source file, and the indented lines below it give its symbols as
    // name, kind and number.
    index.write("fitting.src\n    fit : proc : 12\n    step : keyword : 30\n"
                "control.src\n    struct Ctl : definition : 4\n");
    // Closing writes out the buffered text, which has to be on disk before the library statement
    // is compiled.
    index.close();
    // Compiling is enough to activate the library; the program is freed without being run.
    ProgramHandle* p = ORVEX_CompileString(ws, "library catalogtest;", 0, 0);
    ASSERT_NE(p, nullptr);
    ORVEX_FreeProgram(p);
}

SnapshotPtr librarySnapshot()
{
    WorkspaceHandle* ws = startedMainWorkspace();
    // The library has to be active before the snapshot is taken, since the snapshot is where the
    // catalogue gets its content.
    activateLibrary(ws);
    return SnapshotPtr(ORVEX_LibSnapshotCreate(ws), ORVEX_LibSnapshotFree);
}

TEST(SymbolCatalog, LibraryOfTwoFilesAndItsCompletions)
{
    const SnapshotPtr snap = librarySnapshot();
    ASSERT_NE(snap, nullptr);
    const LibraryCatalog catalog = buildLibraryCatalog(snap.get());
    QString library;
    // The key is searched for by the library's name, so the test does not depend on what else the
    // key contains.
    for (auto it = catalog.begin(); it != catalog.end(); ++it)
        if (it.key().contains(QLatin1String("catalogtest"))) library = it.key();
    ASSERT_FALSE(library.isEmpty()) << catalog.keys().join(',').toStdString();
    const auto& files = catalog.value(library);
    ASSERT_EQ(files.size(), 2);
    QList<LibrarySymbol> fitting, control;
    // The conditional picks which of the two lists receives the file's symbols; a file that is not
    // "fitting" is taken as "control".
    for (auto it = files.begin(); it != files.end(); ++it)
        (it.key().contains(QLatin1String("fitting")) ? fitting : control) = it.value();
    ASSERT_EQ(fitting.size(), 2);
    ASSERT_EQ(control.size(), 1);
    // The kind words of the index arrive as numbers: proc as 8, keyword as 5 and, below, a
    // structure definition as 40.
    for (const LibrarySymbol& s : fitting)
        EXPECT_EQ(s.kind, s.name == QLatin1String("fit") ? 8 : 5) << s.name.toStdString();
    EXPECT_EQ(control.first().name, QStringLiteral("Ctl"));
    EXPECT_EQ(control.first().kind, 40);
    EXPECT_EQ(control.first().number, 4);

    const QStringList entries = snapshotCompletions(snap.get());
    // A completion entry is the symbol's name, a question mark and an image number that depends on
    // the kind.
    for (const char* e : {"fit?4", "step?5", "Ctl?6"}) EXPECT_TRUE(entries.contains(QLatin1String(e))) << e;
    // A null snapshot is accepted and gives empty results.
    EXPECT_TRUE(buildLibraryCatalog(nullptr).isEmpty());
    EXPECT_TRUE(snapshotCompletions(nullptr).isEmpty());
}

TEST(SymbolCatalog, CompletionImagesByKind)
{
    // Kinds 8 and 9 share image 4 and kind 40 has image 6; the other kinds tried here get image 5.
    const struct {
        int kind;
        const char* entry;
    } cases[] = {{8, "n?4"}, {9, "n?4"}, {40, "n?6"}, {5, "n?5"}, {6, "n?5"}, {1, "n?5"}, {19, "n?5"}};
    for (const auto& c : cases) EXPECT_EQ(completionEntry(QStringLiteral("n"), c.kind), QLatin1String(c.entry));
}

TEST(SymbolCatalog, MemberCompletionsOfEveryVariableOnce)
{
    SnapshotPtr snap(ORVEX_LibSnapshotCreate(startedMainWorkspace()), ORVEX_LibSnapshotFree);
    ASSERT_NE(snap, nullptr);
    // The structures are defined in the snapshot itself, so no code has to be compiled or run for
    // them.
    ASSERT_EQ(ORVEX_LibSnapshotDefineStruct(snap.get(), "tin", "struct tin { matrix z; }"), 0);
    ASSERT_EQ(ORVEX_LibSnapshotDefineStruct(snap.get(), "tt", "struct tt { matrix x; matrix y; }"), 0);
    ASSERT_EQ(ORVEX_LibSnapshotDefineStruct(snap.get(), "tn", "struct tn { struct tin s; }"), 0);
    // The map goes from structure type to variable name, and a type may hold several variables: a
    // and b are both of type tt.
    QMultiMap<QString, QString> vars;
    vars.insert(QStringLiteral("tt"), QStringLiteral("a"));
    vars.insert(QStringLiteral("tt"), QStringLiteral("b"));
    vars.insert(QStringLiteral("tn"), QStringLiteral("n"));
    vars.insert(QStringLiteral("unknown"), QStringLiteral("u"));
    QStringList got = structMemberCompletions(vars, snap.get());
    // Variables a and b each list x and y, and n lists its member s and then the nested s.z. A
    // type appears once however many variables it has. The type without a definition still gives
    // its own entry, but nothing for its variable u.
    QStringList want{"n.s?5", "n.s.z?5", "tn?6", "a.x?5", "a.y?5", "b.x?5", "b.y?5", "tt?6", "unknown?6"};
    // Sorting both lists makes the order irrelevant, while a duplicate entry would still show as a
    // difference.
    got.sort();
    want.sort();
    EXPECT_EQ(got, want);
    EXPECT_TRUE(structMemberCompletions({}, snap.get()).isEmpty());
}

TEST(SymbolCatalog, MemberRowTexts)
{
    WorkspaceHandle* ws = startedMainWorkspace();
    ProgramHandle* p = ORVEX_CompileString(
        ws, "struct rt { matrix m; string t; }; struct rt one; struct rt two; two = reshape(one, 2, 3); "
            "struct hold { struct rt single; struct rt many; }; struct hold h; h.single = one; h.many = two; "
            "h.single.m = ones(4, 5); h.single.t = \"abc\";", 0, 0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(ORVEX_Execute(p), 0);
    ORVEX_FreeProgram(p);
    uidebugSession* session = uidebugSessionCreate(ws, nullptr, 1);
    ASSERT_NE(session, nullptr);
    int32_t local = 0, member = 0;
    const ValueCell* h = uidebugLookupVariable(session, "h", &local, &member, 1);
    ASSERT_NE(h, nullptr);
    // The dimensions are those of the structure value, not of what it contains: single has none
    // although its matrix m is 4 by 5, and many is 2 by 3 because it was reshaped.
    const struct {
        uint32_t k;
        const char* name;
        const char* dims;
    } cases[] = {{0, "single", ""}, {1, "many", "2x3"}};
    for (const auto& c : cases) {
        const ValueCell* m = nullptr;
        const char* name = nullptr;
        int32_t type = 0;
        ASSERT_EQ(ORVEX_ValueStructMember(h, 0, c.k, &m, &name, &type), 0);
        const SymbolRowTexts t = structMemberRowTexts(name, m);
        EXPECT_EQ(t.name, QLatin1String(c.name));
        EXPECT_EQ(t.dimensions, QLatin1String(c.dims)) << c.name;
        EXPECT_EQ(t.type, QStringLiteral("Struct"));
        EXPECT_TRUE(t.scope.isEmpty());
    }
    uidebugSessionFree(session);
}

TEST(SymbolCatalog, DefinitionNamesOfStructureGlobals)
{
    WorkspaceHandle* ws = startedMainWorkspace();
    // The pointer is declared but never pointed at anything; its definition name has to be found
    // all the same.
    ProgramHandle* p = ORVEX_CompileString(
        ws, "struct Cpoint { matrix x; }; struct Cpoint cp_plain; struct Cpoint *cp_pointer; cp_matrix = 1;", 0, 0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(ORVEX_Execute(p), 0);
    ORVEX_FreeProgram(p);
    uidebugSession* session = uidebugSessionCreate(ws, nullptr, 1);
    ASSERT_NE(session, nullptr);
    const SymbolContext context{session, ws};
    QHash<QString, QString> typeOf; // symbol name -> what the catalogue gives
    const int32_t count = uidebugSymbolCount(session);
    // The test assumes no order among the symbols, so it walks them all and files each result
    // under the name found at the same index.
    for (int32_t i = 0; i < count; ++i) {
        char name[UIDEBUG_PATH_LEN] = {};
        int32_t kind = 0, complex = 0, empty = 0;
        uint64_t rows = 0, cols = 0, nonZeros = 0;
        ASSERT_EQ(uidebugSymbolInfo(session, i, name, &kind, &rows, &cols, &nonZeros, &complex, &empty), 0);
        typeOf.insert(QString::fromLatin1(name), structTypeNameOfGlobal(context, i));
    }
    EXPECT_EQ(typeOf.value(QStringLiteral("cp_plain")), QStringLiteral("Cpoint")) << typeOf.keys().join(' ').toStdString();
    EXPECT_EQ(typeOf.value(QStringLiteral("cp_pointer")), QStringLiteral("Cpoint"));
    // Looking up an absent key also returns an empty string, so the symbol's presence has to be
    // established before the empty type name means anything.
    EXPECT_TRUE(typeOf.contains(QStringLiteral("cp_matrix")));
    EXPECT_TRUE(typeOf.value(QStringLiteral("cp_matrix")).isEmpty()) << "not a structure";
    EXPECT_TRUE(structTypeNameOfGlobal(context, count).isEmpty()) << "past the last symbol";
    EXPECT_TRUE(structTypeNameOfGlobal(context, -1).isEmpty());
    // A context with neither session nor workspace gives an empty name, as an index out of range
    // does.
    EXPECT_TRUE(structTypeNameOfGlobal(SymbolContext{}, 0).isEmpty());
    uidebugSessionFree(session);
}

TEST(SymbolCatalog, StringArrayFromTexts)
{
    const std::unique_ptr<SymbolData> r(stringArraySymbolFromList("headers", {QStringLiteral("a"), QStringLiteral("bc")}));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->type, uint32_t(SymStringArray));
    EXPECT_EQ(r->rows, 1);
    EXPECT_EQ(r->cols, 2);
    EXPECT_EQ(r->name, QStringLiteral("headers"));
    const auto* d = static_cast<const uint64_t*>(r->data);
    // The record begins with a pair of 64-bit numbers per text, its offset and its length with the
    // closing zero: "a" is at 0 with length 2, "bc" at 2 with length 3.
    EXPECT_EQ((QList<uint64_t>{d[0], d[1], d[2], d[3]}), (QList<uint64_t>{0, 2, 2, 3}));
    // Two pairs of 16 bytes put the text area at byte 32, and the offsets count from there.
    EXPECT_EQ(QByteArray(static_cast<const char*>(r->data) + 32, 5), QByteArray("a\0bc\0", 5));
    EXPECT_EQ(r->cellValue(0, 1, 0, 4, 0).toString(), QStringLiteral("bc"));
}

TEST(SymbolCatalog, StringArrayRefusesWhatItCannotDescribe)
{
    EXPECT_EQ(stringArraySymbolFromList("h", {}), nullptr);
    EXPECT_EQ(stringArraySymbol("h", {}), nullptr);
    // A row without texts is refused even when a later row has some.
    EXPECT_EQ(stringArraySymbol("h", {QStringList{}, QStringList{"x"}}), nullptr);
    EXPECT_EQ(stringArraySymbol("h", {QStringList{"x", "y"}, QStringList{"z"}}), nullptr) << "ragged rows";
    // An empty text is a valid element: this grid differs from the refused one in that its rows
    // are equally long.
    const std::unique_ptr<SymbolData> two(stringArraySymbol("h", {QStringList{"x", "y"}, QStringList{"z", ""}}));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->rows, 2);
    EXPECT_EQ(two->cellValue(1, 0, 0, 4, 0).toString(), QStringLiteral("z"));
}

} // namespace
