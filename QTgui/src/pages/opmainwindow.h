// The inner window of a page: it carries the page's docks, tool bars and status bar and is the
// window that undocks. Not the page: docking and undocking are decided there.
#pragma once

#include <QMainWindow>

class OPMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    using QMainWindow::QMainWindow;

signals:
    void windowClosing(bool undock);
    void windowActivated();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override; // refused: an undocked page docks back instead
};
