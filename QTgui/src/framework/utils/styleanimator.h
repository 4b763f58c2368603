// The cross-fades of the application style: a transition per widget between two pre-rendered
// images, repainted by one 35 ms timer. Not a general animation framework: tool-button panels only.
#pragma once

#include <QBasicTimer>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTime>
#include <QWidget>

class QPainter;
class QStyleOption;

namespace Utils {

class Animation
{
public:
    Animation() = default;
    virtual ~Animation() = default;
    virtual void paint(QPainter* painter, const QStyleOption* option);

    void setWidget(QWidget* widget) { m_widget = widget; }
    QWidget* widget() const { return m_widget; }
    void setStartImage(const QImage& image) { m_startImage = image; }
    void setEndImage(const QImage& image) { m_endImage = image; }
    void setStartTime(const QTime& time) { m_startTime = time; }
    bool running() const { return m_running; }
    void stop() { m_running = false; }

protected:
    QTime m_startTime;
    QPointer<QWidget> m_widget;
    QImage m_startImage;
    QImage m_endImage;
    QImage m_workImage;
    bool m_running = true;
};

class Transition : public Animation
{
public:
    void paint(QPainter* painter, const QStyleOption* option) override;
    void setDuration(int milliseconds) { m_duration = milliseconds; }
    int duration() const { return m_duration; }
    void blend(QPainter* painter, const QRect& rect, float factor);

private:
    int m_duration = 100;
};

class StyleAnimator : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFrameInterval = 35; // milliseconds between repaints of a fading widget

    ~StyleAnimator() override;
    void start(Animation* animation); // takes ownership
    void stop(QWidget* widget);
    Animation* animationOf(QWidget* widget) const;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int newestOf(QWidget* widget) const;

    QBasicTimer m_timer;
    QList<Animation*> m_animations; // newest last
};

} // namespace Utils
