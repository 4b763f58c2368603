// The editor page area's factories. Not the main window that calls them.
#include "editor/page/editorpagearea.h"

#include "editor/page/editmode.h"
#include "editor/page/editorwindow.h"
#include "editor/sourceworker.h"
#include "framework/objectregistry.h"
#include "pages/actionslots.h"
#include "pages/pageregistry.h"

void registerEditorPageArea()
{
    PageActionSlots actions; // the page actions this area receives
#define ORVEX_ACTION_SLOT_EditorPageReceiver(id, slot) \
    actions.actions.insert(id, actionConnector<EditorWindow>(EditorPageReceiver, slot));
#include "pages/actionslotsof.h"
    addPageActionSlots(actions);
    SourceWorker::install(); // the documents' definition scan
    registerPageFactory(PageSlot::Editor, [](QWidget* mainWindow) -> OrvexPage* {
        auto* page = new EditorWindow(mainWindow);
        registerObject(page);
        return page;
    });
    registerModeFactory(ModeSlot::Edit, [](QObject* parent) -> Core::IMode* { return new EditMode(parent); });
}
