// Writes to the run's output file, line feeds written as CR LF so the file reads the same everywhere.
// Not the line buffering of the print engine.
#include "output/outfile.h"

#include <cstdio>
#include <cstring>

#include "engine/workspace.h"
#include "output/crlfwrite.h"

int32_t outfileWrite(Workspace* ws, ExecState* exec, int32_t handle, const char* text, int32_t n1, int32_t n2) {
    (void)exec;
    (void)n1;
    (void)n2;
    if (handle < 1 || handle > FILE_HANDLE_SLOTS) return 0;
    FILE* fp = ws->files[handle].fp;
    if (!fp || !text) return 0;
    return writeCrlf(fp, text) ? 1 : 0;
}
