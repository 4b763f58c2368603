// Handlers of the CSV and date sniffing built-ins. Not the sniffer's entries (sniffentry.h).
#pragma once

#include <cstdint>

// Declares handlers that share one signature, which lets them all be registered through the same
// wrapper template. Each receives the index of the top stack cell and returns the index of its
// last result, or the error exit's value on failure.
struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;

int32_t intr_csvguessdialect(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                             int32_t top);
int32_t intr_csvguessdialectf(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                              int32_t top);
int32_t intr_guessdateformat(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                             int32_t top);
int32_t intr___sniffdata(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                         int32_t top);
