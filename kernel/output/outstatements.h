// Statements that open, close and query the output channels (output, screen, comlog) and the
// small services beside them. Not the writers (outfile.h) nor the print engine.
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;

constexpr int32_t OUT_SUB_OFF = 1, OUT_SUB_ON = 2, OUT_SUB_RESET = 3, OUT_SUB_STATUS = 4, OUT_SUB_FILE = 5;
constexpr int32_t SCREEN_STATUS = 2;

int32_t stmt_output(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top, const uint32_t** pc);
int32_t stmt_screen(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top, const uint32_t** pc);
// 0 when the statement succeeded, nonzero when it failed.
int32_t stmt_comlog(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top, const uint32_t** pc);

// show and lshow: the symbol listing to the screen and output file, or to the printer spool.
int32_t stmt_show(Workspace* ws, ExecState* st, uint32_t programBytes, const uint32_t** pc, int32_t top);
int32_t stmt_lshow(Workspace* ws, ExecState* st, uint32_t programBytes, const uint32_t** pc, int32_t top);

void printBreakNotice(int32_t line);
uint64_t totalPhysicalMemory();
int32_t sleepSeconds(double seconds);
// 1 when the cell (a scalar or 1x1 matrix holding a handle 1-100) names a slot in use, else 0.
int32_t fileHandleInUse(Workspace* ws, const ValueCell* cell);
