// plotsave and showpqg: their arguments read, then handed to the host program's hooks.
// Not the saving or showing itself, which the host does.
#include "graphics/graphhosthooks.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/errortable.h"
#include "core/dispatch.h"
#include "core/errors.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "graphics/graphinterface.h"
#include "graphics/graphlane.h"
#include "state/execstate.h"
#include "values/builtincall.h"
#include "values/valuecell.h"
#include "core/argmarker.h"

namespace {

std::atomic<GraphSaveHook> saveHook{nullptr};
std::atomic<GraphViewerHook> viewerHook{nullptr};

constexpr int32_t PLOTSAVE_MIN_ARGS = 2; // file and size
constexpr int32_t PLOTSAVE_MAX_ARGS = 4; // unit and resolution are optional
constexpr int32_t SHOWPQG_ARGS = 2;
constexpr double PLOTSAVE_INT_LIMIT = 1e9; // resolution is a count
// The size units the savers know: 0 centimetres, 1 millimetres, 2 inches, 3 pixels.
constexpr int64_t PLOTSAVE_UNIT_COUNT = 4;
constexpr int64_t PLOTSAVE_PIXELS = 3;
const char* const PLOTSAVE_UNIT_NAMES[PLOTSAVE_UNIT_COUNT] = {"centimetres", "millimetres", "inches", "pixels"};
const double PLOTSAVE_UNITS_PER_INCH[PLOTSAVE_UNIT_COUNT] = {2.54, 25.4, 1, 0};
constexpr double PLOTSAVE_PIXEL_LIMIT = 20000; // a side: larger images take gigabytes and minutes
constexpr int64_t PLOTSAVE_DEFAULT_DPI = 96;   // resolution 0: the savers draw at 96 as well
constexpr size_t PLOTSAVE_REASON_SIZE = 1024; // a failed save's text beside the file's name: why

// A side of the image in pixels.
double sidePixels(double size, int64_t unit, int64_t dpi) {
    return unit == PLOTSAVE_PIXELS ? size : size / PLOTSAVE_UNITS_PER_INCH[unit] * double(dpi);
}

// The two elements of a real size vector, both positive.
bool sizePair(const ValueCell* c, double* first, double* second) {
    if (valType(c) != VT_MAT || valIsComplex(c) || valIsEmpty(c) || !c->data || c->rows * c->cols != 2) return false;
    const double* d = static_cast<const double*>(c->data);
    *first = d[0];
    *second = d[1];
    return std::isfinite(*first) && std::isfinite(*second) && *first > 0 && *second > 0;
}

int32_t optionalInt(const ValueCell* c, int64_t* out) {
    return argIntegerInRange(c, ArgRound::Nearest, 0, PLOTSAVE_INT_LIMIT, ERR_TYPE_MISMATCH, ERR_INVALID_ARG, out);
}

} // namespace

void graphSetSaveHook(GraphSaveHook hook) { saveHook.store(hook); }
void graphSetViewerHook(GraphViewerHook hook) { viewerHook.store(hook); }

