// The document's parse marks, procedure lookup, usages, context menu and tool tips over the real scanner,
// with a stand-in definition scan and a stand-in document window.
// Not the rules alone (doctokens_test.cpp).
#include <gtest/gtest.h>

#include "docfixture.h"
#include "editor/document/sourcedocument.h"
#include "framework/actionmanager/keytext.h"
#include "framework/objectregistry.h"
#include "pages/pageinterfaces.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QToolTip>
#include <QUrl>

// The document window as the document finds it: an ancestor of this class name with a procedure menu.
class SourceWindow : public QWidget
{
    Q_OBJECT
};

namespace {

// A definition scan that finds what the test says.
// The help page as the document asks it: a page for every built-in name it knows.
class KeywordHelp : public QObject, public HelpPageInterface
{
    Q_OBJECT
    Q_INTERFACES(HelpPageInterface)

public:
    QStringList known;
    QUrl urlForKeyword(const QString& word) const override
    {
        return known.contains(word.toLower()) ? QUrl(QStringLiteral("qthelp://orvex/") + word.toLower()) : QUrl();
    }
};

class FixedScan : public DefinitionScanJob
{
public:
    using DefinitionScanJob::DefinitionScanJob;
    static inline QMap<int, QString> found;
    static inline QSet<int> structures;
    QStringList procedureList() const override
    {
        QStringList list;
        for (const QString& name : found) list << name + "|" + name + "(x)";
        return list;
    }
    QStringList completionEntries() const override { return {}; }
    QMap<int, QString> definitions() const override { return found; }
    QSet<int> structureLines() const override { return structures; }

protected:
    void doWork() override {}
};

class ParsedDocument : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(documentEngine(), nullptr);
        doc.chooseLexer(QStringLiteral("ovs"));
    }
    void parse(const QString& text)
    {
        doc.setText(text);
        doc.reparse(false);
        doc.updateParseWarnings();
    }
    // A tool tip event over the first line's text at the index.
    void hover(int index)
    {
        const int pos = doc.positionFromLineIndex(0, index);
        const QPoint p(int(doc.SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0, pos)) + 2,
                       int(doc.SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, pos)) + 2);
        QHelpEvent e(QEvent::ToolTip, p, doc.mapToGlobal(p));
        QApplication::sendEvent(&doc, &e);
    }
    int indicatorAt(int indicator, int line, int index)
    {
        return int(doc.SendScintilla(QsciScintilla::SCI_INDICATORVALUEAT, indicator, doc.positionFromLineIndex(line, index)));
    }
    // Runs the stand-in definition scan to its end.
    void scanDefinitions(const QMap<int, QString>& found, const QSet<int>& structures = {})
    {
        FixedScan::found = found;
        FixedScan::structures = structures;
        SourceDocument::definitionScanFactory = [](SourceDocument* owner, const QList<QByteArray>&) -> DefinitionScanJob* {
            return new FixedScan(owner);
        };
        QSignalSpy done(&doc, &SourceDocument::workerPreparationFinished);
        doc.startDefinitionScan();
        ASSERT_TRUE(done.wait(5000));
        SourceDocument::definitionScanFactory = nullptr;
    }
    SourceDocument doc;
};

TEST_F(ParsedDocument, UnusedLocalIsMarked)
{
    parse("proc (1) = f(x);\n  local a, b;\n  a = x;\n  retp(a);\nendp;\n");
    EXPECT_NE(doc.markersAtLine(1) & (1 << MarkerUnusedVariable), 0u);
    EXPECT_EQ(indicatorAt(IndicatorUnusedVariable, 1, 11), 1) << "b";
    EXPECT_EQ(indicatorAt(IndicatorUnusedVariable, 1, 8), 0) << "a is used";
    ASSERT_EQ(doc.data().parseMarkers.value(1).size(), 1);
    EXPECT_EQ(doc.data().parseMarkers.value(1).first().message, QStringLiteral("Unused variable"));
}

