// The margin marks: the list model and its stored arrays, and the manager that keeps the model and the
// documents' markers in step through toggles, the dialog's line, removals, edits and renames.
#include "editor/marginmanager.h"

#include "enginefixture.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString lineTexts(const MarginModel<Breakpoint>& m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) out << m.index(r, 1).data().toString();
    return out.join(',');
}

TEST(MarginModel, ColumnsHeaderAndFlags)
{
    MarginModel<Bookmark> m;
    ASSERT_TRUE(m.addMark(Bookmark(QStringLiteral("/w/a.src"), 4)));
    EXPECT_EQ(m.index(0, 1).data(), QVariant(5));
    EXPECT_EQ(m.index(0, 1).data(Qt::ToolTipRole), QVariant(5));
    EXPECT_EQ(m.index(0, 0).data(), QVariant(QStringLiteral("a.src")));
    EXPECT_EQ(m.index(0, 0).data(Qt::ToolTipRole), QVariant(QStringLiteral("/w/a.src")));
    EXPECT_FALSE(m.index(0, 0).data(Qt::EditRole).isValid());
    EXPECT_FALSE(m.index(0, 2).isValid());
    EXPECT_FALSE(m.index(1, 0).isValid());
    EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole), QVariant(QStringLiteral("File")));
    EXPECT_EQ(m.headerData(5, Qt::Vertical, Qt::DisplayRole), QVariant(QStringLiteral("Line")));
    EXPECT_FALSE(m.headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());
    EXPECT_EQ(m.rowCount(m.index(0, 0)), m.rowCount());
    EXPECT_TRUE(m.flags(m.index(0, 0)) & Qt::ItemNeverHasChildren);
    EXPECT_TRUE(m.setData(m.index(0, 1), 7, Qt::EditRole));
    EXPECT_EQ(m.markAt(m.index(0, 0)).line, 7);
    EXPECT_FALSE(m.setData(m.index(0, 1), 8, Qt::DisplayRole));
    EXPECT_EQ(m.markAt(m.index(3, 0)).line, -1) << "the default mark for a row out of range";
}

TEST(MarginModel, PathsKeepTheirLetterCase)
{
    MarginModel<Bookmark> m;
    EXPECT_TRUE(m.addMark(Bookmark(QStringLiteral("/w/a.src"), 1)));
    EXPECT_FALSE(m.addMark(Bookmark(QStringLiteral("/w/a.src"), 1)));
    EXPECT_TRUE(m.addMark(Bookmark(QStringLiteral("/w/A.src"), 1))) << "another file on this system";
    EXPECT_EQ(m.marksForFile(QStringLiteral("/w/a.src")).size(), 1);
    m.renameFile(QStringLiteral("/w/a.src"), QStringLiteral("/w/b.src"));
    EXPECT_EQ(m.marksForFile(QStringLiteral("/w/A.src")).size(), 1) << "the other file's mark stays";
}

TEST(MarginModel, ReplaceAndRename)
{
    MarginModel<Breakpoint> m;
    m.replaceMarks({Breakpoint(QStringLiteral("/w/b.src"), 3), Breakpoint(QStringLiteral("/w/a.src"), 9),
                    Breakpoint(QStringLiteral("/w/b.src"), 1)},
                   QString());
    EXPECT_EQ(lineTexts(m), QStringLiteral("10,2,4")) << "sorted by file, then line";
    m.renameFile(QStringLiteral("/w/a.src"), QStringLiteral("/w/z.src"));
    EXPECT_EQ(m.markAt(m.index(0, 0)).file, QStringLiteral("/w/z.src")) << "keeps its place";
    m.addMark(Breakpoint(QStringLiteral("/w/c.src"), 0));
    EXPECT_EQ(lineTexts(m), QStringLiteral("2,4,1,10"));
    m.replaceMarks({Breakpoint(QStringLiteral("/w/b.src"), 5)}, QStringLiteral("/w/b.src"));
    EXPECT_EQ(lineTexts(m), QStringLiteral("6,1,10"));
    m.replaceMarks({}, QString());
    EXPECT_EQ(m.rowCount(), 0);
}

