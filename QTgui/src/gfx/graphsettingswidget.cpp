// The graph settings tree's rows, editors, in-place editing and the delegate that draws its
// separators. Not the rows' contents (graphsettingsrows.cpp).
#include "gfx/graphsettingswidget.h"

#include "common/doubleslider.h"
#include "gfx/htmleditorwidget.h"
#include "icons/iconfactory.h"
#include "scene/ovgraphicsview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int ROW_WIDTH = 130;      // size hint of every row
constexpr int ROW_HEIGHT = 24;
constexpr int SEPARATOR_HEIGHT = 5;
constexpr int COMBO_HEIGHT = 23;
constexpr int EDITOR_MARGIN = 2;    // colour buttons and sliders; check and combo boxes have none
constexpr int SLIDER_MAX = 100;     // sliders run 0 to 100 positions
constexpr int SLIDER_DIGITS = 6;
constexpr int FIRST_EDIT_KEY = 0x30; // printable keys that open a row's editor
constexpr int LAST_EDIT_KEY = 0x7E;
const QColor CATEGORY_BACKGROUND(0xcc, 0xcc, 0xcc);
const QString COLOR_SHEET = QStringLiteral("border: 1px solid #000; background-color: ");

QString sheetColor(const QString& sheet) {
    const int at = sheet.indexOf(COLOR_SHEET);
    return at < 0 ? QString() : sheet.mid(at + COLOR_SHEET.size()).trimmed();
}

} // namespace

void GraphSettingsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.sibling(index.row(), 0).data(GraphSettingsWidget::SeparatorRole).toBool()) return;
    painter->save();
    painter->setPen(QPen(QColor(0xcc, 0xcc, 0xcc), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const int y = option.rect.center().y();
    painter->drawLine(option.rect.left(), y, option.rect.right(), y);
    painter->restore();
}

QSize GraphSettingsDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const bool separator = index.sibling(index.row(), 0).data(GraphSettingsWidget::SeparatorRole).toBool();
    return QSize(ROW_WIDTH, separator ? SEPARATOR_HEIGHT : ROW_HEIGHT);
}

GraphSettingsWidget::GraphSettingsWidget(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(2);
    setHeaderLabels({tr("Field"), tr("Value")});
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(1, QHeaderView::Stretch);
    header()->setStretchLastSection(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new GraphSettingsDelegate(this));
    installEventFilter(this);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &GraphSettingsWidget::startGraphSettingsEdit);
    connect(this, &QTreeWidget::currentItemChanged, this, &GraphSettingsWidget::checkGraphSettingsEdit);
}

void GraphSettingsWidget::enterEvent(QEvent* event) {
    emit settingsEntered(true);
    QTreeWidget::enterEvent(event);
}

void GraphSettingsWidget::leaveEvent(QEvent* event) {
    emit settingsEntered(false);
    QTreeWidget::leaveEvent(event);
}

void GraphSettingsWidget::clearSettings() {
    editingItem_ = nullptr;
    editorKinds_.clear();
    editorRows_.clear();
    applier_ = nullptr;
    loader_ = nullptr;
    clear();
}

void GraphSettingsWidget::showRows(const SettingRows& rows, const Applier& applier, const Loader& loader) {
    clearSettings();
    applier_ = applier;
    loader_ = loader;
    QTreeWidgetItem* category = nullptr;
    QList<QTreeWidgetItem*> collapsed;
    for (const SettingRow& row : rows) {
        QTreeWidgetItem* item = addRow(row, row.topLevel ? nullptr : category);
        if (row.kind == SettingRow::CategoryRow) category = item;
        if (row.collapsed) collapsed.append(item);
    }
    expandAll();
    for (QTreeWidgetItem* item : collapsed) item->setExpanded(false);
    reload();
    fitEditors();
}

// The tree is at least as wide as its labels and its widest editor: no value is cut.
void GraphSettingsWidget::fitEditors() {
    int widest = 0;
    for (auto it = editorRows_.cbegin(); it != editorRows_.cend(); ++it)
        if (auto* editor = qobject_cast<QWidget*>(it.key())) widest = std::max(widest, editor->sizeHint().width());
    const int labels = std::max(sizeHintForColumn(0), header()->sectionSizeHint(0));
    setMinimumWidth(labels + widest + 2 * EDITOR_MARGIN + verticalScrollBar()->sizeHint().width() + 2 * frameWidth());
}

