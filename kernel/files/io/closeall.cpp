// Closing of the workspace's user file handles 4 to 100.
// Data sets get their row count written back into their header first.
#include "files/io/closeall.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/wsnew.h"
#include "files/datasets/datasethandlers.h"
#include "files/databases/dbconnections.h"
#include "files/dataframes/dfregistry.h"
#include "files/io/filetable.h"
#include "state/workspace.h"

void stmt_closeall(Workspace* ws, ExecState* exec) {
    (void)exec;
    std::lock_guard<std::mutex> guard(ws->filesMutex);
    for (int32_t h = FILE_FIRST_USER_HANDLE; h <= FILE_HANDLE_SLOTS; ++h) {
        FileHandleRecord& f = ws->files[h];
        if (f.state == 0 && f.kind == 0 && !f.fp) continue;
        datasetWriteRowCount(&f);
        fileTableReleaseLocked(ws, h);
    }
}

static void clearData(Workspace* ws) {
    dbClearWorkspace(ws);
    dfRegistryClear(ws);
}

void filesRegisterServices() { wsRegisterServices({.clearData = clearData, .closeFiles = stmt_closeall}); }
