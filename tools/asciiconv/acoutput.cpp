// asciiconv's output elements and row blocks: missing codes, the conversions to 2-, 4- and
// 8-byte elements and block writes. Not the readers that fill the rows.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <cstring>
#include <new>

#include "asciiconv.h"

namespace {
constexpr uint64_t AC_MISSING_BITS = 0x7FFFFFFF00000000ull;
constexpr uint32_t AC_NAN_HIGH16 = 0x7FF0;

bool acInt16Fits(double x) { return x >= -32768.0 && x <= 32767.0; }

// Toward zero as a 32-bit integer, the low 16 bits kept (0 where no 32-bit integer exists).
int16_t acTruncToInt16(double x) {
    const double t = std::trunc(x);
    // The range is tested first because converting a double outside it to int32_t is undefined.
    const int32_t v = (t >= -2147483648.0 && t <= 2147483647.0) ? int32_t(t) : 0;
    // 70000.7 becomes 70000, and its low 16 bits give 4464.
    return int16_t(uint16_t(uint32_t(v) & 0xFFFFu));
}
} // namespace

// The sign bit is masked off, and the high 16 bits must exceed those of infinity: 0x7FFF and
// 0xFFF8 count as missing, 0x7FF0 does not.
bool acIsMissingBits(uint64_t bits) { return ((bits >> 48) & 0x7FFFu) > AC_NAN_HIGH16; }
uint64_t acMissingBits() { return AC_MISSING_BITS; }

void acStoreElement(AcRun& r, uint64_t bits, void* dest, bool truncate) {
    const int32_t size = r.s->outType;
    // The bits are copied without passing through a double, so text and missing codes arrive
    // unchanged.
    if (size == 8) {
        std::memcpy(dest, &bits, 8);
        return;
    }
    double x;
    std::memcpy(&x, &bits, 8);
    const bool missing = acIsMissingBits(bits);
    if (size == 4) {
        const uint32_t w = missing ? DATASET_FLOAT_MISSING : datasetDoubleToFloatBits(x);
        std::memcpy(dest, &w, 4);
        return;
    }
    int16_t v = DATASET_INT16_MISSING;
    if (!missing) {
        // Finds the whole number for the range check alone: 32767.6 counts as out of range when
        // rounded to 32768, but not when truncated to 32767. An out-of-range value is counted and
        // still stored.
        const double kept = truncate ? std::trunc(x) : std::floor(x + 0.5);
        if (!acInt16Fits(kept)) ++r.int16OutOfRange;
        v = truncate ? acTruncToInt16(x) : datasetDoubleToInt16(x);
    }
    std::memcpy(dest, &v, 2);
}

bool acBlockInit(AcBlock& b, size_t rowSize) {
    if (rowSize == 0 || rowSize > AC_BLOCK) return false;
    b.rowSize = rowSize;
    // Starts with as many rows as fit in AC_BLOCK and gives up one row at a time until the memory
    // is granted. It fails only when not even one row can be had.
    for (b.rowsMax = AC_BLOCK / rowSize; b.rowsMax > 0; --b.rowsMax) {
        try {
            b.bytes.assign(b.rowsMax * rowSize, 0);
            return true;
        } catch (const std::bad_alloc&) {
        }
    }
    return false;
}

// Does not count the row: the caller raises rowsHeld once it is filled. The bytes are cleared
// because flushed blocks are reused and short text leaves the end of its element untouched.
uint8_t* AcBlock::nextRow() {
    uint8_t* row = bytes.data() + rowsHeld * rowSize;
    std::memset(row, 0, rowSize);
    return row;
}

bool AcBlock::flush(AcRun& r) {
    if (rowsHeld == 0) return true;
    const size_t n = rowsHeld * rowSize;
    // Reset before the write, so rows that failed are not written again by a later flush. r.rows
    // grows only after the write and the fflush succeeded.
    rowsHeld = 0;
    if (std::fwrite(bytes.data(), 1, n, r.out) != n || std::fflush(r.out) != 0) return false;
    r.rows += n / rowSize;
    return true;
}

void acDumpBytes(const uint8_t* p, size_t n) {
    std::printf("   Hex:    ");
    for (size_t i = 0; i < n; ++i) std::printf("%02x ", p[i]);
    std::printf("\n   ASCII: \"");
    for (size_t i = 0; i < n; ++i) std::putchar(p[i] >= 32 && p[i] <= 126 ? p[i] : 4);
    std::printf("\"\n");
}

// Relies on a byte that is no digit, such as the NUL, to stop the scan. "-.5e3x" gives 5, and "."
// gives 0 because a digit is required.
size_t acNumberLength(const char* p) {
    auto digit = [&](size_t i) { return std::isdigit(static_cast<unsigned char>(p[i])) != 0; };
    size_t i = (*p == '+' || *p == '-') ? 1 : 0, digits = 0;
    for (; digit(i); ++i) ++digits;
    if (p[i] == '.')
        for (++i; digit(i); ++i) ++digits;
    if (digits == 0) return 0;
    if (p[i] == 'e' || p[i] == 'E') {
        size_t j = i + 1;
        if (p[j] == '+' || p[j] == '-') ++j;
        // An exponent counts only with a digit in it: "1e+" gives 1 and leaves "e+" unread.
        if (digit(j)) {
            while (digit(j)) ++j;
            i = j;
        }
    }
    return i;
}

double acNumberValue(const char* p, size_t n) {
    double x = 0;
    // std::from_chars does not accept a leading plus sign.
    const size_t skip = *p == '+' ? 1 : 0;
    if (std::from_chars(p + skip, p + n, x).ec == std::errc::result_out_of_range)
        x = std::strtod(std::string(p, n).c_str(), nullptr); // overflow to infinity, underflow to 0
    return x;
}
