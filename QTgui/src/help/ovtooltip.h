// The help preview window: one floating tool window per process with its own help viewer, shown
// below a word for Shift+F1 and hover requests. Not the lookup of the word (helppage.h).
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QUrl>

class HelpViewer;
class QHelpEngineCore;

class OVToolTip : public QMainWindow
{
    Q_OBJECT

public:
    static OVToolTip* instance();

    void attachViewer(QHelpEngineCore* engine); // once; later calls keep the first viewer
    void showUrl(const QUrl& url, const QPoint& globalPosition);
    HelpViewer* viewer() const { return helpViewer; }

protected:
    bool event(QEvent* event) override;

private:
    OVToolTip();

    HelpViewer* helpViewer = nullptr;
};
