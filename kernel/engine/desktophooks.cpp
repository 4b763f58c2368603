// The embedding interface's entries for a desktop host: the text-source folder of #includedir,
// dataloop translation, the clear-screen, graph-save and viewer hooks and the graph functions.
// Not the hooks' implementations, which the host program supplies.
#include <cstring>

#include "base/errortable.h"
#include "compiler/dataloopentry.h"
#include "core/consoleinput.h"
#include "engine/engineerror.h"
#include "engine/handles.h"
#include "engine/orvexhost.h"
#include "graphics/graphhosthooks.h"
#include "graphics/graphinterface.h"
#include "state/workspace.h"

extern "C" int32_t ORVEX_SetSourceFolder(WorkspaceHandle* wh, const char* folder) {
    if (!folder) folder = "";
    if (std::strlen(folder) >= size_t(WS_PATH_LEN)) {
        engSetError(ERR_CHARACTER_ARGUMENT_TOO_LONG);
        return ERR_CHARACTER_ARGUMENT_TOO_LONG;
    }
    if (engWorkspaceEnter(wh, EngLockMode::Exclusive) != 0) return ERR_WORKSPACE_INACTIVE_CORRUPT;
    Workspace* ws = wh->body->ws;
    std::memcpy(ws->currentDir, folder, std::strlen(folder) + 1);
    engWorkspaceLeave(wh);
    return 0;
}

extern "C" int32_t ORVEX_TranslateDataloopFile(const char* output, const char* source) {
    if (!output || !source) {
        engSetError(ERR_NULL_POINTER);
        return ERR_NULL_POINTER;
    }
    return dataloopTranslateFile(output, source);
}

extern "C" void ORVEX_SetClsHook(ORVEX_ClsHook hook) { consoleSetClsHook(hook); }
extern "C" void ORVEX_SetGraphSaveHook(ORVEX_GraphSaveHook hook) { graphSetSaveHook(hook); }
extern "C" void ORVEX_SetViewerHook(ORVEX_ViewerHook hook) { graphSetViewerHook(hook); }
extern "C" void ORVEX_SetGraphInterface(const GraphInterface* table) { graphSetInterface(table); }
