// Console and output-setting built-ins. The interpreter never touches a terminal: text goes to the
// thread's output hook, keys and the cursor come from its input hooks.
#include "core/consolebuiltins.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "state/callframe.h"
#include "core/consoleinput.h"
#include "core/errors.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "state/interrupts.h"
#include "state/threadslots.h"
#include "state/workspace.h"

namespace {

// Runs the console opcodes on the interpreter's value stack. A handler with arguments finds them
// above frame->top, the last one at top, checks and releases them, and returns the new top; a
// result replaces the lowest argument, or goes in through push where there is none. A failed check
// returns what StackWhackError gives. A cell is released before setResultScalar fills it, because
// that overwrites the data pointer. Widths are kept in the Workspace or the ExecState, while text
// and keys pass through the thread's hooks.
constexpr int32_t SCROLL_VALUES = 6;
// The longest text is stmt_scroll's: six numbers of up to 11 characters, five semicolons, ESC,
// `[`, `Z` and the NUL make 75 bytes.
constexpr size_t ESCAPE_LEN = 128;
constexpr double MS_MAX = 4294967295.0; // the longest wait: an unsigned 32-bit count of milliseconds
constexpr std::chrono::milliseconds SLEEP_SLICE{10}; // a stop request ends a wait within one slice

// Waits ms milliseconds in slices, leaving at a stop request (the executor's check after the
// statement then ends the run).
void sleepPolling(uint32_t ms) {
    // The deadline is fixed once on the steady clock, so slices that oversleep do not add up and a
    // change of the system time has no effect.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
        // The last slice is cut to the time left: 25 ms sleeps about 10, 10 and 5.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(SLEEP_SLICE, end - now));
        if (engStopPoll()) return;
    }
}

// With frame->top 4 and top 6 there are two arguments, in slots 5 and 6. Without a frame the count
// starts from slot 0.
int32_t argCount(const CallFrame* frame, int32_t top) { return top - (frame ? frame->top : 0); }

// Frees nothing: the data pointer is simply cleared, so whatever the cell owned must be released
// first.
void setResultScalar(ValueCell* c, double x) {
    valSetScalar(c, x);
    c->data = nullptr;
    c->size = 1;
    c->rows = 1;
    c->cols = 1;
}

// The new slot must lie below stackSize: with a size of 100, top 98 still fits and top 99 fails.
int32_t push(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, double x) {
    if (top + 1 >= ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_DEEP);
    setResultScalar(&stack[top + 1], x);
    return top + 1;
}

// The errors of a number argument: a scalar or a 1x1 matrix. complexErr 0 accepts a complex one.
struct NumberErrors {
    // Returned for a cell flagged VF_REFERENCE, whatever its type, since that test comes first.
    int32_t reference;
    int32_t type;
    // Also covers a matrix cell without data.
    int32_t shape;
    int32_t complex;
};

// Returns 0 with *out set, or the caller's code for the first failed test with *out untouched. It
// releases nothing, so the cell stays whole for the error exit. A complex 1x1 matrix that is let
// through gives its first stored double.
int32_t readNumber(const ValueCell* c, const NumberErrors& e, double* out) {
    const uint32_t t = valType(c);
    if (c->flags & VF_REFERENCE) return e.reference;
    if (t == VT_SCALAR) {
        *out = c->value;
        return 0;
    }
    if (t != VT_MAT) return e.type;
    if (valIsComplex(c) && e.complex) return e.complex;
    if (c->rows != 1 || c->cols != 1 || !c->data) return e.shape;
    *out = static_cast<const double*>(c->data)[0];
    return 0;
}

// Truncation toward zero into 32 bits; NaN gives 0, values beyond the range the nearest end.
int32_t truncInt(double x) {
    // NaN fails both range comparisons below, and casting it or an out-of-range double to int32_t
    // is undefined. In range, -2.9 gives -2.
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return int32_t(x);
}

// Only raises the error, with the position held in exec; the caller still has to unwind the stack,
// as stmt_locate does with code 0.
void raiseWithDetail(ExecState* exec, int32_t errnum, const char* detail) {
    vmRaiseError(exec, nullptr, errnum, detail, int32_t(exec->fileId), int32_t(exec->line), exec->srcFile,
                 int32_t(exec->srcLine), &exec->errorCounter);
}

} // namespace

int32_t stmt_cls() {
    emitClsCommand();
    return 0;
}

int32_t intr_csrpos(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t part) {
    const uint32_t pos = uint32_t(engCursorPosition());
    return push(ws, stack, freed, top, part == CURSOR_LINE ? double(pos >> 16) : double(pos & 0xffffu));
}

