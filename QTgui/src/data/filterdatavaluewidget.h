// The in-place editor of a filter row's value: a line edit (a number, a text, or a date typed
// whole in the column's date format) or the column's label list, whichever the row's operation and
// column kind need; its label model; and the style that lets the line edit fill the cell. Not the
// delegate that opens it.
#pragma once

#include <QAbstractListModel>
#include <QProxyStyle>
#include <QWidget>

#include "symbols/categorydefinitions.h"

class QLineEdit;
class FilterDataComboBox;
class FilterDataModel;

class FilterDataValueEditModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The labels sorted by display label, case-insensitive, whatever their codes.
    void setCategoryMap(const CategoryDefinitions& map);

private:
    CategoryDefinitions map;
};

// Margins and contents of buttons, line edits and combo boxes take the whole cell.
class MaxSizeDelegateProxyStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
};

class FilterDataValueWidget : public QWidget
{
    Q_OBJECT
public:
    FilterDataValueWidget(FilterDataModel* model, QWidget* parent = nullptr);
    ~FilterDataValueWidget() override;

    void loadCondition(int row);
    QVariant value(bool* valid = nullptr) const;
    bool committedWithReturn() const { return returnPressed; }

    QLineEdit* lineEdit;
    FilterDataComboBox* combo;

signals:
    void editingFinished();

private:
    void fillEditors(const QVariant& value);
    void showEditor();
    bool hasNoValue() const;

    FilterDataModel* model;
    FilterDataValueEditModel* valueModel;
    int kind = -1;
    int operation = 0;
    QString datePattern; // the date format of the row's column
    bool returnPressed = false;
};
