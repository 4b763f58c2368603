// An item delegate that draws HTML item texts as rich text over the style's item background.
// Not an editor: items drawn by it are edited (when at all) by the view's default editor.
#pragma once

#include <QFont>
#include <QStyledItemDelegate>

class QTextDocument;

// The font HTML items are laid out in: the family at the general system font's point size,
// or the general system font itself for an empty family.
QFont htmlDelegateFont(const QString& fontFamily);

class HtmlDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit HtmlDelegate(const QString& fontFamily = QString(), QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void prepareDocument(QTextDocument& document, const QString& html) const;

    QString fontFamily;
};
