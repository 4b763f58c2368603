// print_format words: options applied to them, the format statement, and the printf formats
// built from a word for one printed value.
#include "output/printformat.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "state/callframe.h"
#include "core/errors.h"
#include "core/stackwhack.h"
#include "core/sysstate.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "state/workspace.h"
#include "output/outerrors.h"

namespace {

constexpr double MAT_WIDTH_MAX = 80, MAT_PREC_MAX = 16; // /MAT
constexpr double TEXT_FIELD_MAX = 255;                  // /STR and /SA
constexpr const char* FORMAT_DETAIL = "FORMAT";
const char* const CONVERSIONS = " ggefGGE"; // styles 1-7

struct Group {
    uint32_t mask, bits;
};
constexpr Group GROUPS[] = {
    {PO_STYLE, PF_STYLE_MASK}, {PO_JUSTIFY, PF_LEFT}, {PO_SEPARATOR, PF_SEP_MASK}, {PO_LABEL, PF_LABEL_MASK},
    {PO_A, PF_A},              {PO_B, PF_B},          {PO_ON, PF_ON},             {PO_FLUSH, PF_FLUSH},
};

void report(ExecState* st, int32_t err, const char* detail) {
    vmRaiseError(st, nullptr, err, detail, int32_t(st->fileId), int32_t(st->line), st->srcFile,
                 int32_t(st->srcLine), &st->errorCounter);
}

} // namespace

char pfSeparatorChar(uint32_t word) {
    switch (pfSeparator(word)) {
    case 1: return ' ';
    case 2: return ',';
    case 3: return '\t';
    default: return '\0';
    }
}

uint32_t pfApplyOptions(uint32_t word, uint32_t mask, uint32_t value) {
    for (const Group& g : GROUPS)
        if (mask & g.mask) word = (word & ~g.bits) | (value & g.bits);
    return word;
}

void buildPrintFormats(Workspace* ws, uint32_t word, int32_t complex, PrintFormats* out) {
    std::memset(out, 0, sizeof *out);
    char sep[2] = {pfSeparatorChar(word), '\0'};
    uint32_t style = pfStyle(word);
    if (style == 0 || style > 7) {
        const char* f = (word & PF_LEFT) ? "- " : "";
        std::snprintf(out->character, PF_FORMAT_TEXT, "%%%s*.*s%s", f, sep);
        std::snprintf(out->text, PF_FORMAT_TEXT, "%%%s*s%s", f, sep);
        return;
    }
    char F[8];
    std::snprintf(F, sizeof F, "%s%s%s%s", (word & PF_LEFT) ? "- " : "", (word & PF_SIGN) ? "+" : "",
                  (style == 2 || style == 6) ? "#" : "", (word & PF_ZERO_OR_NOLIMIT) ? "0" : "");
    char C = CONVERSIONS[style];
    char I[2] = {ws->complexChar, '\0'};
    const char* numSep = complex ? "" : sep;
    std::snprintf(out->number, PF_FORMAT_TEXT, "%%%s*.*%c%s", F, C, numSep);
    std::snprintf(out->character, PF_FORMAT_TEXT, "%%%s*.*s%s", F, sep);
    std::snprintf(out->text, PF_FORMAT_TEXT, "%%%s*s%s", F, numSep);
    if (complex) {
        std::snprintf(out->imagNumber, PF_FORMAT_TEXT, "%%%s*.*%c%s%s", F, C, I, sep);
        std::snprintf(out->imagText, PF_FORMAT_TEXT, "%%%s*s%s%s", F, I, sep);
    }
}

