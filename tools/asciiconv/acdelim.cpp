// asciiconv's readers of delimited text: the input buffer, numeric and character fields, the
// four separator modes, data-error reports and rows of the output selection. Not packed input.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>

#include "asciiconv.h"
#include "delimtext/textbytes.h"

namespace {

constexpr size_t AC_REFILL_MARGIN = 80; // a number shorter than this never straddles a refill
constexpr size_t AC_DUMP_BYTES = 16;

// The buffered input text, always NUL-terminated; a NUL byte in the input ends the text. When
// other bytes than NULs follow it, nulAt is its offset: the readers stop there with a data error.
struct AcInput {
    // acConvertDelimited() sets fp to the run's input, which acRun() opens and closes.
    FILE* fp = nullptr;
    std::vector<char> buf;
    // len counts the text bytes in buf and pos is the next one to read, with 0 <= pos <= len <=
    // AC_BLOCK. buf is one byte longer than AC_BLOCK, so the NUL at buf[len] has room even when
    // the block is full.
    size_t len = 0, pos = 0;
    int64_t base = 0; // file offset of buf[0]
    // Cleared by a short read or by a NUL in the text. From then on peek() does not refill and the
    // NUL at buf[len] stands for the end.
    bool more = true;
    int64_t line = 1;
    int64_t nulAt = -1;

    // Adds to the len bytes already held, so the unread tail that refill() moved to the front
    // joins up with the new bytes.
    void read() {
        const size_t want = AC_BLOCK - len;
        const size_t got = want ? std::fread(buf.data() + len, 1, want, fp) : 0;
        if (got < want) more = false;
        uint64_t end;
        const bool dataAfter = textNulStop(buf.data() + len, got, &end) >= 0;
        // dataFollows() uses up the rest of the file, so it is asked only when the text has ended
        // at a NUL and this block shows no data after it. Text padded with NULs to the end of the
        // file leaves nulAt at -1 and ends like any other.
        if (end < got && (dataAfter || dataFollows())) nulAt = base + int64_t(len + end);
        len += size_t(end);
        if (end < got) more = false;
        buf[len] = 0;
    }
    // Whether the rest of the file holds a byte other than NUL (what it reads is not wanted then).
    bool dataFollows() {
        char block[4096];
        for (size_t got; (got = std::fread(block, 1, sizeof block, fp)) > 0;)
            if (std::find_if(block, block + got, [](char c) { return c != 0; }) != block + got) return true;
        return false;
    }
    // Drops the consumed bytes and moves the rest to the front. With pos 900 and len 1000, 100
    // bytes move and base grows by 900, so offset() gives the same value before and after.
    // Pointers into buf taken earlier no longer fit the text.
    void refill() {
        std::memmove(buf.data(), buf.data() + pos, len - pos);
        base += int64_t(pos);
        len -= pos;
        pos = 0;
        read();
    }
    char peek() {
        if (pos >= len && more) refill();
        return buf[pos];
    }
    // peek() has to come first: it may refill, which changes the pos and len compared after it.
    bool atEnd() { return peek() == 0 && pos >= len; }
    int64_t offset() const { return base + int64_t(pos); }
};

struct AcDelimReader {
    AcRun& r;
    AcSettings& s;
    AcInput in;
    // One 8-byte pattern for each field in input order: a double, text or the missing code.
    // emitRow() picks the output columns from it.
    std::vector<uint64_t> record;
    AcBlock block;
    size_t fields = 0;
    bool partial = false;

    explicit AcDelimReader(AcRun& run) : r(run), s(*run.s) {}

    // strchr also finds the NUL that ends set, so without the test for 0 the loop would run past
    // the end of the text.
    void skip(const char* set, bool countLines) {
        for (char c; (c = in.peek()) != 0 && std::strchr(set, c); ++in.pos)
            if (c == '\n' && countLines) ++in.line;
    }

