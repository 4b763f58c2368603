// The layout helpers of the preferences dialog: forms, rows, columns and tab pages built from lists of widgets.
// Not the pages themselves (orvexpreferences.cpp, preferencepages.cpp, graphicspage.cpp).
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

class QGroupBox;
class QTabWidget;
class QWidget;

// One row of a form: the label text and the field.
struct FormRow {
    QString label;
    QWidget* field = nullptr;
};

using TabPages = QList<QPair<QString, QList<QWidget*>>>;

QGroupBox* createFormGroupBox(const QVector<FormRow>& rows, QGroupBox* box = nullptr);
QWidget* createFormWidget(const QVector<FormRow>& rows, QWidget* widget = nullptr);
QGroupBox* createHBoxGroupBox(const QList<QWidget*>& widgets, QGroupBox* box = nullptr);
QWidget* createHBoxWidget(const QList<QWidget*>& widgets, QWidget* widget = nullptr);
QWidget* createVBoxWidget(const QList<QWidget*>& widgets, QWidget* widget = nullptr);
QWidget* withoutMargins(QWidget* widget);
// One tab per pair, in order, each a column of the pair's widgets.
QTabWidget* createTabWidget(const TabPages& pages);