QTreeWidgetItem* GraphSettingsWidget::addRow(const SettingRow& row, QTreeWidgetItem* category) {
    auto* item = category ? new QTreeWidgetItem(category) : new QTreeWidgetItem(this);
    item->setText(0, row.label);
    item->setData(0, PropertyRole, row.property);
    item->setData(1, IndexRole, row.index);
    item->setData(1, OffsetRole, row.offset);
    if (row.kind == SettingRow::CategoryRow) {
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        item->setBackground(0, CATEGORY_BACKGROUND);
        item->setBackground(1, CATEGORY_BACKGROUND);
        if (!category) item->setFirstColumnSpanned(true);
        return item;
    }
    if (row.kind == SettingRow::SeparatorRow) {
        item->setData(0, SeparatorRole, true);
        item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEditable));
        return item;
    }
    item->setTextAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    const bool inPlace = row.editor == NoSettingEditor && row.kind == SettingRow::PropertyRow;
    item->setFlags(inPlace ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
    attachEditor(item, row);
    return item;
}

void GraphSettingsWidget::attachEditor(QTreeWidgetItem* item, const SettingRow& row) {
    if (row.kind == SettingRow::ButtonRow) {
        auto* button = new QPushButton(tr("&Select"));
        connect(button, &QPushButton::clicked, this, &GraphSettingsWidget::contourColorsRequested);
        placeEditor(item, button, EDITOR_MARGIN);
        return;
    }
    if (row.editor == NoSettingEditor) return;
    editorKinds_.insert(row.editor, row.property);
    if (row.editor == FontSettingEditor) return;
    if (row.editor == RichTextSettingEditor) {
        auto* html = new HtmlEditorWidget;
        connect(html, &HtmlEditorWidget::editingFinished, this, &GraphSettingsWidget::textItemEditingFinished);
        item->setFirstColumnSpanned(true);
        setItemWidget(item, 0, html);
        editorRows_.insert(html, item);
        return;
    }
    QWidget* editor = createEditor(row);
    const bool bare = row.editor == CheckSettingEditor || row.editor == ChoiceSettingEditor;
    placeEditor(item, editor, bare ? 0 : EDITOR_MARGIN);
}

QWidget* GraphSettingsWidget::createEditor(const SettingRow& row) {
    switch (row.editor) {
    case SliderSettingEditor: {
        auto* slider = new DoubleSlider(Qt::Horizontal);
        slider->setTracking(false);
        slider->setRange(0, SLIDER_MAX);
        slider->setFactor(row.divisor);
        connect(slider, &QSlider::valueChanged, this, &GraphSettingsWidget::applySliderSettingChange);
        return slider;
    }
    case ChoiceSettingEditor: {
        auto* combo = new QComboBox;
        combo->addItems(row.choices);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
        combo->setFixedHeight(COMBO_HEIGHT);
        connect(combo, QOverload<int>::of(&QComboBox::activated), this, &GraphSettingsWidget::applyComboSettingChange);
        return combo;
    }
    case ColorSettingEditor: {
        auto* button = new QPushButton;
        connect(button, &QPushButton::clicked, this, &GraphSettingsWidget::selectSettingsColor);
        return button;
    }
    default: {
        auto* check = new QCheckBox;
        connect(check, &QCheckBox::clicked, this, &GraphSettingsWidget::applyBoolSettingsChange);
        return check;
    }
    }
}

void GraphSettingsWidget::placeEditor(QTreeWidgetItem* item, QWidget* editor, int margin) {
    auto* cell = new QWidget;
    cell->setFixedHeight(ROW_HEIGHT);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setAlignment(Qt::AlignVCenter);
    layout->addWidget(editor);
    setItemWidget(item, 1, cell);
    editorRows_.insert(editor, item);
}

void GraphSettingsWidget::reload() {
    if (!loader_) return;
    for (const SettingValue& v : loader_()) setSettingValue(v.property, v.value, v.index);
    updateCanvasEnabled();
}

// Width, height and ratio follow "Fixed Size"; the resolution also needs a unit other than pixels.
void GraphSettingsWidget::updateCanvasEnabled() {
    QTreeWidgetItem* fixedRow = findSettingItem(GfxWindow::SceneFixedSize, 0);
    auto* fixed = qobject_cast<QCheckBox*>(settingEditor(fixedRow));
    auto* units = qobject_cast<QComboBox*>(settingEditor(findSettingItem(GfxWindow::SceneUnits, 0)));
    if (!fixed || !units) return;
    const bool on = fixed->isChecked();
    for (int p : {GfxWindow::SceneWidth, GfxWindow::SceneHeight, GfxWindow::SceneFixedRatio}) setSettingEnabled(p, on);
    setSettingEnabled(GfxWindow::SceneDPI, on && units->currentIndex() != OVUnitGraphicsView::Pixels);
}

