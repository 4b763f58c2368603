// Fuzz target: the print engine under arbitrary format settings.
// Input: the three print_format words, a format statement's two option words with its width
// and precision, a print instruction's two option words, then the values to print.
#include <cstdint>

#include "fuzzinput.h"
#include "output/printengine.h"
#include "output/printformat.h"
#include "outenv.h"

namespace {
constexpr int32_t MAX_PRINT_VALUES = 4;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    FuzzOutEnv e;
    for (int32_t k = 0; k < 3; ++k) e.ws->printFormat[k] = in.word();

    // format: option words from the code, width and precision from the stack when asked for.
    uint32_t formatCode[2] = {in.word(), in.word()};
    const double width = in.number(), prec = in.number();
    if (formatCode[0] & PO_WIDTH_PREC) {
        ValueCell c{};
        valSetScalar(&c, width);
        e.push(c);
        valSetScalar(&c, prec);
        e.push(c);
    }
    const uint32_t* pc = formatCode;
    int32_t top = stmt_format(e.ws, e.st, e.stack, &e.freed, e.frame, e.top, &pc);
    e.clear(top >= 0 ? top : e.frame->top);

    uint32_t printCode[2] = {in.word(), in.word()};
    const int32_t route = (in.byte() & 1) ? PRINT_ROUTE_PRINTER : PRINT_ROUTE_SCREEN;
    int32_t n = 1 + in.byte() % MAX_PRINT_VALUES;
    for (int32_t k = 0; k < n; ++k) {
        ValueCell c{};
        if (fuzzMakeValue(in, &c)) e.push(c);
    }
    pc = printCode;
    top = printValues(e.ws, e.st, e.stack, &e.freed, e.frame, &pc, e.top, route);
    e.clear(top >= 0 ? top : e.frame->top);
    return 0;
}
