// The main window's part of the page actions' receivers and the menus' slots, from orvexactions.def
// and orvexmenus.def. Not the actions (pages/orvexpageactions.cpp) or the pages' parts (their areas).
#include "app/pageactionslots.h"

#include "app/mainwindow.h"
#include "pages/actionslots.h"

void addMainWindowActionSlots()
{
    PageActionSlots table; // only the receivers and slots of the tables are read here
#define ORVEX_ACTION_SLOT_MainWindowReceiver(id, slot) \
    table.actions.insert(id, actionConnector<MainWindow>(MainWindowReceiver, slot));
#include "pages/actionslotsof.h"
#define ORVEX_MENU(id, title, onTrigger, onShow)                                   \
    if (MenuConnector connector = menuTriggeredConnector<MainWindow>(onTrigger))   \
        table.triggered.insert(id, connector);                                     \
    if (MenuConnector connector = menuRefillConnector<MainWindow>(onShow))         \
        table.refills.insert(id, connector);
#include "pages/orvexmenus.def"
#undef ORVEX_MENU
    addPageActionSlots(table);
}