    void report(const char* prefix, int64_t at, bool dump) {
        std::printf("%s%s,  line %lld,  file offset %llx hex,  %lld decimal:\n", prefix, s.input,
                    static_cast<long long>(in.line), static_cast<unsigned long long>(at), static_cast<long long>(at));
        if (!dump) return;
        size_t n = 0;
        const uint8_t* p = reinterpret_cast<const uint8_t*>(in.buf.data()) + (at - in.base);
        // hard() passes an offset taken before a skip that may refill, so the byte can be gone
        // from the buffer. n then stays 0 and the dump is empty.
        if (at >= in.base && at < in.base + int64_t(in.len))
            n = std::min(AC_DUMP_BYTES, size_t(in.base + int64_t(in.len) - at));
        acDumpBytes(p, n);
    }
    // At the end of the text, a NUL byte that more input follows: reported, true. The row it cuts
    // is not written.
    bool nulStop() {
        // Text ahead of the NUL is still read: nulAt counts once the readers have used up
        // everything before it.
        if (in.nulAt < 0 || !in.atEnd()) return false;
        const long long at = in.nulAt;
        std::printf("NUL byte in the input - file %s,  line %lld,  file offset %llx hex,  %lld decimal\n", s.input,
                    static_cast<long long>(in.line), static_cast<unsigned long long>(at), at);
        return true;
    }
    void reportIncomplete() {
        std::printf("End of file %s\n", s.input);
        const long long at = in.offset();
        std::printf("Last row incomplete - line %lld,  file offset %llx hex,  %lld decimal\n",
                    static_cast<long long>(in.line), static_cast<unsigned long long>(at), at);
    }

    void mark(size_t var, bool cut) {
        // A cut outranks plain text: AC_MARK_CUT replaces whatever is there, AC_MARK_CHAR is set
        // only where there is no mark. acReports() reads the marks after the run.
        uint8_t& m = r.marks[var];
        if (cut) m = AC_MARK_CUT;
        else if (m == 0) m = AC_MARK_CHAR;
    }

    static bool endsSymbol(char c, bool numeric) {
        return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ',' ||
               (numeric && (c == '}' || c == 'I'));
    }
    bool missingSymbolAt(bool numeric) {
        // The byte after the symbol decides: ". " is a missing value, ".5" goes on as a number.
        // That byte may be the NUL at buf[len], which also ends a symbol, so callers standing on
        // the last byte refill first.
        if (in.pos >= in.len) return false;
        const char c = in.buf[in.pos];
        return (c == '.' || c == s.msym) && endsSymbol(in.buf[in.pos + 1], numeric);
    }

    void charField(size_t var, uint64_t* element) {
        mark(var, false);
        if (in.pos + 1 >= in.len && in.more) in.refill();
        if (missingSymbolAt(false)) {
            ++in.pos;
            *element = acMissingBits();
            return;
        }
        // The zeros pad text shorter than the element.
        char text[AC_CHAR_TEXT] = {};
        // n counts the whole word while text takes its first AC_CHAR_TEXT bytes, so the rest is
        // consumed and not left for the next field. A refill in mid-word does no harm, as each
        // byte is copied out at once.
        size_t n = 0;
        for (char c; (c = in.peek()) != 0 && !std::strchr("\t\n\r ,", c); ++in.pos, ++n)
            if (n < AC_CHAR_TEXT) text[n] = c;
        if (n > AC_CHAR_TEXT) mark(var, true);
        std::memcpy(element, text, AC_CHAR_TEXT);
    }

    // false: bad data (reported).
    bool numericField(size_t var, uint64_t* element) {
        if (in.more && in.len - in.pos < AC_REFILL_MARGIN) in.refill();
        skip(" ", false);
        if (in.pos + 1 >= in.len && in.more) in.refill();
        if (missingSymbolAt(true)) {
            ++in.pos;
            *element = acMissingBits();
            return true;
        }
        const char c = in.buf[in.pos];
        // A word in a numeric variable is not bad data: its bytes are stored as text and the
        // variable is marked for the closing report.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            charField(var, element);
            return true;
        }
        size_t n = acNumberLength(in.buf.data() + in.pos);
        // A number touching the end of the buffer may go on in the next block: "12" with "34"
        // still to come measures 2, then 4 after the refill. p is taken below this because the
        // refill moves the text.
        if (n && in.pos + n >= in.len && in.more) {
            in.refill();
            n = acNumberLength(in.buf.data() + in.pos);
        }
        if (n == 0) {
            report("Bad data - file ", in.offset(), true);
            return false;
        }
        const char* p = in.buf.data() + in.pos;
        const double x = acNumberValue(p, n);
        std::memcpy(element, &x, 8);
        in.pos += n;
        return true;
    }