// The argument's value is not looked at, only its type; the result 0 takes over its slot.
int32_t intr_csrtype(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    if (argCount(frame, top) < 1) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* c = &stack[top];
    if (valType(c) != VT_SCALAR && valType(c) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    valRelease(ws, c);
    setResultScalar(c, 0.0);
    return top;
}

// The row lies below the column on the stack. Both are read before either is released, so a bad
// row still finds both cells intact at the error exit.
int32_t stmt_locate(ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    Workspace* ws = exec->ws;
    if (argCount(frame, top) != 2) return StackWhackError(ws, stack, freed, top, ERR_PARAM_COUNT);
    const NumberErrors e{ERR_MISSING_ARGS, ERR_ARG_TYPE, ERR_NOT_SCALAR, ERR_NOT_SCALAR};
    double col = 0.0;
    double row = 0.0;
    if (int32_t err = readNumber(&stack[top], e, &col)) return StackWhackError(ws, stack, freed, top, err);
    if (int32_t err = readNumber(&stack[top - 1], e, &row)) return StackWhackError(ws, stack, freed, top, err);
    valRelease(ws, &stack[top]);
    valRelease(ws, &stack[top - 1]);
    const int32_t r = truncInt(row);
    const int32_t c = truncInt(col);
    // NaN arrives here as 0 and is refused too. When both are too small, the error names ROW.
    if (r < 1 || c < 1) {
        raiseWithDetail(exec, ERR_ARG_RANGE, r < 1 ? "ROW" : "COLUMN");
        return StackWhackError(ws, stack, freed, top, 0);
    }
    char text[ESCAPE_LEN];
    snprintf(text, sizeof text, "%c[%d;%dH", CONSOLE_ESC, r, c);
    writeOutputText(text);
    return top - 2;
}

// A scalar is refused, since the six values must come as a matrix; the shape is free, so 1x6, 6x1
// and 2x3 all pass.
int32_t stmt_scroll(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    if (argCount(frame, top) != 1) return StackWhackError(ws, stack, freed, top, ERR_PARAM_COUNT);
    ValueCell* c = &stack[top];
    if (valType(c) != VT_MAT || (c->flags & VF_REFERENCE)) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    if (c->rows * c->cols != SCROLL_VALUES || !c->data) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENT_WRONG_SIZE);
    const double* v = static_cast<const double*>(c->data);
    char text[ESCAPE_LEN];
    snprintf(text, sizeof text, "%c[%d;%d;%d;%d;%d;%dZ", CONSOLE_ESC, truncInt(v[0]), truncInt(v[1]), truncInt(v[2]),
             truncInt(v[3]), truncInt(v[4]), truncInt(v[5]));
    writeOutputText(text);
    engFlushOutput();
    // Released only now, because v points into this cell's data until the text is formatted.
    valRelease(ws, c);
    return top - 1;
}

// The number is read for its checks alone; the argument is popped and no result is left.
int32_t intr_tab(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    if (argCount(frame, top) < 1) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    double n = 0.0;
    const NumberErrors e{ERR_MISSING_ARGS, ERR_ARG_TYPE, ERR_NOT_SCALAR, ERR_NOT_SCALAR};
    if (int32_t err = readNumber(&stack[top], e, &n)) return StackWhackError(ws, stack, freed, top, err);
    valRelease(ws, &stack[top]);
    return top - 1;
}

// KEY_AVAILABLE passes the check hook's answer on unchanged. The other kinds turn -1, which
// inputKey gives without a hook, into 0.
int32_t intr_key(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t kind) {
    int32_t k;
    if (kind == KEY_AVAILABLE) {
        k = engInputCheck();
    } else {
        k = kind == KEY_WAIT ? inputKeyWait() : inputKey();
        if (k == -1) k = 0;
    }
    return push(ws, stack, freed, top, double(k));
}

int32_t intr_lpos(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    // lpColumn counts from 0, the reported position from 1.
    return push(ws, stack, freed, top, double(ws->lpColumn) + 1.0);
}

int32_t stmt_width(ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                   int32_t kind) {
    Workspace* ws = exec->ws;
    if (argCount(frame, top) != 1) return StackWhackError(ws, stack, freed, top, ERR_PARAM_COUNT);
    double x = 0.0;
    // The closing 0 lets a complex 1x1 matrix through.
    const NumberErrors e{ERR_NOT_SCALAR, ERR_NOT_SCALAR, ERR_NOT_SCALAR, 0};
    if (int32_t err = readNumber(&stack[top], e, &x)) return StackWhackError(ws, stack, freed, top, err);
    valRelease(ws, &stack[top]);
    --top;
    const int32_t n = truncInt(x);
    // The test sees the truncated number: 256.9 passes as 256, while 0.9 and NaN become 0 and
    // fail. The argument is already popped, so the unwinding starts below it.
    if (n < CONSOLE_WIDTH_MIN || n > CONSOLE_WIDTH_MAX) return StackWhackError(ws, stack, freed, top, ERR_ARG_RANGE);
    if (kind == WIDTH_PRINTER) ws->lpWidth = n;
    else exec->outputWidth = n;
    return top;
}

