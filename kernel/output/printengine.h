// The print engine: renders the values one print or lprint instruction left on the stack and
// sends the text to the screen and output file, or to the printer spool.
// Not the format words (printformat.h) nor the channel writers (outfile.h).
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;

constexpr int32_t PRINT_ROUTE_SCREEN = 1; // screen and output file
constexpr int32_t PRINT_ROUTE_PRINTER = 4;
constexpr uint64_t PRINT_FIELD_BUFFER = 2048;
constexpr uint64_t PRINT_TEXT_PIECE = 1023;  // longest piece of text written at once

// New top (the frame base), or -1 when the error was reported.
int32_t printValues(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    const uint32_t** pc, int32_t top, int32_t route);
int32_t intr_print(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                   int32_t top, const uint32_t** pc);
int32_t stmt_lprint(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top, const uint32_t** pc);

// Sends text to a route: fields may be moved to a new line of the output file or spool.
// False when the output-file write fell short (the file has been closed and 132 reported).
bool printEmit(Workspace* ws, ExecState* st, int32_t route, const char* text, uint64_t len, bool field);
// Polls the interrupt; true when a stop was requested.
bool printInterrupted(ExecState* st);
