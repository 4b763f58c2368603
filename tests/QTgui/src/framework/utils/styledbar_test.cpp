// The styled bar's panel properties and height, and the click label's size and clicks.
// Not the bar's gradient: stylehelper_test checks the recipe.
#include "framework/utils/manhattanstyle.h"
#include "framework/utils/styledbar.h"
#include "framework/utils/theme/theme.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using namespace Utils;

// Checks widgets that are never shown: the bar through its dynamic properties and its height after
// polishing, the label through its size hint and the clicks it emits. The bar test first makes
// sure that a theme is current, then polishes the bar by hand, because the style is not installed
// on the application.
TEST(StyledBar, IsASingleRowDarkPanel)
{
    if (!currentTheme())
        setCurrentTheme(loadTheme(Core::Id("default")));
    ManhattanStyle style(QStringLiteral("Fusion"));
    StyledBar bar;
    EXPECT_TRUE(bar.property("panelwidget").toBool());
    EXPECT_FALSE(bar.property("lightColored").toBool());
    EXPECT_TRUE(isPanelWidget(&bar));
    style.polish(&bar);
    EXPECT_EQ(bar.height(), 24);
}

TEST(FixedSizeClickLabel, PrefersTheMaximumTextsSize)
{
    FixedSizeClickLabel label;
    label.setText(QStringLiteral("UTF-8"), QStringLiteral("Windows-1252 long"));
    EXPECT_EQ(label.sizeHint(), label.fontMetrics().boundingRect(QStringLiteral("Windows-1252 long")).size());
    // With a null maximum text the hint is that of an empty string, not that of the visible
    // "UTF-8".
    label.setMaxText(QString());
    EXPECT_EQ(label.sizeHint(), label.fontMetrics().boundingRect(QString()).size());
}

TEST(FixedSizeClickLabel, OnlyALeftClickReleasedInsideEmits)
{
    FixedSizeClickLabel label;
    label.resize(80, 20);
    QSignalSpy clicked(&label, &FixedSizeClickLabel::clicked);
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 1);
    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(10, 10));
    // x = 200 lies beyond the 80-pixel width. This release must also end the pending press, or the
    // lone release below would complete a click.
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(200, 10)); // released outside
    EXPECT_EQ(clicked.count(), 1);
    QTest::mouseClick(&label, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(10, 10)); // no press before
    EXPECT_EQ(clicked.count(), 1);
}
