// The remembering dock, the program dock's request and the status-bar button.
// Not the error view inside the error dock (errorview.cpp).
#include "pages/ovdockwidget.h"

#include "icons/iconfactory.h"

#include <QAction>

OVDockWidget::OVDockWidget(const QString& title, QWidget* parent, Qt::WindowFlags flags)
    : QDockWidget(title, parent, flags)
{
    connect(toggleViewAction(), &QAction::triggered, this, [this](bool checked) { rememberedVisible = checked; });
}

QSize OVDockWidget::sizeHint() const
{
    return sizeHintOverride.isValid() ? sizeHintOverride : QWidget::sizeHint();
}

void OVDockWidget::closeEvent(QCloseEvent* event)
{
    rememberedVisible = false;
    emit toggleView(false);
    QDockWidget::closeEvent(event);
}

OVPGMDockWidget::OVPGMDockWidget(const QString& title, QWidget* parent, Qt::WindowFlags flags)
    : OVDockWidget(title, parent, flags)
{
    connect(this, &QDockWidget::visibilityChanged, this, &OVPGMDockWidget::handleVisibilityChange);
}

void OVPGMDockWidget::handleVisibilityChange(bool visible)
{
    if (visible)
        emit requestPGM();
}

OVPushButton::OVPushButton(int iconId, int size, QWidget* parent) : QPushButton(parent)
{
    setMaximumSize(size, size);
    setIcon(IconFactory::icon(IconFactory::IconId(iconId)));
}
