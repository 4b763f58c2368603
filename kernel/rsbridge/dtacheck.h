// Whether a Stata file holds what its header declares, checked before ReadStat reads it (the
// library reads the rows and value labels that a cut file lacks as absent rather than as damage),
// and where the rows of a checked one lie. Not the reading of the file (rsbridge.cpp, dtarows.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where the rows of a whole file of releases 113-115 or 117-119 lie, and their fields.
struct DtaLayout {
    // A field's storage: a string of `bytes` bytes (a value ends at its first zero byte or at the
    // field's end), a long-string reference (117-119), or a number.
    enum Kind : uint8_t { STRING, STRL, INT8, INT16, INT32, FLOAT, DOUBLE };
    struct Field {
        Kind kind;
        uint32_t bytes;
        uint64_t offset; // in the row
    };
    int release = 0;
    bool msf = false; // numbers most significant byte first
    uint64_t rows = 0, rowBytes = 0;
    uint64_t dataAt = 0;              // the file offset of the first row
    uint64_t strlsAt = 0, strlsEnd = 0; // 117-119: the long strings between <strls> and </strls>
    std::vector<Field> fields;        // one a variable, in the file's order
};

// False when the declared rows or a value-label table do not fit in the file (releases 113-115
// and 117-119; other releases are taken as they are). A file that cannot be opened passes: the
// reader then says why.
bool dtaWhole(const std::string& path);
// The layout of a whole file of releases 113-115 and 117-119: false for other releases, a file
// that is not whole, or one that cannot be opened.
bool dtaLayout(const std::string& path, DtaLayout* out);
// The bytes of the value-label name fields of the file's release: 9 before release 110, 33 before
// 118, else 129 (9 where the release cannot be read). The library hands a field on as the file
// holds it, so a name that fills its field has no terminator.
size_t dtaLabelNameBytes(const std::string& path);
