// The factories of the Data page and the Data mode. Not their construction (matrixeditor.cpp, datamode.cpp).
#include "data/datapagearea.h"

#include "data/datamode.h"
#include "data/matrixeditor.h"
#include "framework/objectregistry.h"
#include "pages/pageregistry.h"

void registerDataPageArea()
{
    registerPageFactory(PageSlot::Data, [](QWidget* mainWindow) -> OrvexPage* {
        auto* page = new MatrixEditor(mainWindow);
        registerObject(page); // the mode and the page actions find it by its class name
        return page;
    });
    registerModeFactory(ModeSlot::Data, [](QObject* parent) -> Core::IMode* { return new DataMode(parent); });
}