TEST_F(ParsedDocument, FlaggedThreadforTokensAndTheMarginToolTip)
{
    parse("threadfor i(1, 10, 1); y = x; x = i; z = w; w = i; threadendfor;");
    EXPECT_NE(doc.markersAtLine(0) & (1 << MarkerParseError), 0u);
    EXPECT_EQ(indicatorAt(IndicatorParseError, 0, 30), 1);
    ASSERT_EQ(doc.data().parseMarkers.value(0).size(), 1) << "two equal warnings, one marker";
    doc.addErrorMarker({0, -1, 0, 4, QStringLiteral("run <error>")});
    EXPECT_EQ(doc.marginToolTip(0), QStringLiteral("<span>run&nbsp;&lt;error&gt;</span>\n<span><b>V0711</b>:&nbsp;"
                                                   "THREADFOR:&nbsp;Broadcast&nbsp;LHS&nbsp;error</span>"));
    doc.clearErrorMarkers();
    parse("x = 1;");
    EXPECT_TRUE(doc.marginToolTip(0).isEmpty());
    EXPECT_EQ(doc.markersAtLine(0), 0u);
}

TEST_F(ParsedDocument, ProcedureAtLineAndLibrarySymbol)
{
    parse("proc f;\nx;\nendp;\nstruct point { matrix x; } pt;\nproc g;\ny;\nENDP;\nz = MyProc;\nproc myproc;\n"
          "endp;\n");
    QSignalSpy listed(&doc, &SourceDocument::functionListUpdated);
    scanDefinitions({{0, "f"}, {3, "point"}, {4, "g"}, {8, "myproc"}}, {3});
    ASSERT_EQ(listed.count(), 1);
    EXPECT_EQ(listed.first().first().toStringList().size(), 4);
    struct Case {
        int line;
        const char* procedure;
    };
    for (const Case& c : {Case{1, "f"}, Case{2, "f"}, Case{3, ""}, Case{6, "g"}, Case{7, ""}, Case{-1, ""}})
        EXPECT_EQ(doc.procedureAtLine(c.line), QString::fromLatin1(c.procedure)) << c.line;
    doc.setCursorPosition(7, 6);
    EXPECT_TRUE(doc.findLibrarySymbol());
    EXPECT_EQ(doc.currentLine(), 8);
    doc.setCursorPosition(1, 0);
    EXPECT_FALSE(doc.findLibrarySymbol());
}

TEST_F(ParsedDocument, UsagesOfTheNameAtTheCaret)
{
    parse("proc (1) = f(a);\n  local b;\n  b = a;\n  retp(b);\nendp;\n");
    doc.setCursorPosition(2, 2);
    doc.highlightUsages(true);
    for (auto [line, index] : {std::pair{1, 8}, {2, 2}, {3, 7}})
        EXPECT_EQ(indicatorAt(AbstractQsciScintilla::IndicatorWordHighlight, line, index), 1) << line;
    EXPECT_EQ(indicatorAt(AbstractQsciScintilla::IndicatorWordHighlight, 2, 6), 0) << "a is another name";
    EXPECT_TRUE(doc.goToDeclaration());
    EXPECT_EQ(doc.currentLine(), 1);
    doc.setCursorPosition(3, 3);
    doc.highlightUsages(false);
    EXPECT_EQ(indicatorAt(AbstractQsciScintilla::IndicatorWordHighlight, 2, 2), 0) << "retp declares nothing";
}

QStringList actionTexts(QMenu* menu, bool enabledOnly)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && (!enabledOnly || a->isEnabled())) texts << a->text();
    return texts;
}

TEST_F(ParsedDocument, ContextMenuFollowsTheSelectionAndClipboard)
{
    QApplication::clipboard()->clear();
    doc.setText(QStringLiteral("x = 1;"));
    doc.buildContextMenu();
    const QStringList all = actionTexts(doc.contextMenu(), false);
    EXPECT_TRUE(all.contains(QStringLiteral("&Run Current Line\tF4")));
    EXPECT_TRUE(all.contains(QStringLiteral("&Format Text\t") + Core::keySequenceText("Ctrl+I")));
    const QStringList enabled = actionTexts(doc.contextMenu(), true);
    for (const QString& off : {QStringLiteral("&Delete"), QStringLiteral("&Paste\t") +
                                                              Core::standardKeyText(QKeySequence::Paste)})
        EXPECT_FALSE(enabled.contains(off)) << off.toStdString();
    EXPECT_EQ(all.size(), 14);

    QApplication::clipboard()->setText(QStringLiteral("y"));
    doc.selectAll();
    doc.buildContextMenu();
    const QStringList selected = actionTexts(doc.contextMenu(), true);
    EXPECT_TRUE(selected.contains(QStringLiteral("&Run Selected Text\tF4")));
    EXPECT_TRUE(selected.contains(QStringLiteral("&Format Selected Text\t") + Core::keySequenceText("Ctrl+I")));
    EXPECT_TRUE(selected.contains(QStringLiteral("&Delete")));
    EXPECT_EQ(actionTexts(doc.contextMenu(), false).size(), 14) << "the menu is emptied before it is filled";
}

