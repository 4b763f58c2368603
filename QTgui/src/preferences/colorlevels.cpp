// Colour levels: drawing an item, the list with its buttons, adding, editing, removing and moving levels.
// Not where the levels are stored: callers read colorLevelColors.
#include "preferences/colorlevels.h"

#include "icons/iconfactory.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// The drawn height of one level's row.
constexpr int kLevelRowHeight = 23;
// The list fits a colour name and about six levels.
constexpr int kLevelListMaxWidth = 100;
constexpr int kLevelListHeight = 155;

// A row of the button table. The action is a pointer to a member of ColorLevelActions, so one
// constant table serves any set of callbacks: colorLevelCreateEditor applies it to the actions it
// was given.
struct LevelButton {
    IconFactory::IconId icon;
    const char* toolTip;
    std::function<void()> ColorLevelActions::*action;
};

// The order here is the order of the buttons from top to bottom.
const LevelButton kLevelButtons[] = {
    {IconFactory::Plus55, "Add a color", &ColorLevelActions::add},
    {IconFactory::Minus, "Remove selected color", &ColorLevelActions::remove},
    {IconFactory::Pen, "Edit selected color", &ColorLevelActions::edit},
    {IconFactory::ArrowUp, "Move the selected color up one in the ordering list", &ColorLevelActions::moveUp},
    {IconFactory::ArrowDown, "Move the selected color down one in the ordering list", &ColorLevelActions::moveDown},
};

// Returns a copy of option filled in for index. initStyleOption is protected, so a free function
// can't name it; the delegate's own methods pass the pointer in instead.
QStyleOptionViewItem levelOption(const QStyledItemDelegate& delegate, const QStyleOptionViewItem& option,
                                 const QModelIndex& index, void (QStyledItemDelegate::*init)(QStyleOptionViewItem*,
                                                                                              const QModelIndex&) const)
{
    QStyleOptionViewItem copy = option;
    (delegate.*init)(&copy, index);
    return copy;
}

// Text and background must change together: paint draws the text and parses it back into a colour
// for a selected row, while colorLevelColors and colorLevelEdit read the background. Opaque red
// reads #ffff0000 with alpha and #ff0000 without; the background keeps the alpha either way.
void levelSetColor(QListWidgetItem* item, const QColor& colour, bool withAlpha)
{
    item->setText(colour.name(withAlpha ? QColor::HexArgb : QColor::HexRgb));
    item->setBackground(QBrush(colour, Qt::SolidPattern));
}

// Cancelling the dialog gives an invalid colour, so callers test isValid() before using the
// result.
QColor levelChoose(const QColor& initial, QWidget* parent)
{
    return QColorDialog::getColor(initial, parent, QStringLiteral("Select Color"), QColorDialog::ShowAlphaChannel);
}

} // namespace

ColorSelectDelegate::ColorSelectDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void ColorSelectDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The style draws the item without its text, then the document draws the text on top as rich
    // text.
    QStyleOptionViewItem opt = levelOption(*this, option, index, &ColorSelectDelegate::initStyleOption);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    QTextDocument doc;
    doc.setHtml(opt.text);
    opt.rect.setHeight(kLevelRowHeight);
    // Asked while the option still has its text: without it the style gives the text no width.
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    // The style's selection highlight hides the item's background, so a selected row gets its
    // colour painted again, with a frame to mark it.
    if (opt.state & QStyle::State_Selected) {
        painter->save();
        // White goes under the colour so that a translucent level blends with white, not with the
        // highlight.
        painter->fillRect(text, Qt::white);
        painter->fillRect(text, QColor(doc.toPlainText()));
        painter->setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        // A one-pixel pen draws an outline one pixel wider and higher than the rectangle, hence
        // the -1.
        painter->drawRect(text.adjusted(0, 0, -1, -1));
        painter->setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawRect(text.adjusted(1, 1, -1, -1));
        painter->restore();
    }
    painter->save();
    // The document draws from (0, 0), so the origin moves to the text's corner; the clip is then
    // given in the moved coordinates.
    painter->translate(text.topLeft());
    painter->setClipRect(text.translated(-text.topLeft()));
    doc.documentLayout()->draw(painter, QAbstractTextDocumentLayout::PaintContext());
    painter->restore();
}

