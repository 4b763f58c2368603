// The source document offscreen on files in a temporary folder: names, saving, reloading, the change
// question, lexers, F4, margins, read and write failures, formatting and toggling on real scans.
// Not the rules alone (sourceformat_test.cpp, doctokens_test.cpp).
#include <gtest/gtest.h>

#include "docfixture.h"
#include "fulldisk.h"
#include "codeedit/lexer/qscilexerorvex.h"
#include "editor/document/sourcedocument.h"
#include "framework/utils/fileutils.h"

#include <Qsci/qscilexerlua.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>

namespace {

class Document : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(documentEngine(), nullptr); }
    QString file(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    // A document with the ORVEX lexer over text.
    void setOrvexText(SourceDocument& doc, const QString& text)
    {
        doc.chooseLexer(QStringLiteral("ovs"));
        doc.setText(text);
    }
    QTemporaryDir dir;
};

// Answers every message box that opens until destroyed; counts them.
class MessageBoxAnswers {
public:
    explicit MessageBoxAnswers(int button)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, button] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    ++count;
                    box->button(QMessageBox::StandardButton(button))->click();
                }
        });
        timer.start(5);
    }
    int count = 0;

private:
    QTimer timer;
};

// Accepts the next file dialog with the name.
void answerFileDialog(const QString& name)
{
    QTimer::singleShot(5, [name] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                dialog->selectFile(name);
                EXPECT_TRUE(QMetaObject::invokeMethod(dialog, "accept"));
                return;
            }
        answerFileDialog(name);
    });
}

void touchLater(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QFileInfo(path).lastModified().addSecs(10), QFileDevice::FileModificationTime));
}

// Runs first: the counter of unnamed documents is process-wide.
TEST_F(Document, UntitledNamesSkipTakenOnes)
{
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    writeBytes(file("untitled2.ovs"), "");
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        SourceDocument doc;
        doc.newFile();
        names << doc.fileName();
    }
    QDir::setCurrent(before);
    EXPECT_EQ(names, (QStringList{"untitled1.ovs", "untitled3.ovs", "untitled4.ovs"}));
}

TEST_F(Document, NewDocumentSavesWithLineFeedsAndAFinalLineFeed)
{
    SourceDocument doc;
    doc.setTextCodec(QTextCodec::codecForName("UTF-8"));
    doc.newFile(file("new.ovs"));
    doc.setText(QStringLiteral("x = 1;"));
    answerFileDialog(file("new.ovs"));
    ASSERT_TRUE(doc.save());
    EXPECT_EQ(readBytes(file("new.ovs")), QByteArray("x = 1;\n"));
    EXPECT_FALSE(doc.isModified());

    SourceDocument empty;
    empty.newFile(file("empty.ovs"));
    answerFileDialog(file("empty.ovs"));
    ASSERT_TRUE(empty.save());
    EXPECT_EQ(readBytes(file("empty.ovs")), QByteArray("\n"));
}

TEST_F(Document, UnchangedDocumentWritesNothingUntilResetLastModified)
{
    writeBytes(file("a.ovs"), "x = 1;\n");
    SourceDocument doc;
    ASSERT_TRUE(doc.loadFile(file("a.ovs")));
    EXPECT_FALSE(doc.isModified());
    EXPECT_FALSE(doc.isUndoAvailable()) << "a first load cannot be undone";
    writeBytes(file("a.ovs"), "y = 2;\n");
    QFile same(file("a.ovs"));
    ASSERT_TRUE(same.open(QIODevice::ReadWrite));
    ASSERT_TRUE(same.setFileTime(doc.data().lastModified, QFileDevice::FileModificationTime)); // looks unchanged
    same.close();
    EXPECT_FALSE(doc.save());
    EXPECT_EQ(readBytes(file("a.ovs")), QByteArray("y = 2;\n"));
    doc.resetLastModified();
    EXPECT_TRUE(doc.save());
    EXPECT_EQ(readBytes(file("a.ovs")), QByteArray("x = 1;\n")) << "the file's line ends are kept";
}

TEST_F(Document, ByteOrderMarkAndCrLfAreKept)
{
    writeBytes(file("b.ovs"), "\xef\xbb\xbfx = 1;\r\ny = 2;\r\n");
    SourceDocument doc;
    doc.setTextCodec(QTextCodec::codecForName("ISO-8859-1"));
    ASSERT_TRUE(doc.loadFile(file("b.ovs")));
    EXPECT_EQ(doc.text(), QStringLiteral("x = 1;\ny = 2;\n"));
    EXPECT_EQ(doc.textCodec()->name(), QByteArray("UTF-8"));
    doc.append(QStringLiteral("z = 3;"));
    ASSERT_TRUE(doc.save());
    EXPECT_EQ(readBytes(file("b.ovs")), QByteArray("\xef\xbb\xbfx = 1;\r\ny = 2;\r\nz = 3;\r\n"));
}

