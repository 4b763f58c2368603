// sprintf and __formatstr: argument checks, the placeholder translation of __formatstr, and
// the messages that name the built-in.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "state/callframe.h"
#include "core/intrinsicerror.h"
#include "base/kcharbuf.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "core/argmarker.h"
#include "state/execstate.h"
#include "output/cfmt.h"
#include "output/cfmtitems.h"
#include "output/outerrors.h"
#include "output/outhandlers.h"

namespace {

constexpr int32_t FORMATSTR_FLAGS = 4; // types, alignments, widths, precisions
const char* const FLAG_COUNT_TEXT[FORMATSTR_FLAGS] = {
    "number of 'type' flags is not 1 and does not match number of input arguments.",
    "number of 'alignment' flags is not 1 and does not match number of input arguments.",
    "number of 'field width' flags is not 1 and does not match number of input arguments.",
    "number of 'precision' flags is not 1 and does not match number of input arguments.",
};

const char* builtinName(uint32_t opcode) {
    const char* n = opcodeSpelling(int32_t(opcode));
    return n ? n : "sprintf";
}

bool anyReference(const ValueCell* stack, int32_t from, int32_t top) {
    for (int32_t i = from; i <= top; ++i)
        if (stack[i].flags & VF_REFERENCE) return true;
    return false;
}

bool flagGiven(const ValueCell* c) { return !valIsEmpty(c); }

int64_t flagRows(const ValueCell* c) {
    uint32_t t = valType(c);
    return (t == VT_MAT || t == VT_STRARRAY) ? c->rows : 1;
}

// Text flag k: a string, or row k (row 0 beyond its rows), first column, of a string array.
const char* textFlag(ValueCell* c, int32_t k) {
    uint32_t t = valType(c);
    if (t == VT_STRING) return c->data ? static_cast<const char*>(c->data) : "";
    if (t == VT_STRARRAY && c->data) {
        int64_t r = k < c->rows ? k : 0;
        return valStringElement(c, uint64_t(r) * uint64_t(c->cols));
    }
    return nullptr;
}

// Number flag k rounded: element k (element 0 with fewer). 0, 71 or 177.
int32_t numberFlag(const ValueCell* c, int32_t k, int32_t* out) {
    int32_t err = 0;
    double x = valElementAsDouble(c, uint64_t(k), &err);
    if (err) return ERR_TYPE_MISMATCH;
    double v = std::round(x);
    if (!(std::fabs(v) <= double(CFMT_MAX_FIELD))) return ERR_INVALID_FORMAT; // tested before any conversion
    *out = int32_t(v);
    return 0;
}

// Translates the placeholder format. 0 with the built text, or an error number.
int32_t translate(Workspace* ws, const char* fmt, ValueCell* flags, ValueCell* inputs, int32_t n, char** out) {
    ValueCell *types = &flags[0], *aligns = &flags[1], *widths = &flags[2], *precs = &flags[3];
    size_t len = std::strlen(fmt);
    KCharBuf b{};
    if (kbufInit(&b, ((len * 3 / 2 + 1) + 7) & ~size_t(7))) return ERR_NOMEM;
    int32_t k = 0;
    int32_t rc = 0;
    char prev = 0;
    for (size_t i = 0; i < len && !rc; ++i) {
        char c = fmt[i];
        if (c == '\\' && fmt[i + 1] == '{') {
            prev = c;
            continue;
        }
        if (c == '{' && prev != '\\') {
            if (fmt[i + 1] != '}') {
                reportErrorf(ws, "'formatstr' : unescaped '{' without immediate '}' found in format string.\n");
                rc = ERR_INVALID_FORMAT;
                break;
            }
            ++i;
            if (k >= n) {
                rc = ERR_PARAM_COUNT;
                break;
            }
            rc = rc ? rc : kbufPutChar(&b, '%');
            if (flagGiven(aligns)) {
                const char* a = textFlag(aligns, k);
                if (!a) rc = ERR_TYPE_MISMATCH;
                else if (*a) rc = kbufAppend(&b, a);
            }
            if (!rc && flagGiven(widths)) {
                int32_t w = 0;
                rc = numberFlag(widths, k, &w);
                if (!rc) rc = kbufAppendInt(&b, w);
            }
            int32_t p = 0;
            bool hasPrec = false;
            if (!rc && flagGiven(precs)) {
                rc = numberFlag(precs, k, &p);
                hasPrec = true;
            }
            auto precPart = [&]() -> int32_t {
                if (!hasPrec) return 0;
                int32_t r = kbufPutChar(&b, '.');
                return r ? r : kbufAppendInt(&b, p);
            };
            const char* t = nullptr;
            if (!rc && flagGiven(types)) {
                t = textFlag(types, k);
                if (!t) rc = ERR_TYPE_MISMATCH;
            }
            if (!rc) {
                if (t && *t == 's') {
                    rc = kbufPutChar(&b, 's');
                } else if (t && *t) {
                    rc = precPart();
                    if (!rc) rc = kbufPutChar(&b, *t);
                } else {
                    uint32_t it = valType(&inputs[k]);
                    if (it == VT_MAT || it == VT_SCALAR) {
                        rc = precPart();
                        if (!rc) rc = kbufPutChar(&b, 'f');
                    } else if (it == VT_STRING || it == VT_STRARRAY) {
                        rc = kbufPutChar(&b, 's');
                    } else {
                        rc = precPart();
                    }
                }
            }
            ++k;
            prev = '}';
            continue;
        }
        rc = kbufPutChar(&b, c);
        prev = c;
    }
    if (rc) {
        std::free(b.data);
        return rc;
    }
    *out = kbufDetach(&b);
    return *out ? 0 : ERR_INVALID_FORMAT;
}

} // namespace

