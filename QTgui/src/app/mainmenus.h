// The main window's menu bar, main and run tool bars, the menus it refills as they open (recent
// files, action list, working directories, window, view) and the run/debug/edit tool tips, built
// from the pages' actions and menus by id over the host interface the main window implements.
// Not the actions or menus themselves (the pages make them, orvexpage.h), nor the main window.
#pragma once

#include "framework/id.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class OrvexPage;
class QPrintDialog;
class QsciScintilla;
class QMenuBar;
class QToolBar;
class QWidget;

// The page ids (each the id of its page's mode) that change what the menu bar holds.
namespace MainPageIds {
constexpr char Command[] = "Command";
constexpr char Editor[] = "Edit";
constexpr char Debug[] = "Debug";
constexpr char Data[] = "Data";
constexpr char Graphics[] = "Graphics";
constexpr char Help[] = "Help";
} // namespace MainPageIds

constexpr int MAIN_TOOLBAR_ICON_SIZE = 16; // main and run tool bars: the pages' 16 by 16 icons

// What the menus and tool tips read from the main window.
class MainMenuHost
{
public:
    virtual ~MainMenuHost() = default;
    virtual QList<OrvexPage*> menuPages() const = 0;                 // every page, in id order
    virtual OrvexPage* menuPage(Core::Id pageId) const = 0;          // the page of that id, or null
    virtual OrvexPage* menuPageForMode(Core::Id modeId) const = 0;   // the debug mode gives the editor page
    virtual QWidget* menuMainWindow() const = 0;
    virtual QStringList recentFileList() const = 0;                  // newest first
    virtual QStringList actionFileList() const = 0;                  // newest first
    virtual QStringList workingDirectoryList() const = 0;            // the combo box's items in order
    virtual bool editorHasActiveDocument() const = 0;                // the editor page's active document
    virtual QString editorActiveDocumentPath() const = 0;            // empty for a new, unnamed document
    virtual bool editorActiveBufferSplit() const = 0;                // its second pane has a size above 0
};

// ---- The menu bar as a plan: which menus, in which order, holding which ids ----

struct MainMenuEntry {
    enum Kind { Action, Separator, SubMenu };
    Kind kind = Action;
    int id = 0; // the page action id, or the page menu id of a sub-menu
    friend bool operator==(const MainMenuEntry& a, const MainMenuEntry& b) { return a.kind == b.kind && a.id == b.id; }
};

struct MainMenuPlan {
    QString title;  // a menu of its own with this title; empty when pageMenu is set
    int pageMenu = 0; // the page's own menu of that id (View, Window) placed on the bar as it is
    QVector<MainMenuEntry> entries;
};

enum class MainPageKind { Editor, Data, Graphics, Help, Other };

// The kind of page the menu bar is built for: the mode id compared with the page ids.
MainPageKind mainPageKind(Core::Id modeId);

// The menus of the bar in order, for a page of that kind.
QVector<MainMenuPlan> mainMenuBarPlan(MainPageKind kind);

// A new menu bar for target (the main window when null) from the page of the mode; returns it, or
// null when there is no such page or the target is not a main window.
QMenuBar* mainBuildMenuBar(MainMenuHost& host, Core::Id modeId, QWidget* target = nullptr);

// Refills the main tool bar with the page's tool-bar ids (22 a separator) and the run tool bar
// with OrvexPage::runToolbarActions, both at 16 by 16 icons.
void mainBuildToolBars(MainMenuHost& host, Core::Id modeId, QToolBar* mainToolBar, QToolBar* runToolBar);

// ---- The menus refilled before they show; each does nothing unless menu is a QMenu ----

void mainUpdateWorkingDirMenu(QWidget* menu, const MainMenuHost& host);
void mainUpdateRecentFilesMenu(QWidget* menu, const MainMenuHost& host);
// The Run, Debug or Edit menu of the action list, chosen by the menu's title.
void mainUpdateActionListMenu(QWidget* menu, const MainMenuHost& host);
void mainUpdateSourceWindowMenu(QWidget* menu, const MainMenuHost& host);
void mainUpdateSymbolWindowMenu(QWidget* menu, const MainMenuHost& host);
// The page of the menu's "pageId" property: its window's dock and tool-bar toggles, then action 20.
void mainUpdateViewMenu(QWidget* menu, const MainMenuHost& host);

enum class MainActionListKind { Run, Debug, Edit };
MainActionListKind mainActionListKind(const QString& menuTitle);

// ---- Tool tips and actions on every page ----

struct MainRunDebugTips {
    QString run, debug, edit; // of the actions 23, 24 and 25
};

// The three texts for a behavior (PreferencesData::RunDebugToolbarBehavior), the editor's active document path (empty: none or unnamed) and
// the action list.
MainRunDebugTips mainRunDebugTooltips(int behavior, const QString& activePath, const QStringList& actionList);

// Reads the preference and sets the texts on every page.
void mainUpdateRunDebugTooltips(const MainMenuHost& host);

void mainSetPageActionEnabled(const QList<OrvexPage*>& pages, int id, bool enabled);
void mainSetPageActionToolTip(const QList<OrvexPage*>& pages, int id, const QString& text);
// Run and debug (23, 24) follow enabled, stop (26) the opposite.
void mainSetRunActionsEnabled(const QList<OrvexPage*>& pages, bool enabled);

// ---- Slots that act on the window and the pages ----

// Un-minimizes, raises and activates the window.
void mainRaiseWindow(QWidget* window);

// Stops the running program: the executor's stop flag, the stop action (26) off on every page,
// the interpreter's interrupt, and the debugger page's stop event when that page exists.
void mainStopProgram(const QList<OrvexPage*>& pages);

// The print dialog of mainPrintEditorDocument; tests answer it instead of a user.
using MainPrintDialogRun = std::function<bool(QPrintDialog& dialog)>;
MainPrintDialogRun& mainPrintDialogRun();

// Prints the editor's document, or its selected lines when the dialog's range is the selection,
// word-wrapped, after clearing every indicator of the document.
void mainPrintEditorDocument(QsciScintilla* editor, QWidget* parent);
