// Every page area of this build, in no particular order: the registry's slots order the pages.
// Not a plug-in loader: an area is present when its registration is called here.
#include "app/pageareas.h"

#include "execution/commandarea.h"
#include "gfx/gfxarea.h"

void registerPageAreas()
{
    registerCommandPageArea();
    registerGraphicsPageArea();
}
