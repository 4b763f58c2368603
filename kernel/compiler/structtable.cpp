// Release of the workspace's structure definitions, used by the workspace clear.
// Not the definitions' creation.
#include "compiler/structtable.h"

#include <cstdlib>

#include "compiler/structdef.h"
#include "state/workspace.h"

void structTableFree(Workspace* ws) {
    if (ws->structs) {
        for (int32_t k = 0; k < ws->structCount; ++k) free(ws->structs[k].members);
        free(ws->structs);
    }
    ws->structs = nullptr;
    ws->structCount = 0;
}
