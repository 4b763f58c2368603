// The factories of the Data page and the Data mode. Not their construction (matrixeditor.cpp, datamode.cpp).
#include "data/datapagearea.h"

#include "data/datamode.h"
#include "data/matrixeditor.h"
#include "framework/objectregistry.h"
#include "pages/actionslots.h"
#include "pages/pageregistry.h"

void registerDataPageArea()
{
    PageActionSlots actions; // the page actions this area receives
#define ORVEX_ACTION_SLOT_DataPageReceiver(id, slot) \
    actions.actions.insert(id, actionConnector<MatrixEditor>(DataPageReceiver, slot));
#include "pages/actionslotsof.h"
    addPageActionSlots(actions);
    registerPageFactory(PageSlot::Data, [](QWidget* mainWindow) -> OrvexPage* {
        auto* page = new MatrixEditor(mainWindow);
        registerObject(page); // the mode and the page actions find it by its class
        return page;
    });
    registerModeFactory(ModeSlot::Data, [](QObject* parent) -> Core::IMode* { return new DataMode(parent); });
}
