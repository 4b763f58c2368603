// The run state of the output fuzz targets.
#include "outenv.h"

#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "values/freedblocks.h"

namespace {
constexpr uint32_t PF_MATRIX_DEFAULT = 2u | (1u << 7) | (1u << 10) | (1u << 14) | (16u << 16) | (8u << 24);
constexpr uint32_t PF_STRING_DEFAULT = 2u | (1u << 6) | (1u << 7) | (1u << 10) | (16u << 16) | (16u << 24);
constexpr int32_t OUTPUT_WIDTH = 256;
constexpr int32_t PRINTER_WIDTH = 80;

void discard(const char*) {}
} // namespace

FuzzOutEnv::FuzzOutEnv() {
    wsHolder = std::make_unique<Workspace>();
    stHolder = std::make_unique<ExecState>();
    ws = wsHolder.get();
    st = stHolder.get();
    std::strcpy(ws->missingPrint, ".");
    ws->complexChar = 'i';
    ws->signedZeros = 1;
    ws->screenOn = 1;
    ws->lpWidth = PRINTER_WIDTH;
    ws->printFormat[0] = PF_MATRIX_DEFAULT;
    ws->printFormat[1] = PF_STRING_DEFAULT;
    ws->printFormat[2] = PF_STRING_DEFAULT;
    st->ws = ws;
    st->outputWidth = OUTPUT_WIDTH;
    st->frame = &st->frames[0];
    frame = st->frame;
    frame->top = 1;
    std::memset(stack, 0, sizeof stack);
    stack[0].size = 1; // base index of the stack
    freedBlockSetCreate(&freed); // a run's set, as the executor has one
    saved = engThreadSlots();
    engThreadSlots().programOutput = discard;
    engThreadSlots().errorOutput = discard;
    engThreadSlots().formattedError = nullptr;
}

FuzzOutEnv::~FuzzOutEnv() {
    clear(1);
    // A spool the printer route could not hand to a device stays open in the workspace.
    if (ws->printerSpool) std::fclose(ws->printerSpool);
    if (ws->spoolFileName[0]) unlink(ws->spoolFileName);
    freedBlockSetDestroy(&freed);
    engThreadSlots() = saved;
}

bool FuzzOutEnv::push(const ValueCell& c) {
    if (top + 1 >= FUZZ_STACK_CELLS) return false;
    stack[++top] = c;
    return true;
}

void FuzzOutEnv::clear(int32_t to) {
    if (to >= FUZZ_STACK_CELLS) to = FUZZ_STACK_CELLS - 1;
    for (int32_t i = to; i > 1; --i) valRelease(ws, &stack[i]);
    std::memset(&stack[2], 0, sizeof stack - 2 * sizeof stack[0]);
    top = 1;
}