TEST_F(Document, ChangeOnDiskIsAskedOnce)
{
    writeBytes(file("c.ovs"), "x = 1;\n");
    SourceDocument doc;
    ASSERT_TRUE(doc.loadFile(file("c.ovs")));
    EXPECT_TRUE(doc.checkReload());
    touchLater(file("c.ovs"));
    {
        MessageBoxAnswers no(QMessageBox::No);
        EXPECT_TRUE(doc.checkReload());
        EXPECT_TRUE(doc.checkReload());
        EXPECT_EQ(no.count, 1);
    }
    QFile::remove(file("c.ovs"));
    SourceDocument gone;
    writeBytes(file("d.ovs"), "y;\n");
    ASSERT_TRUE(gone.loadFile(file("d.ovs")));
    QFile::remove(file("d.ovs"));
    QSignalSpy deleted(&gone, &SourceDocument::requestDelete);
    MessageBoxAnswers yes(QMessageBox::Yes);
    EXPECT_FALSE(gone.checkReload());
    EXPECT_EQ(deleted.count(), 1);
}

TEST_F(Document, ReloadIsOneUndoStep)
{
    writeBytes(file("r.ovs"), "old;\n");
    SourceDocument doc;
    ASSERT_TRUE(doc.loadFile(file("r.ovs")));
    writeBytes(file("r.ovs"), "new;\nmore;\n");
    ASSERT_TRUE(doc.reload(nullptr));
    EXPECT_EQ(doc.text(), QStringLiteral("new;\nmore;\n"));
    EXPECT_TRUE(doc.isUndoAvailable());
    doc.undo();
    EXPECT_EQ(doc.text(), QStringLiteral("old;\n"));
}

TEST_F(Document, LexerBySuffix)
{
    SourceDocument doc;
    struct Case {
        const char* name;
        const char* language; // null: none
    };
    for (const Case& c : {Case{"a.TXT", nullptr}, Case{"a.Lua", "Lua"}, Case{"noext", "ORVEX"}, Case{"a.src", "ORVEX"}}) {
        doc.newFile(file(c.name));
        doc.chooseLexer(QString());
        if (!c.language)
            EXPECT_EQ(doc.lexer(), nullptr) << c.name;
        else
            ASSERT_NE(doc.lexer(), nullptr) << c.name;
        if (c.language) {
            EXPECT_STRCASEEQ(doc.lexer()->language(), c.language) << c.name;
        }
    }
    QsciLexer* kept = doc.lexer();
    QSignalSpy added(&doc, &SourceDocument::customLexerAdded);
    doc.chooseLexer(QStringLiteral("ovs"));
    EXPECT_EQ(doc.lexer(), kept) << "the same language keeps the lexer object";
    EXPECT_EQ(added.count(), 0);
}

TEST_F(Document, F4StatementAtTheCaret)
{
    SourceDocument doc;
    setOrvexText(doc, QStringLiteral("x = 1; y = 2;"));
    struct Case {
        int caret;
        const char* text;
        int next;
    };
    for (const Case& c : {Case{2, "x = 1;", 7}, Case{9, "y = 2;", 12}}) {
        doc.SendScintilla(QsciScintilla::SCI_GOTOPOS, c.caret);
        const auto s = doc.statementAtCaret();
        EXPECT_EQ(s.text, QString::fromLatin1(c.text)) << c.caret;
        EXPECT_EQ(s.nextPosition, c.next) << c.caret;
    }
    setOrvexText(doc, QStringLiteral("x = 1 // note\ny = 2;"));
    doc.SendScintilla(QsciScintilla::SCI_GOTOPOS, 1);
    EXPECT_EQ(doc.statementAtCaret().text, QStringLiteral("x = 1")) << "a comment ends the statement";
    setOrvexText(doc, QStringLiteral("s = \"a;b\"; t = 1;"));
    doc.SendScintilla(QsciScintilla::SCI_GOTOPOS, 1);
    EXPECT_EQ(doc.statementAtCaret().text, QStringLiteral("s = \"a;b\";"));
}

TEST_F(Document, MarginClicks)
{
    SourceDocument doc;
    QSignalSpy bookmark(&doc, &SourceDocument::bookmarkRequested);
    QSignalSpy breakpoint(&doc, &SourceDocument::breakpointRequested);
    emit doc.marginClicked(2, 4, Qt::ShiftModifier);
    emit doc.marginClicked(2, 5, Qt::NoModifier);
    ASSERT_EQ(bookmark.count(), 1);
    EXPECT_EQ(bookmark.first(), (QList<QVariant>{2, 4}));
    ASSERT_EQ(breakpoint.count(), 1);
    EXPECT_EQ(breakpoint.first(), (QList<QVariant>{2, 5}));
}

