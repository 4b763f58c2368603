// The web view that shows help pages, in the help page and in the preview window: its settings, keys,
// text size, history signals, the link policy and F4 on a code example.
// Not the URL handling (helpnetworkaccessmanager.h) nor the page around it (helppage.h).
#pragma once

#include "execution/commandaction.h" // OrvexMode

#include <QWebPage>
#include <QWebView>

class QHelpEngineCore;
class HelpNetworkAccessManager;

// Where a followed link goes: help URLs stay in the viewer, web sites open in the user's browser,
// anything else (files, scripts, other schemes) is refused.
enum class HelpLinkTarget { Viewer, Browser, Refused };
HelpLinkTarget helpLinkTarget(const QUrl& url);

// The text size multiplier after steps of 0.1 (negative steps lower it), kept within 0.5 and 2.0.
qreal helpStepTextSize(qreal current, int steps);

// The zoom factor for a screen's logical dots per inch: 1.0 below 1.25 times 96, else the ratio.
qreal helpZoomFactor(qreal logicalDpi);

// The web page of the viewer: follows help links itself and hands web links to the browser.
class HelpWebPage : public QWebPage
{
    Q_OBJECT

public:
    explicit HelpWebPage(QObject* parent) : QWebPage(parent) {}

protected:
    bool acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request, NavigationType type) override;
};

class HelpViewer : public QWebView
{
    Q_OBJECT

public:
    HelpViewer(QHelpEngineCore* engine, QWidget* parent);

    void setSource(const QUrl& url) { load(url); }
    void zoomIn() { setTextSizeMultiplier(helpStepTextSize(textSizeMultiplier(), 1)); }
    void zoomOut() { setTextSizeMultiplier(helpStepTextSize(textSizeMultiplier(), -1)); }
    // The selected text when it lies within one code example (pre or code) of the page, else "".
    QString codeSelection();
    // What F4 runs in that interpreter mode: the code selection while idle, otherwise nothing.
    QString runnableSelection(OrvexMode mode);
    HelpNetworkAccessManager* helpNetworkAccess() const { return networkAccess; }

signals:
    void copyAvailable(bool enabled);
    void forwardAvailable(bool available);
    void backwardAvailable(bool available);
    void highlighted(const QString& link);
    void sourceChanged(const QUrl& url);
    void networkReplyFinished();

public slots:
    void home();
    void backward() { back(); }
    void actionChanged();
    void runSelection();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void applySettings();
    void connectPageActions();

    QHelpEngineCore* helpEngine;
    HelpNetworkAccessManager* networkAccess = nullptr;
};
