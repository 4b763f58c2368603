// The help web view: settings, the help network access, hidden web actions, history signals, keys,
// mouse buttons, wheel zoom, F4 and the link policy. Not the URL answers (helpnetworkaccessmanager.cpp).
#include "help/helpviewer.h"

#include "help/helpnetworkaccessmanager.h"
#include "preferences/preferencesdata.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QHelpEngineCore>
#include <QKeyEvent>
#include <QScreen>
#include <QShortcut>
#include <QWebFrame>
#include <QWebSettings>

namespace {

// Text sizes are multipliers, with 1.0 as the page's own size; this is the change for one notch of
// the wheel.
constexpr qreal TEXT_SIZE_STEP = 0.1;
constexpr qreal TEXT_SIZE_MIN = 0.5;
constexpr qreal TEXT_SIZE_MAX = 2.0;
constexpr qreal BASE_DPI = 96.0;            // the screen the help pages are drawn for
constexpr qreal MIN_ZOOM_RATIO = 1.25;      // below this the pages keep their size
constexpr int WHEEL_STEP = 120;             // one notch of a wheel
constexpr int FIXED_FONT_POINTS = 10;

// The selection's text when both its ends lie in the same pre or code element, else "".
const char* const CODE_SELECTION_SCRIPT =
    "(function() {"
    " var s = window.getSelection();"
    " if (!s || s.rangeCount < 1 || s.isCollapsed) return '';"
    " function code(n) { for (; n; n = n.parentNode) if (n.nodeName == 'PRE' || n.nodeName == 'CODE') return n;"
    "   return null; }"
    " var r = s.getRangeAt(0), a = code(r.startContainer), b = code(r.endContainer);"
    " if (!a || a !== b) return '';"
    " return s.toString(); })()";

} // namespace

// Decides by scheme alone, and refuses all but the four named ones: a "file" link or a URL without
// a scheme is Refused. QUrl keeps schemes in lower case, so the exact comparison also covers
// "HTTP".
HelpLinkTarget helpLinkTarget(const QUrl& url)
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("qthelp") || scheme == QLatin1String("about"))
        return HelpLinkTarget::Viewer;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return HelpLinkTarget::Browser;
    return HelpLinkTarget::Refused;
}

qreal helpStepTextSize(qreal current, int steps)
{
    // Negative steps shrink the text. From 1.9 three steps up would give 2.2 and are held at 2.0;
    // from 0.6 two steps down would give 0.4 and are held at 0.5.
    return qBound(TEXT_SIZE_MIN, current + steps * TEXT_SIZE_STEP, TEXT_SIZE_MAX);
}

qreal helpZoomFactor(qreal logicalDpi)
{
    const qreal ratio = logicalDpi / BASE_DPI;
    // At 120 dpi the ratio is exactly 1.25 and is used; at 110 dpi it is about 1.15, so the factor
    // stays 1.0; 192 dpi gives 2.0.
    return ratio < MIN_ZOOM_RATIO ? 1.0 : ratio;
}

// False keeps the view on its current page. A web link opens in the desktop's browser only when
// the user clicked it, so a redirect or a script in a page cannot open the browser.
bool HelpWebPage::acceptNavigationRequest(QWebFrame*, const QNetworkRequest& request, NavigationType type)
{
    switch (helpLinkTarget(request.url())) {
    case HelpLinkTarget::Viewer: return true;
    case HelpLinkTarget::Browser:
        if (type == NavigationTypeLinkClicked)
            QDesktopServices::openUrl(request.url());
        return false;
    case HelpLinkTarget::Refused: return false;
    }
    return false;
}

HelpViewer::HelpViewer(QHelpEngineCore* engine, QWidget* parent) : QWebView(parent), helpEngine(engine)
{
    // Comes first, because settings(), page() and pageAction() all act on the current page; what
    // was set on an earlier page would be lost with it.
    setPage(new HelpWebPage(this));
    applySettings();
    networkAccess = new HelpNetworkAccessManager(engine, this);
    connect(networkAccess, &QNetworkAccessManager::finished, this, &HelpViewer::networkReplyFinished);
    page()->setNetworkAccessManager(networkAccess);
    for (QWebPage::WebAction hidden : {QWebPage::DownloadLinkToDisk, QWebPage::OpenImageInNewWindow,
                                       QWebPage::DownloadImageToDisk, QWebPage::Reload})
        pageAction(hidden)->setVisible(false);
    connectPageActions();
    // A file or link dropped on the view would otherwise be loaded in place of the help page.
    setAcceptDrops(false);
    auto* runKey = new QShortcut(QKeySequence(tr("F4")), this);
    // F4 acts only while the focus is in the viewer or one of its children, which leaves the key
    // free for the rest of the window.
    runKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(runKey, &QShortcut::activated, this, &HelpViewer::runSelection);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the base value stands in, which gives a factor of 1.0.
    setZoomFactor(helpZoomFactor(screen ? screen->logicalDotsPerInch() : BASE_DPI));
}

