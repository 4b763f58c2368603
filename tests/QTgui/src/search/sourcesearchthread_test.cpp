// The search worker on real files in a temporary folder: entries and open documents, binaries and size
// limits, plain and expression matching, the HTML of a match line, listings, stops and link cycles.
// Not the browser's form (sourcebrowser_test.cpp).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <memory>

#include "common/guiutils.h"
#include "search/sourcesearchthread.h"
#include "searchfixture.h"

namespace {

// Runs one search on the calling thread and keeps what it yields.
struct SearchRun {
    SourceSearchThread worker;
    // The receiver of addMatch owns the item, and these pointers delete what a run has yielded.
    std::vector<std::unique_ptr<QTreeWidgetItem>> items;
    // Counts the end signals, so a test can tell one end from none or two.
    int over = 0;

    SearchRun()
    {
        // Without a context object the lambda runs directly in the emitting thread, here the
        // test's own.
        QObject::connect(&worker, &SourceSearchThread::addMatch, [this](QTreeWidgetItem* i) { items.emplace_back(i); });
        QObject::connect(&worker, &SourceSearchThread::searchOver, [this] { ++over; });
    }
    // The worker's function is called directly and no thread is started, so the results are
    // complete on return.
    void run(const SearchRequest& request) { worker.startSearch(request); }
    QStringList files() const
    {
        QStringList names;
        for (const auto& i : items) names << QFileInfo(i->text(0)).fileName();
        return names;
    }
};

SearchRequest requestFor(const QString& term, const QString& directories, const QString& patterns = "*.*")
{
    SearchRequest r;
    r.term = term;
    r.directories = directories;
    r.filePatterns = patterns;
    // Zero stands for no size limit.
    r.maxFileSizeMB = 0;
    return r;
}

class SearchWorker : public ::testing::Test
{
protected:
    // The page is shared by all tests. A hook left over from an earlier one would refer to local
    // variables that no longer exist.
    void SetUp() override { FakeEditorPage::instance().documents.clear(), FakeEditorPage::instance().onRead = nullptr; }
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        writeSearchFile(path, bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(SearchWorker, NoDirectoriesEndsOnce)
{
    SearchRun run;
    run.run(requestFor("x", ""));
    EXPECT_TRUE(run.items.empty());
    // A search with nothing to do still has to report its end, and just once.
    EXPECT_EQ(run.over, 1);
}

// Folders whose names hold ';' (a home folder named so) are searched whole when the list quotes
// them, beside a folder typed plain.
TEST_F(SearchWorker, AFolderHoldingTheListSeparatorIsSearchedWhole)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("semi;colon") && QDir(dir.path()).mkpath("plain"));
    file("semi;colon/in.src", "x = 1\n");
    file("plain/out.src", "x = 2\n");
    SearchRun run;
    // joinPathList quotes the folder whose name holds ";", so it is not split into "semi" and
    // "colon". The files come in the order of the list.
    run.run(requestFor("x", joinPathList({dir.filePath("semi;colon"), dir.filePath("plain")})));
    EXPECT_EQ(run.files(), (QStringList{"in.src", "out.src"}));
    // The round trip also has to keep an empty entry and a name that itself starts with a quote.
    EXPECT_EQ(splitPathList(joinPathList({"a;b", "", "\"q"})), (QStringList{"a;b", "", "\"q"}));
}

TEST_F(SearchWorker, OpenDocumentsAreSearchedInTheirEditorText)
{
    const QString saved = file("a.src", "x = 1\n");
    FakeEditorPage::instance().documents.insert(saved, "y = 2\nx = y\n"); // unsaved edits
    FakeEditorPage::instance().documents.insert("Untitled 1", "x\n");     // exists only in the editor
    SearchRun run;
    // Three entries give two items: the missing file yields nothing and does not stop the search.
    run.run(requestFor("x", saved + ";Untitled 1;" + dir.filePath("missing.src")));
    ASSERT_EQ(run.items.size(), 2u);
    EXPECT_EQ(matchRows(run.items[0].get()), QStringList{"1,0,1"});
    EXPECT_EQ(run.items[1]->text(0), "Untitled 1");

    // In a folder walk, only paths listed as open are asked for.
    SearchRequest walk = requestFor("x", dir.path());
    // The set is asked with lower-case paths, while the page's documents keep their own spelling.
    walk.openEditorFiles.insert(saved.toLower());
    SearchRun folder;
    folder.run(walk);
    ASSERT_EQ(folder.items.size(), 1u);
    EXPECT_EQ(matchRows(folder.items[0].get()), QStringList{"1,0,1"});
}

TEST_F(SearchWorker, BinariesAndSizeLimits)
{
    file("lib.dll", "x");
    file("code.src", "x");
    // "*.*" passes over the dll, but a pattern that names the ending finds it, whatever its case
    // and with a space after the separator.
    struct Case {
        const char* patterns;
        QStringList found;
    } cases[] = {{"*.*", {"code.src"}}, {"*.src; *.DLL", {"code.src", "lib.dll"}}};
    for (const Case& c : cases) {
        SearchRun run;
        run.run(requestFor("x", dir.path(), c.patterns));
        EXPECT_EQ(run.files(), c.found) << c.patterns;
    }

    QTemporaryDir sizes;
    const auto sized = [&](const QString& name, qint64 bytes) {
        QFile f(sizes.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(bytes)); // sparse
    };
    sized("at1mb.txt", 1048576);
    // The limit is inclusive: 1048576 bytes still pass at 1 MB, and one byte more does not.
    sized("over1mb.txt", 1048577);
    // 4000 times 1048576 is 4194304000, beyond a signed 32-bit number, so the limit has to be
    // worked out in 64 bits.
    sized("over4000mb.txt", 4194304001LL);
    struct Limit {
        int mb;
        QStringList listed;
    } limits[] = {{1, {"at1mb.txt"}}, {4000, {"at1mb.txt", "over1mb.txt"}}, {0, {"at1mb.txt", "over1mb.txt", "over4000mb.txt"}}};
    for (const Limit& l : limits) {
        // An empty term lists the files, so the huge one need not be searched.
        SearchRequest listing = requestFor("", sizes.path());
        listing.maxFileSizeMB = l.mb;
        SearchRun run;
        run.run(listing);
        EXPECT_EQ(run.files(), l.listed) << l.mb;
    }
}

TEST_F(SearchWorker, OverlappingTermAndExpressionGroups)
{
    const QString path = file("a.txt", "aaaa\n\n   \nab ab\n");
    SearchRun plain;
    plain.run(requestFor("aa", path));
    ASSERT_EQ(plain.items.size(), 1u);
    // Matches may overlap: "aa" fits "aaaa" at columns 0, 1 and 2. The empty and blank lines that
    // follow yield nothing.
    EXPECT_EQ(matchRows(plain.items[0].get()), (QStringList{"0,0,2", "0,1,2", "0,2,2"}));

    SearchRequest expressions = requestFor("ignored", file("b.txt", "\n\n\nab ab\n"));
    // With expressions given, the term is not searched. Where a group took part in a match, the
    // group is reported instead of the whole; the last expression is invalid and finds nothing.
    expressions.expressions = {QRegularExpression("ab"), QRegularExpression("a(b)?"), QRegularExpression("a(x)|(b)"),
                               QRegularExpression("(")};
    SearchRun run;
    run.run(expressions);
    ASSERT_EQ(run.items.size(), 1u);
    // "ab" whole, then "a(b)" at the b, then "(b)" of the third at the same column: reported once each.
    EXPECT_EQ(matchRows(run.items[0].get()), (QStringList{"3,0,2", "3,3,2", "3,1,1", "3,4,1"}));
}

TEST_F(SearchWorker, MatchLineHtml)
{
    const QString line = QString::fromUtf8("\t\t<a \"\xc3\xa9\">\t");
    // Column 2 with length 1 is the "<". Leading tabs stay as they are, and everything after them,
    // the last tab included, becomes a numeric reference.
    EXPECT_EQ(SourceSearchThread::matchLineHtml(line, 2, 1),
              "\t\t<span style=\"background-color: yellow\">&#60;</span>&#97;&#32;&#34;&#233;&#34;&#62;&#9;");
    EXPECT_EQ(SourceSearchThread::matchLineHtml("ab", 1, 1), "&#97;<span style=\"background-color: yellow\">&#98;");
    // Column -1 means that there is no match to mark, and the line comes back unchanged.
    EXPECT_EQ(SourceSearchThread::matchLineHtml(QString::fromUtf8("\xe2\x82\xac"), -1, 0), QString::fromUtf8("\xe2\x82\xac"));
}

TEST_F(SearchWorker, EmptyTermListsFilesWithoutChildren)
{
    file("a.src", "x");
    file("b.src", "y");
    SearchRun run;
    run.run(requestFor("", dir.path()));
    EXPECT_EQ(run.files(), (QStringList{"a.src", "b.src"}));
    for (const auto& item : run.items) {
        EXPECT_EQ(item->childCount(), 0);
        // An invalid value, unlike Unchecked, gives the row no check box at all.
        EXPECT_EQ(item->data(0, Qt::CheckStateRole), QVariant());
    }
}

TEST_F(SearchWorker, StopInsideALargeFileDropsItsMatches)
{
    const QString small = file("a.txt", "x\n");
    QByteArray big;
    for (int i = 0; i < 5000; ++i) big += "x\n";
    const QString large = file("b.txt", big);
    SearchRun run;
    // The large entry's look-up in the editor comes after its search has begun.
    FakeEditorPage::instance().onRead = [&](const QString& path) {
        // The stop comes from inside the worker's own look-up on the same thread, so it falls at
        // the same point in every run.
        if (path == large) run.worker.stopSearch();
    };
    run.run(requestFor("x", small + ";" + large));
    // The small file's item was handed over before the stop; the large file gives no row, not even
    // one with part of its matches.
    EXPECT_EQ(run.files(), QStringList{"a.txt"});
    EXPECT_EQ(run.over, 1);
}

TEST_F(SearchWorker, LinkCycleAndLongLinesEnd)
{
    QDir(dir.path()).mkpath("sub");
    // The link leads from sub back to the top, so following it blindly would go round without end,
    // and following it once would list a.txt twice.
    ASSERT_TRUE(QFile::link(dir.path(), dir.filePath("sub/loop")));
    file("sub/a.txt", QByteArray(MaxMatchedLineLength + 10, 'q') + "x\nx\n");
    SearchRun run;
    run.run(requestFor("x", dir.path()));
    ASSERT_EQ(run.items.size(), 1u);
    EXPECT_EQ(matchRows(run.items[0].get()), QStringList{"1,0,1"}); // the x past the limit is not seen
    // The cut line is counted, so the caller can tell that part of the text was not searched.
    EXPECT_EQ(run.worker.longLinesCut(), 1);
}

} // namespace
