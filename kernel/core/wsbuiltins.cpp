// msym, printdos and coreleft: built-ins that read or set one workspace field or write raw text.
// Not print or the output channels.
#include "core/wsbuiltins.h"

#include <cstdlib>
#include <cstring>

#include "state/callframe.h"
#include "core/calls.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "state/workspace.h"

namespace {

int32_t frameTop(const CallFrame* frame) { return frame ? frame->top : 0; }

} // namespace

// Takes exactly one argument and leaves no result, so the new top is one lower.
int32_t intr_msym(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top) {
    if (top - frameTop(frame) != 1) return StackWhackError(ws, stack, freed, top, ERR_PARAM_COUNT);
    char text[VAL_CSTRING_MAX + 1];
    valToCString(text, &stack[top]);
    // The old text is wiped first so that a shorter one leaves no tail behind. At most
    // MSYM_TEXT_MAX characters follow, so "undefined" is kept as "undefine".
    memset(ws->missingPrint, 0, sizeof ws->missingPrint);
    memcpy(ws->missingPrint, text, strnlen(text, MSYM_TEXT_MAX));
    valReleaseAny(ws, &stack[top]);
    return top - 1;
}

int32_t intr_printdos(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top) {
    if (top - frameTop(frame) < 1) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const ValueCell* c = &stack[top];
    const char* text = nullptr;
    size_t length = 0;
    char element[9] = {};
    switch (valType(c)) {
    case VT_STRING:
        text = static_cast<const char*>(c->data);
        // The byte count in cols includes the terminator, so strnlen ends at the first zero byte
        // and never reads beyond cols. A null block gives length 0 and prints nothing.
        length = text && c->cols > 0 ? strnlen(text, size_t(c->cols)) : 0;
        break;
    case VT_SCALAR:
        // The eight bytes of the double are taken as characters, not formatted as a number. The
        // ninth byte of element stays zero, so strlen ends even when all eight are in use.
        memcpy(element, &c->value, 8);
        text = element;
        length = strlen(element);
        break;
    case VT_MAT:
        // Only the first element of a matrix is written; without a block element stays all zero
        // and the length is 0.
        if (c->data) memcpy(element, c->data, 8);
        text = element;
        length = strlen(element);
        break;
    default:
        return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    }
    char piece[PRINTDOS_PIECE_MAX + 1];
    // Each piece is copied out to get its own terminator: 2500 characters go out as 1023, 1023 and
    // 454.
    for (size_t at = 0; at < length; at += PRINTDOS_PIECE_MAX) {
        size_t n = length - at < size_t(PRINTDOS_PIECE_MAX) ? length - at : size_t(PRINTDOS_PIECE_MAX);
        memcpy(piece, text + at, n);
        piece[n] = '\0';
        writeOutputText(piece);
    }
    return stmt_call(ws, stack, frame, top);
}

int32_t intr_coreleft(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    // The result needs a new slot at top + 1: with a stackSize of 100, a top of 98 passes and 99
    // is refused.
    if (top + 1 >= ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_DEEP);
    auto* block = static_cast<double*>(malloc(sizeof(double)));
    if (!block) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    block[0] = ws->coreleft;
    valSetMatrix(&stack[top + 1], block, 1, 1);
    return top + 1;
}
