// Registers the graphics page and the Graphics mode with the main window's page registry.
// Not their construction order: the registry's slots decide it.
#include "gfx/gfxarea.h"

#include "gfx/gfxpage.h"
#include "pages/pageregistry.h"

void registerGraphicsPageArea()
{
    registerPageFactory(PageSlot::Graphics, [](QWidget* mainWindow) { return new GfxPage(mainWindow); });
    registerModeFactory(ModeSlot::Graphics, [](QObject* parent) { return new GraphicsMode(parent); });
}
