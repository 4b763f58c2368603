// Fuzz target: JSON parsing with key paths, and regular-expression patterns and replacements.
// Input: a selector byte; JSON: a mode byte, a key up to a newline, then the JSON text; regular
// expressions: the pattern and the replacement up to newlines, then the text.
// Not the HTTP built-ins, which reach the network.
#include <cstdint>
#include <string>
#include <vector>

#include "extdata/exthandlers.h"
#include "extdata/jsonparse.h"
#include "fuzzinput.h"
#include "outenv.h"

namespace {

using Handler = int32_t (*)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t);

int32_t call(FuzzOutEnv& e, Handler h) {
    int32_t r = h(e.ws, e.st, e.stack, &e.freed, e.frame, e.top);
    return r >= 0 ? r : e.frame->top;
}

bool pushText(FuzzOutEnv& e, const std::string& s) {
    ValueCell c{};
    return valSetStringDup(&c, s.c_str()) && e.push(c);
}

void fuzzJson(FuzzOutEnv& e, FuzzInput& in) {
    JsonReadMode how;
    how.mode = int32_t(in.byte() % 4) - 1;
    std::vector<std::string> keys;
    const std::string key = in.text('\n');
    if (!key.empty()) keys.push_back(key);
    const std::string text = in.text('\0');
    ValueCell result{};
    jsonExtractKeys(text, keys, how, e.ws, &result);
    valRelease(e.ws, &result);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    FuzzOutEnv e;
    const uint8_t which = in.byte() % 3;
    if (which == 0) {
        fuzzJson(e, in);
        return 0;
    }
    const std::string pattern = in.text('\n');
    const std::string replacement = in.text('\n');
    const std::string text = in.text('\0');
    int32_t top = e.top;
    if (which == 1) {
        if (pushText(e, pattern) && pushText(e, text)) top = call(e, intr___regex_match);
        else top = e.top;
    } else {
        if (pushText(e, text) && pushText(e, pattern) && pushText(e, replacement)) top = call(e, intr___regex_replace);
        else top = e.top;
    }
    e.clear(top);
    return 0;
}
