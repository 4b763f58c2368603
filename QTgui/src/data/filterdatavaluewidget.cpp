// The value editor: construction of the two inner editors, loading a row, the value and its
// validity, the sorted label list and the cell style.
// Not the filter rows model, which stores what the editor gives.
#include "data/filterdatavaluewidget.h"
#include "engine/orveximport.h"

#include <QCommonStyle>
#include <QCompleter>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyleFactory>
#include <algorithm>
#include <cmath>

#include "data/filterdatacombobox.h"
#include "data/filterdatamodel.h"
#include "symbols/symboldates.h"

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
    : QWidget(parent), lineEdit(new QLineEdit), combo(new FilterDataComboBox), model(model),
      valueModel(new FilterDataValueEditModel(this))
{
    lineEdit->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    connect(lineEdit, &QLineEdit::returnPressed, this, [this] { returnPressed = true; });
    connect(lineEdit, &QLineEdit::editingFinished, this, &FilterDataValueWidget::editingFinished);
    lineEdit->setStyle(new MaxSizeDelegateProxyStyle);

    combo->setModel(valueModel);
    combo->completer()->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    connect(combo->lineEdit(), &QLineEdit::returnPressed, this, [this] { returnPressed = true; });
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, &FilterDataValueWidget::editingFinished,
            Qt::DirectConnection);
    combo->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(lineEdit);
    layout->addWidget(combo);
}

FilterDataValueWidget::~FilterDataValueWidget()
{
    delete lineEdit;
    delete combo;
}

bool FilterDataValueWidget::hasNoValue() const { return !FilterDataModel::operationTakesValue(operation); }

void FilterDataValueWidget::loadCondition(int row)
{
    valueModel->setCategoryMap(CategoryDefinitions::fromEntries(model->categoryMapForRow(row).entries()));
    const FilterCondition c = model->condition(row);
    kind = model->variableKind(model->variableOfRow(row));
    datePattern = model->dateFormatForRow(row);
    if (datePattern.isEmpty()) datePattern = defaultDateFormat();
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
    case COLTYPE_DATE: // as the column writes its dates, to be typed over whole
        lineEdit->setText(value.toDateTime().isValid() ? formatDateTime(value.toDateTime().toUTC(), datePattern) : QString());
        break;
    default: break;
    }
}

void FilterDataValueWidget::showEditor()
{
    lineEdit->hide();
    combo->hide();
    QWidget* shown = nullptr;
    if (hasNoValue()) shown = nullptr;
    else if (operation == FilterOpContains || operation == FilterOpDoesNotContain) shown = lineEdit;
    else if (kind == COLTYPE_STRING || kind == COLTYPE_CATEGORY) shown = combo;
    else if (kind == COLTYPE_NUMERIC || kind == COLTYPE_DATE) shown = lineEdit;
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
        case COLTYPE_DATE: { // read whole by the column's format; no value for another text
            double seconds = 0;
            ok = parseDateText(lineEdit->text().trimmed(), datePattern, &seconds);
            if (ok) v = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000)), Qt::UTC);
            break;
        }
        default: break;
        }
    }
    if (valid) *valid = ok;
    return v;
}


