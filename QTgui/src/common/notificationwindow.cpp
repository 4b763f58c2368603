// Notification pop-ups: stacking above each other, the fade with a blur, and rounded corners.
// Not thread-safe: the shared counters are used on the GUI thread only.
#include "common/notificationwindow.h"

#include <QApplication>
#include <QBitmap>
#include <QGraphicsBlurEffect>
#include <QIcon>
#include <QPainter>
#include <QScreen>
#include <QTimeLine>
#include <QTimer>

namespace {

constexpr int kRestMs = 5000;        // how long a message stays before it fades
constexpr int kFadeMs = 1000;        // the fade's duration; frames are opacity x 1000
constexpr int kStartFrame = 700;     // the rest opacity 0.7 as a frame
constexpr int kExtraWidth = 80;      // room for the icon and the margins beside the first line
constexpr int kExtraLines = 3;       // lines of height beyond the message's line breaks
constexpr int kStackGap = 10;        // pixels between stacked windows
constexpr int kInitialWidth = 100;   // the size until a message is shown
constexpr int kInitialHeight = 50;
constexpr int kCornerRows = 4;       // rows cut at each corner for the rounded look
constexpr int kCornerCut[kCornerRows] = {4, 2, 1, 1};

// Windows shown and retired; both return to 0 once every window has retired.
int shownCount = 0;
int retiredCount = 0;

QString messageMarkup(const QString& message)
{
    QString text = message.toHtmlEscaped(); // only the icon element is markup
    text.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return QStringLiteral("<img src=\":images/orvex11_appicon.png\" width=16 height=16>"
                          "&nbsp;&nbsp;&nbsp;&nbsp;") + text;
}

QBitmap roundedMask(const QSize& size, bool square)
{
    QBitmap mask(size);
    mask.fill(Qt::color1);
    if (square)
        return mask;
    QPainter painter(&mask);
    painter.setPen(Qt::color0);
    const int right = size.width() - 1;
    const int bottom = size.height() - 1;
    for (int row = 0; row < kCornerRows; ++row) {
        const int cut = kCornerCut[row];
        painter.drawLine(0, row, cut - 1, row);
        painter.drawLine(right - cut + 1, row, right, row);
        painter.drawLine(0, bottom - row, cut - 1, bottom - row);
        painter.drawLine(right - cut + 1, bottom - row, right, bottom - row);
    }
    return mask;
}

void installBlur(QWidget* widget)
{
    auto* blur = new QGraphicsBlurEffect(widget);
    blur->setBlurHints(QGraphicsBlurEffect::AnimationHint);
    widget->setGraphicsEffect(blur);
}

} // namespace

NotificationWindow::NotificationWindow(QWidget* parent)
    : QLabel(parent), m_timeLine(new QTimeLine(kFadeMs, this)), m_restTimer(new QTimer(this))
{
    setWindowIcon(QIcon(QStringLiteral(":/images/orvex11_appicon.png")));
    setWindowTitle(QStringLiteral("Notification"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    setWindowOpacity(m_restOpacity);
    setFixedSize(kInitialWidth, kInitialHeight);
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::RichText);
    m_timeLine->setFrameRange(kStartFrame, 0);
    connect(m_timeLine, &QTimeLine::frameChanged, this, QOverload<>::of(&QWidget::update));
    m_restTimer->setSingleShot(true);
    m_restTimer->setInterval(kRestMs);
    connect(m_restTimer, &QTimer::timeout, this, &NotificationWindow::startTimeline);
}

void NotificationWindow::showMessage(const QString& message)
{
    ++shownCount;
    setText(messageMarkup(message));
    const QFontMetrics metrics(font());
    setFixedSize(metrics.horizontalAdvance(message.section(QLatin1Char('\n'), 0, 0)) + kExtraWidth,
                 (message.count(QLatin1Char('\n')) + kExtraLines) * metrics.height());
    placeOnScreen();
    setWindowOpacity(m_restOpacity);
    show();
    m_restTimer->start();
}

void NotificationWindow::placeOnScreen()
{
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    const double w = desktop.width();
    const double h = desktop.height();
    move(int(w * 0.99 - width()), int(h - 2 * (h / 20.0) - (height() + kStackGap) * (shownCount - 1)));
}

void NotificationWindow::startTimeline()
{
    if (isHidden()) {
        retire();
        deleteLater();
        return;
    }
    m_timeLine->start();
}

void NotificationWindow::retire()
{
    int shown = shownCount;
    int retired = retiredCount;
    if (shown < 2)
        shown = --shownCount;
    else
        retired = ++retiredCount;
    if (shown == retired)
        shownCount = retiredCount = 0;
}

void NotificationWindow::paintEvent(QPaintEvent* event)
{
    if (!updatesEnabled() || isHidden())
        return;
    const int frame = m_timeLine->currentFrame();
    if (frame < kStartFrame && !graphicsEffect())
        installBlur(this);
    if (frame < kStartFrame && frame >= 0 && windowOpacity() != 0)
        setWindowOpacity(frame / double(kFadeMs));
    if (frame > 0) {
        QLabel::paintEvent(event);
        return;
    }
    retire();
    hide();
    setUpdatesEnabled(false);
    deleteLater();
}

void NotificationWindow::enterEvent(QEvent* event)
{
    installBlur(this);
    setWindowOpacity(m_hoverOpacity);
    update();
    QLabel::enterEvent(event);
}

void NotificationWindow::leaveEvent(QEvent* event)
{
    setGraphicsEffect(nullptr);
    setWindowOpacity(m_restOpacity);
    QLabel::leaveEvent(event);
}

void NotificationWindow::mousePressEvent(QMouseEvent* event)
{
    setWindowOpacity(0);
    hide();
    QLabel::mousePressEvent(event);
    if (m_timeLine->state() == QTimeLine::Running) { // hidden, the fade never ends: retire now
        m_timeLine->stop();
        retire();
        deleteLater();
    }
}

void NotificationWindow::resizeEvent(QResizeEvent* event)
{
    setMask(roundedMask(size(), isFullScreen() || isMaximized()));
    QLabel::resizeEvent(event);
}
