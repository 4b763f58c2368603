// The page window's activation and refused close. Not the docking (orvexpage.cpp).
#include "pages/opmainwindow.h"

#include "framework/modemanager.h"
#include "pages/iorvexpage.h"

#include <QCloseEvent>

void OPMainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        emit windowActivated();
    QMainWindow::changeEvent(event);
}

void OPMainWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    emit windowClosing(false);
}

void IOrvexPage::activateMode() const
{
    if (Core::ModeManager::instance())
        Core::ModeManager::switchToMode(contextId());
}