    bool field(size_t i) {
        // With a complexFactor of 2, fields 0 and 1 belong to variable 0, and fields 2 and 3 to
        // variable 1.
        const size_t var = i / size_t(s.complexFactor);
        if (s.invars[var].type == 0) {
            charField(var, &record[i]);
            return true;
        }
        return numericField(var, &record[i]);
    }

    // The record as a row of the output; false when the block write failed.
    bool emitRow() {
        uint8_t* row = block.nextRow();
        const size_t f = size_t(s.complexFactor), el = size_t(s.outType);
        const size_t cols = s.outvars.empty() ? s.invars.size() : s.outvars.size();
        for (size_t k = 0; k < cols; ++k) {
            // An output column takes its values through the index of the selected input variable.
            // With f = 2 and el = 4, element j = 1 of column k = 1 goes to byte 12 of the row.
            const size_t var = s.outvars.empty() ? k : size_t(s.outvars[k].index);
            for (size_t j = 0; j < f; ++j) acStoreElement(r, record[var * f + j], row + (k * f + j) * el, false);
        }
        ++block.rowsHeld;
        std::fill(record.begin(), record.end(), 0);
        return block.rowsHeld < block.rowsMax || block.flush(r);
    }

    // Rows held are written even after a data error, so the rows before the bad field are kept. A
    // flush that fails here replaces the result.
    int finish(int result) {
        if (result == AC_READ_WRITE_FAILED) return result;
        if (!block.flush(r)) return AC_READ_WRITE_FAILED;
        return result;
    }

    int soft();
    int hard(char c, const char* ws);
    int rowMode();
};

int AcDelimReader::soft() {
    // A run of separators counts as one and a line feed is just another separator: "1,,2" holds
    // two values, and a row may span lines.
    const char* seps = " \t\r\n,";
    skip(seps, true);
    while (!in.atEnd()) {
        for (size_t i = 0; i < fields; ++i) {
            // Asked before atEnd(), because a NUL stop is an end of the text too and would
            // otherwise pass for an incomplete last row without a data error.
            if (nulStop()) return finish(AC_READ_DATA_ERROR);
            if (in.atEnd()) {
                reportIncomplete();
                return finish(AC_READ_DONE);
            }
            if (!field(i) || nulStop()) return finish(AC_READ_DATA_ERROR); // a field the NUL cut
            skip(seps, true);
        }
        if (!emitRow()) return AC_READ_WRITE_FAILED;
    }
    // A NUL that comes after a whole row and a separator leaves that row written, yet the run
    // still ends as a data error.
    return finish(nulStop() ? AC_READ_DATA_ERROR : AC_READ_DONE);
}

