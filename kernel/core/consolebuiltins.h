// Console and output-setting built-ins: cursor, keys, screen escapes, printer and output widths,
// pauses and the window functions that open no window. Not the print engine behind print and lprint.
#pragma once

#include <cstdint>

// Declares the handlers that an executor calls for console opcodes, with their limits and
// selectors. A handler given a stack returns its new top index, or StackWhackError's result on
// failure, and the caller must go on with that index. Those without a frame parameter take no
// stack arguments; the others count theirs from the frame's top. Handlers that change an
// execution's own state or raise errors with a source position take the ExecState, the rest the
// Workspace.
struct Workspace;
struct ExecState;
struct ValueCell;
struct CallFrame;
struct FreedBlockSet;

constexpr int32_t CONSOLE_WIDTH_MIN = 1;     // printer and output widths
constexpr int32_t CONSOLE_WIDTH_MAX = 256;
constexpr uint32_t PLOTSYM_MAX = 255;
// The vector must have exactly this many rows and one column.
constexpr int64_t WINOPEN_ATTRIBUTES = 13;   // rows of winopenpqg's attribute vector
// The largest argument accepted, not the longest wait: the handler also caps the milliseconds at
// 32 bits, about 49.7 days.
constexpr double SLEEP_MAX_SECONDS = 2147483647.0;
constexpr char CONSOLE_ESC = 27;

// Selectors of the handlers that serve several opcodes.
enum ConsoleCursorPart : int32_t { CURSOR_LINE = 0, CURSOR_COLUMN = 1 };
// KEY_AVAILABLE asks the check hook and reads no key through the key hooks.
enum ConsoleKeyKind : int32_t { KEY_NOWAIT = 0, KEY_WAIT = 1, KEY_AVAILABLE = 2 };
// The printer width is stored in the Workspace, the output width in the ExecState.
enum ConsoleWidthKind : int32_t { WIDTH_PRINTER = 0, WIDTH_OUTPUT = 1 };
// The kind decides the stack effect: WIN_REFRESH leaves nothing, WIN_SETACTIVE leaves -1.
enum ConsoleWinKind : int32_t { WIN_REFRESH = 0, WIN_SETACTIVE = 1 };

int32_t stmt_cls();
int32_t intr_csrpos(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t part);
int32_t intr_csrtype(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top);
int32_t stmt_locate(ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top);
int32_t stmt_scroll(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top);
int32_t intr_tab(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top);
int32_t intr_key(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t kind);
int32_t intr_lpos(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top);
int32_t stmt_width(ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                   int32_t kind);
int32_t stmt_prcsn(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top);
int32_t stmt_plotsym(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top);
int32_t intr_sleep(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top);
int32_t intr_ndpchk(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top);
int32_t intr_ndpcntrl(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top);
int32_t intr_wingetactive(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top);
int32_t intr_winopenpqg(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                        int32_t top);
int32_t intr_winwindow(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                       int32_t kind);
