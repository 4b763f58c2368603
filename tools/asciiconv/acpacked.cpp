// asciiconv's reader of packed ASCII: the record-length check against the line ends, fields at
// fixed positions with implied decimals, rows of every input variable and the extra-bytes report.
// Not delimited input (acdelim.cpp).
#include <cctype>
#include <cstring>
#include <new>

#include "asciiconv.h"

namespace {

constexpr size_t AC_DUMP_BYTES = 16;

// A position past the end or a failed seek gives 0, which matches neither line-end byte in the
// check below.
int acByteAt(FILE* f, int64_t offset) {
    if (fseeko(f, offset, SEEK_SET) != 0) return 0;
    const int c = std::fgetc(f);
    return c == EOF ? 0 : c;
}

// The record length after the check of the bytes at RL and 2 RL.
void acCheckRecordLength(AcRun& r) {
    AcSettings& s = *r.s;
    const int64_t rl = s.recordLength;
    const int a = acByteAt(r.in, rl), b = acByteAt(r.in, 2 * rl);
    // The two probes moved the file position, and acConvertPacked() reads on from the start.
    fseeko(r.in, 0, SEEK_SET);
    // With a record length of 10, a CR at byte 10 makes it 12 and a line feed there makes it 11.
    // Unless check is set, the finding is only printed and the length stays.
    const int adjust = a == '\r' ? 2 : (a == '\n' || b == '\r' || b == '\n') ? 1 : 0;
    if (adjust == 0) return;
    if (!s.check) {
        std::printf(adjust == 2 ? "ASCIICONV WARNING: some records begin with CR/LF\n"
                                : "ASCIICONV WARNING: some records begin with newlines\n");
        return;
    }
    std::printf(adjust == 2 ? "Records beginning with CR/LF..." : "Records beginning with newline...");
    std::printf(" Setting record length to %d\n", int(rl + adjust));
    // A longer record would not fit the input buffer, which holds whole records within AC_BLOCK.
    if (rl + adjust > int64_t(AC_BLOCK))
        acFatal("ASCIICONV - Record length must be 1-" + std::to_string(AC_BLOCK) + " bytes\n");
    s.recordLength = int32_t(rl + adjust);
}

bool acStartsText(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool acEndsText(char c) { return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ','; }

struct AcPackedReader {
    AcRun& r;
    AcSettings& s;
    uint64_t record = 0; // 0-based number of the record being read
    // File offset of the record's first byte; badData() gets it plus the start of the field.
    int64_t recordOffset = 0;

    bool isMissingSymbol(const char* p, bool numeric) const {
        const char n = p[1];
        return (p[0] == '.' || p[0] == s.msym) && (acEndsText(n) || (numeric && (n == '}' || n == 'I')));
    }

    void store(double x, bool missing, void* dest) {
        uint64_t bits = missing ? acMissingBits() : 0;
        if (!missing) std::memcpy(&bits, &x, 8);
        // Truncates for 2-byte output, where the delimited reader rounds: 2.7 is stored as 2 here.
        acStoreElement(r, bits, dest, true);
    }

    // Character data in a numeric field; text is NUL-terminated.
    void textInNumeric(size_t var, const char* text, uint8_t* dest) {
        // Leaves an existing mark alone, so a cut found in an earlier record is not lost.
        if (r.marks[var] == 0) r.marks[var] = AC_MARK_CHAR;
        if (isMissingSymbol(text, false)) return store(0, true, dest);
        char t[AC_CHAR_TEXT] = {};
        size_t n = 0;
        // The word ends at the first blank, tab, line end or comma: "AB CD" stores "AB". n goes on
        // counting past AC_CHAR_TEXT so that the cut is noticed.
        for (; !acEndsText(text[n]); ++n)
            if (n < size_t(AC_CHAR_TEXT)) t[n] = text[n];
        if (n > size_t(AC_CHAR_TEXT)) r.marks[var] = AC_MARK_CUT;
        const size_t width = size_t(s.invars[var].width);
        // The text goes to the row as bytes, not through acStoreElement(), which would convert it
        // as a number. What it does not fill stays zero from nextRow().
        std::memcpy(dest, t, std::min(width, size_t(s.outType)));
    }

    [[noreturn]] void badData(const char* work, size_t workLen, int64_t fieldOffset) {
        std::printf("Bad data - file %s,  line %llu,  file offset %llx hex, %lld decimal:\n", s.input,
                    static_cast<unsigned long long>(record + 1), static_cast<unsigned long long>(fieldOffset),
                    static_cast<long long>(fieldOffset));
        acDumpBytes(reinterpret_cast<const uint8_t*>(work), std::min(workLen, AC_DUMP_BYTES));
        // The report is already printed, so the stop carries no message of its own.
        acFatal("");
    }

    void numeric(size_t var, const char* field, uint8_t* dest) {
        const AcVar& v = s.invars[var];
        // Tested on the raw field, before a decimal point could be put into the middle of a word.
        if (acStartsText(field[0])) return textInNumeric(var, std::string(field, size_t(v.width)).c_str(), dest);
        char work[AC_WORK_MAX + 2] = {}; // the terminator and the byte after a symbol
        const size_t w = size_t(v.width), d = v.decimals;
        // Puts in the implied point: "12345" with width 5 and 2 decimals becomes "123.45".
        if (d > 0 && d < w) {
            std::memcpy(work, field, w - d);
            work[w - d] = '.';
            std::memcpy(work + w - d + 1, field + w - d, d);
        } else {
            std::memcpy(work, field, w);
        }
        const size_t workLen = std::strlen(work);
        const char* p = work;
        while (*p == ' ') ++p;
        // A blank field with implied decimals ends here too: width 5 and 2 decimals make three
        // blanks, a point and two blanks, and the point followed by a blank reads as the missing
        // symbol. Without a point, a blank field reaches the test for an empty rest below.
        if (isMissingSymbol(p, true)) return store(0, true, dest);
        if (acStartsText(*p)) return textInNumeric(var, work, dest);
        if (const size_t n = acNumberLength(p)) return store(acNumberValue(p, n), false, dest);
        if (*p == 0) return store(0, true, dest);
        badData(work, workLen, recordOffset + v.start);
    }

    void convertRecord(const char* rec, uint8_t* row) {
        const size_t el = size_t(s.outType);
        for (size_t k = 0; k < s.invars.size(); ++k) {
            const AcVar& v = s.invars[k];
            const char* field = rec + v.start;
            // A character field is copied as it stands, blanks included, up to the element size.
            if (v.type == 0) std::memcpy(row + k * el, field, std::min(size_t(v.width), el));
            else numeric(k, field, row + k * el);
        }
    }

    void extraBytes(uint64_t records, int64_t fileSize) {
        const int64_t at = int64_t(records) * s.recordLength;
        const uint64_t count = uint64_t(fileSize - at);
        if (count == 0) return;
        uint8_t bytes[AC_DUMP_BYTES] = {};
        fseeko(r.in, at, SEEK_SET);
        const size_t n = std::fread(bytes, 1, std::min<uint64_t>(count, AC_DUMP_BYTES), r.in);
        // What is left over and begins with a line end is taken as the end of the last record and
        // not reported.
        if (n > 0 && (bytes[0] == '\r' || bytes[0] == '\n')) return;
        std::printf("%llu extra bytes at end of file %s:\n", static_cast<unsigned long long>(count), s.input);
        acDumpBytes(bytes, n);
    }
};

} // namespace

int acConvertPacked(AcRun& r, int64_t fileSize) {
    AcSettings& s = *r.s;
    acCheckRecordLength(r);
    // Taken after the check, which may have raised recordLength.
    const size_t rl = size_t(s.recordLength);
    // A whole number of records, so no record is split between two reads. With records of 300
    // bytes, a 1000-byte block would use 900.
    const size_t bufBytes = (AC_BLOCK / rl) * rl;
    std::vector<char> buf;
    try {
        buf.assign(bufBytes + 1, 0);
    } catch (const std::bad_alloc&) {
        return AC_READ_NO_MEMORY;
    }
    // Rounds down: 35 bytes in records of 11 make 3 records, and extraBytes() looks at the other
    // 2.
    const uint64_t records = uint64_t(fileSize) / rl;
    AcBlock block;
    if (!acBlockInit(block, s.invars.size() * size_t(s.outType))) return AC_READ_NO_MEMORY;
    AcPackedReader pr{r, s};
    size_t held = 0, at = 0;
    for (; pr.record < records; ++pr.record, at += rl) {
        if (at + rl > held) {
            // Keeps the last read to whole records, leaving the bytes after them to extraBytes().
            const uint64_t left = (records - pr.record) * rl;
            held = std::fread(buf.data(), 1, size_t(std::min<uint64_t>(bufBytes, left)), r.in);
            at = 0;
            if (held < rl) break;
        }
        pr.recordOffset = int64_t(pr.record * rl);
        pr.convertRecord(buf.data() + at, block.nextRow());
        // The row is counted after it is filled, and a full block must be flushed before nextRow()
        // is called again, or the next row would lie past its end.
        if (++block.rowsHeld == block.rowsMax && !block.flush(r)) return AC_READ_WRITE_FAILED;
    }
    if (!block.flush(r)) return AC_READ_WRITE_FAILED;
    pr.extraBytes(records, fileSize);
    return AC_READ_DONE;
}
