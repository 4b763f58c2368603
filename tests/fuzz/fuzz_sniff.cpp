// Fuzz target: the CSV dialect, column-type and date-format sniffer on arbitrary text.
// Input: a selector byte; then the text, sniffed as a text, as a file of a few lines, as the
// values of a string array (one per line) for the date-format guess and the column analysis.
// Not the import dialogs that reuse the sniffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzzinput.h"
#include "sniffer/sniffentry.h"
#include "values/valuecell.h"

namespace {

constexpr size_t SNIFF_VALUES_MAX = 4096; // lines taken as values; more only repeat the shapes

// The text's lines as a column of a string array.
bool linesAsValues(const std::string& text, ValueCell* out) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at <= text.size() && lines.size() < SNIFF_VALUES_MAX) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        lines.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    std::vector<const char*> ptrs;
    for (const std::string& l : lines) ptrs.push_back(l.c_str());
    return valSetStringArray(out, int64_t(ptrs.size()), 1, ptrs.data()) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t which = in.byte();
    const std::string text = in.text('\0');
    switch (which % 3) {
    case 0:
        sniffDialectOfText(text.c_str());
        break;
    case 1: {
        const std::string& path = fuzzFilePath("sniff");
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return 0;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        sniffDialectOfFile(path.c_str(), 1 + (which >> 2) % 8);
        break;
    }
    default: {
        ValueCell values{};
        if (!linesAsValues(text, &values)) return 0;
        char* format = nullptr;
        if (guessDateFormatOfValue(&values, &format) >= 0) std::free(format);
        SniffDataResult r = sniffColumnsOfValue(&values, (which & 4) ? "." : "", (which & 8) ? 0.5 : 0.9);
        freeSniffDataResult(&r);
        std::free(values.data);
        break;
    }
    }
    return 0;
}
