// Blending a transition's start and end images by elapsed time, and the animator's timer walk.
// Not thread-safe: GUI thread only.
#include "framework/utils/styleanimator.h"

#include <QPainter>
#include <QStyleOption>
#include <QTimerEvent>

#include <cmath>

namespace Utils {

// Fades a widget from one image to another: each paint works out the share of the duration that
// has passed and mixes the two images by it. The animator owns the animations, holds one per
// widget, and asks for repaints on a shared timer. A paint only marks a transition as finished; a
// later timer tick deletes it.
void Animation::paint(QPainter*, const QStyleOption*) {}

void Transition::paint(QPainter* painter, const QStyleOption* option)
{
    float factor = 1.0f;
    // No duration means the end image at once, and no division by zero.
    if (m_duration <= 0) {
        m_running = false;
    } else {
        const QTime now = QTime::currentTime();
        // QTime carries no date, so the fade starts over from now instead of getting a negative
        // elapsed time.
        if (now < m_startTime) // past midnight
            m_startTime = now;
        const int elapsed = m_startTime.msecsTo(now);
        factor = float(elapsed) / float(m_duration);
        if (elapsed > m_duration) {
            m_running = false;
            factor = 1.0f;
        }
    }
    blend(painter, option->rect, factor);
}

void Transition::blend(QPainter* painter, const QRect& rect, float factor)
{
    if (m_startImage.isNull() || m_endImage.isNull())
        return;
    if (m_workImage.isNull())
        m_workImage = m_endImage.copy();
    // Weight of the end image in 256ths: 35 ms of 100 gives 0.35 and a = 90, so a byte going from
    // 0 to 255 becomes 90 * 255 / 256 = 89.
    const int a = int(std::lround(factor * 256));
    const bool sameShape = m_startImage.size() == m_endImage.size() && m_workImage.size() == m_startImage.size()
                           && m_endImage.bytesPerLine() == m_startImage.bytesPerLine();
    // The loop runs over the rows as one flat block, so sizes and row lengths must agree.
    // Otherwise the copy of the end image is drawn unblended.
    if (m_startImage.depth() == 32 && sameShape) {
        const int bytes = m_startImage.bytesPerLine() * m_startImage.height();
        const uchar* s = m_startImage.constBits();
        const uchar* e = m_endImage.constBits();
        uchar* w = m_workImage.bits();
        for (int i = 0; i < bytes; ++i)
            w[i] = uchar((a * e[i] + (256 - a) * s[i]) / 256);
    }
    painter->drawImage(rect, m_workImage);
}

StyleAnimator::~StyleAnimator() { qDeleteAll(m_animations); }

int StyleAnimator::newestOf(QWidget* widget) const
{
    for (int i = m_animations.size() - 1; i >= 0; --i)
        if (m_animations.at(i)->widget() == widget)
            return i;
    return -1;
}

void StyleAnimator::start(Animation* animation)
{
    const int old = newestOf(animation->widget());
    if (old >= 0)
        delete m_animations.takeAt(old);
    m_animations.append(animation);
    if (!m_timer.isActive())
        m_timer.start(kFrameInterval, this);
}

void StyleAnimator::stop(QWidget* widget)
{
    const int old = newestOf(widget);
    if (old >= 0)
        delete m_animations.takeAt(old);
}

Animation* StyleAnimator::animationOf(QWidget* widget) const
{
    // A destroyed widget reads as null, so a null argument could otherwise match its leftover
    // animation.
    if (!widget)
        return nullptr;
    for (Animation* a : m_animations)
        if (a->widget() == widget)
            return a;
    return nullptr;
}

void StyleAnimator::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId())
        return QObject::timerEvent(event);
    // Backwards, so that removing an entry does not shift those still to be visited. The update is
    // requested even for a finished animation, which gives the widget one more paint after the
    // removal.
    for (int i = m_animations.size() - 1; i >= 0; --i) {
        Animation* a = m_animations.at(i);
        QWidget* w = a->widget();
        if (w)
            w->update();
        const bool keep = w && w->isEnabled() && w->isVisible() && !w->window()->isMinimized() && a->running();
        if (!keep)
            delete m_animations.takeAt(i);
    }
    if (m_animations.isEmpty())
        m_timer.stop();
}

} // namespace Utils