TEST(MarginModel, StoredArrays)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.src"));
    writeStoredMarks(QList<Breakpoint>{Breakpoint(good, 2, 3), Breakpoint(good, 8)});
    EXPECT_EQ(readStoredMarks<Breakpoint>().size(), 2);
    EXPECT_EQ(readStoredMarks<Breakpoint>().first().cycles, 3) << "the pass count is stored";

    const SettingsHandle s = createSettings();
    s->beginWriteArray(settingsKey(QStringLiteral("breakpoints")));
    s->setArrayIndex(0);
    s->setValue(QStringLiteral("bkpt-file"), good);
    s->setValue(QStringLiteral("bkpt-line"), -1);
    s->setArrayIndex(1);
    s->setValue(QStringLiteral("bkpt-file"), good);
    s->setValue(QStringLiteral("bkpt-line"), 4); // no bkpt-cycles
    s->endArray();
    s->beginWriteArray(settingsKey(QStringLiteral("bookmarks")));
    s->setArrayIndex(0);
    s->setValue(QStringLiteral("bkmk-file"), QString());
    s->setValue(QStringLiteral("bkmk-line"), 1);
    s->setArrayIndex(1);
    s->setValue(QStringLiteral("bkmk-file"), good); // no line
    s->endArray();
    s->sync();

    const QList<Breakpoint> breaks = readStoredMarks<Breakpoint>();
    ASSERT_EQ(breaks.size(), 1);
    EXPECT_EQ(breaks.first().line, 4);
    EXPECT_EQ(breaks.first().cycles, 1);

    MarginManager<Bookmark> manager;
    manager.restoreMarks({Bookmark(good, 0)});
    manager.restoreMarks(readStoredMarks<Bookmark>());
    EXPECT_EQ(manager.marksForFile(QString()), QList<Bookmark>{Bookmark(good, 0)}) << "only bad entries: unchanged";
}

// Files on disk loaded into documents, with one manager of each kind.
struct Margins : ::testing::Test {
    QTemporaryDir dir;
    MarginManager<Bookmark> bookmarks;
    MarginManager<Breakpoint> breakpoints;
    std::unique_ptr<SourceDocument> doc;

    void SetUp() override { startedMainWorkspace(); }

    SourceDocument* open(const QString& name, const QByteArray& text)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        doc = std::make_unique<SourceDocument>(static_cast<QWidget*>(nullptr));
        EXPECT_TRUE(doc->loadFile(f.fileName()));
        return doc.get();
    }
    bool marked(int line, int number) const { return doc->markersAtLine(line) & (1 << number); }
};

TEST_F(Margins, DialogLineOneIsTheFirstLine)
{
    open(QStringLiteral("d.src"), "x = 1;\ny = 2;\n");
    EXPECT_TRUE(bookmarks.addMarkAtLine(doc.get(), 1));
    EXPECT_EQ(bookmarks.marksForFile(QString()).first().line, 0);
    EXPECT_EQ(bookmarks.model->index(0, 1).data(), QVariant(1));
    EXPECT_TRUE(marked(0, BookmarkMarker));
    EXPECT_FALSE(bookmarks.addMarkAtLine(doc.get(), 1));
    EXPECT_FALSE(bookmarks.addMarkAtLine(nullptr, 1));
}

TEST_F(Margins, TogglesOnTextInFilesOnly)
{
    open(QStringLiteral("t.src"), "x = 1;\n   \ny = 2;\n");
    EXPECT_FALSE(bookmarks.toggleMark(doc.get(), 1)) << "a blank line";
    EXPECT_TRUE(bookmarks.toggleMark(doc.get(), 2));
    EXPECT_TRUE(marked(2, BookmarkMarker));
    EXPECT_TRUE(bookmarks.toggleMark(doc.get(), 2));
    EXPECT_FALSE(marked(2, BookmarkMarker));
    EXPECT_EQ(bookmarks.model->rowCount(), 0);
    EXPECT_TRUE(bookmarks.toggleMark(doc.get(), 2));
    EXPECT_TRUE(marked(2, BookmarkMarker));

    SourceDocument fresh(static_cast<QWidget*>(nullptr));
    fresh.newFile();
    fresh.setText(QStringLiteral("z = 3;"));
    EXPECT_FALSE(bookmarks.toggleMark(&fresh, 0)) << "a document without a file";
    EXPECT_TRUE(bookmarks.addMarkAtLine(&fresh, 1)) << "the dialog checks nothing";
    EXPECT_EQ(bookmarks.markDocument(&fresh, {}), 0);
    EXPECT_FALSE(bookmarks.toggleMark(nullptr, 0));
}

