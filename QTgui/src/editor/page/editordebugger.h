// What the editor page asks of the debugger page it hosts: breakpoints from the margin and their
// markers, the breakpoint list that follows edits, renames, the current document, the docks of the
// debugging layout and the page's id and tool bar. Not the debugger page itself, which implements it.
#pragma once

#include "editor/marginmanager.h"
#include "framework/id.h"

#include <QString>
#include <QVector>
#include <QtPlugin>

#include <functional>

class QObject;
class QWidget;
class SourceDocument;

class EditorDebuggerInterface
{
public:
    virtual ~EditorDebuggerInterface() = default;
    virtual void handleMarginBreakpoint(SourceDocument* document, int margin, int line) = 0;
    virtual void displayBreakpoints(SourceDocument* document) = 0;
    virtual void handleFileRenamed(const QString& oldFile, const QString& newFile) = 0;
    virtual MarginManager<Breakpoint>* breakpointList() = 0;
    virtual SourceDocument* currentDocument() const = 0;
    virtual void clearCurrentDocument() = 0;
    // Shows the docks of the debugging layout in the editor page's window, or hides them.
    virtual void showDocks(bool debugging) = 0;
    virtual Core::Id pageId() const = 0;
    virtual QVector<int> toolbarActions() const = 0;
    // Runs the function on the debugger's news while context lives: all breakpoints cleared, a
    // session started on a file, the user's interaction blocked (a debugged program runs) or given back.
    virtual void onBreakpointsCleared(QObject* context, std::function<void()> run) { (void)context, (void)run; }
    virtual void onDebuggingStarted(QObject* context, std::function<void(const QString&)> run)
    {
        (void)context, (void)run;
    }
    virtual void onInteractionBlocked(QObject* context, std::function<void(bool)> run) { (void)context, (void)run; }
};

Q_DECLARE_INTERFACE(EditorDebuggerInterface, "orvex.EditorDebuggerInterface")

// Builds the debugger page inside the editor page's window (its parent); set by the debugger's
// page area. Without it the editor page has no debugger and skips every debugger step. The object
// implements EditorDebuggerInterface.
using EditorDebuggerFactory = QObject* (*)(QWidget* pageWindow);
extern EditorDebuggerFactory editorDebuggerFactory;
