// Containers of the preferences dialog: each gets an Expanding by Preferred policy and a new layout aligned
// to the top left. Not the widgets that go into them.
#include "preferences/preferencelayout.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Works on the container passed in, or on a new parentless one for null, and hands the layout back
// through the reference so the caller can go on with its concrete type.
template <class Container, class Layout>
Container* prefPrepare(Container* container, Layout*& layout)
{
    if (!container)
        container = new Container;
    container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Building the layout on the container installs it, and widgets added later become the
    // container's children. A QWidget takes only one layout, so a container passed in must not
    // have one yet.
    layout = new Layout(container);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return container;
}

template <class Container>
Container* prefForm(const QVector<FormRow>& rows, Container* container)
{
    QFormLayout* layout = nullptr;
    container = prefPrepare(container, layout);
    layout->setLabelAlignment(Qt::AlignRight);
    layout->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (const FormRow& row : rows)
        layout->addRow(row.label, row.field);
    return container;
}

// Layout appears in no parameter and cannot be deduced, so callers name both template arguments.
template <class Container, class Layout>
Container* prefLine(const QList<QWidget*>& widgets, Container* container)
{
    Layout* layout = nullptr;
    container = prefPrepare(container, layout);
    for (QWidget* w : widgets)
        layout->addWidget(w, 0);
    return container;
}

} // namespace

QGroupBox* createFormGroupBox(const QVector<FormRow>& rows, QGroupBox* box) { return prefForm(rows, box); }

QWidget* createFormWidget(const QVector<FormRow>& rows, QWidget* widget) { return prefForm(rows, widget); }

QGroupBox* createHBoxGroupBox(const QList<QWidget*>& widgets, QGroupBox* box)
{
    return prefLine<QGroupBox, QHBoxLayout>(widgets, box);
}

QWidget* createHBoxWidget(const QList<QWidget*>& widgets, QWidget* widget)
{
    return prefLine<QWidget, QHBoxLayout>(widgets, widget);
}

QWidget* createVBoxWidget(const QList<QWidget*>& widgets, QWidget* widget)
{
    return prefLine<QWidget, QVBoxLayout>(widgets, widget);
}

QWidget* withoutMargins(QWidget* widget)
{
    // Null, or a widget without a layout, comes back unchanged. Returning the argument lets the
    // call wrap a creation expression, as condaPathRow() does.
    if (widget && widget->layout())
        widget->layout()->setContentsMargins(0, 0, 0, 0);
    return widget;
}

QTabWidget* createTabWidget(const TabPages& pages)
{
    // The caller owns the tab widget until it gives it a parent; addTab() takes over each page.
    auto* tabs = new QTabWidget;
    for (const auto& page : pages)
        tabs->addTab(createVBoxWidget(page.second), page.first);
    return tabs;
}
