// Registers the graphics page and the Graphics mode with the main window's page registry.
// Not their construction order: the registry's slots decide it.
#include "gfx/gfxarea.h"

#include "gfx/gfxpage.h"
#include "pages/actionslots.h"
#include "pages/pageregistry.h"

void registerGraphicsPageArea()
{
    PageActionSlots actions; // the page actions this area receives
#define ORVEX_ACTION_SLOT_GfxPageReceiver(id, slot) \
    actions.actions.insert(id, actionConnector<GfxPage>(GfxPageReceiver, slot));
#include "pages/actionslotsof.h"
    addPageActionSlots(actions);
    registerPageFactory(PageSlot::Graphics, [](QWidget* mainWindow) { return new GfxPage(mainWindow); });
    registerModeFactory(ModeSlot::Graphics, [](QObject* parent) { return new GraphicsMode(parent); });
}
