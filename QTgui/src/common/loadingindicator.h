// A framed "busy" panel over a dialog while a slow operation runs, shown only after a delay.
// Not a progress dialog: it never takes the operation's control, it only covers the dialog.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QDialog;
class QFrame;
class QLabel;
class QProgressBar;
class LoadingIndicator;

// Keeps the panel centred on the dialog while it moves; never consumes the event.
class LoadingIndicatorEventHandler : public QObject
{
public:
    explicit LoadingIndicatorEventHandler(LoadingIndicator* indicator) : m_indicator(indicator) {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    void detach() { m_indicator = nullptr; } // the indicator is gone; the handler awaits deletion

private:
    LoadingIndicator* m_indicator;
};

class LoadingIndicator
{
public:
    LoadingIndicator(QDialog* dialog, const QString& text, int delayMs);
    virtual ~LoadingIndicator();

    void setActive(bool active, const QString& text = QString());
    bool isActive() const { return m_active; }
    void setText(const QString& text);
    void setMaximum(int maximum); // 0 shows the busy animation
    void setValue(int value);

private:
    friend class LoadingIndicatorEventHandler;
    void buildPanel(const QString& text);
    void showPanel();
    void centrePanel();

    QDialog* m_dialog;
    int m_delayMs;
    bool m_active = false;
    QFrame* m_panel = nullptr;
    QLabel* m_label = nullptr;
    QProgressBar* m_progress = nullptr;
    QTimer m_delayTimer;
    LoadingIndicatorEventHandler* m_eventHandler;
};
