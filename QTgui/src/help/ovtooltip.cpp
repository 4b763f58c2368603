// The preview window's construction, viewer, placement and Escape key. Not the help page's own viewer.
#include "help/ovtooltip.h"

#include "common/guiutils.h"
#include "help/helpviewer.h"

#include <QKeyEvent>
#include <QToolTip>
#include <QWebFrame>

namespace {

// Keeps a single floating window for the whole process and reuses it for each preview.
// attachViewer has to run before showUrl for a page to load, since showUrl skips the loading while
// there is no viewer.
constexpr int START_WIDTH = 600;
constexpr int START_HEIGHT = 100;
constexpr int SHOWN_WIDTH = 600;
constexpr int SHOWN_HEIGHT = 400;

} // namespace

OVToolTip* OVToolTip::instance()
{
    static OVToolTip* window = new OVToolTip; // lives to the end of the process
    return window;
}

OVToolTip::OVToolTip()
{
    setWindowIcon(QIcon(QStringLiteral(":/images/orvex11_appicon.png")));
    setWindowTitle(orvexTitle() + tr(" Help"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    resize(START_WIDTH, START_HEIGHT);
    hide();
}

void OVToolTip::attachViewer(QHelpEngineCore* engine)
{
    if (helpViewer)
        return;
    helpViewer = new HelpViewer(engine, this);
    setCentralWidget(helpViewer);
    helpViewer->page()->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAsNeeded);
    helpViewer->page()->mainFrame()->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAsNeeded);
}

void OVToolTip::showUrl(const QUrl& url, const QPoint& globalPosition)
{
    QToolTip::hideText();
    if (helpViewer)
        helpViewer->setSource(url);
    // Size and position are set when a hidden window is shown, so one the user has moved or
    // resized stays as it is while its page changes.
    if (isHidden()) {
        resize(SHOWN_WIDTH, SHOWN_HEIGHT);
        move(globalPosition);
        show();
    }
    setFocus();
}

bool OVToolTip::event(QEvent* event)
{
    // Escape hides the window and keeps its viewer for the next showUrl; the key still goes on to
    // QMainWindow.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        hide();
    return QMainWindow::event(event);
}
