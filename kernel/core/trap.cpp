// Trap and trace words, error-code values and the error built-ins.
// The flag words belong to the run's own thread, so nothing here takes a lock.
#include "core/trap.h"

#include <bit>
#include <cstring>
#include <strings.h>

#include "state/callframe.h"
#include "base/dblconvert.h"
#include "core/errors.h"
#include "core/calls.h"
#include "base/errortable.h"
#include "core/sourcefiles.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "state/workspace.h"
#include "values/valuekinds.h"

namespace {

// Converts numbers to flag words and error-code values, and writes them back into the evaluation
// stack. Arguments lie above the frame's top, so their count is top minus that base. The trap and
// trace statements share one routine that updates a 32-bit word, while trapchk and error replace
// their argument cell with a scalar and leave top where it was. The trap word also decides in
// vmTrapError whether a failing function returns a code or stops with an error. The errorlog
// statement prints its text in pieces and pops it.
constexpr double TWO_POW_63 = 9223372036854775808.0;
constexpr uint64_t INT_INDEFINITE = 0x8000000000000000ull;

// A null frame puts the base at 0, so top itself is then the argument count.
int32_t frameTop(const CallFrame* frame) { return frame ? frame->top : 0; }

// The cell becomes a plain result scalar holding nothing else.
void setResultScalar(ValueCell* c, double x) {
    // Whatever data pointed to is dropped here without being released, so callers must release an
    // owning cell first.
    valSetScalar(c, x);
    c->data = nullptr;
    c->size = 1;
    c->rows = 1;
    c->cols = 1;
}

void raiseAtRun(ExecState* exec, int32_t errnum) {
    vmRaiseError(exec, nullptr, errnum, nullptr, int32_t(exec->fileId), int32_t(exec->line), exec->srcFile,
                 int32_t(exec->srcLine), &exec->errorCounter);
}

// With two arguments only the bits set in the mask change: word 5, value 2 and mask 3 give (2 & 3)
// | (5 & ~3) = 6. With one argument the whole word is replaced. Any other count, or an argument
// that gives no number, raises the error.
int32_t setFlagWord(ExecState* exec, ValueCell* stack, const CallFrame* frame, int32_t top, uint32_t* word) {
    const int32_t n = top - frameTop(frame);
    double v = 0.0;
    double mask = 0.0;
    if (n == 2 && valGetDouble(&stack[top - 1], &v) == 0 && valGetDouble(&stack[top], &mask) == 0) {
        const uint32_t m = uint32_t(uint64_t(trapToInt64(mask)));
        *word = (uint32_t(uint64_t(trapToInt64(v))) & m) | (*word & ~m);
    } else if (n == 1 && valGetDouble(&stack[top], &v) == 0) {
        *word = uint32_t(uint64_t(trapToInt64(v)));
    } else {
        raiseAtRun(exec, ERR_MISSING_ARGS); // the word stays; the statement still completes
    }
    return stmt_call(exec->ws, stack, frame, top);
}

} // namespace

void makeErrorCode(double* d, int32_t code) { *d = nanCode(uint32_t(code)); }

void valSetErrorCode(Workspace* ws, ValueCell* c, int32_t code) {
    valReleaseAny(ws, c); // a sparse or structure result is released by its kind
    double x;
    makeErrorCode(&x, code);
    setResultScalar(c, x);
}

int32_t vmTrapError(ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top, ValueCell* result,
                    int32_t code, int32_t errnum) {
    // The two numbers serve different outcomes: errnum is raised when the trap bit is off, code
    // becomes the function's result when it is on.
    if (!(exec->trapFlags & TRAP_RETURN_CODES)) return StackWhackError(exec->ws, stack, freed, top, errnum);
    valSetErrorCode(exec->ws, result, code);
    return top;
}

int64_t trapToInt64(double x) {
    // Written as a negated range test so that NaN, which fails both comparisons, also lands here;
    // casting such values would be undefined. The low 32 bits of the substitute are zero, so a
    // flag word set from it becomes 0.
    if (!(x >= -TWO_POW_63 && x < TWO_POW_63)) return int64_t(INT_INDEFINITE);
    return int64_t(x);
}

uint64_t trapToUInt64(double x) {
    // Only the upper half of the unsigned range is cast directly. Negatives go through the signed
    // conversion and wrap, so -1 becomes a word with every bit set.
    if (x >= TWO_POW_63 && x < DBL_TWO_POW_64) return uint64_t(x);
    return uint64_t(trapToInt64(x));
}

