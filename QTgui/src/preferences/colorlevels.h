// Colour levels of contour and surface graphs: the item delegate that draws them, the list and its button
// column, and the list operations shared by ContourColorDialog and the preferences dialog.
// Not the graph records that hold the levels (plotcore).
#pragma once

#include <QColor>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

class QListWidget;
class QObject;

// Draws a level: the colour as the item's background, its name as rich text.
class ColorSelectDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ColorSelectDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// What the level list's five buttons run, in their order; a double click on the list edits too.
struct ColorLevelActions {
    std::function<void()> add;
    std::function<void()> remove;
    std::function<void()> edit;
    std::function<void()> moveUp;
    std::function<void()> moveDown;
};

// A level list beside its five buttons; the actions run in receiver's thread while it lives.
QWidget* colorLevelCreateEditor(QListWidget* list, QObject* receiver, const ColorLevelActions& actions);

// Appends colour as a level with its name as text (#AARRGGBB, or #RRGGBB without withAlpha).
void colorLevelAppend(QListWidget* list, const QColor& colour, bool withAlpha);
// Replaces the levels by the valid colours of names; a name that parses as no colour is left out.
void colorLevelFill(QListWidget* list, const QStringList& names, bool withAlpha);
// The levels' colours, top to bottom, as #AARRGGBB names.
QStringList colorLevelColors(const QListWidget* list);
void colorLevelAdd(QListWidget* list, QWidget* dialogParent);
void colorLevelEdit(QListWidget* list, QWidget* dialogParent);
// Never removes the last level.
void colorLevelDelete(QListWidget* list);
void colorLevelMove(QListWidget* list, int step);
