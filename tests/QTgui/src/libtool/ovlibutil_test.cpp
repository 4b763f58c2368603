// The library tool: its command texts, the index reader, the paths of a main workspace whose extra library
// path ends with ';', the menu by library, and commands run in the real main workspace.
// Not the editor's library tree.
#include "libtool/ovlibutil.h"

#include "common/guiutils.h"
#include "execution_fixture.h"
#include "pkgfixture.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QToolTip>

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The home copy lives for the process: the interpreter starts on it once.
TempHome& home()
{
    static TempHome h; // removed at exit
    return h;
}

struct MenuRow {
    QString text;
    int id;
    bool icon;
    bool operator==(const MenuRow& o) const { return text == o.text && id == o.id && icon == o.icon; }
};

void PrintTo(const MenuRow& r, std::ostream* os) { *os << r.text.toStdString() << "/" << r.id << "/" << r.icon; }

QList<MenuRow> menuRows(QMenu* menu)
{
    QList<MenuRow> rows;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            rows.append({a->text(), a->data().toString().section(QLatin1Char('|'), 0, 0).toInt(), !a->icon().isNull()});
    return rows;
}

} // namespace

TEST(LibCommands, PathsAreStringLiteralsWithQuotesAndBackslashesEscaped)
{
    const struct {
        const char* path;
        const char* literal;
    } cases[] = {
        {"/data/libs/my.lcg", "\"/data/libs/my.lcg\""},
        {"/data/a\"b.src", "\"/data/a\\\"b.src\""},
        {"/data/a\\b.src", "\"/data/a\\\\b.src\""},
        {"/data/x\\\"; y = 1; \".src", "\"/data/x\\\\\\\"; y = 1; \\\".src\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(libQuotedPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.literal)) << c.path;
    EXPECT_EQ(libDeleteSourceCommand(QStringLiteral("/l/a.lcg"), QStringLiteral("b\\c.src")),
              QStringLiteral("lib \"/l/a.lcg\" \"b\\\\c.src\" -delete;"));
}

TEST(LibCommands, LoadNamesTheOthersThenTheNewOneAndUnloadDropsIt)
{
    const QStringList loaded = {QStringLiteral("/h/lib/user.lcg"), QStringLiteral("/t/one.lcg"),
                                QStringLiteral("/h/lib/ORVEX.LCG"), QStringLiteral("/t/two.lcg")};
    EXPECT_EQ(libLoadCommand(loaded, QStringLiteral("/t/./three.lcg")),
              QStringLiteral("library \"/t/one.lcg\" \"/t/two.lcg\" \"/t/three.lcg\" "));
    EXPECT_EQ(libUnloadCommand(loaded, QStringLiteral("/t/one.lcg")), QStringLiteral("library orvex \"/t/two.lcg\" "));
    EXPECT_EQ(libUnloadCommand({QStringLiteral("/t/one.lcg")}, QStringLiteral("/t/one.lcg")),
              QStringLiteral("library orvex "));
}

TEST(LibCommands, PathListsKeepEmptyPartsAndDropDuplicatesWhenAsked)
{
    const QString list = QStringLiteral("/x/a;/x/./b/;;/x/a;");
    EXPECT_EQ(libSplitPathList(list, true), (QStringList{"/x/a", "/x/b", ""}));
    EXPECT_EQ(libSplitPathList(list, false), (QStringList{"/x/a", "/x/b", "", "/x/a", ""}));
}

TEST(LibCommands, IndexSourcesAreTheLinesThatStartAFileEntry)
{
    QTemporaryDir dir;
    const QString index = dir.filePath(QStringLiteral("x.lcg"));
    writeFile(index, "/*\r\n** x.lcg\r\n*/\r\n/data/a.src\r\n    alpha : proc : 1\r\n@ note\r\n* star\r\n"
                     "b.src\r\n\tbeta : fn : 3\r\nc\r\n/* later comment */\r\n");
    EXPECT_EQ(libIndexSources(index), (QStringList{"/data/a.src", "b.src"}));
    EXPECT_TRUE(libIndexSources(dir.filePath(QStringLiteral("missing.lcg"))).isEmpty());
}

// The interpreter on a home copy whose extra library path names one folder twice and ends with ';'.
class LibTool : public ExecutionTest
{
protected:
    static void SetUpTestSuite()
    {
        static bool started = false;
        if (started)
            return;
        started = true;
        QFile cfg(home().file(QStringLiteral("orvex.cfg")));
        ASSERT_TRUE(cfg.open(QIODevice::Append | QIODevice::Text));
        cfg.write(QStringLiteral("\nextra_lib_path = %1;%1;\n").arg(extraFolder()).toUtf8());
        cfg.close();
        ::writeFile(extraFolder() + QStringLiteral("/extra.lcg"), "/*\n*/\n");
        qputenv("ORVEXHOME25", home().path().toLocal8Bit());
        CommandAction::instance()->output = &ExecutionHost::instance().output;
        ASSERT_EQ(CommandAction::instance()->startInterpreter(), 0);
    }
    static QString extraFolder() { return home().file(QStringLiteral("extra")); }

    void SetUp() override
    {
        ExecutionTest::SetUp();
        tool()->setIdle(true);
        tool()->setCommandRunner([this](const QString& text) {
            commands << text;
            return executor()->runCommandSync(text);
        });
    }
    void TearDown() override { tool()->setCommandRunner(nullptr); }

    OVLibUtil* tool() { return OVLibUtil::instance(); }
    // An index in the test folder holding one source that defines the procedure name.
    QString libraryWithSource(const QString& file, const QString& name)
    {
        const QString index = folder.filePath(file);
        tool()->createLibrary(index);
        const QString source = writeFile(name + QStringLiteral(".src"),
                                         QStringLiteral("proc (1) = %1(x);\n  retp(x);\nendp;\n").arg(name).toUtf8());
        EXPECT_TRUE(tool()->addSources(index, {source}));
        return index;
    }
    void chooseFromMenu(const QString& library, int id)
    {
        std::unique_ptr<QMenu> menu(tool()->buildContextMenu(library));
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->data().toString().section(QLatin1Char('|'), 0, 0).toInt() == id)
                return tool()->handleMenuAction(a);
        ADD_FAILURE() << "no menu entry " << id << " for " << library.toStdString();
    }
    void loadOnly(const QStringList& libraries)
    {
        QString names = QStringLiteral("orvex ");
        for (const QString& l : libraries)
            names += QLatin1Char('"') + l + QStringLiteral("\" ");
        executor()->runCommandSync(QStringLiteral("library ") + names);
        tool()->refreshLibraries(false);
    }
    bool symbolDefined(const char* name)
    {
        return ORVEX_GetSymbolType(mainWorkspace(), name) != ORVEX_GetSymbolType(mainWorkspace(), "nevermade");
    }

    QStringList commands;
};

TEST_F(LibTool, PathsComeFromTheMainWorkspace)
{
    QSignalSpy updated(tool(), &OVLibUtil::libraryPathsUpdated);
    tool()->reloadPaths();
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(tool()->libraryDirectory(), home().file(QStringLiteral("lib")));
    EXPECT_EQ(tool()->extraLibraryPaths(), QStringList{extraFolder()});
    EXPECT_TRUE(tool()->sourcePaths().contains(home().file(QStringLiteral("src"))));
    EXPECT_EQ(tool()->libraryFiles(), (QStringList{home().file(QStringLiteral("lib/orvex.lcg")),
                                                   extraFolder() + QStringLiteral("/extra.lcg")}));
}

TEST_F(LibTool, AnEmptyFolderEntryListsTheIndexFilesOfTheCurrentFolderOnce)
{
    const QString upper = folder.filePath(QStringLiteral("B.LCG"));
    const QString lower = folder.filePath(QStringLiteral("a.lcg"));
    ::writeFile(upper, "/*\n*/\n");
    ::writeFile(lower, "/*\n*/\n");
    ::writeFile(folder.filePath(QStringLiteral("c.src")), "x = 1;\n");
    const QStringList folders = libSplitPathList(extraFolder() + QStringLiteral(";;") + folder.path(), true);
    EXPECT_EQ(libIndexFilesIn(folders),
              (QStringList{extraFolder() + QStringLiteral("/extra.lcg"), upper, lower}));
}

TEST_F(LibTool, MenuEntriesFollowTheLibraryAndItsLoadedState)
{
    const QString upper = libraryWithSource(QStringLiteral("ORVEX.LCG"), QStringLiteral("upperproc"));
    const QString mine = libraryWithSource(QStringLiteral("mine.lcg"), QStringLiteral("mineproc"));
    const QString other = libraryWithSource(QStringLiteral("other.lcg"), QStringLiteral("otherproc"));
    loadOnly({upper, mine});
    ASSERT_TRUE(tool()->isLibraryLoaded(upper));
    const QList<MenuRow> loadedRows = {{"Unload Library", 1, false}, {"&Refresh", 2, true}, {"&Add Files", 6, true},
                                       {"&Delete Library", 5, true}};
    const QList<MenuRow> unloadedRows = {{"&Load Library", 0, false}, {"&Refresh", 2, true}, {"&Add Files", 6, true},
                                         {"&Delete Library", 5, true}};
    const QList<MenuRow> defaultRows = {{"&Refresh", 2, true}, {"&Add Files", 6, true}};
    const struct {
        QString library;
        QList<MenuRow> rows;
    } cases[] = {{mine, loadedRows}, {other, unloadedRows}, {upper, defaultRows}};
    for (const auto& c : cases) {
        std::unique_ptr<QMenu> menu(tool()->buildContextMenu(c.library));
        EXPECT_EQ(menuRows(menu.get()), c.rows) << c.library.toStdString();
        EXPECT_EQ(menu->title(), QStringLiteral("Library"));
        EXPECT_TRUE(menu->isEnabled());
        EXPECT_EQ(menu->actions().first()->data().toString().section(QLatin1Char('|'), 1), c.library);
    }
    loadOnly({});
}

TEST_F(LibTool, LoadingWithTwoOthersLoadedNamesAllThreeInOneCommandAndUnloadDropsOne)
{
    const QString one = libraryWithSource(QStringLiteral("one.lcg"), QStringLiteral("procone"));
    const QString two = libraryWithSource(QStringLiteral("two.lcg"), QStringLiteral("proctwo"));
    const QString three = libraryWithSource(QStringLiteral("three.lcg"), QStringLiteral("procthree"));
    loadOnly({one, two});
    QSignalSpy refresh(tool(), &OVLibUtil::requestLibraryRefresh);
    commands.clear();
    chooseFromMenu(three, OVLibUtil::LoadAction);
    EXPECT_EQ(commands, QStringList{QStringLiteral("library \"%1\" \"%2\" \"%3\" ").arg(one, two, three)});
    ASSERT_EQ(refresh.count(), 1);
    EXPECT_EQ(refresh.at(0), (QList<QVariant>{three, true}));
    tool()->refreshLibraries(true);
    for (const QString& l : {one, two, three})
        EXPECT_TRUE(tool()->isLibraryLoaded(l)) << l.toStdString();
    EXPECT_TRUE(tool()->completionWords().contains(QStringLiteral("procthree?4")));
    EXPECT_EQ(tool()->librarySources(three), QStringList{folder.filePath(QStringLiteral("procthree.src"))});

    commands.clear();
    chooseFromMenu(two, OVLibUtil::UnloadAction);
    EXPECT_EQ(commands, QStringList{QStringLiteral("library orvex \"%1\" \"%2\" ").arg(one, three)});
    tool()->refreshLibraries(false);
    EXPECT_FALSE(tool()->isLibraryLoaded(two));
    EXPECT_TRUE(tool()->isLibraryLoaded(three));
    loadOnly({});
}

TEST_F(LibTool, SourcesAddedAndRemovedChangeTheIndexOnDiskWithOneRefreshPerLibrary)
{
    const QString index = folder.filePath(QStringLiteral("work.lcg"));
    QSignalSpy created(tool(), &OVLibUtil::requestLibraryRefresh);
    tool()->createLibrary(index);
    EXPECT_EQ(readFile(index), QStringLiteral("/*\n** %1\n*/\n").arg(index).toUtf8());
    EXPECT_EQ(created.count(), 1);

    QStringList sources;
    for (const char* name : {"s1", "s2", "s3"})
        sources << writeFile(QString::fromLatin1(name) + QStringLiteral(".src"),
                             QStringLiteral("proc 0 = %1;\nendp;\n").arg(QLatin1String(name)).toUtf8());
    QSignalSpy fileRefresh(tool(), &OVLibUtil::requestFileRefresh);
    ASSERT_TRUE(tool()->addSources(index, sources));
    EXPECT_EQ(commands.size(), 1);
    EXPECT_EQ(libIndexSources(index), sources);
    EXPECT_EQ(fileRefresh.count(), 1);

    QSignalSpy refresh(tool(), &OVLibUtil::requestLibraryRefresh);
    fileRefresh.clear();
    commands.clear();
    QStringList entries;
    for (const QString& s : sources)
        entries << index + QLatin1Char('|') + s;
    tool()->removeSources(entries + QStringList{QStringLiteral("|")});
    EXPECT_EQ(commands.size(), 3);
    ASSERT_EQ(refresh.count(), 1);
    EXPECT_EQ(refresh.at(0), (QList<QVariant>{index, true}));
    EXPECT_EQ(fileRefresh.count(), 1);
    EXPECT_TRUE(libIndexSources(index).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(index + QStringLiteral(".BAK")));
}

TEST_F(LibTool, RebuildFromTheMenuRereadsTheSourcesOfTheIndex)
{
    const QString index = libraryWithSource(QStringLiteral("build.lcg"), QStringLiteral("before"));
    writeFile(QStringLiteral("before.src"), "proc (1) = after(x);\n  retp(x);\nendp;\n");
    commands.clear();
    chooseFromMenu(index, OVLibUtil::BuildAction);
    EXPECT_EQ(commands, QStringList{QStringLiteral("lib \"%1\" -build -leavepath").arg(index)});
    EXPECT_TRUE(readFile(index).contains("after"));
    EXPECT_FALSE(readFile(index).contains("before "));
}

TEST_F(LibTool, AQuoteInANameNeverAddsStatements)
{
    const QString index = libraryWithSource(QStringLiteral("quoted.lcg"), QStringLiteral("plain"));
    const QString odd = writeFile(QStringLiteral("x\"; quoteran = 1; \".src"), "proc 0 = odd;\nendp;\n");
    ASSERT_TRUE(tool()->addSources(index, {odd}));
    EXPECT_FALSE(symbolDefined("quoteran"));
    // The lib statement takes the name as the system spells it: the file is a source, nothing ran.
    EXPECT_TRUE(readFile(index).contains(QFileInfo(odd).fileName().toUtf8()));

    const QString oddLibrary = folder.filePath(QStringLiteral("q\" ; libquoteran = 1; \".lcg"));
    ::writeFile(oddLibrary, "/*\n*/\n");
    commands.clear();
    chooseFromMenu(oddLibrary, OVLibUtil::LoadAction);
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_FALSE(symbolDefined("libquoteran"));
    EXPECT_TRUE(output().contains(QStringLiteral("cannot be named in a library command")));
}

TEST_F(LibTool, WhileAProgramRunsCommandsAndMenusAreRefused)
{
    const QString index = libraryWithSource(QStringLiteral("busy.lcg"), QStringLiteral("busyproc"));
    const QByteArray before = readFile(index);
    commands.clear();
    executor()->execute(QStringLiteral("t0=hsec; do while hsec-t0 < 20; endo;"));
    EXPECT_FALSE(tool()->isIdle());
    EXPECT_FALSE(tool()->addSources(index, {writeFile(QStringLiteral("late.src"), "proc 0 = late;\nendp;\n")}));
    tool()->removeSources({index + QStringLiteral("|") + folder.filePath(QStringLiteral("busyproc.src"))});
    std::unique_ptr<QMenu> menu(tool()->buildContextMenu(index));
    EXPECT_FALSE(menu->isEnabled());
    tool()->requestContextMenu(index); // returns at once: no menu, a tool tip instead
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("This functionality is not available during program execution"));
    EXPECT_TRUE(commands.isEmpty());
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(tool()->isIdle());
    EXPECT_EQ(readFile(index), before);
}