int32_t intr_plotsave(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                      int32_t top) {
    const int32_t n = valFindArgMarker(PLOTSAVE_MIN_ARGS, PLOTSAVE_MAX_ARGS, int32_t(OPC_PLOTSAVE), frame, stack, top);
    if (n < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t opcode = int32_t(OPC_PLOTSAVE);
    ValueCell* arg = stack + (top - n + 1);
    const char* file = nullptr;
    if (argString(&arg[0], ERR_TYPE_MISMATCH, &file))
        return vmIntrinsicError(st, opcode, &arg[0], n, stack, freed, top, ERR_TYPE_MISMATCH);
    double width = 0;
    double height = 0;
    if (!sizePair(&arg[1], &width, &height))
        return vmIntrinsicErrorf(st, opcode, &arg[1], n, stack, freed, top, ERR_INVALID_ARG,
                                 "size must hold two positive numbers, width and height");
    int64_t unit = 0;
    int64_t dpi = 0;
    if (n >= 3 && (optionalInt(&arg[2], &unit) || unit >= PLOTSAVE_UNIT_COUNT))
        return vmIntrinsicErrorf(st, opcode, &arg[2], n, stack, freed, top, ERR_INVALID_ARG,
                                 "unit must be 0 (centimetres), 1 (millimetres), 2 (inches) or 3 (pixels)");
    if (n >= 4 && optionalInt(&arg[3], &dpi))
        return vmIntrinsicError(st, opcode, &arg[3], n, stack, freed, top, ERR_INVALID_ARG);
    const int64_t pixelDpi = dpi > 0 ? dpi : PLOTSAVE_DEFAULT_DPI;
    const double across = sidePixels(width, unit, pixelDpi), down = sidePixels(height, unit, pixelDpi);
    if (across > PLOTSAVE_PIXEL_LIMIT || down > PLOTSAVE_PIXEL_LIMIT) {
        if (unit == PLOTSAVE_PIXELS)
            return vmIntrinsicErrorf(st, opcode, &arg[1], n, stack, freed, top, ERR_INVALID_ARG,
                                     "size %g x %g pixels is more than %.0f pixels a side", width, height,
                                     PLOTSAVE_PIXEL_LIMIT);
        return vmIntrinsicErrorf(st, opcode, &arg[1], n, stack, freed, top, ERR_INVALID_ARG,
                                 "size %g x %g %s is %.0f x %.0f pixels at %lld dpi, more than %.0f pixels a side",
                                 width, height, PLOTSAVE_UNIT_NAMES[unit], std::round(across), std::round(down),
                                 static_cast<long long>(pixelDpi), PLOTSAVE_PIXEL_LIMIT);
    }
    if (GraphSaveHook hook = saveHook.load()) {
        int32_t status = 0;
        // room for the file's name (twice, for a host that spells it in another encoding) and why
        std::vector<char> reason(2 * std::strlen(file) + PLOTSAVE_REASON_SIZE, '\0');
        {
            GraphLaneCall lane;
            status = hook(file, height, width, int32_t(unit), int32_t(dpi), reason.data(), int32_t(reason.size()));
        }
        reason.back() = '\0';
        if (int32_t err = graphStatusToError(st, status)) {
            if (reason[0]) return vmIntrinsicErrorf(st, opcode, &arg[0], n, stack, freed, top, err, "%s", reason.data());
            return StackWhackError(ws, stack, freed, top, err);
        }
    } else {
        graphStatusToError(st, -ERR_GRAPH_WARNING_LINKED_GRAPHICS); // no host: as the stub library
    }
    for (int32_t k = 0; k < n; ++k) valRelease(ws, &arg[k]);
    return top - n - 1; // arguments and marker consumed, no value left
}

int32_t intr_showpqg(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame*,
                     int32_t top) {
    const int32_t opcode = int32_t(OPC_SHOWPQG);
    ValueCell* arg = stack + (top - SHOWPQG_ARGS + 1);
    const char* file = nullptr;
    const char* options = nullptr;
    for (int32_t k = 0; k < SHOWPQG_ARGS; ++k)
        if (argString(&arg[k], ERR_TYPE_MISMATCH, k == 0 ? &file : &options, ARG_TEXTLESS))
            return vmIntrinsicError(st, opcode, &arg[k], SHOWPQG_ARGS, stack, freed, top, ERR_TYPE_MISMATCH);
    if (GraphViewerHook hook = viewerHook.load()) hook(file, options); // a missing viewer is the host's report
    else graphStatusToError(st, -ERR_GRAPH_WARNING_LINKED_GRAPHICS); // no host: as the stub library
    for (int32_t k = 0; k < SHOWPQG_ARGS; ++k) valRelease(ws, &arg[k]);
    return top - SHOWPQG_ARGS;
}

void graphHostRegister() {
    vmRegisterHandler(OPC_PLOTSAVE, vmPlainHandler<intr_plotsave>);
    vmRegisterHandler(OPC_SHOWPQG, vmPlainHandler<intr_showpqg>);
}
