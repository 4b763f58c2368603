// The help page and mode factories. Not the main window that calls them.
#include "help/helppagearea.h"

#include "framework/objectregistry.h"
#include "help/helpmode.h"
#include "help/helppage.h"
#include "help/helpviewer.h"
#include "pages/actionslots.h"
#include "pages/pageregistry.h"

void registerHelpPageArea()
{
    PageActionSlots actions; // the page actions this area receives
#define ORVEX_ACTION_SLOT_HelpViewerReceiver(id, slot) \
    actions.actions.insert(id, actionConnector<HelpViewer>(HelpViewerReceiver, slot));
#include "pages/actionslotsof.h"
    addPageActionSlots(actions);
    registerPageFactory(PageSlot::Help, [](QWidget* mainWindow) -> OrvexPage* {
        auto* page = new HelpPage(mainWindow);
        registerObject(page);
        return page;
    });
    registerModeFactory(ModeSlot::Help, [](QObject* parent) -> Core::IMode* { return new HelpMode(parent); });
}