TEST_F(Margins, RemovingTwoSelectedRows)
{
    open(QStringLiteral("r.src"), "a;\nb;\nc;\n");
    for (int line : {0, 1, 2}) ASSERT_TRUE(bookmarks.toggleMark(doc.get(), line));
    QItemSelectionModel* sel = bookmarks.view->selectionModel();
    for (int row : {0, 2})
        sel->select(bookmarks.model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(bookmarks.view->selectedIndexes().size(), 4);
    bookmarks.removeSelected();
    ASSERT_EQ(bookmarks.model->rowCount(), 1);
    EXPECT_EQ(bookmarks.marksForFile(QString()).first().line, 1);
}

TEST_F(Margins, NextMarkLine)
{
    open(QStringLiteral("n.src"), "a;\nb;\nc;\nd;\ne;");
    EXPECT_EQ(bookmarks.nextMarkLine(doc.get()), -1);
    for (int line : {1, 3, 4}) ASSERT_TRUE(bookmarks.toggleMark(doc.get(), line));
    const struct {
        int caret, next;
    } cases[] = {{0, 1}, {1, 3}, {3, 4}, {4, 4}, {2, 3}};
    for (const auto& c : cases) {
        doc->setCursorPosition(c.caret, 0);
        EXPECT_EQ(bookmarks.nextMarkLine(doc.get()), c.next) << "caret " << c.caret;
    }
    bookmarks.toggleMark(doc.get(), 4);
    doc->setCursorPosition(3, 0);
    EXPECT_EQ(bookmarks.nextMarkLine(doc.get()), 1) << "wraps to the top";
}

TEST_F(Margins, MarksFollowInsertedLinesAndKeepPassCounts)
{
    open(QStringLiteral("e.src"), "a;\nb;\nc;\n");
    ASSERT_TRUE(breakpoints.toggleMark(doc.get(), 1));
    breakpoints.model->replaceMarks({Breakpoint(doc->path(), 1, 5)}, doc->path());
    ASSERT_EQ(breakpoints.markDocument(doc.get(), {}), 1);
    doc->insertAt(QStringLiteral("x;\ny;\nz;\n"), 0, 0);
    doc->markerAdd(0, BreakpointMarker); // a marker the manager did not set
    breakpoints.refreshFromDocument(doc.get());
    const QList<Breakpoint> marks = breakpoints.marksForFile(doc->path());
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks.at(0).line, 0);
    EXPECT_EQ(marks.at(0).cycles, 1) << "a new mark";
    EXPECT_EQ(marks.at(1).line, 4);
    EXPECT_EQ(marks.at(1).cycles, 5) << "the moved mark keeps its pass count";
    EXPECT_EQ(breakpoints.model->index(1, 1).data(), QVariant(5));
    EXPECT_TRUE(marked(4, BreakpointMarker));
}

// A breakpoint and a run error on two lines of the shown editor: the error is not a second red dot.
TEST_F(Margins, BreakpointAndErrorMarkersLookDifferent)
{
    open(QStringLiteral("m.src"), "a;\nb;\nc;\n");
    doc->resize(400, 200);
    doc->show();
    doc->markerAdd(1, BreakpointMarker);
    LineMarker error;
    error.line = 2;
    error.marker = MarkerRunError;
    doc->addErrorMarker(error);
    int left = 0, width = 0;
    for (int m = 0, x = 0; m < doc->margins(); x += doc->marginWidth(m), ++m)
        if (doc->marginMarkerMask(m) & (1 << BreakpointMarker)) {
            left = x;
            width = doc->marginWidth(m);
        }
    ASSERT_GT(width, 0);
    const QImage shot = doc->grab().toImage();
    const int height = doc->textHeight(0);
    auto cell = [&](int line) {
        const int top = int(doc->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, doc->positionFromLineIndex(line, 0)));
        return shot.copy(left, top, width, height);
    };
    // Pixels lighter than the margin: the error marker's cross, which the breakpoint's dot has not.
    const int margin = qGray(cell(3).pixel(width / 2, height / 2));
    auto lightPixels = [&](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) > margin + 16;
        return n;
    };
    EXPECT_EQ(lightPixels(cell(1)), 0);
    EXPECT_GE(lightPixels(cell(2)), 4);
}

TEST_F(Margins, RenamedFileKeepsItsLines)
{
    open(QStringLiteral("old.src"), "a;\nb;\n");
    ASSERT_TRUE(bookmarks.toggleMark(doc.get(), 1));
    const QString renamed = dir.filePath(QStringLiteral("new.src"));
    bookmarks.renameFile(doc->path(), renamed);
    EXPECT_EQ(bookmarks.marksForFile(renamed), QList<Bookmark>{Bookmark(renamed, 1)});
    EXPECT_TRUE(bookmarks.marksForFile(doc->path()).isEmpty());
}

TEST_F(Margins, FilesDifferingInCaseStayApart)
{
    open(QStringLiteral("A.src"), "a;\n");
    ASSERT_TRUE(bookmarks.toggleMark(doc.get(), 0));
    const QString upper = doc->path();
    open(QStringLiteral("a.src"), "a;\n");
    EXPECT_EQ(bookmarks.markDocument(doc.get(), {}), 0) << "the other file's mark is not this one's";
    EXPECT_TRUE(bookmarks.toggleMark(doc.get(), 0));
    EXPECT_EQ(bookmarks.model->rowCount(), 2);
    EXPECT_EQ(bookmarks.marksForFile(upper).size(), 1);
}

} // namespace
