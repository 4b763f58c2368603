// Info bars: row order, closing a row, globally suppressed Ids from and to "SuppressedWarnings".
// Not the owners' entries (news, encodings): those come with their windows.
#include "framework/infobar.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Core;

namespace {

// Adds entries to an info bar, lets a display turn them into rows of a host layout, and clicks the
// rows' buttons to see the effect return to the bar. Closing an entry counts for that one bar,
// whereas global suppression is static, shared by all bars and kept in settings. A test therefore
// loads the suppressed Ids first, as a program start would, and the fixture resets them at the
// end.
class InfoBarTest : public testing::Test
{
protected:
    InfoBarTest() : layout(new QVBoxLayout(&host))
    {
        layout->addWidget(new QLabel(QStringLiteral("content")));
        display.setInfoBar(&bar);
        // Position 0 puts the rows above the content label, which is already in the layout.
        display.setHostLayout(layout, 0);
    }

    // The suppressed Ids outlive the fixture; loading from null keeps them from reaching the next
    // test.
    ~InfoBarTest() override { InfoBar::loadGlobalSuppressions(nullptr); }

    // The texts of the rows in the host, top first.
    QStringList rowTexts()
    {
        QStringList texts;
        // A QLabel is itself a QFrame, so the content label passes the cast too. It drops out
        // because it has no label among its children, whereas a row does.
        for (int i = 0; i < layout->count(); ++i)
            if (auto* row = qobject_cast<QFrame*>(layout->itemAt(i)->widget()))
                if (auto* label = row->findChild<QLabel*>())
                    texts << label->text();
        return texts;
    }

    QToolButton* button(const QString& textOrTip)
    {
        // The host is not shown, so isVisible would be false for every button; isVisibleTo asks
        // whether it would show together with the host.
        for (auto* b : host.findChildren<QToolButton*>())
            if (b->isVisibleTo(&host) && (b->text() == textOrTip || b->toolTip() == textOrTip))
                return b;
        return nullptr;
    }

    std::unique_ptr<QSettings> settingsIn(const QTemporaryDir& dir)
    {
        // The file name is fixed, so a second object on the same directory reads what the first
        // one wrote.
        return std::make_unique<QSettings>(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    }

    // Settings of dir whose "SuppressedWarnings" holds names, loaded as the start of a run does.
    std::unique_ptr<QSettings> startWithSuppressed(const QTemporaryDir& dir, const QStringList& names)
    {
        auto settings = settingsIn(dir);
        // The value must be in place before the load below, which reads it.
        settings->setValue(QStringLiteral("SuppressedWarnings"), names);
        InfoBar::loadGlobalSuppressions(settings.get());
        return settings;
    }

    QWidget host;
    QVBoxLayout* layout;
    InfoBar bar;
    InfoBarDisplay display;
};

} // namespace

TEST_F(InfoBarTest, TheEntryAddedLaterStandsAbove)
{
    bar.addEntry(InfoBarEntry(Id("A"), QStringLiteral("first")));
    bar.addEntry(InfoBarEntry(Id("B"), QStringLiteral("second")));
    EXPECT_EQ(rowTexts(), (QStringList{"second", "first"}));
    EXPECT_FALSE(bar.canShowEntry(Id("A")));
}

TEST_F(InfoBarTest, ClosingARowRunsItsCallbackAndHidesItsIdOnThatBarOnly)
{
    int closed = 0;
    int pressed = 0;
    InfoBarEntry entry(Id("Enc"), QStringLiteral("cannot decode"));
    entry.setCloseCallback([&] { ++closed; });
    entry.setCustomButton(QStringLiteral("Select Encoding"), [&] { ++pressed; });
    bar.addEntry(entry);
    // The custom button runs its callback but leaves the row, whose Close button is clicked next.
    button(QStringLiteral("Select Encoding"))->click();
    EXPECT_EQ(pressed, 1);
    button(QStringLiteral("Close"))->click();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(rowTexts().isEmpty());
    // The row is gone, but the bar remembers the Id and refuses it; the fresh bar below does not.
    EXPECT_FALSE(bar.canShowEntry(Id("Enc")));
    InfoBar other;
    EXPECT_TRUE(other.canShowEntry(Id("Enc")));
}

TEST_F(InfoBarTest, IdsSuppressedAtStartNeverShow)
{
    QTemporaryDir dir;
    // The empty name stands for no Id and must not keep the name beside it from taking effect.
    const auto settings = startWithSuppressed(dir, {"Main.NewsNotification", ""});
    EXPECT_FALSE(bar.canShowEntry(Id("Main.NewsNotification")));
    EXPECT_FALSE(InfoBar().canShowEntry(Id("Main.NewsNotification")));
    EXPECT_TRUE(bar.canShowEntry(Id("Other")));
}

TEST_F(InfoBarTest, DoNotShowAgainWritesTheTopLevelKeyOnceAndHoldsInTheNextRun)
{
    QTemporaryDir dir;
    {
        // The duplicate is deliberate: after the next write "Old" must be there once.
        const auto settings = startWithSuppressed(dir, {"Old", "Old"});
        bar.addEntry(InfoBarEntry(Id("Tip"), QStringLiteral("a tip"), InfoBarEntry::GlobalSuppressionEnabled));
        button(QStringLiteral("Do Not Show Again"))->click();
        EXPECT_TRUE(rowTexts().isEmpty());
        // addEntry itself does not ask canShowEntry, so the suppressed Id gets a row again. The
        // second click must not store "Tip" twice.
        bar.addEntry(InfoBarEntry(Id("Tip"), QStringLiteral("again"), InfoBarEntry::GlobalSuppressionEnabled));
        button(QStringLiteral("Do Not Show Again"))->click();
        // Lets go of the settings before the block destroys them; their destructor writes pending
        // changes to the file that the next run reads.
        InfoBar::loadGlobalSuppressions(nullptr);
    }
    auto nextRun = settingsIn(dir);
    QStringList written = nextRun->value(QStringLiteral("SuppressedWarnings")).toStringList();
    // Sorted, because the stored order is not part of what is promised.
    written.sort();
    EXPECT_EQ(written, (QStringList{"Old", "Tip"}));
    EXPECT_EQ(nextRun->childGroups(), QStringList()); // top level, no prefix group
    InfoBar::loadGlobalSuppressions(nextRun.get());
    EXPECT_FALSE(InfoBar().canShowEntry(Id("Tip")));
}

TEST_F(InfoBarTest, SettingTheSameBarDoesNotRebuildAndRemovingNothingIsSilent)
{
    bar.addEntry(InfoBarEntry(Id("A"), QStringLiteral("a")));
    QFrame* row = host.findChild<QFrame*>();
    display.setInfoBar(&bar);
    EXPECT_EQ(host.findChild<QFrame*>(), row);
    int changes = 0;
    // Connected after the entry was added, so only the removal could raise the count.
    QObject::connect(&bar, &InfoBar::changed, [&] { ++changes; });
    bar.removeEntry(Id("Nothing"));
    EXPECT_EQ(changes, 0);
}