// Web security stays on and insecure content is refused: the pages are local and need neither.
void HelpViewer::applySettings()
{
    QWebSettings* web = settings();
    web->setAttribute(QWebSettings::PluginsEnabled, false);
    web->setAttribute(QWebSettings::JavaEnabled, false);
    web->setAttribute(QWebSettings::OfflineWebApplicationCacheEnabled, false);
    web->setAttribute(QWebSettings::WebSecurityEnabled, true);
    web->setAttribute(QWebSettings::AllowRunningInsecureContent, false);
    web->setFontFamily(QWebSettings::StandardFont, QApplication::font().family());
    // Only the family is taken from the font, so the point size asked for here does not set the
    // size of the text.
    web->setFontFamily(QWebSettings::FixedFont, PreferencesData::sourceCodeFont(FIXED_FONT_POINTS).family());
}

void HelpViewer::connectPageActions()
{
    // The changed() signal carries no value, so all three actions share one slot, which finds the
    // action by its sender.
    for (QWebPage::WebAction watched : {QWebPage::Copy, QWebPage::Back, QWebPage::Forward})
        connect(pageAction(watched), &QAction::changed, this, &HelpViewer::actionChanged);
    connect(page(), &QWebPage::linkHovered, this, [this](const QString& link) { emit highlighted(link); });
    connect(this, &QWebView::urlChanged, this, &HelpViewer::sourceChanged);
}

// Tries "HomePage", which HelpPage stores at set-up, then "DefaultHomePage", then "about:blank". A
// null engine leads straight to the blank page.
void HelpViewer::home()
{
    QString url = helpEngine ? helpEngine->customValue(QStringLiteral("HomePage")).toString() : QString();
    if (url.isEmpty())
        url = helpEngine ? helpEngine->customValue(QStringLiteral("DefaultHomePage"), QStringLiteral("about:blank")).toString()
                         : QStringLiteral("about:blank");
    load(QUrl(url));
}

// Works only as a slot, since a direct call has no sender and returns at once. An action also
// reports changes other than its enabled state, so receivers may get the same value repeatedly.
void HelpViewer::actionChanged()
{
    auto* changed = qobject_cast<QAction*>(sender());
    if (!changed)
        return;
    if (changed == pageAction(QWebPage::Copy))
        emit copyAvailable(changed->isEnabled());
    else if (changed == pageAction(QWebPage::Back))
        emit backwardAvailable(changed->isEnabled());
    else if (changed == pageAction(QWebPage::Forward))
        emit forwardAvailable(changed->isEnabled());
}

QString HelpViewer::codeSelection()
{
    // Saves running the script when nothing is selected.
    if (!hasSelection())
        return {};
    return page()->mainFrame()->evaluateJavaScript(QString::fromLatin1(CODE_SELECTION_SCRIPT)).toString();
}

// Outside the idle mode the result is empty and the page is not asked at all.
QString HelpViewer::runnableSelection(OrvexMode mode) { return mode == OrvexIdle ? codeSelection() : QString(); }

// F4: a code example's selection runs as a command, only while the interpreter is idle (never queued).
void HelpViewer::runSelection()
{
    CommandAction* executor = CommandAction::instance();
    if (!executor->output)
        return;
    const QString code = runnableSelection(executor->mode());
    // Trimming serves only the test for blank text; the selection is passed on as it was, with its
    // indentation.
    if (!code.trimmed().isEmpty())
        executor->execute(code, false, false);
}

void HelpViewer::keyPressEvent(QKeyEvent* event)
{
    // Copying needs Ctrl among the modifiers, while the zoom keys below need Ctrl alone.
    if (event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier) && hasSelection())
        triggerPageAction(QWebPage::Copy);
    if (event->modifiers() == Qt::ControlModifier) {
        if (event->key() == Qt::Key_Equal)
            zoomIn();
        else if (event->key() == Qt::Key_Minus)
            zoomOut();
        else if (event->key() == Qt::Key_0)
            setTextSizeMultiplier(1.0);
    }
    // Keys handled above are passed on as well, so the web view still sees them.
    QWebView::keyPressEvent(event);
}

void HelpViewer::mouseReleaseEvent(QMouseEvent* event)
{
    // The history buttons end here and do not reach the page as ordinary clicks.
    if (event->button() == Qt::BackButton) {
        back();
        event->accept();
        return;
    }
    if (event->button() == Qt::ForwardButton) {
        forward();
        event->accept();
        return;
    }
    QWebView::mouseReleaseEvent(event);
}

void HelpViewer::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QWebView::wheelEvent(event);
        return;
    }
    // Whole notches only: 240 gives 2 steps, -120 gives -1, and 60 gives 0, which changes nothing
    // and is not carried over to the next event.
    const int steps = event->angleDelta().y() / WHEEL_STEP;
    if (steps != 0)
        setTextSizeMultiplier(helpStepTextSize(textSizeMultiplier(), steps));
    // Accepted even without a full step, so that a Ctrl+wheel turn does not scroll an enclosing
    // widget.
    event->accept();
}
