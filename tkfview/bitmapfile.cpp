// Device-independent bitmaps in memory and on disk; all fields little-endian.
// Not compression: the viewer writes uncompressed rows only.
#include "bitmapfile.h"

#include "atomicfile.h"

namespace {

// Builds packed bitmaps in one byte vector and writes them to disk, storing numbers byte by byte
// so the result does not depend on the machine's byte order or alignment. DibAllocate lays out
// header, table and rows, and WriteDibFile puts a file header in front. Allocation and pixel
// offset both take the table's size from DibColorTableSize, which keeps them in agreement.
uint32_t get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }

// Offsets inside the info header.
constexpr size_t BI_WIDTH = 4, BI_HEIGHT = 8, BI_PLANES = 12, BI_BIT_COUNT = 14, BI_SIZE_IMAGE = 20, BI_CLR_USED = 32;

} // namespace

int DibBitCount(int planeBits) {
    if (planeBits < 2) return 1;
    if (planeBits < 5) return 4;
    if (planeBits <= 8) return 8;
    return 24;
}

// Rounds up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, which gives 3 words or 12
// bytes, the last 3 of them padding.
size_t DibRowBytes(int bitCount, int32_t width) { return (size_t(bitCount) * size_t(width) + 31) / 32 * 4; }

size_t DibColorTableSize(const uint8_t* dib, size_t size) {
    if (size < 4) return 0;
    uint32_t header = get32(dib);
    if (header == DIB_CORE_HEADER_SIZE) {
        if (size < DIB_CORE_HEADER_SIZE) return 0;
        int bits = get16(dib + 10);
        return bits <= 8 ? (size_t(1) << bits) * 3 : 0;
    }
    if (size < DIB_INFO_HEADER_SIZE) return 0;
    // A count in the header overrides the full table that the bit depth implies.
    uint32_t used = get32(dib + BI_CLR_USED);
    if (used) return size_t(used) * 4;
    switch (get16(dib + BI_BIT_COUNT)) {
    case 1: return 2 * 4;
    case 4: return 16 * 4;
    case 8: return 256 * 4;
    default: return 0;
    }
}

DibBuffer DibAllocate(int32_t width, int32_t height, int bitCount, const std::vector<uint32_t>& table) {
    size_t image = DibRowBytes(bitCount, width) * size_t(height);
    DibBuffer dib;
    dib.bytes.assign(DIB_INFO_HEADER_SIZE, 0);
    uint8_t* h = dib.bytes.data();
    put32(h, DIB_INFO_HEADER_SIZE);
    put32(h + BI_WIDTH, uint32_t(width));
    put32(h + BI_HEIGHT, uint32_t(height));
    put16(h + BI_PLANES, 1);
    put16(h + BI_BIT_COUNT, uint16_t(bitCount));
    put32(h + BI_SIZE_IMAGE, uint32_t(image));
    // The bit count must be in the header by now, because the size is read from there. The used
    // count is still 0, so 8 bits gives the full 1024 bytes.
    size_t tableBytes = DibColorTableSize(h, DIB_INFO_HEADER_SIZE);
    dib.bytes.resize(DIB_INFO_HEADER_SIZE + tableBytes + image, 0);
    // Starts from bytes.data() again because the resize may have moved the block and left h stale.
    // Surplus entries are dropped and absent ones stay zero.
    for (size_t i = 0; i < table.size() && 4 * i < tableBytes; ++i)
        put32(dib.bytes.data() + DIB_INFO_HEADER_SIZE + 4 * i, table[i]);
    return dib;
}

size_t DibPixelOffset(const DibBuffer& dib) {
    if (dib.bytes.size() < 4) return 0;
    return get32(dib.bytes.data()) + DibColorTableSize(dib.bytes.data(), dib.bytes.size());
}

bool WriteDibFile(const std::string& path, const DibBuffer& dib) {
    if (dib.bytes.size() < DIB_CORE_HEADER_SIZE) return false;
    uint8_t header[DIB_FILE_HEADER_SIZE] = {'B', 'M'};
    put32(header + 2, uint32_t(dib.bytes.size() + DIB_FILE_HEADER_SIZE));
    put32(header + 10, uint32_t(DIB_FILE_HEADER_SIZE + DibPixelOffset(dib)));
    AtomicFile file(path);
    FILE* f = file.create();
    if (!f) return false;
    // The write results need no test here: commit checks the stream's error flag and the close
    // before it renames.
    std::fwrite(header, 1, sizeof header, f);
    std::fwrite(dib.bytes.data(), 1, dib.bytes.size(), f);
    return file.commit();
}
