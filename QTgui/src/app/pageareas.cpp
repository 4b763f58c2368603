// Every page area of this build, in no particular order: the registry's slots order the pages.
// Not a plug-in loader: an area is present when its registration is called here.
#include "app/pageareas.h"

#include "command/commandarea.h"
#include "data/datapagearea.h"
#include "debug/debugpagearea.h"
#include "editor/page/editorhosting.h"
#include "editor/page/editorpagearea.h"
#include "gfx/gfxarea.h"
#include "help/helppagearea.h"
#include "import/importdialogfactory.h"
#include "search/sourcebrowser.h"

#include <QMainWindow>

void registerPageAreas()
{
    registerCommandPageArea();
    registerHelpPageArea();
    registerEditorPageArea();
    editorHostedTools() = {[] {
                               SourceBrowser* browser = SourceBrowser::instance();
                               return EditorSearchHost{browser, browser->window()};
                           },
                           importFileExtensions};
    registerDebugPageArea(); // the debugger works in the editor page
    registerDataPageArea();
    registerGraphicsPageArea();
    registerDataImportHooks(); // the data page's import entry
}
