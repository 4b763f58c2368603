// The column settings button with its per-kind menu, and the form builder.
// Not the dialogs that the Properties entry opens.
#include "data/columnsettingswidget.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSignalMapper>
#include <QStyleFactory>

#include "icons/iconfactory.h"
#include "engine/orveximport.h"

namespace {

constexpr int BUTTON_WIDTH = 16; // a narrow strip at the row's right edge

struct MenuEntry {
    ColumnSettingsWidget::Action action;
    const char* text;
    IconFactory::IconId icon;
};
constexpr MenuEntry menuEntries[] = {
    {ColumnSettingsWidget::RenameAction, "&Rename", IconFactory::Rename},
    {ColumnSettingsWidget::ViewAction, "&View", IconFactory::Visible},
    {ColumnSettingsWidget::PropertiesAction, "&Properties", IconFactory::Hamburgermenu},
};

} // namespace

ColumnSettingsWidget::ColumnSettingsWidget(QWidget* parent)
    : QWidget(parent), button(new QPushButton), mapper(new QSignalMapper(this))
{
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    button->setFixedWidth(BUTTON_WIDTH);
    button->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    connect(mapper, &QSignalMapper::mappedInt, this, &ColumnSettingsWidget::actionSelected);
    auto* layout = new QHBoxLayout(this);
    layout->setAlignment(Qt::AlignRight);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(button, 0, Qt::AlignLeft);
}

void ColumnSettingsWidget::setColumnKind(int kind)
{
    auto* menu = new QMenu(button);
    for (const MenuEntry& e : menuEntries) {
        if (e.action == PropertiesAction && kind == COLTYPE_NUMERIC) continue;
        QAction* a = menu->addAction(IconFactory::icon(e.icon), tr(e.text));
        connect(a, &QAction::triggered, mapper, QOverload<>::of(&QSignalMapper::map));
        mapper->setMapping(a, int(e.action));
    }
    QMenu* old = button->menu();
    button->setMenu(menu);
    delete old;
}

QWidget* buildFormWidget(const QList<QPair<QString, QWidget*>>& rows, QWidget* widget)
{
    if (!widget) widget = new QWidget;
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* form = new QFormLayout(widget);
    form->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    form->setLabelAlignment(Qt::AlignRight);
    for (const auto& row : rows) form->addRow(row.first, row.second);
    return widget;
}
