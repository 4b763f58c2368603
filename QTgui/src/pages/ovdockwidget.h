// The pages' small frame widgets: a dock that remembers whether the user wants it shown, the dock of
// the shared program input/output and the square status-bar button. Not the page that places them.
#pragma once

#include <QDockWidget>
#include <QPushButton>

class OVDockWidget : public QDockWidget
{
    Q_OBJECT

public:
    explicit OVDockWidget(const QString& title, QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    void setSizeHint(const QSize& size) { sizeHintOverride = size; }
    QSize sizeHint() const override;

    bool rememberedVisible = false; // the user's wish: set by the view-menu toggle, the close button, the page

signals:
    void toggleView(bool visible);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QSize sizeHintOverride;
};

// Asks for the program input/output widget whenever it becomes visible.
class OVPGMDockWidget : public OVDockWidget
{
    Q_OBJECT

public:
    explicit OVPGMDockWidget(const QString& title, QWidget* parent = nullptr, Qt::WindowFlags flags = {});

signals:
    void requestPGM();

private slots:
    void handleVisibilityChange(bool visible);
};

class OVPushButton : public QPushButton
{
    Q_OBJECT

public:
    OVPushButton(int iconId, int size, QWidget* parent = nullptr);
};
