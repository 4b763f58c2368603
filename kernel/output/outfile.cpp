// Writes to the run's output file, line feeds written as CR LF so the file reads the same everywhere.
// Not the line buffering of the print engine.
#include "output/outfile.h"

#include <cstdio>
#include <cstring>

#include "core/errors.h"
#include "engine/execstate.h"
#include "engine/workspace.h"
#include "output/crlfwrite.h"

namespace {
constexpr int32_t OUTFILE_CLOSE_FAILED = 153; // "Unsuccessful close on auxiliary output"
}

int32_t outfileWrite(Workspace* ws, ExecState* exec, int32_t handle, const char* text, int32_t n1, int32_t n2) {
    (void)exec;
    (void)n1;
    (void)n2;
    if (handle < 1 || handle > FILE_HANDLE_SLOTS) return 0;
    FILE* fp = ws->files[handle].fp;
    if (!fp || !text) return 0;
    return writeCrlf(fp, text) ? 1 : 0;
}

int32_t outfileClose(Workspace* ws, ExecState* exec) {
    const int32_t handle = exec->outputFile;
    if (handle < 1 || handle > FILE_HANDLE_SLOTS) return 1;
    FileHandleRecord& f = ws->files[handle];
    const bool failed = f.fp && fclose(f.fp) != 0;
    memset(&f, 0, sizeof f);
    exec->outputFile = 0;
    exec->pendingLineLength = 0;
    if (!failed) return 1;
    vmRaiseError(exec, nullptr, OUTFILE_CLOSE_FAILED, nullptr, int32_t(exec->fileId), int32_t(exec->line),
                 exec->srcFile, int32_t(exec->srcLine), &exec->errorCounter);
    return -1;
}
