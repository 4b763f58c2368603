// What a page asks of the main window: the docked-page search, the program dock's move, tab
// cycling, opening a file at a line, menu bars and the edit actions. Not the main window itself.
#pragma once

#include "framework/id.h"

#include <QString>
#include <QtPlugin>

class QWidget;
class OrvexPage;

class PageHostInterface
{
public:
    virtual ~PageHostInterface() = default;
    // The id of the first page after from, in mode order and wrapping, whose window is docked;
    // a null id after a full cycle.
    virtual Core::Id findNextDockedPage(Core::Id from) = 0;
    // Shows the next docked page after from (a page that undocked itself leaves the page area).
    virtual void showNextDockedPage(Core::Id from) = 0;
    // Moves the program input/output into the page's program dock.
    virtual void setPGMActivePage(OrvexPage* page) = 0;
    virtual void cycleNavTab(Core::Id pageId, bool forward) = 0;
    virtual void openFileAtLine(const QString& file, int line) = 0;
    // A new menu bar for window (the main window when null) with the menus of the page.
    virtual void buildMenuBar(QWidget* window, Core::Id pageId) = 0;
    // The edit actions; each reaches the active page's generic operation.
    virtual bool genericUndo() = 0;
    virtual bool genericRedo() = 0;
    virtual bool genericCut() = 0;
    virtual bool genericCopy() = 0;
    virtual bool genericPaste() = 0;
    virtual bool genericPrint() = 0;
};

Q_DECLARE_INTERFACE(PageHostInterface, "orvex.PageHostInterface")
