// The rows of a whole Stata file of releases 113-115 and 117-119, read straight from its layout
// (dtacheck.h): numbers as ReadStat gives them (missing codes above each type's largest value),
// strings with every byte they hold, trailing blanks included, in UTF-8 as ReadStat converts them
// (releases before 118 from Windows-1252 unless an encoding is named), and long strings (strL) as
// the file stores them. Not the variables' names, formats or value labels (ReadStat reads those).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <iconv.h>

#include "rsbridge/dtacheck.h"

class DtaRows {
public:
    // What went wrong, as ReadStat would have called it.
    enum class Failure { NONE, READ, PARSE, BAD_STRING, NO_MEMORY };

    DtaRows() = default;
    ~DtaRows();
    DtaRows(const DtaRows&) = delete;
    DtaRows& operator=(const DtaRows&) = delete;

    // False when the file is not one of these releases or not whole (ReadStat reads it then), or
    // the encoding cannot be converted from.
    bool open(const std::string& path, const std::string& encoding);
    const DtaLayout& layout() const { return layout_; }

    // Calls visit(row bytes, row index from 0) for rows first .. first + count - 1, read in pieces;
    // false (failure() says why) when a read fails or visit answers false.
    template <class Visit>
    bool forRows(int64_t first, int64_t count, Visit&& visit) {
        const uint64_t width = layout_.rowBytes;
        const uint64_t piece = width ? std::max<uint64_t>(1, PIECE_BYTES / width) : 1;
        for (int64_t at = 0; at < count;) {
            const uint64_t n = std::min<uint64_t>(piece, uint64_t(count - at));
            if (!readPiece(uint64_t(first + at), n)) return false;
            for (uint64_t r = 0; r < n; ++r)
                if (!visit(buffer_.data() + r * width, at + int64_t(r))) return false;
            at += int64_t(n);
        }
        return true;
    }

    // The number of a numeric field of a row: false for a missing value.
    bool number(const DtaLayout::Field& f, const unsigned char* row, double* out) const;
    // The text of a string or long-string field of a row into out: false (failure() set) when
    // it cannot be converted or the long strings are damaged.
    bool text(const DtaLayout::Field& f, const unsigned char* row, std::string* out);

    Failure failure() const { return failure_; }

private:
    static constexpr uint64_t PIECE_BYTES = uint64_t(1) << 22;
    bool readPiece(uint64_t row, uint64_t n);
    bool loadLongStrings();
    bool convert(const char* s, size_t n, std::string* out);
    uint64_t field(const unsigned char* p, int bytes) const;

    int fd_ = -1;
    DtaLayout layout_;
    iconv_t converter_ = iconv_t(-1);
    bool asciiKept_ = true; // the source encoding keeps ASCII bytes as they are
    std::vector<unsigned char> buffer_;
    Failure failure_ = Failure::NONE;
    // Long strings by a row's reference to them (v and o): their text, read at the first one asked.
    bool longStringsRead_ = false;
    std::unordered_map<uint64_t, std::string> longStrings_;
};
