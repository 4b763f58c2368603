// Fixture of the output tests.
#include "outtest_env.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "values/valuecell.h"

namespace {
// Sets up the workspace, run state and value stack that the output tests work on, and takes them
// down again. The constructor fills in the print defaults and points the thread's output slots at
// the two capture strings; tests then push cells, call a handler and read the strings. The
// destructor releases the cells still on the stack before it restores the slots.
constexpr uint32_t PF_MATRIX_DEFAULT = 2u | (1u << 7) | (1u << 10) | (1u << 14) | (16u << 16) | (8u << 24);
constexpr uint32_t PF_STRING_DEFAULT = 2u | (1u << 6) | (1u << 7) | (1u << 10) | (16u << 16) | (16u << 24);
} // namespace

std::string cellString(const ValueCell& c) {
    if (valType(&c) != VT_STRING || !c.data) return "<not a string>";
    return std::string(static_cast<const char*>(c.data));
}

std::string strArrayElement(ValueCell& c, uint64_t i) {
    const char* s = valStringElement(&c, i);
    return s ? s : "<none>";
}

double charElement(const char* s) {
    char b[8] = {};
    // At most eight bytes are copied, without a terminator; shorter text leaves the remaining
    // bytes zero.
    std::memcpy(b, s, strnlen(s, 8));
    double d;
    std::memcpy(&d, b, 8);
    return d;
}

bool setCommaLocale(int category) {
#ifdef ORVEX_TEST_LOCALES
    setenv("LOCPATH", ORVEX_TEST_LOCALES, 1);
#endif
    for (const char* n : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
        if (!std::setlocale(category, n)) continue;
        char b[16];
        std::snprintf(b, sizeof b, "%.1f", 2.5);
        // Finding the locale is not enough: 2.5 must really print as "2,5", otherwise the category
        // goes back to "C" and the next name is tried.
        if (b[1] == ',') return true;
        std::setlocale(category, "C");
    }
    return false;
}

OutputFixture::OutputFixture() {
    wsHolder = std::make_unique<Workspace>();
    stHolder = std::make_unique<ExecState>();
    ws = wsHolder.get();
    st = stHolder.get();
    std::strcpy(ws->missingPrint, ".");
    ws->complexChar = 'i';
    ws->signedZeros = 1;
    ws->screenOn = 1;
    ws->lpWidth = 80;
    ws->printFormat[0] = PF_MATRIX_DEFAULT;
    ws->printFormat[1] = PF_STRING_DEFAULT;
    ws->printFormat[2] = PF_STRING_DEFAULT;
    st->ws = ws;
    st->outputWidth = 256;
    st->frame = &st->frames[0];
    frame = st->frame;
    frame->top = 1;
    std::memset(stack, 0, sizeof stack);
    stack[0].size = 1; // base index of the stack
    top = 1;
    out.clear();
    err.clear();
    // The slots must be copied before the hooks below replace them, since the destructor puts this
    // copy back.
    saved = engThreadSlots();
    engThreadSlots().programOutput = onOut;
    engThreadSlots().errorOutput = onErr;
    engThreadSlots().formattedError = nullptr;
}

OutputFixture::~OutputFixture() {
    clearStack();
    engThreadSlots() = saved;
}

int32_t OutputFixture::push(const ValueCell& c) {
    stack[++top] = c;
    return top;
}

void OutputFixture::clearStack() {
    // Index 1 is the frame base, and push raises top before storing, so pushed cells start at
    // index 2.
    for (int32_t i = top; i > 1; --i) valRelease(ws, &stack[i]);
    top = 1;
}