TEST_F(Document, FailedReadNeverLeavesAnEmptyViewThatSaves)
{
    QDir(dir.path()).mkdir(QStringLiteral("folder.ovs")); // opens, but cannot be read as a file
    SourceDocument first;
    EXPECT_FALSE(first.loadFile(file("folder.ovs")));
    EXPECT_TRUE(first.isReadOnly());
    EXPECT_FALSE(first.save());

    writeBytes(file("e.ovs"), "kept;\n");
    SourceDocument doc;
    ASSERT_TRUE(doc.loadFile(file("e.ovs")));
    QFile::remove(file("e.ovs"));
    QDir(dir.path()).mkdir(QStringLiteral("e.ovs"));
    QString error;
    EXPECT_FALSE(doc.reload(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(doc.text(), QStringLiteral("kept;\n")) << "a failed reload keeps the text";
}

TEST_F(Document, UndecodableBytesAskBeforeAPlainSave)
{
    writeBytes(file("u.ovs"), "a = \"\xff\";\n");
    SourceDocument doc;
    doc.setTextCodec(QTextCodec::codecForName("UTF-8"));
    ASSERT_TRUE(doc.loadFile(file("u.ovs")));
    ASSERT_TRUE(doc.hasDecodingError());
    EXPECT_FALSE(doc.decodingErrorSample().isEmpty());
    doc.append(QStringLiteral("b;\n"));
    {
        MessageBoxAnswers no(QMessageBox::No);
        EXPECT_FALSE(doc.save());
        EXPECT_EQ(no.count, 1);
    }
    EXPECT_EQ(readBytes(file("u.ovs")), QByteArray("a = \"\xff\";\n"));
    MessageBoxAnswers yes(QMessageBox::Yes);
    EXPECT_TRUE(doc.save());
    EXPECT_NE(readBytes(file("u.ovs")), QByteArray("a = \"\xff\";\n"));
}

TEST_F(Document, InPlaceSaveReportsAFailedWrite)
{
    Utils::setSafeWritePreference([] { return false; });
    Utils::TextFileFormat format;
    format.codec = QTextCodec::codecForName("UTF-8");
    QString error;
    const QTemporaryDir dir;
    const FullDisk full;
    EXPECT_FALSE(format.writeFile(dir.filePath(QStringLiteral("full.ovs")), QString(70000, 'x'), &error));
    EXPECT_FALSE(error.isEmpty());
    Utils::setSafeWritePreference(nullptr);
}

TEST_F(Document, FormatWholeTextAndSelections)
{
    SourceDocument doc;
    setOrvexText(doc, QStringLiteral("if x > 1; y = 2; endif;"));
    doc.formatText();
    EXPECT_EQ(doc.text(), QStringLiteral("if x > 1;\n    y = 2;\nendif;"));

    setOrvexText(doc, QStringLiteral("proc (1) = f(x);\nretp(x);\nendp;"));
    doc.setSelection(1, 0, 1, 3);
    doc.formatText();
    EXPECT_EQ(doc.text(), QStringLiteral("proc (1) = f(x);\n    retp(x);\nendp;"));

    setOrvexText(doc, QStringLiteral("proc(1)=f(x);\nretp(x);\nendp;"));
    doc.setSelection(1, 0, 1, 3);
    doc.formatText();
    EXPECT_EQ(doc.text(), QStringLiteral("proc(1)=f(x);\nretp(x);\nendp;"));

    setOrvexText(doc, QStringLiteral("if a;\nb;\nc;"));
    doc.setSelection(1, 0, 2, 1);
    doc.formatText();
    EXPECT_EQ(doc.text(), QStringLiteral("if a;\n    b;\n    c;")) << "nothing doubled at the end";

    setOrvexText(doc, QStringLiteral("if a;\ns = \"ab\n  cd\";\nendif;"));
    doc.formatText();
    EXPECT_EQ(doc.text(), QStringLiteral("if a;\n    s = \"ab\n  cd\";\nendif;")) << "the string keeps its blanks";

    doc.setReadOnly(true);
    doc.setText(QStringLiteral("if a; b; endif;"));
    doc.formatText();
    EXPECT_EQ(doc.text(), QStringLiteral("if a; b; endif;"));
}

TEST_F(Document, ToggleCommentsInTheEditor)
{
    SourceDocument doc;
    setOrvexText(doc, QStringLiteral("a = b + c;\nx;\ny;"));
    doc.setSelection(0, 4, 0, 5);
    doc.toggleBlockComment();
    EXPECT_EQ(doc.text(0), QStringLiteral("a = /*b*/ + c;\n"));
    EXPECT_EQ(doc.selectedText(), QStringLiteral("/*b*/"));
    doc.toggleBlockComment();
    EXPECT_EQ(doc.text(0), QStringLiteral("a = b + c;\n"));
    doc.undo();
    EXPECT_EQ(doc.text(0), QStringLiteral("a = /*b*/ + c;\n")) << "one undo step per toggle";
    doc.setCursorPosition(1, 0);
    doc.toggleBlockComment();
    doc.toggleBlockComment();
    EXPECT_EQ(doc.text(), QStringLiteral("a = /*b*/ + c;\n//x;\n//y;"));
}

} // namespace