// Hard delimited: every value followed by c (a character, or the line feed with ws not holding it).
int AcDelimReader::hard(char c, const char* ws) {
    for (;;) {
        for (size_t i = 0; i < fields; ++i) {
            const bool last = i + 1 == fields;
            skip(ws, true);
            // An empty place is a missing value: "1,,3" gives 1, missing, 3. The delimiter itself
            // is left for the check below.
            if (in.atEnd() || in.peek() == c) record[i] = acMissingBits();
            else if (!field(i)) return finish(AC_READ_DATA_ERROR);
            else skip(ws, true);
            if (nulStop()) return finish(AC_READ_DATA_ERROR);
            if (in.atEnd()) {
                // Without terminator the last value of the file needs no delimiter, so its row is
                // complete. With terminator set the same row counts as incomplete and is not
                // written.
                if (last && !s.terminator) return emitRow() ? finish(AC_READ_DONE) : AC_READ_WRITE_FAILED;
                reportIncomplete();
                return finish(AC_READ_DONE);
            }
            if (in.peek() != c) {
                report("Missing delimiter - file ", in.offset(), true);
                return finish(AC_READ_DATA_ERROR);
            }
            // Kept because the skip below moves on, and the report has to point at the delimiter.
            const int64_t at = in.offset();
            // The line feed as delimiter is not in ws, so skip() does not count it and it is
            // counted here.
            if (in.buf[in.pos++] == '\n') ++in.line;
            if (!last) continue;
            skip(ws, true);
            // Without terminator, a delimiter after the last value promises another row. "1,2,"
            // with two fields therefore stops here, before its row is written.
            if (in.atEnd() && !s.terminator) {
                if (nulStop()) return finish(AC_READ_DATA_ERROR);
                report("Unexpected delimiter - file ", at, true);
                return finish(AC_READ_DATA_ERROR);
            }
        }
        if (!emitRow()) return AC_READ_WRITE_FAILED;
        if (in.atEnd()) return finish(nulStop() ? AC_READ_DATA_ERROR : AC_READ_DONE);
    }
}

int AcDelimReader::rowMode() {
    // The line feed is left out, since it ends the row and must be seen below.
    const char* ws = " \t\r";
    while (!in.atEnd()) {
        for (size_t i = 0; i < fields; ++i) {
            const bool last = i + 1 == fields;
            skip(ws, false);
            const char c = in.peek();
            if (nulStop()) return finish(AC_READ_DATA_ERROR);
            if (in.atEnd() || c == ',' || c == '\n') record[i] = acMissingBits();
            else if (!field(i)) return finish(AC_READ_DATA_ERROR);
            else skip(ws, false);
            const char d = in.peek();
            if (d == ',') {
                if (last) {
                    report("Unexpected delimiter - file ", in.offset(), true);
                    return finish(AC_READ_DATA_ERROR);
                }
                ++in.pos;
            } else if (d == '\n') {
                if (last) {
                    ++in.pos;
                    ++in.line;
                } else {
                    // The line feed is not consumed, so each remaining field finds it again and
                    // becomes missing. With three fields, "1,2" and a line feed gives 1, 2,
                    // missing, and the last field steps over the line feed.
                    partial = true;
                }
            } else if (nulStop()) {
                return finish(AC_READ_DATA_ERROR); // a row the NUL cut
            } else if (in.atEnd()) {
                // The end of the file closes a row as a line feed does; it is partial only when
                // fields are still to come.
                if (!last) partial = true;
            } else {
                report("Missing delimiter - file ", in.offset(), true);
                return finish(AC_READ_DATA_ERROR);
            }
        }
        if (!emitRow()) return AC_READ_WRITE_FAILED;
    }
    // Printed once however many rows were short, and not at all when a data error returned
    // earlier.
    if (partial) std::fprintf(stderr, "WARNING:  Partial record(s) found, completed with missing values.\n");
    return finish(nulStop() ? AC_READ_DATA_ERROR : AC_READ_DONE);
}

} // namespace

int acConvertDelimited(AcRun& r) {
    auto reader = std::make_unique<AcDelimReader>(r);
    AcSettings& s = *r.s;
    reader->fields = s.invars.size() * size_t(s.complexFactor);
    const size_t cols = s.outvars.empty() ? s.invars.size() : s.outvars.size();
    try {
        // The extra byte is for the NUL that read() puts after a full block.
        reader->in.buf.assign(AC_BLOCK + 1, 0);
        reader->record.assign(reader->fields, 0);
    } catch (const std::bad_alloc&) {
        return AC_READ_NO_MEMORY;
    }
    if (!acBlockInit(reader->block, cols * size_t(s.complexFactor) * size_t(s.outType))) return AC_READ_NO_MEMORY;
    reader->in.fp = r.in;
    reader->in.read();
    switch (s.layout) {
    case AcLayout::HardChar: return reader->hard(s.delimiter, " \t\r\n");
    case AcLayout::HardLine: return reader->hard('\n', " \t\r");
    case AcLayout::Row: return reader->rowMode();
    default: return reader->soft();
    }
}
