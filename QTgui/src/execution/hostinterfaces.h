// What the command executor and the pages below need of the widgets and pages above them: the
// program output widget, the command page, the main window and the pages, each a small interface
// that they implement. Not the widgets: callers find them through the object registry by these
// types and skip absent ones.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>

class QObject;
class QWidget;
class SymbolData;
struct formatted_error;
struct qwtGraph;
struct plotAnnotation;

// The command window's input/output widget.
class ProgramOutputInterface
{
public:
    virtual ~ProgramOutputInterface() = default;
    // Program text at the output position; restyles the end and, with undo on, empties the undo buffer.
    virtual void writeText(const QString& text) = 0;
    // The parameter text of an ESC "[" sequence, up to and including its letter.
    virtual void handleEscapeSequence(const QString& sequence) = 0;
    // An echoed command and its line end.
    virtual void appendText(const QString& text) = 0;
    virtual void moveOutputPositionToEnd() = 0;
    virtual int caretColumn() const = 0;
    virtual void setUndoCollection(bool on) = 0;
    // A new input line after the given line (-1: at the end).
    virtual void addMarker(int line) = 0;
    virtual void trimText(bool force) = 0;
    // The end of a run: overwrite off, trimmed (forced), markers redrawn, caret recorded at the end.
    virtual void finishRun() = 0;
    virtual void setEndStyled() = 0;
    // The recorded output position, both from 0.
    virtual int outputLine() const = 0;
    virtual int outputIndex() const = 0;
    // A program waits: caret at the output position, input region starts there, waiting caret shown.
    virtual void beginInputRequest() = 0;
    // Text at the start of the input region; the caret after it or at the region's start.
    virtual void insertAtPrompt(const QString& text, bool caretAfter) = 0;
    // The answered input line ends: the program's output goes on at the start of the next line.
    virtual void endInputLine() = 0;
    virtual void endInputRequest() = 0;
    virtual void takeFocus() = 0;
};

// The command page: its history, the keys typed ahead while a program runs, and the answer of a
// waiting input request.
class CommandPageInterface
{
public:
    virtual ~CommandPageInterface() = default;
    virtual QString lastHistoryEntry() const = 0; // "" when the history is empty
    virtual bool historyEmpty() const = 0;
    virtual void addHistoryEntry(const QString& command, const QDateTime& when) = 0;
    virtual void resetHistoryPosition() = 0;
    virtual QString typeAhead() const = 0;
    virtual void setTypeAhead(const QString& text) = 0;
    virtual QString inputAnswer() const = 0;
    virtual void setInputAnswer(const QString& text) = 0;
    // Shows and raises the command-window dock of the page that holds the program input/output.
    virtual void showProgramDock() = 0;
};

// The main window's services to the executor.
class MainWindowInterface
{
public:
    virtual ~MainWindowInterface() = default;
    virtual void globalStatusMsg(const QString& text, int timeoutMs) = 0;
    virtual void clearOrvexPageErrorList() = 0;
    // Moves every page's pending error text into its error view.
    virtual void updateOrvexPageErrorViews() = 0;
    virtual void setPageActionEnabled(int actionId, bool enabled) = 0;
    virtual void editMainFile(const QString& path) = 0;
    virtual void debugMainFile(const QString& path, bool echo) = 0;
    virtual QString workingDirectoryText() const = 0;
    virtual void closeMainWindow() = 0;
    // The pages' requests; the main window implements each.
    virtual void runMainFile(const QString& path) { (void)path; }
    virtual void stopProgram() {}
    virtual void setWorkingDirectory(const QString& folder) { (void)folder; }
    virtual void addFileToActionList(const QString& file) { (void)file; }
    virtual void addFileToRecentList(const QString& file) { (void)file; }
    virtual void updateRunDebugTooltips() {}
    // Runs follow with each new working directory while context lives.
    virtual void onWorkingDirectoryUpdated(QObject* context, std::function<void(const QString&)> follow)
    {
        (void)context, (void)follow;
    }
};