TEST(ToolTipTexts, PrototypesAndDeclarationsAreEscapedAndCut)
{
    const QStringList api{"abs?1(x)", "cdfn?1(x, <mean>)"};
    EXPECT_EQ(apiPrototypeToolTip(api, "CDFN"), QStringLiteral("<pre><div><span style=\"vertical-align: middle\">"
                                                                "<b>cdfn</b>(x, &lt;mean&gt;)</span></div></pre>"));
    EXPECT_TRUE(apiPrototypeToolTip(api, "nothing").contains(QStringLiteral("<b>Unknown</b> Prototype")));
    bool matched = false;
    const QList<QStringList> entries{{"f", QString("proc (1) = f(") + QString(120, 'a') + ")"}, {"g"}};
    const QString tip = procedureToolTip(entries, "f", &matched);
    EXPECT_TRUE(matched);
    EXPECT_TRUE(tip.contains(QStringLiteral("<b>f</b>proc (1) = f(aaa")));
    EXPECT_TRUE(tip.contains(QStringLiteral("...)</span>")));
    EXPECT_TRUE(procedureToolTip(entries, "g", &matched).isEmpty());
    EXPECT_TRUE(matched) << "a name alone matches without a tip";
    procedureToolTip(entries, "F", &matched);
    EXPECT_FALSE(matched) << "names compare with case";
}

TEST_F(ParsedDocument, HoveringNumbersBlanksAndProcedures)
{
    SourceWindow window;
    auto* menu = new QMenu(&window);
    menu->setObjectName(QStringLiteral("functionBrowserMenu"));
    menu->addAction(QStringLiteral("f"))->setData(QStringList{"f", "proc (1) = f(x);"});
    doc.setParent(&window);
    window.resize(600, 300);
    doc.resize(600, 300);
    window.show();
    doc.setText(QStringLiteral("y = f(12);        \n"));
    QApplication::processEvents();
    QSignalSpy hide(&doc, &SourceDocument::requestHideHelpPreview);
    hover(7);
    EXPECT_EQ(hide.count(), 0) << "a number keeps the previous preview";
    hover(14);
    EXPECT_EQ(hide.count(), 1) << "blank space closes it";
    hover(4);
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("<b>f</b>proc (1) = f(x);")));
    doc.setParent(nullptr);
}

// A built-in with a help page shows its prototype from the API list: the name in bold, the rest cut
// after 100 characters with "...)"; the hovered name goes to the help preview.
TEST_F(ParsedDocument, HoveringABuiltInShowsItsPrototypeInBold)
{
    KeywordHelp help;
    help.known = QStringList{"zqfn", "widefn"};
    objectRegistry().insert(QStringLiteral("HelpPage"), &help);
    const QString longArguments = QStringLiteral("(") + QStringList(QVector<QString>(30, "arg").toList()).join(", ") + ")";
    doc.updateApiEntries(QStringList{"zqfn?1(x)", "widefn?1" + longArguments});
    doc.resize(600, 300);
    doc.show();
    doc.setText(QStringLiteral("y = zqfn(1) + widefn(2);\n"));
    QApplication::processEvents();
    QSignalSpy hovered(&doc, &SourceDocument::symbolHovered);
    hover(5);
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("<b>zqfn</b>(x)</span>"))) << QToolTip::text().toStdString();
    ASSERT_FALSE(hovered.isEmpty());
    EXPECT_EQ(hovered.last().at(0).toString(), QStringLiteral("zqfn"));
    EXPECT_EQ(hovered.last().at(1).toUrl().path(), QStringLiteral("/zqfn"));
    hover(16);
    const QString tip = QToolTip::text();
    EXPECT_TRUE(tip.contains(QStringLiteral("<b>widefn</b>") + longArguments.left(100) + "...)</span>"))
        << tip.toStdString();
    EXPECT_GT(longArguments.size(), 100);
    objectRegistry().remove(QStringLiteral("HelpPage"));
}

} // namespace

#include "sourcedocumentparse_test.moc"
