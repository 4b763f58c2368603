// Fuzz target: sprintf, ftos and ftostrc on arbitrary formats and values.
// Input: a selector byte, the format text up to a newline (ftostrc: tab-separated formats make
// a format row), then the values the fuzz reader builds.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzzinput.h"
#include "output/outhandlers.h"
#include "outenv.h"

namespace {

constexpr int32_t MAX_SPRINTF_ITEMS = 4;

using Handler = int32_t (*)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t);

int32_t call(FuzzOutEnv& e, Handler h) {
    int32_t r = h(e.ws, e.st, e.stack, &e.freed, e.frame, e.top);
    return r >= 0 ? r : e.frame->top;
}

void pushText(FuzzOutEnv& e, const std::string& s) {
    ValueCell c{};
    if (valSetStringDup(&c, s.c_str())) e.push(c);
}

void pushValue(FuzzOutEnv& e, FuzzInput& in) {
    ValueCell c{};
    if (fuzzMakeValue(in, &c)) e.push(c);
}

void pushFormatRow(FuzzOutEnv& e, const std::string& text) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        size_t tab = text.find('\t', from);
        parts.push_back(text.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos) break;
        from = tab + 1;
    }
    if (parts.size() == 1) return pushText(e, parts[0]);
    std::vector<const char*> ptrs;
    for (const std::string& s : parts) ptrs.push_back(s.c_str());
    ValueCell c{};
    if (valSetStringArray(&c, 1, int64_t(ptrs.size()), ptrs.data()) == 0) e.push(c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    FuzzOutEnv e;
    const uint8_t which = in.byte() % 3;
    const std::string fmt = in.text('\n');
    int32_t top = e.top;
    if (which == 0) {
        ValueCell m{};
        valMakeMarker(&m, int32_t(OPC_SPRINTF_CODE));
        e.push(m);
        pushText(e, fmt);
        int32_t items = 1 + in.byte() % MAX_SPRINTF_ITEMS;
        for (int32_t k = 0; k < items; ++k) pushValue(e, in);
        top = call(e, intr_sprintf);
    } else if (which == 1) {
        pushValue(e, in); // the number
        pushText(e, fmt);
        pushValue(e, in); // field width
        pushValue(e, in); // precision
        if (e.top == 5) top = call(e, intr_ftos);
        else top = e.top;
    } else {
        pushValue(e, in);
        pushFormatRow(e, fmt);
        if (e.top == 3) top = call(e, intr_ftostrc);
        else top = e.top;
    }
    e.clear(top);
    return 0;
}
