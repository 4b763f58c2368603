// The debugger page area's factories. Not the main window that calls them.
#include "debug/debugpagearea.h"

#include "debug/debugmode.h"
#include "debug/debugpage.h"
#include "editor/page/editordebugger.h"
#include "framework/objectregistry.h"
#include "pages/actionslots.h"
#include "pages/pageregistry.h"

#include <QMainWindow>

// Only registers: the page and the mode are created later, when their factories are called.
void registerDebugPageArea()
{
    PageActionSlots actions; // the page actions this area receives
// Must be defined before the include below, whose entries for this receiver it turns into inserts
// keyed by action id.
#define ORVEX_ACTION_SLOT_DebugPageReceiver(id, slot) \
    actions.actions.insert(id, actionConnector<DebugPage>(DebugPageReceiver, slot));
#include "pages/actionslotsof.h"
    addPageActionSlots(actions);
    editorDebuggerFactory = [](QWidget* pageWindow) -> QObject* {
        auto* host = qobject_cast<QMainWindow*>(pageWindow);
        if (!host)
            return nullptr;
        // The window becomes the page's parent and so deletes it; a widget that is no QMainWindow
        // gets no debugger.
        auto* page = new DebugPage(host);
        registerObject(page);
        return page;
    };
    registerModeFactory(ModeSlot::Debug, [](QObject* parent) -> Core::IMode* { return new DebugMode(parent); });
}