int GraphSettingsWidget::editorKind(int property) const {
    for (auto it = editorKinds_.cbegin(); it != editorKinds_.cend(); ++it)
        if (it.value() == property) return it.key();
    return NoSettingEditor;
}

void GraphSettingsWidget::setSettingValue(int property, const QVariant& value, int index) {
    if (!value.isValid()) return; // an empty text still shows: a colour group that disagrees
    QTreeWidgetItem* item = findSettingItem(property, index);
    if (!item) return;
    QWidget* editor = settingEditor(item);
    switch (editorKind(property)) {
    case SliderSettingEditor:
        if (auto* slider = qobject_cast<DoubleSlider*>(editor)) {
            const QSignalBlocker block(slider);
            slider->setDoubleValue(value.toDouble());
        }
        return;
    case FontSettingEditor: {
        QFont font;
        font.fromString(value.toString());
        item->setText(1, QStringLiteral("%1 %2").arg(font.family()).arg(font.pointSize()));
        item->setData(1, FontRole, value.toString());
        item->setToolTip(1, item->text(1));
        return;
    }
    case ChoiceSettingEditor:
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(value.toInt() - item->data(1, OffsetRole).toInt());
            combo->setToolTip(combo->currentText());
        }
        return;
    case ColorSettingEditor:
        if (auto* button = qobject_cast<QPushButton*>(editor)) {
            const QString name = value.toString();
            button->setIcon(name.isEmpty() ? IconFactory::icon(IconFactory::ProjectLinkicon) : QIcon());
            button->setStyleSheet(name.isEmpty() ? QString() : COLOR_SHEET + name);
            button->setToolTip(name.isEmpty() ? tr("Sync'd with a different value") : name);
        }
        return;
    case RichTextSettingEditor:
        if (auto* html = qobject_cast<HtmlEditorWidget*>(itemWidget(item, 0))) html->setText(value.toString());
        return;
    case CheckSettingEditor:
        if (auto* check = qobject_cast<QCheckBox*>(editor)) check->setChecked(value.toBool());
        return;
    default:
        item->setText(1, value.toString());
        item->setToolTip(1, value.toString());
    }
}

void GraphSettingsWidget::setSettingEnabled(int property, bool enabled) {
    QTreeWidgetItem* item = findSettingItem(property, 0);
    if (!item) return;
    item->setDisabled(!enabled);
    if (QWidget* editor = settingEditor(item)) editor->setEnabled(enabled);
}

QTreeWidgetItem* GraphSettingsWidget::findSettingItem(int property, int index) const {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = topLevelItem(i);
        if (top->data(0, PropertyRole).toInt() == property) return top;
        for (int j = 0; j < top->childCount(); ++j) {
            QTreeWidgetItem* child = top->child(j);
            if (child->data(0, PropertyRole).toInt() != property) continue;
            if (index < 0 || child->data(1, IndexRole).toInt() == index) return child;
        }
    }
    return nullptr;
}

QWidget* GraphSettingsWidget::settingEditor(QTreeWidgetItem* item) const {
    if (!item) return nullptr;
    for (auto it = editorRows_.cbegin(); it != editorRows_.cend(); ++it)
        if (it.value() == item && qobject_cast<QWidget*>(it.key())) return static_cast<QWidget*>(it.key());
    return nullptr;
}

QTreeWidgetItem* GraphSettingsWidget::settingItemForEditor(QObject* editor) const { return editorRows_.value(editor); }

void GraphSettingsWidget::applySettingChange(int property, const QVariant& value, int index) {
    const QString error = applier_ ? applier_(property, value, index) : tr("No active graph to apply settings to.");
    if (!error.isEmpty()) prompts_.critical(window(), error);
    reload(); // the tree shows what the object holds, applied or not
}

void GraphSettingsWidget::applyBoolSettingsChange(bool on) {
    QTreeWidgetItem* item = settingItemForEditor(sender());
    if (!item || !qobject_cast<QCheckBox*>(sender())) return;
    applySettingChange(item->data(0, PropertyRole).toInt(), on, item->data(1, IndexRole).toInt());
}

void GraphSettingsWidget::applyComboSettingChange(int position) {
    auto* combo = qobject_cast<QComboBox*>(sender());
    QTreeWidgetItem* item = settingItemForEditor(sender());
    if (!item || !combo) return;
    combo->setToolTip(combo->currentText());
    const int value = position + item->data(1, OffsetRole).toInt();
    applySettingChange(item->data(0, PropertyRole).toInt(), value, item->data(1, IndexRole).toInt());
}

