// The conda output and error dialogs: button states, the escaped line break, weights, copy, red error lines.
// Not the runner: no conda is started here.
#include "packages/conda/packageerrordialog.h"
#include "packages/conda/packageoutputdialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

namespace {

QPushButton* buttonOf(QDialog& dialog, const QString& text)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

QStringList labelTexts(QDialog& dialog)
{
    QStringList texts;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

} // namespace

TEST(PackageOutputDialog, CancelWhileRunningThenCloseWhenFinished)
{
    PackageOutputDialog dialog;
    QSignalSpy cancel(&dialog, &PackageOutputDialog::cancel);
    dialog.show();
    ASSERT_NE(buttonOf(dialog, "&Cancel"), nullptr);
    buttonOf(dialog, "&Cancel")->click();
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_TRUE(dialog.isVisible());
    dialog.setState(PackageOutputDialog::Finished);
    dialog.setState(PackageOutputDialog::Finished);
    ASSERT_NE(buttonOf(dialog, "&Close"), nullptr);
    buttonOf(dialog, "&Close")->click();
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(PackageOutputDialog, EscapeWhileRunningCancelsAndCloses)
{
    PackageOutputDialog dialog;
    QSignalSpy cancel(&dialog, &PackageOutputDialog::cancel);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(PackageOutputDialog, EscapedLineBreakOnlyAsTheSixCharacters)
{
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {"a\\n\\x1bb", "a\nb"},
        {"a\x1b" "b", "a\x1b" "b"},
        {"a\\nb", "a\\nb"},
        {"a\\n\\X1bb", "a\\n\\X1bb"},
    };
    for (const auto& c : cases) {
        PackageOutputDialog dialog;
        dialog.append(c.text);
        EXPECT_EQ(dialog.plainText(), c.shown) << c.text.toStdString();
    }
}

TEST(PackageOutputDialog, PlainAfterBoldAndCopyAsPlainText)
{
    PackageOutputDialog dialog;
    dialog.append("first");
    dialog.appendBold("verdict");
    dialog.append("after");
    QTextDocument* document = dialog.findChild<QTextEdit*>()->document();
    ASSERT_EQ(document->blockCount(), 3);
    auto weightOf = [&](int block) { return document->findBlockByNumber(block).begin().fragment().charFormat().fontWeight(); };
    EXPECT_EQ(weightOf(1), QFont::DemiBold);
    EXPECT_EQ(weightOf(2), QFont::Normal);
    buttonOf(dialog, "&Copy")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "first\nverdict\nafter");
}

TEST(PackageErrorDialog, TwoRedLinesAndPreformattedCommand)
{
    const QString command = "/opt/conda/condabin/conda   install\n  --channel x";
    PackageErrorDialog dialog(command, "line one\nline <two>");
    EXPECT_EQ(dialog.windowTitle(), "Package Error");
    const QStringList texts = labelTexts(dialog);
    EXPECT_TRUE(texts.contains("<pre>" + command + "</pre>"));
    EXPECT_TRUE(texts.contains("<div style='color: red'>line one<br>line &lt;two&gt;</div>"));
    ASSERT_NE(buttonOf(dialog, "&OK"), nullptr);
    dialog.show();
    buttonOf(dialog, "&OK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