// Takes one argument of whatever type and drops it; no setting changes.
int32_t stmt_prcsn(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    if (argCount(frame, top) != 1) return StackWhackError(ws, stack, freed, top, ERR_PARAM_COUNT);
    if (valType(&stack[top]) != VT_SCALAR) valRelease(ws, &stack[top]);
    return top - 1;
}

int32_t stmt_plotsym(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    if (argCount(frame, top) != 1) return StackWhackError(ws, stack, freed, top, ERR_PARAM_COUNT);
    double x = 0.0;
    const NumberErrors e{ERR_NOT_SCALAR, ERR_NOT_SCALAR, ERR_NOT_SCALAR, 0};
    if (int32_t err = readNumber(&stack[top], e, &x)) return StackWhackError(ws, stack, freed, top, err);
    valRelease(ws, &stack[top]);
    --top;
    // The unsigned cast folds both bounds into one test: -1 becomes 4294967295 and fails like 256.
    if (uint32_t(truncInt(x)) > PLOTSYM_MAX) return StackWhackError(ws, stack, freed, top, ERR_ARG_RANGE);
    return top;
}

// The result is 0 whether the wait ran its full time or a stop request cut it short.
int32_t intr_sleep(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    if (argCount(frame, top) < 1) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    double s = 0.0;
    const NumberErrors e{ERR_MISSING_ARGS, ERR_ARG_TYPE, ERR_NOT_SCALAR, ERR_NOT_REAL};
    if (int32_t err = readNumber(&stack[top], e, &s)) return StackWhackError(ws, stack, freed, top, err);
    // NaN passes this test, as both comparisons are false; the next condition keeps it from the
    // cast.
    if (s < 0.0 || s > SLEEP_MAX_SECONDS) return StackWhackError(ws, stack, freed, top, ERR_ARG_RANGE);
    if (s != 0.0 && !std::isnan(s)) {
        // Text written before the pause is sent out first, not held back until after it.
        engFlushOutput();
        // Whole milliseconds, rounded down: 0.0005 s gives no wait. The cap must precede the cast,
        // since 5000000 s is 5e9 ms and does not fit 32 bits.
        const double ms = std::floor(s * 1000.0);
        sleepPolling(uint32_t(ms < MS_MAX ? ms : MS_MAX));
    }
    valRelease(ws, &stack[top]);
    setResultScalar(&stack[top], 0.0);
    return top;
}

int32_t intr_ndpchk(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    if (argCount(frame, top) < 1) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    valRelease(ws, &stack[top]);
    setResultScalar(&stack[top], 0.0);
    return top;
}

// Two arguments go and one result stays in the lower slot, hence top - 1.
int32_t intr_ndpcntrl(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                      int32_t top) {
    if (argCount(frame, top) < 2) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    valRelease(ws, &stack[top]);
    valRelease(ws, &stack[top - 1]);
    setResultScalar(&stack[top - 1], 0.0);
    return top - 1;
}

// Gives the same -1 that intr_winopenpqg and intr_winwindow answer with.
int32_t intr_wingetactive(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    return push(ws, stack, freed, top, -1.0);
}

// Expects the attribute column at top - 2 and two strings above it. All checks run before the
// first release, and the attribute cell then receives the result.
int32_t intr_winopenpqg(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                        int32_t top) {
    if (argCount(frame, top) < 3) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* attrs = &stack[top - 2];
    if (valType(attrs) != VT_MAT || (attrs->flags & VF_REFERENCE)) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (attrs->rows != WINOPEN_ATTRIBUTES || attrs->cols != 1)
        return StackWhackError(ws, stack, freed, top, ERR_NOT_COLUMN);
    if (valIsComplex(attrs)) return StackWhackError(ws, stack, freed, top, ERR_NOT_REAL);
    if (valType(&stack[top - 1]) != VT_STRING || valType(&stack[top]) != VT_STRING)
        return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    for (int32_t i = top - 2; i <= top; ++i) valRelease(ws, &stack[i]);
    setResultScalar(attrs, -1.0);
    return top - 2;
}

int32_t intr_winwindow(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                       int32_t kind) {
    if (argCount(frame, top) < 1) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    double w = 0.0;
    const NumberErrors e{ERR_MISSING_ARGS, ERR_NOT_SCALAR, ERR_NOT_SCALAR, ERR_NOT_REAL};
    if (int32_t err = readNumber(&stack[top], e, &w)) return StackWhackError(ws, stack, freed, top, err);
    valRelease(ws, &stack[top]);
    // NaN differs from its own truncation and fails here as well. The cell is already released, so
    // it gets a plain 0 and the unwinding starts below it.
    if (w != std::trunc(w)) {
        setResultScalar(&stack[top], 0.0);
        return StackWhackError(ws, stack, freed, top - 1, ERR_NOT_INTEGER);
    }
    // WIN_REFRESH leaves no result, so the stack ends one lower than with the other kind.
    if (kind == WIN_REFRESH) return top - 1;
    setResultScalar(&stack[top], -1.0);
    return top;
}
