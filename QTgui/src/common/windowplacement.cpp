// Keeping and restoring a window's place. The geometry is kept without the frame and set back with
// setGeometry, so that the window manager puts the frame around it where it was (nothing of the
// frame is counted in, which differs by window manager and is unknown before the window shows).
#include "common/windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {

// Squared distance between the centres of two rectangles.
qint64 centreDistance(const QRect& a, const QRect& b)
{
    const QPoint d = a.center() - b.center();
    return qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
}

} // namespace

QRect windowPlacement(const QWidget* window)
{
    const bool normalKept = window->isMaximized() || window->isFullScreen();
    const QRect normal = window->normalGeometry();
    return normalKept && normal.isValid() ? normal : window->geometry();
}

QRect placementOnScreens(const QRect& placement, const QList<QRect>& screens)
{
    if (!placement.isValid() || screens.isEmpty()) return placement;
    if (std::any_of(screens.begin(), screens.end(), [&](const QRect& s) { return s.intersects(placement); }))
        return placement;
    const QRect nearest = *std::min_element(screens.begin(), screens.end(), [&](const QRect& a, const QRect& b) {
        return centreDistance(a, placement) < centreDistance(b, placement);
    });
    QRect moved(QPoint(), placement.size().boundedTo(nearest.size()));
    moved.moveCenter(nearest.center());
    return moved;
}

void placeWindow(QWidget* window, const QRect& placement)
{
    if (!placement.isValid()) return;
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens.append(screen->availableGeometry());
    window->setGeometry(placementOnScreens(placement, screens));
}
