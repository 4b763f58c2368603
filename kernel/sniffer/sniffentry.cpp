// The sniffer's entry points: value cells turned into texts and tables, the sniffer's results into
// plain records. Not the sniffer itself (csvsniffer.cpp, columndetect.cpp).
#include "sniffer/sniffentry.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "values/blockalloc.h"
#include "values/valuecell.h"
#include "hashpool/hashtables.h"
#include "sniffer/columndetect.h"
#include "sniffer/dateformats.h"

namespace {

// The elements of a string or string array in storage order; false for any other value, or for
// an element table that points outside the block.
bool cellTexts(const ValueCell* cell, std::vector<std::string>* out) {
    // A false return from inside the loop leaves the elements read so far in the list; both
    // callers then discard it.
    out->clear();
    if (!cell || !cell->data) return false;
    if (valType(cell) == VT_STRING) {
        // A string's cols includes the closing NUL, so cols 6 means 5 characters.
        const int64_t n = cell->cols > 0 ? cell->cols - 1 : 0;
        // size counts 8-byte words. A length beyond the block yields an empty text here, whereas a
        // bad array entry fails the whole call.
        const uint64_t bytes = cell->size * 8;
        out->emplace_back(static_cast<const char*>(cell->data), size_t(uint64_t(n) <= bytes ? n : 0));
        return true;
    }
    if (valType(cell) != VT_STRARRAY || cell->rows < 0 || cell->cols < 0) return false;
    const uint64_t n = uint64_t(cell->rows) * uint64_t(cell->cols);
    const uint64_t table = n * STRARRAY_ENTRY_BYTES, bytes = cell->size * 8;
    if (table > bytes) return false;
    const StrArrayEntry* entries = valStrArrayEntries(cell);
    const char* chars = valStrArrayChars(cell);
    out->reserve(n);
    for (uint64_t k = 0; k < n; ++k) {
        const StrArrayEntry& e = entries[k];
        // Testing the offset first keeps the subtraction from wrapping, and no sum is formed that
        // could overflow. With 32 bytes of characters, offset 24 leaves 8, so length 9 is refused.
        if (e.offset > bytes - table || e.length > bytes - table - e.offset) return false;
        // Entry lengths include the NUL as well; length 0 is taken as empty instead of wrapping
        // below zero.
        out->emplace_back(chars + e.offset, e.length ? e.length - 1 : 0);
    }
    return true;
}

// Both pointers are null, so this record can go through freeSniffDataResult like a filled one.
SniffDataResult zeroRecord() { return SniffDataResult{0, 0, 0, 0, 0, 0, nullptr, nullptr}; }

} // namespace

extern "C" {

CSVDialect sniffDialectOfText(const char* text) {
    if (!text) return CSVDialect{};
    // Copying the text can throw for lack of memory, and the built-ins calling this have no
    // handler of their own.
    try {
        const CSVSniffer sniffer;
        return sniffer.sniffText(std::string(text));
    } catch (...) {
        return CSVDialect{};
    }
}

CSVDialect sniffDialectOfFile(const char* path, int32_t lines) {
    if (!path) return CSVDialect{};
    try {
        const CSVSniffer sniffer;
        return sniffer.sniffFile(std::string(path), lines);
    } catch (...) {
        return CSVDialect{};
    }
}

int32_t guessDateFormatOfValue(const ValueCell* cell, char** out) {
    try {
        std::vector<std::string> values;
        if (!cellTexts(cell, &values)) return -1;
        // No format found gives an empty string and so a return of 1, which callers can tell from
        // the -1 of a failure.
        const std::string f = guessDateFormat(values, DATE_FORMAT_SHARE);
        const size_t n = f.size() + 1;
        // "%Y-%m-%d" needs 9 bytes with its NUL and gets two words, 16 bytes.
        const size_t padded = valWordsFor(n) * 8;
        auto* buf = static_cast<char*>(valBlockAlloc(padded));
        if (!buf) return -1;
        // Supplies the closing NUL, which the copy below leaves out, and clears the padding.
        std::memset(buf, 0, padded);
        std::memcpy(buf, f.data(), f.size());
        *out = buf;
        return int32_t(n);
    } catch (...) {
        return -1;
    }
}

SniffDataResult sniffColumnsOfValue(const ValueCell* cell, const char* missingText, double tolerance) {
    if (!cell || !cell->data || valIsEmpty(cell)) return zeroRecord();
    // Declared outside the try so that the catch can free whatever was already attached to it.
    SniffDataResult r = zeroRecord();
    try {
        std::vector<std::string> texts;
        if (!cellTexts(cell, &texts) || texts.empty()) return zeroRecord();
        const size_t rows = valType(cell) == VT_STRARRAY ? size_t(cell->rows) : 1;
        // texts is not empty, so rows is at least 1. Storage runs row by row: 6 texts in 2 rows
        // give 3 columns, and row 1 takes texts 3 to 5.
        const size_t cols = texts.size() / rows;
        SniffTable table(rows);
        for (size_t i = 0; i < rows; ++i)
            table[i].assign(std::make_move_iterator(texts.begin() + i * cols),
                            std::make_move_iterator(texts.begin() + (i + 1) * cols));
        const ImportHeaderColumnInfo info = analyzeColumns(table, missingText ? missingText : "", tolerance);
        r.importKind = info.importKind();
        r.hasHeader = info.hasHeader() ? 1 : 0;
        r.headerRow = info.headerRow();
        r.startRow = info.startRow();
        r.endRow = info.endRow();
        r.columnCount = info.columnCount();
        const std::vector<int32_t> types = info.columnTypes();
        if (!types.empty()) {
            // Taken from malloc because freeSniffDataResult hands it to std::free.
            r.columnTypes = static_cast<int32_t*>(std::malloc(types.size() * sizeof(int32_t)));
            if (!r.columnTypes) throw std::bad_alloc();
            std::memcpy(r.columnTypes, types.data(), types.size() * sizeof(int32_t));
        }
        for (int32_t c : info.columnsOfType(COLTYPE_DATE)) {
            // The map is created at the first Date column, so it stays null when there is none.
            if (!r.dateFormats && !(r.dateFormats = tbbIntStrHashCreate())) throw std::bad_alloc();
            // Column 0 is stored under key 1; a nonzero return counts as a failed insert and drops
            // the whole record.
            if (tbbIntStrHashInsert(r.dateFormats, c + 1, info.dateFormat(c).c_str())) throw std::bad_alloc();
        }
        return r;
    } catch (...) {
        freeSniffDataResult(&r);
        return zeroRecord();
    }
}

// Call it once per record: the pointers are not reset, so a second call would free them again.
// Null members are accepted.
void freeSniffDataResult(SniffDataResult* result) {
    if (!result) return;
    std::free(result->columnTypes);
    if (result->dateFormats) tbbIntStrHashFree(result->dateFormats);
}

} // extern "C"
