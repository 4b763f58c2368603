// Keeping and restoring a window's place. The geometry is kept without the frame and set back with
// setGeometry, so that the window manager puts the frame around it where it was; the frame, which
// differs by window manager and is unknown before the window shows, is kept on the screen by a
// second move once it is known.
#include "common/windowplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// Squared distance between the centres of two rectangles.
qint64 centreDistance(const QRect& a, const QRect& b)
{
    const QPoint d = a.center() - b.center();
    return qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
}

qint64 overlapArea(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    return common.isValid() ? qint64(common.width()) * common.height() : 0;
}

QList<QRect> availableScreens()
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens.append(screen->availableGeometry());
    return screens;
}

// Waits for the window manager's frame of a top-level window and then keeps it on the screen. The
// frame is known once the window is exposed (a window manager frames it before it maps it).
class FrameWatch : public QObject
{
public:
    explicit FrameWatch(QWidget* window) : QObject(window), window(window)
    {
        setObjectName(QLatin1String(NAME));
        window->installEventFilter(this);
    }
    static constexpr const char* NAME = "frameWatch";

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == window && type == QEvent::Show && window->windowHandle())
            window->windowHandle()->installEventFilter(this);
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Expose) {
            const QMargins frame = windowFrameMargins(window);
            if (!frame.isNull()) {
                window->removeEventFilter(this);
                if (window->windowHandle()) window->windowHandle()->removeEventFilter(this);
                deleteLater();
                if (!window->isMaximized() && !window->isFullScreen()) {
                    const QRect placed = placementOnScreens(window->geometry(), availableScreens(), frame);
                    if (placed != window->geometry()) window->setGeometry(placed);
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* window;
};

} // namespace

QRect windowPlacement(const QWidget* window)
{
    const bool normalKept = window->isMaximized() || window->isFullScreen();
    const QRect normal = window->normalGeometry();
    return normalKept && normal.isValid() ? normal : window->geometry();
}

QRect placementOnScreens(const QRect& placement, const QList<QRect>& screens, const QMargins& frame)
{
    if (!placement.isValid() || screens.isEmpty()) return placement;
    const QRect framed = placement.marginsAdded(frame);
    const auto most = std::max_element(screens.begin(), screens.end(), [&](const QRect& a, const QRect& b) {
        return overlapArea(a, framed) < overlapArea(b, framed);
    });
    const QRect screen = overlapArea(*most, framed) > 0
                             ? *most
                             : *std::min_element(screens.begin(), screens.end(), [&](const QRect& a, const QRect& b) {
                                   return centreDistance(a, framed) < centreDistance(b, framed);
                               });
    QRect moved(framed.topLeft(), framed.size().boundedTo(screen.size()));
    if (overlapArea(screen, framed) == 0) moved.moveCenter(screen.center());
    moved.moveLeft(std::clamp(moved.left(), screen.left(), screen.right() + 1 - moved.width()));
    moved.moveTop(std::clamp(moved.top(), screen.top(), screen.bottom() + 1 - moved.height()));
    return moved.marginsRemoved(frame);
}

QMargins windowFrameMargins(const QWidget* window)
{
    if (!window->isWindow() || !window->isVisible()) return QMargins();
    const QRect inner = window->geometry(), outer = window->frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

void placeWindow(QWidget* window, const QRect& placement)
{
    if (!placement.isValid()) return;
    window->setGeometry(placementOnScreens(placement, availableScreens(), windowFrameMargins(window)));
    if (windowFrameMargins(window).isNull() && !window->findChild<QObject*>(QLatin1String(FrameWatch::NAME), Qt::FindDirectChildrenOnly))
        new FrameWatch(window);
}
