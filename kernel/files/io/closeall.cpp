// Closing of the workspace's user file handles 4 to 100.
// Data sets get their row count written back into their header first.
#include "files/io/closeall.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/messages.h"
#include "core/writefailure.h"
#include "core/opcodes.h"
#include "core/wsnew.h"
#include "files/datasets/datasethandlers.h"
#include "files/databases/dbconnections.h"
#include "files/dataframes/dfregistry.h"
#include "files/io/filetable.h"
#include "state/workspace.h"

void filesCloseAll(Workspace* ws, bool warn, std::vector<std::string>* said) {
    std::vector<std::pair<std::string, int>> lost; // streams whose buffered rest could not be written
    {
        std::lock_guard<std::mutex> guard(ws->filesMutex);
        for (int32_t h = FILE_FIRST_USER_HANDLE; h <= FILE_HANDLE_SLOTS; ++h) {
            FileHandleRecord& f = ws->files[h];
            if (f.state == 0 && f.kind == 0 && !f.fp) continue;
            const bool unwarned = warn && f.state == FILE_STATE_STREAM && !f.writeFailed; // a failed write warned already
            char name[sizeof f.name];
            std::memcpy(name, f.name, sizeof name);
            datasetWriteRowCount(&f);
            if (fileTableReleaseLocked(ws, h) != 0 && unwarned) {
                const int err = errno;
                try {
                    lost.emplace_back(std::string(name, strnlen(name, sizeof name)), err);
                } catch (const std::bad_alloc&) { // counted as a lost write all the same
                }
            }
        }
    }
    for (const auto& [name, err] : lost) {
        reportWriteFailure(ws, int32_t(OPC_CLOSEA), name.c_str(), err);
        if (said) {
            try {
                said->push_back(writeFailureText(int32_t(OPC_CLOSEA), name.c_str(), err));
            } catch (const std::bad_alloc&) { // warned all the same
            }
        }
    }
}

void stmt_closeall(Workspace* ws, ExecState* exec) { filesCloseAll(ws, exec != nullptr); }

static void clearData(Workspace* ws) {
    dbClearWorkspace(ws);
    dfRegistryClear(ws);
}

void filesRegisterServices() { wsRegisterServices({.clearData = clearData, .closeFiles = stmt_closeall}); }
