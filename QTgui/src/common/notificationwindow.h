// A small black pop-up in the lower right corner that tells the user a program waits, failed or ended.
// Not a dialog: it takes no focus, stays five seconds, fades out and deletes itself.
#pragma once

#include <QLabel>

class QTimeLine;
class QTimer;

class NotificationWindow : public QLabel
{
    Q_OBJECT

public:
    explicit NotificationWindow(QWidget* parent = nullptr);

    // Shows the pop-up with message (plain text); call once per window.
    virtual void showMessage(const QString& message);

public slots:
    void startTimeline();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeOnScreen();
    void retire();

    QTimeLine* m_timeLine;
    QTimer* m_restTimer; // the five-second rest before the fade
    double m_restOpacity = 0.7;
    double m_hoverOpacity = 0.1;
};
