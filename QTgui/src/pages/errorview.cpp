// The error pane's page template, links and keys. Not the error blocks (errorhtml.cpp).
#include "pages/errorview.h"

#include "common/guiutils.h"
#include "preferences/preferencesdata.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QRegularExpression>

namespace {

const char* const ERROR_VIEW_STYLE = "body { line-height: 1.42857143; }"
                                     "a { color: #337ab7; text-decoration: none; cursor: pointer; }"
                                     "a:hover, a:focus { color: #23527c; text-decoration: underline; }"
                                     "code { padding: 2px 4px; font-size: 90%; color: #c7254e; "
                                     "background-color: #f9f2f4; font-family: Menlo, Monaco, Consolas, "
                                     "\"Courier New\", monospace; }"
                                     "b, strong { font-weight: bold; }"
                                     "i { font-style: italic; }"
                                     "h4 { font-size: 18px; margin-top: 10px; margin-bottom: 10px; "
                                     "font-weight: 500; line-height: 1.1; }"
                                     "table { border-collapse: collapse; border-spacing: 0; }"
                                     "td { padding: 6px; vertical-align: middle; }";

const char* const ERROR_VIEW_PAGE = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style type=\"text/css\">"
                                    "%1body { margin: 10px; font-family: %2; }pre, code { font-family: %3; }"
                                    "</style></head><body>%4</body></html>";

constexpr int SOURCE_FONT_POINTS = 10;

} // namespace

ErrorView::ErrorView(QWidget* parent) : QTextBrowser(parent), basePointSize(font().pointSizeF())
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(this, &QTextBrowser::anchorClicked, this, &ErrorView::handleLink);
    installEventFilter(this);
}

QString ErrorView::wrapHtml(const QString& body) const
{
    return QString::fromLatin1(ERROR_VIEW_PAGE)
        .arg(QString::fromLatin1(ERROR_VIEW_STYLE), generalSystemFont().family(),
             PreferencesData::sourceCodeFont(SOURCE_FONT_POINTS).family(), body);
}

void ErrorView::appendHtml(const QString& fragment)
{
    if (document()->isEmpty()) {
        setHtml(wrapHtml(fragment));
        return;
    }
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertHtml(fragment);
}

void ErrorView::clearHtml() { setHtml(wrapHtml(QString())); }

bool ErrorView::isOpenableScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void ErrorView::handleLink(const QUrl& url)
{
    if (url.scheme() == QLatin1String("file")) {
        QString path = url.path(QUrl::FullyDecoded);
        static const QRegularExpression drivePath(QStringLiteral("^/[A-Za-z]:"));
        if (drivePath.match(path).hasMatch()) // "/C:/..." names a drive; a POSIX path keeps its root
            path.remove(0, 1);
        emit openFile(path, url.fragment().toInt());
        return;
    }
    if (isOpenableScheme(url.scheme()))
        QDesktopServices::openUrl(url);
}

bool ErrorView::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QTextBrowser::eventFilter(object, event);
}

bool ErrorView::handleKey(const QKeyEvent* key)
{
    const bool controlOnly = key->modifiers() == Qt::ControlModifier;
    if (controlOnly && key->key() == Qt::Key_C) {
        if (textCursor().hasSelection())
            copy();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        emit escapePressed();
        return true;
    }
    if (!controlOnly)
        return false;
    switch (key->key()) {
    case Qt::Key_Equal: zoomIn(1); return true;
    case Qt::Key_Minus: zoomOut(1); return true;
    case Qt::Key_0: {
        QFont f = font();
        f.setPointSizeF(basePointSize);
        setFont(f);
        return true;
    }
    default: return false;
    }
}
