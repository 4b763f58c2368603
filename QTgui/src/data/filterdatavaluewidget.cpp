// The value editor: construction of the three inner editors, loading a row, the value and its
// validity, the validated finish of the date editor, the sorted label list and the cell style.
// Not the filter rows model, which stores what the editor gives.
#include "data/filterdatavaluewidget.h"
#include "engine/orveximport.h"

#include <QCommonStyle>
#include <QCompleter>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyleFactory>
#include <algorithm>

#include "data/filterdatacombobox.h"
#include "data/filterdatamodel.h"

int FilterDataValueEditModel::rowCount(const QModelIndex&) const { return map.entryCount(); }

QVariant FilterDataValueEditModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= map.entryCount()) return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
        return map.entries()[index.row()].displayLabel();
    return QVariant();
}

void FilterDataValueEditModel::setCategoryMap(const CategoryDefinitions& newMap)
{
    beginResetModel();
    map = newMap;
    QList<CategoryEntry> entries = map.entries();
    std::sort(entries.begin(), entries.end(), [](const CategoryEntry& a, const CategoryEntry& b) {
        return QString::compare(a.displayLabel(), b.displayLabel(), Qt::CaseInsensitive) < 0;
    });
    map.setEntries(entries);
    endResetModel();
}

int MaxSizeDelegateProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ButtonMargin: case PM_ComboBoxFrameWidth: case PM_MenuVMargin:
    case PM_LayoutLeftMargin: case PM_LayoutTopMargin: case PM_LayoutRightMargin: case PM_LayoutBottomMargin:
    case PM_LayoutHorizontalSpacing: case PM_LayoutVerticalSpacing:
        return 0;
    default: return QCommonStyle().pixelMetric(metric, option, widget);
    }
}

QRect MaxSizeDelegateProxyStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    switch (element) {
    case SE_PushButtonContents: case SE_LineEditContents: case SE_ComboBoxLayoutItem:
    case SE_PushButtonLayoutItem: case SE_ItemViewItemText:
        return option ? option->rect : QRect();
    default: return QCommonStyle().subElementRect(element, option, widget);
    }
}

FilterDataValueWidget::FilterDataValueWidget(FilterDataModel* model, QWidget* parent)
    : QWidget(parent), lineEdit(new QLineEdit), dateEdit(new QDateTimeEdit), combo(new FilterDataComboBox), model(model),
      valueModel(new FilterDataValueEditModel(this))
{
    lineEdit->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    connect(lineEdit, &QLineEdit::returnPressed, this, [this] { returnPressed = true; });
    connect(lineEdit, &QLineEdit::editingFinished, this, &FilterDataValueWidget::editingFinished);
    lineEdit->setStyle(new MaxSizeDelegateProxyStyle);

    dateEdit->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    dateEdit->setTimeSpec(Qt::UTC);
    dateEdit->setTime(QTime(0, 0));
    dateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss.z"));
    dateEdit->setCalendarPopup(true);
    dateEdit->installEventFilter(this);
    dateEdit->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    connect(dateEdit, &QDateTimeEdit::editingFinished, this, &FilterDataValueWidget::editingFinished);
    connect(dateEdit, &QDateTimeEdit::editingFinished, this, &FilterDataValueWidget::validatedFinish);

    combo->setModel(valueModel);
    combo->completer()->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    connect(combo->lineEdit(), &QLineEdit::returnPressed, this, [this] { returnPressed = true; });
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, &FilterDataValueWidget::editingFinished,
            Qt::DirectConnection);
    combo->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(dateEdit);
    layout->addWidget(lineEdit);
    layout->addWidget(combo);
}

FilterDataValueWidget::~FilterDataValueWidget()
{
    delete lineEdit;
    delete dateEdit;
    delete combo;
}

bool FilterDataValueWidget::hasNoValue() const { return !FilterDataModel::operationTakesValue(operation); }

void FilterDataValueWidget::loadCondition(int row)
{
    valueModel->setCategoryMap(CategoryDefinitions::fromEntries(model->categoryMapForRow(row).entries()));
    const FilterCondition c = model->condition(row);
    kind = model->variableKind(model->variableOfRow(row));
    operation = c.operation();
    fillEditors(c.value());
    showEditor();
}

void FilterDataValueWidget::fillEditors(const QVariant& value)
{
    if (hasNoValue()) return;
    if (operation == FilterOpContains || operation == FilterOpDoesNotContain) {
        lineEdit->setText(value.toString());
        return;
    }
    switch (kind) {
    case COLTYPE_STRING: case COLTYPE_CATEGORY: {
        const int at = combo->findText(value.toString(), Qt::MatchFixedString);
        combo->setCurrentIndex(at);
        if (at < 0) combo->setEditText(QString());
        break;
    }
    case COLTYPE_NUMERIC: lineEdit->setText(value.toString()); break;
    case COLTYPE_DATE: dateEdit->setDateTime(value.toDateTime()); break;
    default: break;
    }
}

void FilterDataValueWidget::showEditor()
{
    lineEdit->hide();
    dateEdit->hide();
    combo->hide();
    QWidget* shown = nullptr;
    if (hasNoValue()) shown = nullptr;
    else if (operation == FilterOpContains || operation == FilterOpDoesNotContain) shown = lineEdit;
    else if (kind == COLTYPE_STRING || kind == COLTYPE_CATEGORY) shown = combo;
    else if (kind == COLTYPE_NUMERIC) shown = lineEdit;
    else if (kind == COLTYPE_DATE) shown = dateEdit;
    valueRequired = shown != nullptr;
    if (shown) shown->show();
}

QVariant FilterDataValueWidget::value(bool* valid) const
{
    bool ok = true;
    QVariant v;
    if (operation == FilterOpContains || operation == FilterOpDoesNotContain) {
        v = lineEdit->text();
        ok = !lineEdit->text().isEmpty();
    } else if (!hasNoValue()) {
        switch (kind) {
        case COLTYPE_STRING: case COLTYPE_CATEGORY: v = combo->currentText(); break;
        case COLTYPE_NUMERIC: v = lineEdit->text(); lineEdit->text().toDouble(&ok); break;
        case COLTYPE_DATE: v = dateEdit->dateTime(); ok = dateEdit->dateTime().isValid(); break;
        default: break;
        }
    }
    if (valid) *valid = ok;
    return v;
}

void FilterDataValueWidget::validatedFinish()
{
    bool valid = true;
    if (valueRequired) value(&valid);
    if (valid) emit editingFinished();
    returnPressed = false;
}

bool FilterDataValueWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dateEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) returnPressed = true;
    }
    return false;
}
