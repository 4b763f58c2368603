// The fuzz input reader and the value cells it builds.
#include "fuzzinput.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <unistd.h>

namespace {

constexpr int64_t MAX_SIDE = 4;        // rows and columns of a fuzzed matrix
constexpr size_t MAX_ELEMENT_TEXT = 40; // bytes of one fuzzed string-array element

const double SPECIALS[] = {
    0.0,
    -0.0,
    1.0,
    -1.0,
    0.5,
    123.456,
    1e300,
    -1e-300,
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(),
    std::bit_cast<double>(0x7fffffff00000000ull), // the missing value
    std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::max(),
    1099511627776.0, // 2^40
    9007199254740993.0,
};
constexpr uint8_t SPECIAL_COUNT = sizeof SPECIALS / sizeof SPECIALS[0];

} // namespace

uint8_t FuzzInput::byte() { return p < end ? *p++ : 0; }

uint32_t FuzzInput::word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= uint32_t(byte()) << (8 * i);
    return w;
}

double FuzzInput::number() {
    uint8_t b = byte();
    if (b < SPECIAL_COUNT) return SPECIALS[b];
    if (b < 2 * SPECIAL_COUNT) return double(int32_t(b) - 3 * SPECIAL_COUNT / 2); // small integers
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t(byte()) << (8 * i);
    return std::bit_cast<double>(bits);
}

std::string FuzzInput::text(char stop) {
    std::string s;
    while (p < end) {
        char c = char(*p++);
        if (c == stop) break;
        if (c == '\0') continue;
        s += c;
    }
    return s;
}

std::string FuzzInput::shortText(size_t most) {
    size_t n = byte() % (most + 1);
    std::string s;
    while (n-- > 0 && p < end) {
        char c = char(*p++);
        if (c) s += c;
    }
    return s;
}

bool fuzzMakeValue(FuzzInput& in, ValueCell* c) {
    std::memset(c, 0, sizeof *c);
    uint8_t kind = in.byte() % 6;
    if (kind == 0) {
        valSetScalar(c, in.number());
        return true;
    }
    if (kind == 5) return valSetEmptyMatrix(c) == 0;
    uint8_t shape = in.byte();
    int64_t rows = 1 + shape % MAX_SIDE, cols = 1 + (shape / MAX_SIDE) % MAX_SIDE;
    size_t n = size_t(rows * cols);
    if (kind == 1 || kind == 2) {
        bool complex = kind == 2;
        double* d = static_cast<double*>(std::malloc(8 * n * (complex ? 2 : 1)));
        if (!d) return false;
        for (size_t i = 0; i < n * (complex ? 2 : 1); ++i) d[i] = in.number();
        valSetMatrix(c, d, rows, cols);
        if (complex) {
            c->flags |= VF_COMPLEX;
            c->size = 2 * n;
        }
        return true;
    }
    if (kind == 3) return valSetStringDup(c, in.shortText(255).c_str()) != 0;
    std::vector<std::string> texts(n);
    std::vector<const char*> ptrs(n);
    for (size_t i = 0; i < n; ++i) {
        texts[i] = in.shortText(MAX_ELEMENT_TEXT);
        ptrs[i] = texts[i].c_str();
    }
    return valSetStringArray(c, rows, cols, ptrs.data()) == 0;
}

const std::string& fuzzFilePath(const char* tag) {
    static const std::string path = [tag] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/orvex-fuzz-" + tag + "-" + std::to_string(getpid());
    }();
    static const bool removed = [] { return std::atexit([] { std::remove(path.c_str()); }) == 0; }();
    (void)removed;
    return path;
}
