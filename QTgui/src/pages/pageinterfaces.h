// What the pages and the tools below them ask of the search browser and the help page, each an
// interface the object implements and callers find in the object registry by its type.
// Not the objects themselves (search/sourcebrowser.h, help/helppage.h).
#pragma once

#include <QPoint>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtPlugin>

#include <functional>

class QObject;
class QWidget;

// The search in files browser.
class SearchBrowserInterface
{
public:
    virtual ~SearchBrowserInterface() = default;
    // Escape in a find bar whose drawer is already hidden.
    virtual void hideBrowser() = 0;
    virtual void showBrowser(bool useActiveWord) { (void)useActiveWord; }
    virtual void addDirectoryToHistory(const QString& folder) { (void)folder; }
    // The folders of a special row of the folder list (editor/page/editorhosting.h), ";" between.
    virtual void setSpecialDirectory(int row, const QString& paths) { (void)row, (void)paths; }
    // False when the document has no scan to list its usages from.
    virtual bool listDocumentUsages(QObject* document) { return (void)document, false; }
    virtual void searchFor(const QVariantMap& request) { (void)request; }
    // Runs the functions with the status texts (the status bar's, the first and second label's)
    // while context lives.
    virtual void onStatusTexts(QObject* context, std::function<void(const QString&)> status,
                               std::function<void(const QString&)> labelOne,
                               std::function<void(const QString&)> labelTwo)
    {
        (void)context, (void)status, (void)labelOne, (void)labelTwo;
    }
};

// The help page: F1, Shift+F1 and the hover preview of the editors.
class HelpPageInterface
{
public:
    virtual ~HelpPageInterface() = default;
    virtual void showHelpForKeyword(const QString& word) { (void)word; }
    // The preview of the word at the editor's caret.
    virtual void showInlineHelp(QWidget* editor) { (void)editor; }
    virtual void showIntrinsicTooltip(const QUrl& url, const QPoint& globalPosition) { (void)url, (void)globalPosition; }
    virtual void hideHelpPreview() {}
    // The help URL of a keyword (blanks trimmed, any case), or an empty URL.
    virtual QUrl urlForKeyword(const QString& keyword) const { return (void)keyword, QUrl(); }
};

Q_DECLARE_INTERFACE(SearchBrowserInterface, "orvex.SearchBrowserInterface")
Q_DECLARE_INTERFACE(HelpPageInterface, "orvex.HelpPageInterface")
