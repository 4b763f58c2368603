// The frame around one open source file: the find bar's window with a second view of the same text for
// splits, the function browser button and menu, the report of the definition at the caret, the encoding
// bar, and the forwarding of its views' focus, caret and marker requests to the editor page.
// Not the documents themselves nor the editor page that owns the windows.
#pragma once

#include "pages/ovfindwindow.h"

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include <memory>

class QAction;
class QFont;
class QMenu;
class SourceDocument;

namespace Core {
class InfoBar;
class InfoBarDisplay;
} // namespace Core

class SourceWindow : public OVFindWindow
{
    Q_OBJECT

public:
    explicit SourceWindow(QWidget* parent = nullptr);
    ~SourceWindow() override;

    SourceDocument* primaryDocument() const { return primary; }
    QList<SourceDocument*> documents() const { return views; }
    bool isSplit() const;
    void split(Qt::Orientation orientation);
    void removeSplit();
    void setEditorFont(const QFont& font);
    void setFunctionBrowserSorted(bool sorted);
    void setNavigating(bool on) { navigating = on; }
    QPushButton* functionBrowserButton() const { return browserButton; }
    QMenu* functionBrowserMenu() const { return browserMenu.get(); }

    // Longest function-browser label shown whole; longer ones are cut and closed with "...)".
    static constexpr int LabelLimit = 100;

signals:
    void receivingFocus();
    void functionBrowserUpdate(SourceWindow* window);
    void updateCurrentProc(QString name);
    void cursorPositionChanged(SourceWindow* window, int firstVisibleLine, int row, int col);
    void requestBookmarks(SourceWindow* window);
    void requestBreakpoints(SourceWindow* window);
    void functionBrowserSortingChanged(bool sorted);
    // The document's codec changed by a save with another encoding: the page updates its codec label.
    void textCodecLabelChanged(SourceWindow* window);

public slots:
    void setCurrentLineNumber(int newRow, int newCol);
    void generateFunctionList();
    void updateFunctionDisplay();
    void updateActiveDoc();
    void selectEncoding();

private slots:
    void jumpToFunction(QAction* action);
    void updateSourceNav();
    void updateDocument(bool textChanged);
    void updateFunctionList(QStringList funcs);
    void updateMarginMarkers();
    void showFunctionBrowserContextMenu(const QPoint& point);
    void updateCannotDecodeInfo();
    void openFinishedSuccessfully();
    void documentReloadFinished(bool success);
    void updateDocumentLexers();

private:
    SourceDocument* searched() const;
    void buildFunctionBrowser();
    void connectView(SourceDocument* view);
    void setHandlesEnabled(bool enabled);
    void reportCaret();

    SourceDocument* primary;
    SourceDocument* second;
    QList<SourceDocument*> views;
    std::unique_ptr<QMenu> browserMenu;
    std::unique_ptr<QMenu> optionsMenu;
    QAction* sortAction = nullptr;
    QPointer<QPushButton> browserButton; // the page may place it elsewhere; deleted with the window
    QList<QAction*> functionActions;
    Core::InfoBar* infoBar = nullptr;
    Core::InfoBarDisplay* infoBarDisplay = nullptr;
    bool jumping = false;
    bool navigating = false;
    bool scanPending = false;
};

// The function browser's label of one scanner entry "name|line|args": the name and the arguments, cut
// after LabelLimit characters, blank runs made single.
QString functionBrowserLabel(const QStringList& parts);
