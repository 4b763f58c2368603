// The help page and mode factories. Not the main window that calls them.
#include "projecttools/helppagearea.h"

#include "app/objectregistry.h"
#include "pages/pageregistry.h"
#include "projecttools/helpmode.h"
#include "projecttools/helppage.h"

void registerHelpPageArea()
{
    registerPageFactory(PageSlot::Help, [](QWidget* mainWindow) -> OrvexPage* {
        auto* page = new HelpPage(mainWindow);
        registerObject(page);
        return page;
    });
    registerModeFactory(ModeSlot::Help, [](QObject* parent) -> Core::IMode* { return new HelpMode(parent); });
}
