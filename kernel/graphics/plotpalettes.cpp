// The colour-palette built-ins: named palettes, their list, blends and hue circles, each
// answered as a column of "#rrggbb" texts. Not the colour arithmetic (palettes/palettetable.h).
#include <cmath>
#include <string>
#include <vector>

#include "base/errortable.h"
#include "core/builtinargs.h"
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "palettes/palettetable.h"
#include "values/builtincall.h"
#include "values/valuecell.h"
#include "core/argmarker.h"

namespace {

// Answers the palette built-ins: a handler takes its arguments from the value stack, checks them,
// builds a vector of texts and leaves it there as a single string column. Handlers with optional
// arguments find their count through markerCall and finish in answer, while the blend, with its
// fixed two arguments, does those steps itself. Arguments are released only once the result cell
// has been built, so the failure paths still find them in place. plotPaletteRegister ties the
// handlers to their opcodes.
constexpr double PALETTE_MAX_COLORS = 65536; // far more than a graph can tell apart

// The colours into the result cell: 0 or an error number.
int32_t setColors(ValueCell* out, const std::vector<std::string>& colors) {
    // These pointers borrow the strings of colors, so that vector must stay alive and unchanged
    // until the cell is filled.
    std::vector<const char*> p;
    for (const std::string& s : colors) p.push_back(s.c_str());
    return valSetStringArray(out, int64_t(p.size()), 1, p.data());
}

// The marker call's answer: the arguments released, the colours in the marker's cell.
int32_t answer(const BuiltinCall& call, const std::vector<std::string>& colors) {
    ValueCell result{};
    if (int32_t err = setColors(&result, colors)) return builtinFail(call, err);
    // Arguments count from 1. The marker sits just below them and is overwritten, not released:
    // with top 9 and two arguments the result lands in cell 7, which is also the returned top.
    for (int32_t k = 1; k <= call.args; ++k) valRelease(call.ws, call.arg(k));
    const int32_t at = call.top - call.args;
    call.stack[at] = result;
    return at;
}

// On false, r holds the value the handler must return. A fraction is cut, so 2.7 asks for 2
// colours, and whatever the reason for refusal, the error reported is ERR_INVALID_ARG.
bool readCount(const BuiltinCall& call, int32_t k, int64_t* n, int32_t* r) {
    if (argIntegerInRange(call.arg(k), ArgRound::Truncate, 1, PALETTE_MAX_COLORS, ERR_TYPE_MISMATCH, ERR_INVALID_ARG, n)) {
        *r = builtinFailArg(call, call.arg(k), ERR_INVALID_ARG);
        return false;
    }
    return true;
}

// A cell that is neither a string nor a string array gives an empty list, while a string without
// data gives one empty text.
std::vector<std::string> textsOf(ValueCell* c) {
    std::vector<std::string> out;
    if (valType(c) == VT_STRING) out.emplace_back(c->data ? static_cast<const char*>(c->data) : "");
    else if (valType(c) == VT_STRARRAY)
        for (int64_t k = 0; k < c->rows * c->cols; ++k) out.emplace_back(valStringElement(c, uint64_t(k)));
    return out;
}

bool markerCall(VmContext& ctx, int32_t top, int32_t lo, int32_t hi, BuiltinCall* call) {
    // A negative n means no marker was found for lo to hi arguments; call is then filled with a
    // count of 0 and the handler must stop.
    const int32_t n = valFindArgMarker(lo, hi, int32_t(ctx.opcode), ctx.frame, ctx.stack, top);
    *call = builtinCallOf(ctx, top, n < 0 ? 0 : n);
    return n >= 0;
}

// getcolorpalette(name [, n]): the palette, its colours repeated or cut to n.
int32_t getColorPalette(VmContext& ctx, int32_t top) {
    BuiltinCall call;
    if (!markerCall(ctx, top, 1, 2, &call)) return StackWhackError(ctx.ws, ctx.stack, ctx.freed, top, ERR_MISSING_ARGS);
    const char* name = nullptr;
    if (argString(call.arg(1), ERR_TYPE_MISMATCH, &name, ARG_ELEMENT))
        return builtinFailArg(call, call.arg(1), ERR_INPUT_1_WRONG_TYPE);
    const NamedPalette* p = paletteFind(name);
    if (!p) return builtinFailArg(call, call.arg(1), ERR_INVALID_ARG);
    int64_t n = int64_t(p->colors.size());
    int32_t r = 0;
    if (call.args == 2 && !readCount(call, 2, &n, &r)) return r;
    std::vector<std::string> colors;
    // The index wraps round: a palette of 3 colours asked for 5 gives colours 0, 1, 2, 0, 1.
    for (int64_t k = 0; k < n; ++k) colors.push_back(p->colors[size_t(k) % p->colors.size()]);
    return answer(call, colors);
}

// listcolorpalettes(): the palette names.
int32_t listColorPalettes(VmContext& ctx, int32_t top) {
    BuiltinCall call;
    // One argument is tolerated but never read; answer releases it with the call.
    if (!markerCall(ctx, top, 0, 1, &call)) return StackWhackError(ctx.ws, ctx.stack, ctx.freed, top, ERR_MISSING_ARGS);
    std::vector<std::string> names;
    for (const NamedPalette& p : paletteTable()) names.emplace_back(p.name);
    return answer(call, names);
}

// blendcolorpalette(colours, n): n colours blended evenly along the given ones.
int32_t blendColorPalette(VmContext& ctx, int32_t top) {
    const BuiltinCall call = builtinCallOf(ctx, top, 2);
    if (builtinCheckCount(call)) return builtinFail(call, ERR_MISSING_ARGS);
    int64_t n = 0;
    int32_t r = 0;
    if (!readCount(call, 2, &n, &r)) return r;
    std::vector<std::string> colors;
    if (!paletteBlend(textsOf(call.arg(1)), n, &colors)) return builtinFailArg(call, call.arg(1), ERR_INVALID_ARG);
    ValueCell result{};
    if (int32_t err = setColors(&result, colors)) return builtinFail(call, err);
    valRelease(call.ws, call.arg(1));
    valRelease(call.ws, call.arg(2));
    // The result replaces the first argument's cell, so that argument has to be released before
    // this assignment.
    call.stack[call.firstIndex()] = result;
    return call.firstIndex();
}

// gethslpalette and gethsluvpalette(n [, hue [, saturation [, lightness]]]).
constexpr double DEFAULT_HUE = 15.0; // degrees
constexpr double DEFAULT_SATURATION = 0.65;
constexpr double DEFAULT_LIGHTNESS = 0.6;

template <std::vector<std::string> (*Circle)(int64_t, double, double, double)>
int32_t hueCircle(VmContext& ctx, int32_t top) {
    BuiltinCall call;
    if (!markerCall(ctx, top, 1, 4, &call)) return StackWhackError(ctx.ws, ctx.stack, ctx.freed, top, ERR_MISSING_ARGS);
    int64_t n = 0;
    int32_t r = 0;
    if (!readCount(call, 1, &n, &r)) return r;
    double v[3] = {DEFAULT_HUE, DEFAULT_SATURATION, DEFAULT_LIGHTNESS};
    // Argument k fills v[k - 2], so arguments left out keep their defaults.
    for (int32_t k = 2; k <= call.args; ++k) {
        if (argOneElement(call.arg(k), ERR_TYPE_MISMATCH, &v[k - 2], ARG_REAL))
            return builtinFailArg(call, call.arg(k), ERR_TYPE_MISMATCH);
        const bool unit = k > 2;
        // The negated range test also turns away NaN, which fails both comparisons.
        if (unit && !(v[k - 2] >= 0 && v[k - 2] <= 1)) return builtinFailArg(call, call.arg(k), ERR_INVALID_ARG);
        if (!unit && !std::isfinite(v[0])) return builtinFailArg(call, call.arg(k), ERR_INVALID_ARG);
    }
    // fmod keeps the sign of its input, hence the added turn and second fmod: -30 becomes 330, and
    // 370 becomes 10.
    const double hue = std::fmod(std::fmod(v[0], 360.0) + 360.0, 360.0);
    return answer(call, Circle(n, hue, v[1], v[2]));
}

} // namespace

void plotPaletteRegister() {
    vmRegisterHandler(OPC_GETCOLORPALETTE, getColorPalette);
    vmRegisterHandler(OPC_LISTCOLORPALETTES, listColorPalettes);
    vmRegisterHandler(OPC_BLENDCOLORPALETTE, blendColorPalette);
    vmRegisterHandler(OPC_GETHSLPALETTE, hueCircle<paletteHsl>);
    vmRegisterHandler(OPC_GETHSLUVPALETTE, hueCircle<paletteHsluv>);
}
