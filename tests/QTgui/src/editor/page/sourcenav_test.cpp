// The navigation history's rules: repeats, insertion after going back, the limit and which end it
// trims, and steps that pass over unusable entries or stop at the ends.
#include "editor/page/sourcenav.h"

#include <gtest/gtest.h>

namespace {

// With every entry usable, back and forward move by exactly one, so those tests see only the
// handling of the position.
const NavigationHistory::Usable any = [](const SourceNav&) { return true; };

// Records lines 0..n-1 of one file.
void recordLines(NavigationHistory& h, int n, const QString& file = QStringLiteral("/a.src"))
{
    // The lines all differ, so no call is refused as a repeat, and the last line recorded becomes
    // the current entry.
    for (int i = 0; i < n; ++i)
        h.record(file, 0, i, 0);
}

TEST(NavigationHistory, RepeatsOfTheCurrentOrNextEntryAreNotRecorded)
{
    NavigationHistory h;
    EXPECT_FALSE(h.record(QString(), 0, 1, 1)) << "an unnamed document";
    EXPECT_TRUE(h.record(QStringLiteral("/a.src"), 0, 3, 4));
    // Only the file, the line and the column decide what counts as a repeat. The 9 here differs
    // from the recorded 0 but is ignored.
    EXPECT_FALSE(h.record(QStringLiteral("/a.src"), 9, 3, 4)) << "the first visible line does not count";
    EXPECT_TRUE(h.record(QStringLiteral("/A.src"), 0, 3, 4)) << "names compare with letter case";
    EXPECT_TRUE(h.record(QStringLiteral("/a.src"), 0, 3, 5));
    ASSERT_EQ(h.size(), 3);
    // Two steps back lead from position 2 to 0. The current entry is then /a.src 3,4 and the
    // following one /A.src 3,4, which is what the next record call repeats.
    ASSERT_TRUE(h.back(any));
    ASSERT_TRUE(h.back(any));
    EXPECT_EQ(h.position(), 0);
    EXPECT_FALSE(h.record(QStringLiteral("/A.src"), 0, 3, 4)) << "equal to the entry after the current one";
    EXPECT_EQ(h.size(), 3);
}

TEST(NavigationHistory, RecordingAfterGoingBackInsertsAndKeepsTheEntriesAhead)
{
    NavigationHistory h;
    recordLines(h, 4);
    h.back(any);
    h.back(any);
    ASSERT_EQ(h.position(), 1);
    ASSERT_TRUE(h.record(QStringLiteral("/b.src"), 0, 7, 0));
    ASSERT_EQ(h.size(), 5);
    EXPECT_EQ(h.position(), 2);
    const int lines[] = {0, 1, 7, 2, 3};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(h.at(i).line, lines[i]) << i;
    EXPECT_EQ(h.at(2).file, QStringLiteral("/b.src"));
}

TEST(NavigationHistory, TheLimitDropsTheOldestOrTheNewestByPosition)
{
    NavigationHistory h;
    recordLines(h, 150);
    EXPECT_EQ(h.size(), NavigationHistory::MaxEntries);
    EXPECT_EQ(h.position(), NavigationHistory::MaxEntries - 1);
    EXPECT_EQ(h.at(0).line, 51) << "the oldest went";
    EXPECT_EQ(h.at(98).line, 149);

    NavigationHistory low;
    recordLines(low, NavigationHistory::MaxEntries);
    while (low.position() > 20)
        low.back(any);
    ASSERT_TRUE(low.record(QStringLiteral("/b.src"), 0, 0, 0));
    EXPECT_EQ(low.size(), NavigationHistory::MaxEntries);
    EXPECT_EQ(low.position(), 21);
    EXPECT_EQ(low.at(0).line, 0) << "the oldest stays";
    EXPECT_EQ(low.at(98).line, 97) << "the newest (98) went";
}

TEST(NavigationHistory, StepsStopAtTheEndsAndPassOverUnusableEntries)
{
    NavigationHistory h;
    EXPECT_EQ(h.back(any), nullptr);
    EXPECT_EQ(h.forward(any), nullptr);
    h.record(QStringLiteral("/a.src"), 0, 0, 0);
    h.record(QStringLiteral("/gone.src"), 0, 1, 0);
    h.record(QStringLiteral("/a.src"), 0, 2, 0);
    const NavigationHistory::Usable present = [](const SourceNav& e) { return e.file != QLatin1String("/gone.src"); };
    EXPECT_EQ(h.forward(present), nullptr) << "forward at the last entry";
    EXPECT_EQ(h.position(), 2);
    // The step starts at 2, passes over the unusable entry at 1 and lands on 0. Position and
    // returned entry must agree.
    const SourceNav* e = h.back(present);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->line, 0) << "the deleted file's entry is skipped";
    EXPECT_EQ(h.position(), 0);
    EXPECT_EQ(h.back(present), nullptr) << "back at 0";
    EXPECT_EQ(h.position(), 0);
    // Forward passes over the same entry in the other direction, from 0 straight to 2.
    e = h.forward(present);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->line, 2);
}

} // namespace
