// The double slider, the expanding line edit and the centred check-box style.
// Not the data page's editors built from them.
#include "common/centeredboxproxystyle.h"
#include "common/doubleslider.h"
#include "common/expandinglineedit.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTableView>

// Checks three small widgets against worked numbers: a slider that keeps an integer position and
// reports it divided by a factor, a line edit that resizes itself to its text inside its parent,
// and a proxy style that moves an item's check box to the middle of its cell. Expected sizes that
// depend on the platform's style or font are measured at run time and not written down. The tests
// share no objects, so they can run in any order.
TEST(DoubleSlider, PositionsTruncateTowardZero)
{
    struct Case {
        double value;
        int position;
        double reported;
        const char* tip;
    };
    // The factor is 100, so 0.257 becomes 25.7 and then 25, read back as 0.25. The negative row
    // tells truncation from flooring, which would give -26, and 0.999 tells it from rounding,
    // which would give 100.
    const Case cases[] = {{0.257, 25, 0.25, "0.25"}, {-0.257, -25, -0.25, "-0.25"}, {0.999, 99, 0.99, "0.99"}};
    for (const Case& c : cases) {
        DoubleSlider slider(Qt::Horizontal);
        // The range counts integer positions: with factor 100, -100 to 100 spans -1.00 to 1.00.
        slider.setRange(-100, 100);
        slider.setFactor(100);
        QSignalSpy spy(&slider, &DoubleSlider::doubleValueChanged);
        slider.setDoubleValue(c.value);
        EXPECT_EQ(slider.value(), c.position) << c.value;
        EXPECT_DOUBLE_EQ(slider.doubleValue(), c.reported) << c.value;
        EXPECT_EQ(slider.toolTip(), QString::fromLatin1(c.tip)) << c.value;
        ASSERT_EQ(spy.count(), 1);
        EXPECT_DOUBLE_EQ(spy.at(0).at(0).toDouble(), c.reported);
    }
}

TEST(DoubleSlider, BlockedSignalsStillUpdateTheTip)
{
    DoubleSlider slider(Qt::Vertical);
    slider.setFactor(10);
    QSignalSpy spy(&slider, &DoubleSlider::doubleValueChanged);
    slider.blockSignals(true);
    slider.setDoubleValue(4.56);
    EXPECT_EQ(slider.value(), 45);
    // With its signals blocked the slider cannot set the tip from a slot on one of them, so the
    // tip has to be written directly.
    EXPECT_EQ(slider.toolTip(), QStringLiteral("4.5"));
    EXPECT_EQ(spy.count(), 0);
}

TEST(ExpandingLineEdit, GrowsToTheParentsEdgeNeverBelowItsFirstWidth)
{
    QWidget parent;
    parent.resize(300, 40);
    auto* edit = new ExpandingLineEdit(&parent);
    edit->setGeometry(50, 5, 100, 30);
    edit->setWidgetOwnsGeometry(true);
    parent.show();
    edit->setText(QStringLiteral("ab"));
    EXPECT_EQ(edit->width(), 100);
    edit->setText(QString(60, QLatin1Char('m')));
    // The edit starts at x 50 in a parent 300 wide, which leaves 300 - 50 = 250.
    EXPECT_EQ(edit->width(), 250); // the parent's right edge
    EXPECT_EQ(edit->maximumWidth(), 250);
    edit->setText(QString());
    EXPECT_EQ(edit->width(), 100);
}

TEST(ExpandingLineEdit, GrowsWithTheTextBetweenTheBounds)
{
    QWidget parent;
    parent.resize(600, 40);
    auto* edit = new ExpandingLineEdit(&parent);
    edit->setGeometry(0, 5, 60, 30);
    parent.show();
    const QString text(20, QLatin1Char('m'));
    edit->setText(text);
    // The font differs between machines, so the bound is measured. The width must exceed the bare
    // text.
    EXPECT_GT(edit->width(), edit->fontMetrics().horizontalAdvance(text));
    EXPECT_LT(edit->width(), 600);
}

namespace {

struct StyleCase {
    const char* name;
    QVariant alignment; // data for the role Qt::UserRole + 17, or none
    bool centred;
};

} // namespace

TEST(CenteredBoxProxyStyle, OnlyCellsThatAskAreCentred)
{
    const StyleCase cases[] = {
        {"no data", QVariant(), false},
        {"left", QVariant(uint(Qt::AlignLeft)), false},
        {"centre", QVariant(uint(Qt::AlignHCenter | Qt::AlignVCenter)), true},
    };
    CenteredBoxProxyStyle style;
    QTableView view;
    for (const StyleCase& c : cases) {
        QStandardItemModel model(1, 1);
        auto* item = new QStandardItem(QStringLiteral("x"));
        item->setCheckable(true);
        // Without data the style meets an invalid variant and must keep the base layout.
        if (c.alignment.isValid())
            item->setData(c.alignment, CenteredBoxProxyStyle::CheckAlignmentRole);
        model.setItem(0, 0, item);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = QRect(10, 4, 200, 20);
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.index = model.index(0, 0);
        const QRect base = style.baseStyle()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view);
        const QRect box = style.subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view);
        const QRect baseFocus = style.baseStyle()->subElementRect(QStyle::SE_ItemViewItemFocusRect, &option, &view);
        const QRect focus = style.subElementRect(QStyle::SE_ItemViewItemFocusRect, &option, &view);
        if (!c.centred) {
            EXPECT_EQ(box, base) << c.name;
            EXPECT_EQ(focus, baseFocus) << c.name;
            continue;
        }
        // The cell runs from x 10 to 210, so its middle is 110; a box 14 wide would start at 103.
        EXPECT_EQ(box, QRect(10 + 100 - base.width() / 2, base.y(), base.width(), base.height())) << c.name;
        // The focus rectangle keeps its right edge and is stretched left to 0: x 30 and width 170
        // would become x 0 and width 200.
        EXPECT_EQ(focus, QRect(0, baseFocus.y(), baseFocus.x() + baseFocus.width(), baseFocus.height())) << c.name;
    }
}
