// Where a top-level window is kept between runs: its geometry without the window manager's frame
// (the normal one while maximised), put back as it was, or onto the nearest screen when it lies
// off every screen. Not the docking of pages nor the maximised flag.
#pragma once

#include <QList>
#include <QRect>

class QWidget;

// The window's geometry to keep: the frameless one, the normal one while maximised or full screen.
QRect windowPlacement(const QWidget* window);
// placement as it is when it meets one of screens; else centred on the nearest screen's rectangle
// (and no larger than it). An invalid placement is returned as it is.
QRect placementOnScreens(const QRect& placement, const QList<QRect>& screens);
// Puts the window at placement (a windowPlacement of an earlier run) on the available areas of
// the screens there are now; nothing for an invalid placement.
void placeWindow(QWidget* window, const QRect& placement);
