// Handlers of the stream-file built-ins over runtime streams in the table of open files, and
// their entry in the dispatch table.
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;

#define STREAM_HANDLER(name)                                                                                 \
    int32_t name(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,    \
                 int32_t top)

STREAM_HANDLER(intr_fopen);
STREAM_HANDLER(intr_fgets);
STREAM_HANDLER(intr_fgetst);
STREAM_HANDLER(intr_fgetsa);
STREAM_HANDLER(intr_fgetsat);
STREAM_HANDLER(intr_fputs);
STREAM_HANDLER(intr_fputst);
STREAM_HANDLER(intr_fseek);
STREAM_HANDLER(intr_ftell);
STREAM_HANDLER(intr_fflush);
STREAM_HANDLER(intr_fcheckerr);
STREAM_HANDLER(intr_fclearerr);
STREAM_HANDLER(intr_fstrerror);
STREAM_HANDLER(intr_eof);

// Enters the handlers above.
void filesIoRegisterHandlers();
