// Data-set layouts: header records, offsets, element conversions and byte reversal.
#include "files/datasets/datasetformat.h"

#include <cmath>
#include <cstring>

#include "base/errortable.h"
#include "values/valuecell.h"
#include "files/io/probe.h"

namespace {

// Top 16 bits of a double, sign cleared: above 0x7FF0 is the missing value or a NaN.
bool isMissingLike(double x) {
    uint64_t b;
    std::memcpy(&b, &x, 8);
    return ((b >> 48) & 0x7FFF) > 0x7FF0;
}

void reverse(uint8_t* p, int32_t s) {
    for (int32_t i = 0, j = s - 1; i < j; ++i, --j) {
        uint8_t t = p[i];
        p[i] = p[j];
        p[j] = t;
    }
}

// A character element as read from a file of the other order: whether it holds a NaN of that order.
bool foreignNan(const uint8_t* p, int32_t s) {
    if ((p[0] & 0x7F) != 0x7F) return false;
    return s == 8 ? p[1] > 0xF0 : p[1] > 0x80;
}

// A native character element about to be written: whether it is a NaN (or the int16 missing code).
bool nativeNan(const uint8_t* p, int32_t s) {
    if (s == 8) {
        double d;
        std::memcpy(&d, p, 8);
        return isMissingLike(d);
    }
    if (s == 4) {
        uint32_t w;
        std::memcpy(&w, p, 4);
        return (w & 0x7FFFFFFFu) > 0x7F800000u;
    }
    int16_t v;
    std::memcpy(&v, p, 2);
    return v == DATASET_INT16_MISSING;
}

int32_t swapRows(void* rows, uint64_t nrows, uint64_t cols, int32_t s, const uint8_t* types, bool complex,
                 bool forWrite) {
    if (complex && !types) return ERR_NO_TYPE_VECTOR_GFBLOCK;
    auto* p = static_cast<uint8_t*>(rows);
    const int32_t parts = complex ? 2 : 1;
    for (uint64_t r = 0; r < nrows; ++r) {
        for (uint64_t c = 0; c < cols; ++c, p += s * parts) {
            bool doSwap = true;
            if (types && types[c] == 0) {
                if (forWrite) doSwap = nativeNan(p, s);
                else doSwap = s != 2 && foreignNan(p, s);
            }
            if (!doSwap) continue;
            for (int32_t k = 0; k < parts; ++k) reverse(p + k * s, s);
        }
    }
    return 0;
}

} // namespace

bool datasetDataOffset(uint64_t cols, uint32_t width, uint32_t* offset) {
    if (cols > (uint64_t(1) << 32)) return false;
    uint64_t off = DATASET_HEADER_SIZE + cols * (uint64_t(width) + 1);
    off = (off + 7) & ~uint64_t(7);
    if (off > 0xFFFFFFFFu) return false;
    *offset = uint32_t(off);
    return true;
}

bool datasetRowSize(uint64_t cols, int32_t elementSize, bool complex, uint64_t* size) {
    if (elementSize != 2 && elementSize != 4 && elementSize != 8) return false;
    const uint64_t per = uint64_t(elementSize) * (complex ? 2 : 1);
    if (cols > UINT64_MAX / per) return false;
    *size = cols * per;
    return true;
}

void datasetHeaderV96Fill(DatasetHeaderV96* h, uint32_t cols, int32_t elementSize, bool complex) {
    std::memset(h, 0, sizeof *h);
    byteOrderProbeFill(h->probe, DATASET_V96_MAGIC, 1);
    h->one40 = 1;
    h->typeCode = elementSize == 2 ? DATASET_TYPE_INT16 : elementSize == 4 ? DATASET_TYPE_FLOAT : DATASET_TYPE_DOUBLE;
    h->elementSize = uint32_t(elementSize);
    h->complexFlag = complex ? 1 : 0;
    h->writer = DATASET_WRITER_CREATE;
    h->two60 = 2;
    h->one64 = 1;
    uint32_t off = 0;
    datasetDataOffset(cols, DATASET_V96_NAME_WIDTH, &off);
    h->dataOffset = off;
    h->cols = cols;
}