int32_t stmt_trap(ExecState* exec, ValueCell* stack, const CallFrame* frame, int32_t top) {
    // The update works on an unsigned copy, which is stored back even after a raised error, when
    // it is still unchanged.
    uint32_t word = uint32_t(exec->trapFlags);
    int32_t r = setFlagWord(exec, stack, frame, top, &word);
    exec->trapFlags = int32_t(word);
    return r;
}

int32_t stmt_trace(ExecState* exec, ValueCell* stack, const CallFrame* frame, int32_t top) {
    return setFlagWord(exec, stack, frame, top, &exec->traceFlags);
}

int32_t intr_trapchk(ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                     int32_t top) {
    Workspace* ws = exec->ws;
    if (top <= frameTop(frame)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* c = &stack[top];
    if (c->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const uint32_t t = valType(c);
    double x = 0.0;
    if ((t != VT_SCALAR && t != VT_MAT) || valGetDouble(c, &x) != 0)
        return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    // x is already read, and the matrix must be released before setResultScalar clears its data
    // pointer.
    if (t == VT_MAT) valRelease(ws, c);
    // The trap word is zero-extended, so the result is never negative and bits above 31 are
    // dropped: word 5 with argument 6 gives 4.
    setResultScalar(c, double(trapToUInt64(x) & uint64_t(uint32_t(exec->trapFlags))));
    return top;
}

int32_t intr_error(ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    Workspace* ws = exec->ws;
    if (top <= frameTop(frame)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* c = &stack[top];
    if (c->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (valType(c) == VT_STRING) {
        valDetachMetadata(ws, c);
        const char* s = static_cast<const char*>(c->data);
        const size_t n = s && c->cols > 0 ? strnlen(s, size_t(c->cols)) : 0;
        // The lengths must agree as well, so "INF" matches "inf" but "infinity" does not. A null
        // or empty string matches no word and yields the missing value.
        auto is = [s, n](const char* word) { return n == strlen(word) && strncasecmp(s, word, n) == 0; };
        double x = missingValue();
        if (is("+inf") || is("inf")) x = std::bit_cast<double>(DBL_POS_INF_BITS);
        else if (is("-inf")) x = std::bit_cast<double>(DBL_NEG_INF_BITS);
        else if (is("+indef")) x = std::bit_cast<double>(DBL_POS_INDEF_BITS);
        else if (is("indef") || is("-indef")) x = std::bit_cast<double>(DBL_NEG_INDEF_BITS);
        // The string can go only now, since the comparisons above read its bytes in place.
        valRelease(ws, c);
        setResultScalar(c, x);
        return top;
    }
    double x = 0.0;
    if (valGetDouble(c, &x) != 0) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    // Only the low 32 bits survive: 4294967301 gives code 5, and NaN gives code 0.
    valSetErrorCode(ws, c, int32_t(uint32_t(uint64_t(trapToInt64(x)))));
    return top;
}

int32_t stmt_errorlog(ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                      int32_t withPosition, int32_t kind) {
    Workspace* ws = exec->ws;
    if (top - frameTop(frame) != 1) return StackWhackError(ws, stack, freed, top, ERR_PARAM_COUNT);
    ValueCell* c = &stack[top];
    const uint32_t t = valType(c);
    const char* text = nullptr;
    size_t length = 0;
    if (t == VT_STRING && c->data) {
        text = static_cast<const char*>(c->data);
        length = c->cols > 0 ? strnlen(text, size_t(c->cols)) : 0;
    } else if (t == VT_STRARRAY && c->data && c->rows * c->cols == 1) {
        text = valStringElement(c, 0);
        const int64_t n = valStringElementLength(c, 0);
        length = n > 0 ? strnlen(text, size_t(n)) : 0;
    } else {
        return StackWhackError(ws, stack, freed, top, ERR_NOT_STRING);
    }
    formatted_error report;
    // Empty text runs no pass and so prints nothing, yet the argument is still popped.
    for (size_t at = 0; at < length; at += ERRORLOG_PIECE) {
        memset(&report, 0, sizeof report);
        report.kind = kind;
        if (withPosition) {
            srcFileNameById(ws->sourceFiles, int32_t(exec->fileId), report.name, sizeof report.name);
            report.line = int32_t(exec->line);
        }
        const size_t piece = length - at < size_t(ERRORLOG_PIECE) ? length - at : size_t(ERRORLOG_PIECE);
        memcpy(report.message, text + at, piece);
        // The newline and terminator follow the piece, so message must hold at least
        // ERRORLOG_PIECE + 2 bytes.
        report.message[piece] = '\n';
        report.message[piece + 1] = '\0';
        writeKernelMessage(ws, &report);
    }
    valRelease(ws, c);
    return top - 1;
}