TEST_F(LibTool, AMenuAtTheCurrentPositionOpensDisabledWhileBusy)
{
    const QString index = folder.filePath(QStringLiteral("pos.lcg"));
    tool()->setIdle(false);
    bool sawDisabled = false;
    QTimer::singleShot(50, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            sawDisabled = !popup->isEnabled();
            popup->close();
        }
    });
    tool()->requestContextMenu(index, true);
    EXPECT_TRUE(sawDisabled);
    tool()->setIdle(true);
}

TEST_F(LibTool, DeletingAsksAndReportsMissingFiles)
{
    const QString index = folder.filePath(QStringLiteral("gone.lcg"));
    ::writeFile(index, "/*\n*/\n");
    QSignalSpy removed(tool(), &OVLibUtil::requestLibraryRemoval);
    QStringList& boxes = closeMessageBoxes();
    tool()->deleteLibrary(index, true); // the question box is closed: No
    EXPECT_TRUE(QFileInfo::exists(index));
    tool()->deleteLibrary(index, false);
    EXPECT_FALSE(QFileInfo::exists(index));
    EXPECT_EQ(removed.count(), 1);
    tool()->deleteLibrary(index, false);
    tool()->createLibrary(folder.filePath(QStringLiteral("no/such/folder/x.lcg")));
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("Are you sure you want to delete the library %1?\nThis will "
                                                 "permanently remove it from disk.")
                                      .arg(index),
                                  QStringLiteral("Library %1 could not be found.").arg(index),
                                  QStringLiteral("Unable to create new library. Please check permissions on the "
                                                 "directory")}));
    EXPECT_EQ(removed.count(), 1);
}

TEST_F(LibTool, SourcesOfAnUnloadedIndexComeFromTheFileAndSymbolsFromTheLoadedTable)
{
    const QString index = libraryWithSource(QStringLiteral("sym.lcg"), QStringLiteral("symproc"));
    const QString source = folder.filePath(QStringLiteral("symproc.src"));
    EXPECT_FALSE(tool()->isLibraryLoaded(index));
    EXPECT_EQ(tool()->librarySources(index), QStringList{source});
    EXPECT_TRUE(tool()->sourceSymbols(index, source).isEmpty());
    loadOnly({index});
    const QList<LibrarySymbol> symbols = tool()->sourceSymbols(index, source);
    ASSERT_EQ(symbols.size(), 1);
    EXPECT_EQ(symbols.first().name, QStringLiteral("symproc"));
    EXPECT_EQ(symbols.first().kind, 8);
    loadOnly({});
}
