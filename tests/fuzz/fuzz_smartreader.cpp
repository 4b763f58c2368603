// Fuzz target: the smart reader over arbitrary text and token ranges.
// Input: the text up to a NUL byte, then ranges of four small signed numbers each (lines and columns, also
// reversed, negative or past the end). Checks that the masked text keeps the raw text's lines.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzzinput.h"
#include "codeedit/smartreader.h"

namespace {

constexpr int RangeLimit = 32;

int64_t fuzzCoordinate(FuzzInput& in) { return int64_t(int8_t(in.byte())); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const std::string text = in.text('\0');
    std::vector<SmartReaderRange> ranges;
    while (!in.empty() && ranges.size() < RangeLimit)
        ranges.push_back({fuzzCoordinate(in), fuzzCoordinate(in), fuzzCoordinate(in), fuzzCoordinate(in)});
    static SmartReader reader; // reused from text to text, as the search worker does
    const QByteArray bytes(text.data(), int(text.size()));
    reader.setTextMasked(bytes, 0, ranges);
    if (reader.lines().size() != bytes.count('\n') + 1) abort();
    QString line;
    int read = 0;
    while (reader.readLine(line) >= 0) ++read;
    if (read != reader.lines().size() || reader.lineText(read - 1).size() < 0) abort();
    return 0;
}