void datasetHeaderV92Fill(DatasetHeaderV92* h, uint32_t cols, int32_t elementSize, bool complex) {
    std::memset(h, 0, sizeof *h);
    h->magic = DATASET_V92_MAGIC;
    h->three8 = 3;
    h->one12 = 1;
    h->one16 = 1;
    h->cols = int32_t(cols);
    h->complexFlag = complex ? 1 : 0;
    h->elementSize = uint32_t(elementSize);
    uint32_t off = 0;
    datasetDataOffset(cols, DATASET_V92_NAME_WIDTH, &off);
    h->dataOffset = off;
}

uint8_t datasetNameIsNumeric(const char* name) {
    for (int32_t i = 0; i < 8 && name[i]; ++i) {
        const char ch = name[i];
        if (ch >= 'a' && ch <= 'z') return 0;
        if (ch >= 'A' && ch <= 'Z') return 1;
    }
    return 1;
}

uint8_t datasetV89ColumnType(const char* name8) {
    for (int32_t i = 0; i < 8 && name8[i]; ++i) {
        const auto b = uint8_t(name8[i]);
        if (b >= 0x61 && b <= 0x7F) return 0;
    }
    return 1;
}

int16_t datasetDoubleToInt16(double x) {
    if (isMissingLike(x)) return DATASET_INT16_MISSING;
    const double f = std::floor(x + 0.5);
    const int32_t v = (f >= -2147483648.0 && f <= 2147483647.0) ? int32_t(f) : 0;
    return int16_t(uint16_t(uint32_t(v) & 0xFFFFu));
}

uint32_t datasetDoubleToFloatBits(double x) {
    if (isMissingLike(x)) return DATASET_FLOAT_MISSING;
    const float f = float(x);
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

void datasetDoublesToStored(const double* x, uint64_t n, int32_t elementSize, void* out) {
    if (elementSize == 2) {
        auto* o = static_cast<int16_t*>(out);
        for (uint64_t i = 0; i < n; ++i) o[i] = datasetDoubleToInt16(x[i]);
    } else if (elementSize == 4) {
        auto* o = static_cast<uint32_t*>(out);
        for (uint64_t i = 0; i < n; ++i) o[i] = datasetDoubleToFloatBits(x[i]);
    } else {
        std::memmove(out, x, n * 8);
    }
}

double datasetStoredToDouble(const void* element, int32_t elementSize) {
    if (elementSize == 2) {
        int16_t v;
        std::memcpy(&v, element, 2);
        return double(v);
    }
    if (elementSize == 4) {
        float f;
        std::memcpy(&f, element, 4);
        return std::isnan(f) ? missingValue() : double(f);
    }
    double d;
    std::memcpy(&d, element, 8);
    return d;
}

void datasetStoredToDoublesInPlace(double* buf, uint64_t n, int32_t elementSize, uint64_t offset) {
    if (elementSize == 8) {
        if (offset) std::memmove(buf, reinterpret_cast<uint8_t*>(buf) + offset, n * 8);
        return;
    }
    const uint8_t* src = reinterpret_cast<const uint8_t*>(buf) + offset;
    for (uint64_t i = 0; i < n; ++i) {
        const double d = datasetStoredToDouble(src + i * uint64_t(elementSize), elementSize); // read before the write
        buf[i] = d;
    }
}

int32_t datasetSwapAfterRead(void* rows, uint64_t nrows, uint64_t cols, int32_t elementSize, const uint8_t* types,
                             bool complex) {
    return swapRows(rows, nrows, cols, elementSize, types, complex, false);
}

int32_t datasetSwapForWrite(void* rows, uint64_t nrows, uint64_t cols, int32_t elementSize, const uint8_t* types,
                            bool complex) {
    return swapRows(rows, nrows, cols, elementSize, types, complex, true);
}