int32_t intr_sprintf(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                     int32_t top) {
    const int32_t base = frame->top;
    int32_t d = top - base >= 3 ? valFindArgMarker(2, top - base - 1, int32_t(OPC_SPRINTF_CODE), frame, stack, top) : -1;
    if (d < 2) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* result = &stack[top - d];
    if (anyReference(stack, top - d + 1, top)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    int32_t err = 0;
    const char* fmt = valToCStr(ws, result + 1, &err);
    if (err || !fmt) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    int32_t rc = cfmtFormatItems(ws, fmt, result + 2, d - 1, result, stack, top);
    if (rc == 0) return top - d;
    const char* name = builtinName(OPC_SPRINTF_CODE);
    switch (rc) {
    case CFMT_ITEMS_NDARRAY: reportErrorf(ws, "'%s': N-D array inputs are not supported", name); rc = -ERR_TYPE_MISMATCH; break;
    case CFMT_ITEMS_SPARSE: reportErrorf(ws, "'%s': sparse matrix inputs are not supported", name); rc = -ERR_TYPE_MISMATCH; break;
    case CFMT_ITEMS_STRUCT: reportErrorf(ws, "'%s': structure inputs are not supported", name); rc = -ERR_TYPE_MISMATCH; break;
    case -ERR_ARGUMENTS_NOT_CONFORMABLE: reportErrorf(ws, "'%s': all input vectors must have matching row count", name); break;
    default: break;
    }
    return StackWhackError(ws, stack, freed, top, -rc);
}

int32_t intr___formatstr(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                         int32_t top) {
    const int32_t base = frame->top;
    int32_t d = top - base >= 7 ? valFindArgMarker(6, top - base - 1, int32_t(OPC_FORMATSTR_CODE), frame, stack, top) : -1;
    if (d < 6) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* result = &stack[top - d];
    if (anyReference(stack, top - d + 1, top)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    int32_t err = 0;
    const char* fmt = valToCStr(ws, result + 1, &err);
    if (err || !fmt) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    ValueCell* flags = result + 2;
    ValueCell* inputs = result + 2 + FORMATSTR_FLAGS;
    const int32_t n = d - 1 - FORMATSTR_FLAGS;
    for (int32_t k = 0; k < FORMATSTR_FLAGS; ++k) {
        int64_t r = flagRows(&flags[k]);
        if (r != 1 && r != n) {
            StackWhack(ws, stack, freed, top);
            return vmIntrinsicReportf(st, OPC_FORMATSTR_CODE, builtinName(OPC_FORMATSTR_CODE), true, k + 2,
                                      ERR_ARGUMENTS_NOT_CONFORMABLE, "%s", FLAG_COUNT_TEXT[k]);
        }
    }
    KCharBuf empty{};
    if (!*fmt) { // no format: one placeholder per input
        if (kbufInit(&empty, uint64_t(2 * n + 8))) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        for (int32_t k = 0; k < n; ++k) kbufAppend(&empty, "{}");
        kbufPutChar(&empty, '\0');
        fmt = empty.data;
    }
    char* built = nullptr;
    int32_t rc = translate(ws, fmt, flags, inputs, n, &built);
    std::free(empty.data);
    if (rc) return StackWhackError(ws, stack, freed, top, rc);
    rc = cfmtFormatItems(ws, built, inputs, n, result, stack, top);
    std::free(built);
    if (rc == 0) return top - d;
    if (rc == -ERR_ARGUMENTS_NOT_CONFORMABLE) reportErrorf(ws, "formatstr: all input vectors must have matching row count");
    if (rc == CFMT_ITEMS_NDARRAY || rc == CFMT_ITEMS_SPARSE || rc == CFMT_ITEMS_STRUCT) rc = -ERR_TYPE_MISMATCH;
    return StackWhackError(ws, stack, freed, top, -rc);
}