int32_t stmt_format(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top, const uint32_t** pc) {
    uint32_t mask = (*pc)[0], value = (*pc)[1];
    *pc += 2;
    const uint32_t selects[3] = {PO_MAT, PO_STR, PO_SA};
    for (int32_t k = 0; k < 3; ++k)
        if (mask & selects[k]) ws->printFormat[k] = pfApplyOptions(ws->printFormat[k], mask, value);
    if (!(mask & PO_WIDTH_PREC)) return top;
    int32_t base = frame->top;
    if (top - base != 2) return StackWhackError(ws, stack, freed, top, ERR_PARAM_COUNT);
    double cd[2];
    for (int32_t k = 0; k < 2; ++k) {
        ValueCell* c = &stack[top - 1 + k];
        if (valType(c) == VT_SCALAR && valScalarToMatrix(c)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        if (valType(c) != VT_MAT || c->rows != 1 || c->cols != 1 || !c->data) {
            report(st, ERR_NOT_SCALAR, FORMAT_DETAIL);
            return StackWhackError(ws, stack, freed, top, 0);
        }
        cd[k] = static_cast<const double*>(c->data)[0];
    }
    double c = cd[0], d = cd[1];
    valRelease(ws, &stack[top]);
    valRelease(ws, &stack[top - 1]);
    top -= 2;
    if (mask & PO_MAT) {
        if (!(c >= 0 && c <= MAT_WIDTH_MAX && d >= 0 && d <= MAT_PREC_MAX)) {
            report(st, ERR_ARG_RANGE, FORMAT_DETAIL);
            return StackWhackError(ws, stack, freed, top, 0);
        }
        uint32_t& w = ws->printFormat[PF_MAT];
        w = (w & 0xffffu) | (uint32_t(c) << PF_WIDTH_SHIFT) | (uint32_t(d) << PF_PREC_SHIFT);
    }
    for (int32_t k : {PF_SA, PF_STR}) {
        if (!(mask & selects[k])) continue;
        if (!(c >= 0 && c <= TEXT_FIELD_MAX && d <= TEXT_FIELD_MAX)) { // NaN fails here too
            report(st, ERR_ARG_RANGE, FORMAT_DETAIL);
            return StackWhackError(ws, stack, freed, top, 0);
        }
        uint32_t& w = ws->printFormat[k];
        w = (w & ~(0xffu << PF_WIDTH_SHIFT)) | (uint32_t(c) << PF_WIDTH_SHIFT);
        if (d < 0) {
            w |= PF_ZERO_OR_NOLIMIT;
        } else {
            w &= ~PF_ZERO_OR_NOLIMIT;
            w = (w & 0x00ffffffu) | (uint32_t(d) << PF_PREC_SHIFT);
        }
    }
    return top;
}

namespace {

// The fields of a print-format word in the orders of sysstate's vectors, as bit masks.
constexpr uint32_t PF_WIDTH_MASK = 0xffu << PF_WIDTH_SHIFT;
constexpr uint32_t PF_PREC_MASK = 0xffu << PF_PREC_SHIFT;
constexpr uint32_t MATRIX_FIELDS[] = {PF_STYLE_MASK, PF_LEFT, PF_SIGN, PF_ZERO_OR_NOLIMIT, PF_SEP_MASK, PF_LABEL_MASK,
                                      PF_A, PF_B, PF_WIDTH_MASK, PF_PREC_MASK, PF_ON};
constexpr uint32_t STRARRAY_FIELDS[] = {PF_WIDTH_MASK, PF_FLUSH, PF_ON, PF_STYLE_MASK, PF_LEFT, PF_ZERO_OR_NOLIMIT,
                                        PF_PREC_MASK, PF_A, PF_LABEL_MASK, PF_B, PF_SIGN, PF_SEP_MASK};

template <size_t N>
int32_t fieldsOf(uint32_t word, const uint32_t (&layout)[N], double* out) {
    for (size_t i = 0; i < N; ++i) out[i] = double((word & layout[i]) >> std::countr_zero(layout[i]));
    return int32_t(N);
}

template <size_t N>
uint32_t wordFrom(uint32_t word, const uint32_t (&layout)[N], const double* in) {
    for (size_t i = 0; i < N; ++i) {
        const uint32_t mask = layout[i];
        const double x = in[i];
        const uint32_t v = std::isfinite(x) && x >= 0 && x < 4294967296.0 ? uint32_t(x) : 0u;
        word = (word & ~mask) | ((v << std::countr_zero(mask)) & mask);
    }
    return word;
}

} // namespace

int32_t pfFormatFields(uint32_t word, int32_t layout, double* out) {
    return layout == SYS_FORMAT_STRARRAY ? fieldsOf(word, STRARRAY_FIELDS, out) : fieldsOf(word, MATRIX_FIELDS, out);
}

uint32_t pfFormatFromFields(uint32_t word, int32_t layout, const double* in) {
    return layout == SYS_FORMAT_STRARRAY ? wordFrom(word, STRARRAY_FIELDS, in) : wordFrom(word, MATRIX_FIELDS, in);
}
