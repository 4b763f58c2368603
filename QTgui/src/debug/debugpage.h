// The debugger page: starts debug sessions, turns the user's debug actions into requests for the
// session thread, shows where the program stands, and holds the breakpoints, the call stack with
// the locals and the watch list in three docks of the editor page's window.
// Not a widget of its own, nor the session's rules (debugsession.h) or its thread.
#pragma once

#include "debug/callstack.h"
#include "debug/debugsession.h"
#include "editor/marginmanager.h"
#include "editor/page/editordebugger.h"
#include "execution/hostinterfaces.h"
#include "pages/iorvexpage.h"

#include <QHash>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>

class DebugEventThread;
class EditorWindow;
class OVDockWidget;
class QMainWindow;
class QMenu;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;
class SymbolData;
struct ValueCell;
class WatchVarsList;

class DebugPage : public QObject, public IOrvexPage, public EditorDebuggerInterface, public DebugPageInterface
{
    Q_OBJECT
    Q_INTERFACES(EditorDebuggerInterface DebugPageInterface)

public:
    explicit DebugPage(QMainWindow* dockHost);
    ~DebugPage() override;

    // IOrvexPage
    Core::Id id() const override { return "Debug"; }
    QVector<int> toolbarActions() const override;
    // EditorDebuggerInterface
    void handleMarginBreakpoint(SourceDocument* document, int margin, int line) override;
    void displayBreakpoints(SourceDocument* document) override;
    void handleFileRenamed(const QString& oldFile, const QString& newFile) override;
    MarginManager<Breakpoint>* breakpointList() override { return &breakpoints; }
    SourceDocument* currentDocument() const override { return currentDoc; }
    void clearCurrentDocument() override { currentDoc = nullptr; }
    void showDocks(bool show) override;
    Core::Id pageId() const override { return id(); }
    void onBreakpointsCleared(QObject* context, std::function<void()> run) override
    {
        connect(this, &DebugPage::clearBreakpoints, context, std::move(run));
    }
    void onDebuggingStarted(QObject* context, std::function<void(const QString&)> run) override
    {
        connect(this, &DebugPage::startedDebugging, context, std::move(run));
    }
    void onInteractionBlocked(QObject* context, std::function<void(bool)> run) override
    {
        connect(this, &DebugPage::interactionBlocked, context, std::move(run));
    }
    // DebugPageInterface
    bool isDebugging() const override { return state() != DebugInactive; }
    void activateMode() override { IOrvexPage::activateMode(); }
    void showSymbolValueTooltip(const QString& name, const QPoint& globalPos) override;
    SymbolData* localSymbolData(const QString& path) override;

    DebugState state() const;
    bool showSourceLine(const QString& file, int line);
    int setBreakpoint(const Breakpoint& breakpoint);
    int clearBreakpoint(const Breakpoint& breakpoint);
    void addWatchItem(QTreeWidgetItem* item);
    // The value of an argument or local of the selected call level (owned by the caller), or null.
    SymbolData* frameLocal(const QString& name);
    void readCustomSettings();

    // What the tests and the docks read.
    QTreeWidget* callStackTree() const { return stackTree; }
    QTreeWidget* localsTree() const { return locals; }
    WatchVarsList* watchList() const { return watches; }
    DebugEventThread* eventThread() const { return worker; }
    CallStack& callStack() { return stack; }
    QStringList openedFiles() const { return opened; }
    QList<OVDockWidget*> docks() const { return {stackDock, localsDock, breakpointDock}; }
    QMenu* breakpointContextMenu() const { return breakpointMenu; }

signals:
    void interactionBlocked(bool blocked);
    void startedDebugging(QString file);
    void clearBreakpoints();

public slots:
    // A debugger event by its number, as the main window sends the stop (DebugStop); other numbers do nothing.
    void setDebugEvent(int event) override;
    void debugFile(QString filename);
    void debugGo();
    void debugStepIn();
    void debugStepOver();
    void debugStepOut();
    void runToCursor();
    bool displayDebugPosition(DebugPosition position);
    void setViewLine(int line);
    void showStatusText(QString msg, int timeout = 0);
    void onDebugFinish(QString statusTxt);

    bool toggleBreakpoint(SourceDocument* file, int row = -1);
    bool toggleBreakpoint();
    void clearAllBreakpoints();
    void rebuildBreakpointList();
    void deleteSelectedBreakpointItems();
    void addNewBreakpointItem();
    void jumpToBreakpoint(QModelIndex index);
    void showBreakpointContextMenu(QPoint pos);
    void writeCustomSettings();

    void jumpToStackFrame(QModelIndex index);
    void loadStackFrameLocals(StackFrame frame);
    void showLocalVarsContextMenu(QPoint pos);
    void editSelectedVariable(QTreeWidgetItem* item, int column = 0);
    void reloadSymbolWatch();
    void reloadWatchAndStack();
    void reloadStackFrame();
    void reloadWatchVars();

    void addNewWatchItem(QString symbol = QString());
    void addLocalToWatch();
    void deleteSelectedWatchItems();
    void showWatchVarsContextMenu(QPoint pos);

private slots:
    void setDebugEvent(DebugEvent event);
    void setMode(DebugState state);
    void toggleDebugActions(bool enabled, bool ignoreStop = false);

private:
    void createWidgets();
    QTreeWidget* createTree(const QStringList& headers, bool sorted);
    OVDockWidget* createDock(const QString& title, const QString& objectName, QWidget* widget);
    EditorWindow* editorPage() const;
    void setPageAction(int id, bool enabled);
    void setRunActionsEnabled(bool enabled);
    // The four texts of a watched or local name (name, value, size, type); empty when unknown.
    QStringList symbolTexts(const QString& name);
    static QStringList recordTexts(const QString& name, const SymbolData* record);
    // The locals row of path shown as label, members under a structure; null for no value or code.
    QTreeWidgetItem* localItem(const QString& path, const QString& label);
    void addStructMembers(QTreeWidgetItem* item, const QString& path, const ValueCell* cell);
    void widenStackDock();
    SymbolData* symbolByName(const QString& name);
    void markCurrentLine(SourceDocument* document, int line);
    void clearCurrentLine(SourceDocument* document);

    QThread* host = nullptr;
    QStringList opened;
    QMainWindow* dockHost;
    OVDockWidget* localsDock = nullptr;
    OVDockWidget* stackDock = nullptr;
    bool stackDockWidened = false; // widened once, at its first rows
    bool followingEdits = false;   // the locals follow the symbol windows' edits
    OVDockWidget* breakpointDock = nullptr;
    CallStack stack;
    QTreeWidget* stackTree = nullptr;
    QTreeWidget* locals = nullptr;
    WatchVarsList* watches = nullptr;
    DebugEventThread* worker = nullptr;
    MarginManager<Breakpoint> breakpoints;
    QMenu* breakpointMenu = nullptr;
    QMenu* localsMenu = nullptr;
    QMenu* watchMenu = nullptr;
    QPointer<SourceDocument> currentDoc;
    QMap<OVDockWidget*, bool> dockVisible;
    QMap<OVDockWidget*, QSize> dockSizes;
};