QSize ColorSelectDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QStyleOptionViewItem opt = levelOption(*this, option, index, &ColorSelectDelegate::initStyleOption);
    QTextDocument doc;
    doc.setHtml(opt.text);
    // The width has to be set before the size is read, since the wrapping decides the height.
    doc.setTextWidth(opt.rect.width());
    return QSize(static_cast<int>(doc.idealWidth()), static_cast<int>(doc.size().height()));
}

QWidget* colorLevelCreateEditor(QListWidget* list, QObject* receiver, const ColorLevelActions& actions)
{
    list->setDragDropMode(QAbstractItemView::InternalMove);
    list->setDropIndicatorShown(true);
    list->setMaximumWidth(kLevelListMaxWidth);
    list->setFixedHeight(kLevelListHeight);
    // The view doesn't take ownership of its delegate; the list as parent deletes it.
    list->setItemDelegate(new ColorSelectDelegate(list));
    list->setCursor(Qt::PointingHandCursor);
    list->setToolTip(QStringLiteral("Click and drag to change color order"));
    // The callback is copied into the connection, so actions may be a temporary. It is called
    // without a test, so it must not be empty.
    QObject::connect(list, &QAbstractItemView::doubleClicked, receiver, [edit = actions.edit] { edit(); });
    auto* buttons = new QVBoxLayout;
    buttons->setAlignment(Qt::AlignTop);
    for (const LevelButton& b : kLevelButtons) {
        auto* button = new QPushButton(IconFactory::icon(b.icon), QString());
        button->setToolTip(QString::fromLatin1(b.toolTip));
        QObject::connect(button, &QPushButton::clicked, receiver, [run = actions.*b.action] { run(); });
        buttons->addWidget(button);
    }
    auto* editor = new QWidget;
    // The layout on editor makes the list and the buttons its children; the caller owns the
    // editor, and the list goes with it.
    auto* row = new QHBoxLayout(editor);
    row->setContentsMargins(0, 0, 0, 0);
    row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->setSizeConstraint(QLayout::SetFixedSize);
    row->addWidget(list, 0, Qt::AlignTop);
    row->addLayout(buttons);
    return editor;
}

void colorLevelAppend(QListWidget* list, const QColor& colour, bool withAlpha)
{
    // Constructing the item with the list appends it and gives the list ownership.
    auto* item = new QListWidgetItem(list);
    levelSetColor(item, colour, withAlpha);
}

void colorLevelFill(QListWidget* list, const QStringList& names, bool withAlpha)
{
    list->clear();
    for (const QString& name : names)
        if (const QColor colour(name); colour.isValid())
            colorLevelAppend(list, colour, withAlpha);
}

QStringList colorLevelColors(const QListWidget* list)
{
    QStringList names;
    // Reads the background, not the text, so the alpha survives in a list filled without
    // withAlpha.
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->background().color().name(QColor::HexArgb);
    return names;
}

void colorLevelAdd(QListWidget* list, QWidget* dialogParent)
{
    const QColor colour = levelChoose(Qt::white, dialogParent);
    if (!colour.isValid())
        return;
    colorLevelAppend(list, colour, true);
    // Selects the new level, so the other buttons act on it next.
    list->setCurrentRow(list->count() - 1);
}

void colorLevelEdit(QListWidget* list, QWidget* dialogParent)
{
    QListWidgetItem* item = list->currentItem();
    if (!item)
        return;
    const QColor colour = levelChoose(item->background().color(), dialogParent);
    if (colour.isValid())
        levelSetColor(item, colour, true);
}

void colorLevelDelete(QListWidget* list)
{
    // The current row is -1 when nothing is current, which also covers an empty list.
    if (list->count() == 1 || list->currentRow() < 0)
        return;
    // takeItem hands the item over, so it has to be deleted here.
    delete list->takeItem(list->currentRow());
}

void colorLevelMove(QListWidget* list, int step)
{
    // In a list of three, row 2 with step 1 gives target 3 and is refused, as is row 0 with step
    // -1.
    const int row = list->currentRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= list->count())
        return;
    // Inserting at target after the removal works in both directions: moving B down in A, B, C
    // leaves A, C, then puts B at 2 for A, C, B.
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(target, item);
    // Taking the item out moved the current row elsewhere; this puts it back, so repeated clicks
    // keep moving the same level.
    list->setCurrentRow(target);
}
