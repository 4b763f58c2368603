// Where a top-level window is kept between runs: its geometry without the window manager's frame
// (the normal one while maximised), put back with its frame wholly on a screen. Not the docking of
// pages nor the maximised flag.
#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

class QWidget;

// The window's geometry to keep: the frameless one, the normal one while maximised or full screen.
QRect windowPlacement(const QWidget* window);
// placement moved so that it and frame around it lie wholly on the screen it meets most (the
// nearest one when it meets none), made no larger than that screen. An invalid placement, or one
// without screens, is returned as it is.
QRect placementOnScreens(const QRect& placement, const QList<QRect>& screens, const QMargins& frame = QMargins());
// The window manager's frame around a shown top-level window; none before it is known.
QMargins windowFrameMargins(const QWidget* window);
// Puts the window at placement (a windowPlacement of an earlier run) on the available areas of
// the screens there are now, and moves it again, once the window manager has framed it, where the
// frame would stand off the screen; nothing for an invalid placement.
void placeWindow(QWidget* window, const QRect& placement);
