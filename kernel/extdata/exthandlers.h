// Handlers of the external-data built-ins: regular expressions, HTTP download, URL encoding, JSON.
// Not the JSON conversions themselves (jsondump.h, jsonparse.h).
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;

#define EXT_HANDLER(name)                                                                                    \
    int32_t name(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,    \
                 int32_t top)

EXT_HANDLER(intr___regex_match);
EXT_HANDLER(intr___regex_replace);
EXT_HANDLER(intr___httpget);
EXT_HANDLER(intr_urlencode);
EXT_HANDLER(intr___jsondump);
EXT_HANDLER(intr___jsonparse);

#undef EXT_HANDLER