// The editor page.
class EditorPageInterface
{
public:
    virtual ~EditorPageInterface() = default;
    virtual void newFile(const QString& path) = 0;
    // Saves before a run as the preferences ask; false when the user cancelled a save, so no run.
    virtual bool saveOnRun() = 0;
    virtual void populateSourceTree(bool force) = 0;
    // The open document's text in the source encoding; false when the file is not open.
    virtual bool documentText(const QString& path, QByteArray& text) = 0;
    // The active document's widget, or null.
    virtual QWidget* activeDocument() const { return nullptr; }
    // Opens the library source that defines name, when there is one.
    virtual void openLibrarySymbol(const QString& name) { (void)name; }
    // The built-in under the mouse in a document, for F1 and Shift+F1 while its tool tip shows.
    virtual void updateHelpSymbol(QString symbol, QUrl link, QPoint position) { (void)symbol, (void)link, (void)position; }
};

class DataPageInterface
{
public:
    virtual ~DataPageInterface() = default;
    virtual void populateSymbolTree(bool force) = 0;
    // A floating window on the symbol; with a procedure, on the debugger's local of a frame of it.
    virtual void openSymbolWindow(const QString& path, const QString& frameProcedure) = 0;
    virtual void reloadSymbols() {}
    virtual void importFile(QString file) { (void)file; }
    // True: the symbol windows stop reading the interpreter (a program runs); false: they read again.
    virtual void toggleSymbolUpdates(bool disabled) { (void)disabled; }
    // Runs follow after each edit of a symbol window (a cell typed, a paste, an undo), while context lives.
    virtual void onSymbolEdited(QObject* context, std::function<void()> follow) { (void)context, (void)follow; }
};

class LibraryToolInterface
{
public:
    virtual ~LibraryToolInterface() = default;
    virtual void setIdle(bool idle) = 0;
};

class DebugPageInterface
{
public:
    virtual ~DebugPageInterface() = default;
    virtual bool isDebugging() const = 0;
    virtual void activateMode() = 0;
    // The value of the symbol as a tool tip at the point, the current call level's local first;
    // nothing when there is no such symbol.
    virtual void showSymbolValueTooltip(const QString& name, const QPoint& globalPos) { (void)name, (void)globalPos; }
    // A new record of the selected call level's argument or local of that path (owned by the
    // caller, its frame attached); null outside a procedure level or for no such local.
    virtual SymbolData* localSymbolData(const QString& path) { return (void)path, nullptr; }
    // A debug event (debugsession.h) sent to the session.
    virtual void setDebugEvent(int event) { (void)event; }
};

// The graphics page; every operation copies what it keeps of a record.
class GraphicsPageInterface
{
public:
    virtual ~GraphicsPageInterface() = default;
    virtual int addGraph(qwtGraph* graph) = 0;
    virtual int addCurves(qwtGraph* graph) = 0;
    virtual int addGraphAnnotation(plotAnnotation* annotation) = 0;
    virtual void newGraphTab() = 0;
    // A program's plotsave: 0, or the graph library's failure status (guigraph.h) with the failed
    // write's message (the file and why) in reason; shows nothing.
    virtual int saveGraphForProgram(const QString& file, double width, double height, int unit, int dpi,
                                    QString* reason) = 0;
    virtual void closeAllWindows() = 0;
    virtual int similarGraphCount(qwtGraph* graph) = 0; // 0 without an active graph container
    virtual void loadGraphFromFile(const QString& file) { (void)file; }
};

Q_DECLARE_INTERFACE(ProgramOutputInterface, "orvex.ProgramOutputInterface")
Q_DECLARE_INTERFACE(CommandPageInterface, "orvex.CommandPageInterface")
Q_DECLARE_INTERFACE(MainWindowInterface, "orvex.MainWindowInterface")
Q_DECLARE_INTERFACE(EditorPageInterface, "orvex.EditorPageInterface")
Q_DECLARE_INTERFACE(DataPageInterface, "orvex.DataPageInterface")
Q_DECLARE_INTERFACE(LibraryToolInterface, "orvex.LibraryToolInterface")
Q_DECLARE_INTERFACE(DebugPageInterface, "orvex.DebugPageInterface")
Q_DECLARE_INTERFACE(GraphicsPageInterface, "orvex.GraphicsPageInterface")
