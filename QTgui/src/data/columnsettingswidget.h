// The small menu button at the right of a column-list row (Rename, View, Properties) and the
// builder of the metadata dialogs' label and field rows. Not the delegate that places the button.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QPushButton;
class QSignalMapper;

class ColumnSettingsWidget : public QWidget
{
    Q_OBJECT
public:
    enum Action { RenameAction = 0, ViewAction = 1, PropertiesAction = 2 };

    explicit ColumnSettingsWidget(QWidget* parent = nullptr);
    // A new menu for the kind: Properties only for kinds other than number.
    void setColumnKind(int kind);

    QPushButton* button;

signals:
    void actionSelected(int action);

private:
    QSignalMapper* mapper;
};

// widget (a new parentless one when null) with a form layout of the (label, field) rows.
QWidget* buildFormWidget(const QList<QPair<QString, QWidget*>>& rows, QWidget* widget = nullptr);
