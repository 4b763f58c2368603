// Handlers of the file-system built-ins and their entry in the dispatch table.
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;

#define FSYS_HANDLER(name)                                                                                   \
    int32_t name(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,    \
                 int32_t top)

FSYS_HANDLER(intr_fileinfo);
FSYS_HANDLER(intr_filesa);
FSYS_HANDLER(intr_files);
FSYS_HANDLER(intr_deletefile);
FSYS_HANDLER(intr_renamefile);
FSYS_HANDLER(intr_getf);
FSYS_HANDLER(intr_cdir);
FSYS_HANDLER(intr_changedir);
FSYS_HANDLER(intr_envget);
FSYS_HANDLER(intr_tempname);

// Enters the handlers above.
void filesFilesystemRegisterHandlers();
