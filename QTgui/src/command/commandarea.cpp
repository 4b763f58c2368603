// Registers the command page and the Command mode with the main window's page registry.
// Not their construction order: the registry's slots decide it.
#include "command/commandarea.h"

#include "command/commandmode.h"
#include "command/commandpage.h"
#include "pages/pageregistry.h"

void registerCommandPageArea()
{
    registerPageFactory(PageSlot::Command, [](QWidget* mainWindow) { return new CommandPage(mainWindow); });
    registerModeFactory(ModeSlot::Command, [](QObject* parent) { return new CommandMode(parent); });
}
