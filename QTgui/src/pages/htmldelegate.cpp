// An item delegate that draws HTML item texts as rich text over the style's item background.
// Not an editor: items drawn by it are edited (when at all) by the view's default editor.
#include "pages/htmldelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QTextDocument>

QFont htmlDelegateFont(const QString& fontFamily)
{
    const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (fontFamily.isEmpty())
        return general;
    QFont font(fontFamily);
    if (general.pointSizeF() > 0)
        font.setPointSizeF(general.pointSizeF());
    return font;
}

HtmlDelegate::HtmlDelegate(const QString& fontFamily, QObject* parent)
    : QStyledItemDelegate(parent), fontFamily(fontFamily)
{
}

void HtmlDelegate::prepareDocument(QTextDocument& document, const QString& html) const
{
    document.setDefaultFont(htmlDelegateFont(fontFamily));
    document.setHtml(html);
}

void HtmlDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();

    QTextDocument document;
    prepareDocument(document, item.text);
    item.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget); // background, selection, focus

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    painter->save();
    painter->translate(textRect.topLeft());
    painter->setClipRect(textRect.translated(-textRect.topLeft()));
    document.documentLayout()->draw(painter, QAbstractTextDocumentLayout::PaintContext());
    painter->restore();
}

QSize HtmlDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QTextDocument document;
    prepareDocument(document, item.text);
    document.setTextWidth(item.rect.width());
    return QSize(int(document.idealWidth()), int(document.size().height()));
}
