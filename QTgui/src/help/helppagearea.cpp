// The help page and mode factories. Not the main window that calls them.
#include "help/helppagearea.h"

#include "framework/objectregistry.h"
#include "help/helpmode.h"
#include "help/helppage.h"
#include "pages/pageregistry.h"

void registerHelpPageArea()
{
    registerPageFactory(PageSlot::Help, [](QWidget* mainWindow) -> OrvexPage* {
        auto* page = new HelpPage(mainWindow);
        registerObject(page);
        return page;
    });
    registerModeFactory(ModeSlot::Help, [](QObject* parent) -> Core::IMode* { return new HelpMode(parent); });
}
