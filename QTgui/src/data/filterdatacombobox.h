// The editable combo box of the filter rows: a long list (every column name of a wide table)
// narrowed while typing by a substring proxy on the completer's side. Not the lists it shows.
#pragma once

#include <QComboBox>

class QSortFilterProxyModel;

class FilterDataComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit FilterDataComboBox(QWidget* parent = nullptr);

    virtual void setModel(QAbstractItemModel* model);
    virtual void setModelColumn(int column);

protected slots:
    void onComplete(const QString& text);

private:
    QSortFilterProxyModel* filterProxy;
};
