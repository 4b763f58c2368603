// The on-disk layouts of data sets (v96, v92 and the v89 .dat/.dht pair): header records, the data
// offset, element conversions and byte reversal of rows. Not the built-ins over open data sets.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t DATASET_HEADER_SIZE = 128;
constexpr uint32_t DATASET_V96_NAME_WIDTH = 32;
constexpr uint32_t DATASET_V92_NAME_WIDTH = 8;
constexpr uint32_t DATASET_V96_MAGIC = 0xABCDEF02u;
constexpr uint32_t DATASET_V92_MAGIC = 0xEECACACAu;
constexpr uint32_t DATASET_V92_MAGIC_SWAPPED = 0xCACACAEEu;
constexpr uint16_t DATASET_DHT_DADA = 0xDADA;
constexpr uint16_t DATASET_DHT_EEDA = 0xEEDA;
constexpr uint16_t DATASET_DHT_COMPLEX = 4; // flags bit of both .dht forms

constexpr uint32_t DATASET_TYPE_INT16 = 12;
constexpr uint32_t DATASET_TYPE_FLOAT = 1004;
constexpr uint32_t DATASET_TYPE_DOUBLE = 1008;
constexpr uint32_t DATASET_WRITER_CREATE = 2; // header word 56
constexpr uint32_t DATASET_WRITER_CONVERTER = 1; // header word 56 of sets written by asciiconv

constexpr int16_t DATASET_INT16_MISSING = -32768;
constexpr uint32_t DATASET_FLOAT_MISSING = 0x7FFFFFF8u;

struct DatasetHeaderV96 {
    uint8_t probe[40];
    uint32_t one40;
    uint32_t typeCode;     // 44
    uint32_t elementSize;  // 48
    uint32_t complexFlag;  // 52
    uint32_t writer;       // 56
    uint32_t two60;
    uint32_t one64;
    uint32_t zero68;
    uint32_t dataOffset;   // 72
    uint32_t zero76;
    uint32_t rows;         // 80
    uint32_t cols;         // 84
    uint32_t zero88[10];
};
static_assert(sizeof(DatasetHeaderV96) == DATASET_HEADER_SIZE);
static_assert(offsetof(DatasetHeaderV96, elementSize) == 48);
static_assert(offsetof(DatasetHeaderV96, dataOffset) == 72);
static_assert(offsetof(DatasetHeaderV96, rows) == 80);
static_assert(offsetof(DatasetHeaderV96, cols) == 84);

struct DatasetHeaderV92 {
    uint32_t zero0;
    uint32_t magic;        // 4
    uint32_t three8;
    uint32_t one12;
    uint32_t one16;
    int32_t rows;          // 20
    int32_t cols;          // 24
    uint32_t complexFlag;  // 28
    uint32_t elementSize;  // 32
    uint32_t dataOffset;   // 36
    uint32_t zero40[22];
};
static_assert(sizeof(DatasetHeaderV92) == DATASET_HEADER_SIZE);
static_assert(offsetof(DatasetHeaderV92, rows) == 20);
static_assert(offsetof(DatasetHeaderV92, dataOffset) == 36);

constexpr uint32_t DATASET_V96_ROWS_OFFSET = offsetof(DatasetHeaderV96, rows);
constexpr uint32_t DATASET_V92_ROWS_OFFSET = offsetof(DatasetHeaderV92, rows);

// Name width of a layout version (96: 32, else 8).
inline uint32_t datasetNameWidth(int32_t version) {
    return version == 96 ? DATASET_V96_NAME_WIDTH : DATASET_V92_NAME_WIDTH;
}
// 128 + n * (width + 1) rounded up to a multiple of 8; false when that does not fit 32 bits.
bool datasetDataOffset(uint64_t cols, uint32_t width, uint32_t* offset);
// Bytes of one row; false on overflow or a bad element size.
bool datasetRowSize(uint64_t cols, int32_t elementSize, bool complex, uint64_t* size);

// Fills a header for a new data set with zero rows.
void datasetHeaderV96Fill(DatasetHeaderV96* h, uint32_t cols, int32_t elementSize, bool complex);
void datasetHeaderV92Fill(DatasetHeaderV92* h, uint32_t cols, int32_t elementSize, bool complex);

// 0 character, 1 numeric: a lower-case letter before any upper-case one in the first 8 characters.
uint8_t datasetNameIsNumeric(const char* name);
// v89: 0 when a name of 8 bytes holds a byte 0x61..0x7F before its first zero byte, else 1.
uint8_t datasetV89ColumnType(const char* name8);

// n doubles to stored elements of size 2 or 4 (8: copied).
void datasetDoublesToStored(const double* x, uint64_t n, int32_t elementSize, void* out);
// One double to int16 or the float bit pattern, by the element rules.
int16_t datasetDoubleToInt16(double x);
uint32_t datasetDoubleToFloatBits(double x);
// Converts n stored elements at buf + offset (size 2 or 4) to doubles at buf, front to back; the
// stored block lies in the tail of the n doubles so the conversion needs no second buffer.
void datasetStoredToDoublesInPlace(double* buf, uint64_t n, int32_t elementSize, uint64_t offset);
double datasetStoredToDouble(const void* element, int32_t elementSize);

// Byte reversal of rows of a file of the other order. types: one byte per column (0 character),
// or null. Complex rows are pairs. 0, or 442 for complex rows without types.
int32_t datasetSwapAfterRead(void* rows, uint64_t nrows, uint64_t cols, int32_t elementSize, const uint8_t* types,
                             bool complex);
int32_t datasetSwapForWrite(void* rows, uint64_t nrows, uint64_t cols, int32_t elementSize, const uint8_t* types,
                            bool complex);