void GraphSettingsWidget::applySliderSettingChange() {
    auto* slider = qobject_cast<DoubleSlider*>(sender());
    QTreeWidgetItem* item = settingItemForEditor(sender());
    if (!item || !slider) return;
    const double x = slider->doubleValue();
    slider->setToolTip(QString::number(x, 'g', SLIDER_DIGITS));
    applySettingChange(item->data(0, PropertyRole).toInt(), x, item->data(1, IndexRole).toInt());
}

void GraphSettingsWidget::selectSettingsColor() {
    auto* button = qobject_cast<QPushButton*>(sender());
    QTreeWidgetItem* item = settingItemForEditor(sender());
    if (!item || !button) return;
    const QColor chosen = prompts_.color(window(), QColor(sheetColor(button->styleSheet())));
    if (!chosen.isValid()) return;
    const int property = item->data(0, PropertyRole).toInt(), index = item->data(1, IndexRole).toInt();
    setSettingValue(property, chosen.name(QColor::HexArgb), index);
    applySettingChange(property, chosen.name(QColor::HexArgb), index);
}

void GraphSettingsWidget::selectSettingsFont() {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty()) return;
    QTreeWidgetItem* item = selected.first();
    QFont font;
    font.fromString(item->data(1, FontRole).toString());
    bool ok = false;
    const QFont chosen = prompts_.font(&ok, font);
    if (!ok) return;
    const int property = item->data(0, PropertyRole).toInt(), index = item->data(1, IndexRole).toInt();
    item->setData(1, FontRole, chosen.toString());
    setSettingValue(property, chosen.toString(), index);
    applySettingChange(property, chosen.toString(), index);
}

void GraphSettingsWidget::textItemEditingFinished() {
    auto* html = qobject_cast<HtmlEditorWidget*>(sender());
    if (html) applySettingChange(GfxWindow::TextContent, html->text(), 0);
}

void GraphSettingsWidget::startGraphSettingsEdit(QTreeWidgetItem* item, int column) {
    if (!item || column == 0 || item->isDisabled()) return;
    if (editorKind(item->data(0, PropertyRole).toInt()) == FontSettingEditor) {
        setCurrentItem(item);
        selectSettingsFont();
        return;
    }
    if (!(item->flags() & Qt::ItemIsEditable)) return;
    editingItem_ = item;
    editingOriginalText_ = item->text(1);
    openPersistentEditor(item, 1);
}

QLineEdit* GraphSettingsWidget::inPlaceEditor() const {
    return editingItem_ ? qobject_cast<QLineEdit*>(indexWidget(indexFromItem(editingItem_, 1))) : nullptr;
}

void GraphSettingsWidget::checkGraphSettingsEdit() { commitEdit(); }

void GraphSettingsWidget::cancelEdit() {
    QTreeWidgetItem* item = editingItem_;
    editingItem_ = nullptr;
    closePersistentEditor(item, 1);
    item->setText(1, editingOriginalText_);
}

// The typed text is checked before it reaches the object; refused text brings the old back.
void GraphSettingsWidget::commitEdit() {
    QTreeWidgetItem* item = editingItem_;
    if (!item) return;
    QLineEdit* line = inPlaceEditor();
    editingItem_ = nullptr;
    const QString text = line ? line->text() : item->text(1);
    closePersistentEditor(item, 1);
    const int property = item->data(0, PropertyRole).toInt(), index = item->data(1, IndexRole).toInt();
    if (!graphSettingTextValid(property, text)) {
        item->setText(1, editingOriginalText_);
        prompts_.critical(window(), tr("Invalid value"));
        return;
    }
    item->setText(1, text);
    item->setToolTip(1, text);
    if (property == GfxWindow::CurveLabel && item->parent())
        item->parent()->setText(0, text.isEmpty() ? graphSettingCurveName(index) : text);
    applySettingChange(property, text, index);
}

bool GraphSettingsWidget::eventFilter(QObject* object, QEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    if (object == this && (press || event->type() == QEvent::KeyRelease)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QList<QTreeWidgetItem*> selected = selectedItems();
        if (!press && key == Qt::Key_Escape && editingItem_) {
            cancelEdit();
        } else if (press && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            if (editingItem_) commitEdit();
            else if (!selected.isEmpty()) startGraphSettingsEdit(selected.first(), 1);
        } else if (press && key >= FIRST_EDIT_KEY && key <= LAST_EDIT_KEY && !editingItem_ && !selected.isEmpty()) {
            startGraphSettingsEdit(selected.first(), 1);
        }
    }
    return QTreeWidget::eventFilter(object, event);
}
