// The HTML item delegate drawn in a real list view: rich text over the selection, fonts, size hints.
// Not a pixel comparison: the checks count colours in the item's rectangle.
#include "pages/htmldelegate.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QListView>
#include <QStandardItemModel>

namespace {

// Pixels of the row that are neither the highlight colour nor close to it: the drawn glyphs.
int glyphPixels(const QImage& image, const QRect& row, const QColor& background)
{
    int n = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x)
            if (QColor(image.pixel(x, y)).value() < background.value() / 2)
                ++n;
    return n;
}

TEST(HtmlDelegate, BoldWordDrawnBoldOnSelectionBackground)
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("<b>MMMMMM</b>")));
    model.appendRow(new QStandardItem(QStringLiteral("<i></i>MMMMMM"))); // as many characters as tags
    QListView view;
    HtmlDelegate delegate;
    view.setItemDelegate(&delegate);
    view.setModel(&model);
    view.resize(300, 120);
    view.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select);
    view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select);
    view.show();
    const QImage image = view.viewport()->grab().toImage();
    const QRect bold = view.visualRect(model.index(0, 0));
    const QRect plain = view.visualRect(model.index(1, 0));
    const QColor highlight = view.palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(QColor(image.pixel(bold.right() - 2, bold.center().y())), highlight); // the selection stays behind the text
    const int boldInk = glyphPixels(image, bold, highlight);
    const int plainInk = glyphPixels(image, plain, highlight);
    EXPECT_GT(plainInk, 0);
    EXPECT_GT(boldInk, plainInk * 11 / 10);
}

TEST(HtmlDelegate, FontFamilyFallbackAndPointSize)
{
    const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    EXPECT_EQ(htmlDelegateFont(QString()), general);
    const QFont named = htmlDelegateFont(QStringLiteral("Consolas"));
    EXPECT_EQ(named.family(), QStringLiteral("Consolas"));
    EXPECT_DOUBLE_EQ(named.pointSizeF(), general.pointSizeF());
}

TEST(HtmlDelegate, SizeHintGrowsAsColumnNarrows)
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("<i>word</i> ").repeated(40)));
    HtmlDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 400, 20);
    const QSize wide = delegate.sizeHint(option, model.index(0, 0));
    option.rect.setWidth(100);
    const QSize narrow = delegate.sizeHint(option, model.index(0, 0));
    EXPECT_GT(narrow.height(), wide.height());
    EXPECT_LE(narrow.width(), 100);
}

} // namespace
