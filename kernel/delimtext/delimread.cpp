// Delimited text read from its bytes: line ends, fields and numbers, in chunks on the task pool.
// Not the sniffer nor the built-in that hands the cells over as values (delimbuiltin.cpp).
#include "delimtext/delimread.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <locale.h>
#include <memory>
#include <new>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "rsbridge/textblock.h"

namespace {

constexpr uint64_t DELIM_CHUNK_BYTES = uint64_t(1) << 20; // a chunk's least size: smaller texts take one thread
constexpr unsigned char UTF8_BOM[3] = {0xEF, 0xBB, 0xBF};
constexpr uint64_t NUMBER_COPY_MAX = 128; // longest number copied on the stack for strtod
constexpr int32_t SIGNIFICAND_DIGITS = 19;  // decimal digits a 64-bit significand always holds
constexpr uint64_t EXACT_SIGNIFICAND = uint64_t(1) << 53; // significands below it are exact doubles
constexpr int64_t EXACT_POWER = 22;                       // 10^22 is the largest exact power of ten
constexpr int64_t EXPONENT_CAP = 100000;                  // exponents beyond this read as this
constexpr int DOUBLE_SIGNIFICAND_BITS = 53;
constexpr size_t WHOLE_PRINT_MAX = 400;    // a finite double printed whole: at most 309 digits
constexpr double POWERS_OF_TEN[EXACT_POWER + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr uint64_t WORD_POWERS[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

uint64_t textStart(const DelimText& t) { return t.n >= 3 && std::memcmp(t.p, UTF8_BOM, 3) == 0 ? 3 : 0; }

bool hasCarriageReturn(const char* p, uint64_t n) { return n && std::memchr(p, '\r', n) != nullptr; }

// Where a line that starts at s ends: the first line feed, or with cr also a carriage return.
const char* lineEndOf(const char* s, const char* e, bool cr) {
    if (!cr) {
        const char* x = static_cast<const char*>(std::memchr(s, '\n', size_t(e - s)));
        return x ? x : e;
    }
    while (s < e && *s != '\n' && *s != '\r') ++s;
    return s;
}

// Past the line end at x (a carriage return and line feed are one end).
const char* pastLineEnd(const char* x, const char* e) {
    return (*x == '\r' && x + 1 < e && x[1] == '\n') ? x + 2 : x + 1;
}

constexpr uint64_t BYTE_ONES = 0x0101010101010101ull;

// The eight bytes at p as a word.
uint64_t wordAt(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// 0x80 in each byte of w that equals that byte of pattern, 0 elsewhere: exact, no carry crosses
// a byte.
uint64_t equalBytes(uint64_t w, uint64_t pattern) {
    constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full;
    w ^= pattern;
    return ~(((w & LOW7) + LOW7) | w | LOW7);
}

// The bytes marked 0x80 in m, summed by a multiply.
int64_t countMarks(uint64_t m) { return int64_t(((m >> 7) * BYTE_ONES) >> 56); }

// 0x80 in each byte of the word w that a quoted run holds, the quote character in each byte of
// quote: a byte is inside where the quotes up to it and those before the word are odd in number.
// *open: 0x80 in every byte where a run is open before the word, updated past it.
uint64_t runBytes(uint64_t w, uint64_t quote, uint64_t* open) {
    constexpr uint64_t HIGH_BITS = 0x8080808080808080ull;
    uint64_t quotes = equalBytes(w, quote);
    quotes ^= quotes << 8;
    quotes ^= quotes << 16;
    quotes ^= quotes << 32;
    quotes ^= *open;
    *open = (quotes >> 63) ? HIGH_BITS : 0;
    return quotes;
}

// The bytes d of [b, e): eight at a time, the rest one by one.
int64_t countByte(const char* b, const char* e, char d) {
    const uint64_t pattern = BYTE_ONES * uint8_t(d);
    int64_t n = 0;
    for (; e - b >= 8; b += 8) {
        const uint64_t w = wordAt(b);
        n += countMarks(equalBytes(w, pattern));
    }
    for (; b < e; ++b) n += *b == d;
    return n;
}

// Whether [b, e) holds an odd number of bytes q: the marks of its words folded by exclusive or.
bool oddQuotes(const char* b, const char* e, char q) {
    const uint64_t pattern = BYTE_ONES * uint8_t(q);
    uint64_t fold = 0;
    for (; e - b >= 8; b += 8) fold ^= equalBytes(wordAt(b), pattern);
    bool odd = (std::popcount(fold) & 1) != 0;
    for (; b < e; ++b) odd ^= *b == q;
    return odd;
}

// The records of [p, e) one after another: a record is a line, or several where a quoted run
// holds line ends. A run is open after an odd number of quote characters (a doubled quote inside
// a run counts twice), so the parity of the record's quotes so far tells whether a line end is
// inside one. The range starts outside any run.
struct LineCursor {
    const char* p;
    const char* e;
    bool cr;            // bare carriage returns may end lines: every byte is looked at
    char q;             // the quote character
    bool quotes;        // the range holds quote characters
    int64_t breaks = 0; // line ends inside the last record
    bool open = false;  // the last record ran to the end of the range inside a run

    bool next(const char** lb, const char** le) {
        if (p >= e) return false;
        breaks = 0;
        const char* s = p;
        const char* x = lineEndOf(s, e, cr);
        bool inRun = quotes && oddQuotes(s, x, q);
        while (inRun && x < e) {
            s = pastLineEnd(x, e);
            ++breaks;
            x = lineEndOf(s, e, cr);
            inRun = oddQuotes(s, x, q) != inRun;
        }
        open = inRun;
        *lb = p;
        *le = x;
        p = x >= e ? e : pastLineEnd(x, e);
        return true;
    }
};

// The cursor of [b, e); quotes false: the range is known to hold no quote character.
LineCursor cursorOf(const DelimText& t, uint64_t b, uint64_t e, bool cr, bool quotes) {
    quotes = quotes && !t.quoteFree && std::memchr(t.p + b, t.quote, size_t(e - b)) != nullptr;
    return LineCursor{t.p + b, t.p + e, cr, t.quote, quotes};
}

// The parity of the quote characters of [b, x) for any x of [b, e), from counts of blocks taken
// on the task pool: a chunk boundary must not fall inside a quoted run.
constexpr uint64_t PARITY_BLOCK = uint64_t(1) << 20;
struct QuoteParity {
    const char* p;
    uint64_t b;
    char q;
    std::vector<uint8_t> before; // parity of [b, b + i * PARITY_BLOCK)

    QuoteParity(const char* text, uint64_t from, uint64_t to, char quote) : p(text), b(from), q(quote) {
        const size_t blocks = size_t((to - from + PARITY_BLOCK - 1) / PARITY_BLOCK);
        std::vector<uint8_t> odd(blocks);
        tbb::parallel_for(tbb::blocked_range<size_t>(0, blocks, 1), [&](const tbb::blocked_range<size_t>& r) {
            for (size_t i = r.begin(); i < r.end(); ++i) {
                const uint64_t s = from + i * PARITY_BLOCK, e = std::min(to, s + PARITY_BLOCK);
                odd[i] = oddQuotes(p + s, p + e, q);
            }
        });
        before.assign(blocks + 1, 0);
        for (size_t i = 0; i < blocks; ++i) before[i + 1] = before[i] ^ odd[i];
    }
    bool oddAt(uint64_t x) const {
        const size_t i = size_t((x - b) / PARITY_BLOCK);
        const uint64_t s = b + i * PARITY_BLOCK;
        return (before[i] != 0) != oddQuotes(p + s, p + x, q);
    }
};

// Chunks of [b, e) of about DELIM_CHUNK_BYTES each, every one starting a record; *quotes whether
// the range holds a quote character.
std::vector<std::pair<uint64_t, uint64_t>> chunksOf(const DelimText& t, uint64_t b, uint64_t e, bool* quotes) {
    std::vector<std::pair<uint64_t, uint64_t>> out;
    const char* p = t.p;
    std::unique_ptr<QuoteParity> parity;
    *quotes = e > b && !t.quoteFree && std::memchr(p + b, t.quote, size_t(e - b));
    if (e - b > 2 * DELIM_CHUNK_BYTES && *quotes)
        parity = std::make_unique<QuoteParity>(p, b, e, t.quote);
    const auto nextLineStart = [&](uint64_t c) {
        while (c < e && p[c] != '\n' && p[c] != '\r') ++c;
        if (c < e) c += (p[c] == '\r' && c + 1 < e && p[c + 1] == '\n') ? 2 : 1;
        return c;
    };
    while (b < e) {
        uint64_t c = e - b <= 2 * DELIM_CHUNK_BYTES ? e : nextLineStart(b + DELIM_CHUNK_BYTES);
        while (parity && c < e && parity->oddAt(c)) c = nextLineStart(c); /* a line end inside a run */
        out.emplace_back(b, c);
        b = c;
    }
    return out;
}

struct FieldRef {
    const char* p;
    uint64_t n;
};

// The fields of the line [b, e) into f; quoted lines are unquoted into scratch.
void splitLine(const char* b, const char* e, char d, char q, std::vector<FieldRef>* f, std::string* scratch) {
    f->clear();
    const uint64_t len = uint64_t(e - b);
    if (!std::memchr(b, q, len)) {
        const char* s = b;
        for (;;) {
            const char* x = static_cast<const char*>(std::memchr(s, d, size_t(e - s)));
            if (!x) break;
            f->push_back({s, uint64_t(x - s)});
            s = x + 1;
        }
        f->push_back({s, uint64_t(e - s)});
        return;
    }
    if (scratch->size() < len) scratch->resize(len); // fields point into it: no growth below
    char* w = scratch->data();
    char* s = w;
    bool quoted = false;
    for (const char* c = b; c < e; ++c) {
        if (quoted) {
            if (*c == q && c + 1 < e && c[1] == q) *w++ = *c++; /* a doubled quote inside a run */
            else if (*c == q) quoted = false;
            else *w++ = *c;
        } else if (*c == q) {
            quoted = true;
        } else if (*c == d) {
            f->push_back({s, uint64_t(w - s)});
            s = w;
        } else {
            *w++ = *c;
        }
    }
    f->push_back({s, uint64_t(w - s)});
}

// The lines of [b, e), line feeds ending them and no quote characters holding them open, and the
// local 0-based numbers of the blank ones into blanks, by words: a blank line is a line feed at
// b or right after another.
int64_t plainLines(const char* b, const char* e, std::vector<int64_t>* blanks) {
    constexpr uint64_t FIRST_MARK = 0x80;
    const uint64_t pattern = BYTE_ONES * uint8_t('\n');
    int64_t n = 0;     // line feeds before c
    bool after = true; // the byte before c ends a line
    const char* c = b;
    for (; e - c >= 8; c += 8) {
        const uint64_t w = wordAt(c);
        const uint64_t feeds = equalBytes(w, pattern);
        if (!feeds) {
            after = false;
            continue;
        }
        for (uint64_t pairs = feeds & ((feeds << 8) | (after ? FIRST_MARK : 0)); pairs; pairs &= pairs - 1)
            blanks->push_back(n + countMarks(feeds & ((pairs & -pairs) - 1)));
        n += countMarks(feeds);
        after = (feeds >> 63) != 0;
    }
    for (; c < e; ++c) {
        const bool feed = *c == '\n';
        if (feed && after) blanks->push_back(n);
        n += feed;
        after = feed;
    }
    return n + (e > b && e[-1] != '\n');
}

// plainLines for [b, e) when quote characters q may hold lines open: the lines inside a record
// that quoted line feeds make longer are numbered into blanks as well. q is no line feed.
int64_t quotedLines(const char* b, const char* e, char q, std::vector<int64_t>* blanks) {
    constexpr uint64_t FIRST_MARK = 0x80;
    const uint64_t feed = BYTE_ONES * uint8_t('\n'), quote = BYTE_ONES * uint8_t(q);
    int64_t n = 0;     // line feeds before c
    bool after = true; // the byte before c ends a line (two line feeds in a row are both inside a run or both not)
    uint64_t open = 0;
    const char* c = b;
    for (; e - c >= 8; c += 8) {
        const uint64_t w = wordAt(c), inside = runBytes(w, quote, &open), feeds = equalBytes(w, feed);
        if (!feeds) {
            after = false;
            continue;
        }
        for (uint64_t pairs = feeds & ~inside & ((feeds << 8) | (after ? FIRST_MARK : 0)); pairs; pairs &= pairs - 1)
            blanks->push_back(n + countMarks(feeds & ((pairs & -pairs) - 1)));
        for (uint64_t joins = feeds & inside; joins; joins &= joins - 1)
            blanks->push_back(n + 1 + countMarks(feeds & ((joins & -joins) - 1)));
        n += countMarks(feeds);
        after = (feeds >> 63) != 0;
    }
    bool inRun = open != 0;
    for (; c < e; ++c) {
        if (*c == q) inRun = !inRun;
        const bool isFeed = *c == '\n';
        if (isFeed && inRun) blanks->push_back(n + 1);
        else if (isFeed && after) blanks->push_back(n);
        n += isFeed;
        after = isFeed;
    }
    return n + (e > b && (e[-1] != '\n' || inRun));
}

// The field count of the line [b, e), as splitLine counts.
int64_t countFields(const char* b, const char* e, char d, char q) {
    // from quote to quote: the delimiters between them counted where no run is open
    int64_t n = 1;
    bool quoted = false;
    for (const char* c = b;;) {
        const char* x = static_cast<const char*>(std::memchr(c, q, size_t(e - c)));
        if (!x) x = e;
        if (!quoted) n += countByte(c, x, d);
        if (x == e) return n;
        if (quoted && x + 1 < e && x[1] == q) { // a doubled quote inside a run
            c = x + 2;
            continue;
        }
        quoted = !quoted;
        c = x + 1;
    }
}

// The count most of the rows have, the smallest of equals.
int64_t commonCount(std::vector<int64_t> counts) {
    std::sort(counts.begin(), counts.end());
    int64_t best = counts.empty() ? 0 : counts[0], most = 0;
    for (size_t i = 0; i < counts.size();) {
        size_t j = i;
        while (j < counts.size() && counts[j] == counts[i]) ++j;
        if (int64_t(j - i) > most) {
            most = int64_t(j - i);
            best = counts[i];
        }
        i = j;
    }
    return best;
}

// The checks of one chunk after the head: its lines, its first record of another count, its last
// nonblank record and one that runs to the end inside a quoted run (local 1-based line numbers of
// the records' first lines, 0: none).
struct ChunkCheck {
    int64_t lines = 0, badLine = 0, badFields = 0, lastLine = 0, openLine = 0;

    // A nonblank record of its line with fields fields.
    void nonblank(int64_t line, int64_t fields, int64_t want) {
        lastLine = line;
        if (!badLine && fields != want) {
            badLine = line;
            badFields = fields;
        }
    }
};

// checkChunk for [b, e) when line feeds end its lines and no quote characters hold them open, by
// words: the delimiters of a line counted up to each line feed. d is no line feed.
void checkPlainChunk(const char* b, const char* e, char d, int64_t want, ChunkCheck* k) {
    int64_t fields = 1;    // of the line so far
    const char* start = b; // of the line
    const auto lineEnds = [&](const char* x) {
        const int64_t line = ++k->lines;
        if (x > start) k->nonblank(line, fields, want);
        fields = 1;
        start = x + 1;
    };
    const uint64_t feed = BYTE_ONES * uint8_t('\n'), delimiter = BYTE_ONES * uint8_t(d);
    const char* c = b;
    for (; e - c >= 8; c += 8) {
        const uint64_t w = wordAt(c);
        uint64_t delims = equalBytes(w, delimiter);
        for (uint64_t feeds = equalBytes(w, feed); feeds; feeds &= feeds - 1) {
            const uint64_t below = (feeds & -feeds) - 1; // the bytes before the line feed
            fields += countMarks(delims & below);
            delims &= ~below;
            lineEnds(c + std::countr_zero(feeds) / 8);
        }
        fields += countMarks(delims);
    }
    for (; c < e; ++c) {
        if (*c == '\n') lineEnds(c);
        else fields += *c == d;
    }
    if (start < e) lineEnds(e);
}

// checkChunk for [b, e) when line feeds end its lines and quote characters q may hold them open,
// by words: a line feed or delimiter d counts where no run holds it, a line feed inside one joins
// the lines of a record. d, q and the line feed are three bytes.
void checkQuotedChunk(const char* b, const char* e, char d, char q, int64_t want, ChunkCheck* k) {
    int64_t fields = 1, breaks = 0; // of the record so far
    const char* start = b;          // of the record
    const auto recordEnds = [&](const char* x, bool open) {
        const int64_t line = ++k->lines;
        k->lines += breaks;
        if (open) k->openLine = line;
        if (x > start) k->nonblank(line, fields, want);
        fields = 1;
        breaks = 0;
        start = x + 1;
    };
    const uint64_t feed = BYTE_ONES * uint8_t('\n'), delimiter = BYTE_ONES * uint8_t(d), quote = BYTE_ONES * uint8_t(q);
    uint64_t open = 0;
    const char* c = b;
    for (; e - c >= 8; c += 8) {
        const uint64_t w = wordAt(c), inside = runBytes(w, quote, &open), feeds = equalBytes(w, feed);
        uint64_t delims = equalBytes(w, delimiter) & ~inside, joins = feeds & inside;
        for (uint64_t ends = feeds & ~inside; ends; ends &= ends - 1) {
            const uint64_t below = (ends & -ends) - 1; // the bytes before the record's end
            fields += countMarks(delims & below);
            breaks += countMarks(joins & below);
            delims &= ~below;
            joins &= ~below;
            recordEnds(c + std::countr_zero(ends) / 8, false);
        }
        fields += countMarks(delims);
        breaks += countMarks(joins);
    }
    bool inRun = open != 0;
    for (; c < e; ++c) {
        if (*c == q) inRun = !inRun;
        else if (*c == '\n' && inRun) ++breaks;
        else if (*c == '\n') recordEnds(c, false);
        else fields += *c == d && !inRun;
    }
    if (start < e) recordEnds(e, inRun);
}

void checkChunk(const DelimText& t, bool cr, bool quotes, uint64_t b, uint64_t e, int64_t want, ChunkCheck* k) {
    LineCursor cur = cursorOf(t, b, e, cr, quotes);
    if (!cr && !cur.quotes && t.delimiter != '\n') return checkPlainChunk(cur.p, cur.e, t.delimiter, want, k);
    if (!cr && t.delimiter != '\n' && t.quote != '\n' && t.delimiter != t.quote)
        return checkQuotedChunk(cur.p, cur.e, t.delimiter, t.quote, want, k);
    const char *lb, *le;
    while (cur.next(&lb, &le)) {
        const int64_t line = ++k->lines;
        k->lines += cur.breaks;
        if (cur.open) k->openLine = line;
        if (lb == le) continue;
        k->lastLine = line;
        if (k->badLine) continue;
        const int64_t nf = cur.quotes ? countFields(lb, le, t.delimiter, t.quote) : 1 + countByte(lb, le, t.delimiter);
        if (nf != want) {
            k->badLine = line;
            k->badFields = nf;
        }
    }
}

// The records of [b, n) checked against want on the task pool; line numbers go on from line. cr:
// carriage returns may end lines.
void checkRest(const DelimText& t, uint64_t b, int64_t line, bool cr, DelimScan* out) {
    bool quotes;
    const auto ranges = chunksOf(t, b, t.n, &quotes);
    std::vector<ChunkCheck> checks(ranges.size());
    tbb::parallel_for(tbb::blocked_range<size_t>(0, ranges.size(), 1), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t i = r.begin(); i < r.end(); ++i)
            checkChunk(t, cr, quotes, ranges[i].first, ranges[i].second, out->want, &checks[i]);
    });
    for (const ChunkCheck& k : checks) {
        if (k.lastLine) out->lastLine = line + k.lastLine;
        if (k.openLine) out->openLine = line + k.openLine;
        if (k.badLine && !out->badLine) {
            out->badLine = line + k.badLine;
            out->badFields = k.badFields;
        }
        line += k.lines;
    }
}

// Row cells as strings, want of them.
void storeRow(const std::vector<FieldRef>& f, std::vector<std::string>* row) {
    row->clear();
    for (const FieldRef& x : f) row->emplace_back(x.p, x.n);
}

locale_t cLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0)); // kept for the process
    return c;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number of [p, e) whose form was checked, by strtod where from_chars gives up (overflow and
// underflow, whose results strtod rounds to infinity, zero or a subnormal).
double numberByStrtod(const char* p, const char* e) {
    const uint64_t n = uint64_t(e - p);
    if (n < NUMBER_COPY_MAX) {
        char buf[NUMBER_COPY_MAX];
        std::memcpy(buf, p, n);
        buf[n] = '\0';
        return strtod_l(buf, nullptr, cLocale());
    }
    const std::string s(p, n);
    return strtod_l(s.c_str(), nullptr, cLocale());
}

// How many of the eight bytes of w (the first in its lowest byte) are digits before the first
// other byte: a byte is a digit when its high half is 3 and adding 6 keeps it so (a carry out of
// a byte starts only at a byte that is no digit, so it never reaches the leading digits).
int32_t leadingDigits(uint64_t w) {
    constexpr uint64_t HIGH = 0xF0F0F0F0F0F0F0F0ull, THREES = 0x3030303030303030ull, SIXES = 0x0606060606060606ull;
    const uint64_t other = ((w & HIGH) ^ THREES) | (((w + SIXES) & HIGH) ^ THREES);
    return other ? std::countr_zero(other) / 8 : 8;
}

// The value of the first k (1 to 8) digit bytes of w: they are moved to the top, zeros below,
// and pairs, fours and the eight combined by multiplies.
uint64_t eightDigits(uint64_t w, int32_t k) {
    uint64_t v = (w - 0x3030303030303030ull) << (8 * (8 - k));
    v = v * 10 + (v >> 8);
    return (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
            (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >> 32;
}

// The digits of a decimal number as they are read, for the exact case of a correctly rounded
// conversion: a significand of at most 19 digits below 2^53 times or over a power of ten up to
// 10^22, both exact doubles, so one rounding gives the nearest double, as strtod does.
struct Decimal {
    uint64_t significand = 0;
    int32_t count = 0;     // significant digits taken
    int64_t exponent = 0;  // of ten
    bool negative = false;
    bool inexact = false;  // more digits than the significand holds

    // A run of digits: the zeros before the first significant one only move a fraction's
    // exponent, the next digits up to SIGNIFICAND_DIGITS make the significand, any more make it
    // inexact.
    const char* digits(const char* c, const char* e, bool fraction) {
        if (count == 0) {
            const char* z = c;
            while (c < e && *c == '0') ++c;
            if (fraction) exponent -= c - z;
        }
        if constexpr (std::endian::native == std::endian::little) {
            while (SIGNIFICAND_DIGITS - count >= 8 && e - c >= 8) {
                const uint64_t w = wordAt(c);
                const int32_t k = leadingDigits(w);
                if (k == 0) return c;
                significand = significand * WORD_POWERS[k] + eightDigits(w, k);
                count += k;
                if (fraction) exponent -= k;
                c += k;
                if (k < 8) return c;
            }
        }
        const char* b = c;
        while (c < e && isDigit(*c)) ++c;
        const int32_t run = int32_t(std::min<int64_t>(c - b, SIGNIFICAND_DIGITS - count));
        for (int32_t i = 0; i < run; ++i) significand = 10 * significand + uint64_t(b[i] - '0');
        count += run;
        if (fraction) exponent -= run;
        if (c - b > run) inexact = true;
        return c;
    }
    bool exact(double* x) const {
        if (inexact) return false;
        double v;
        if (significand == 0) v = 0;
        else if (significand >= EXACT_SIGNIFICAND || exponent < -EXACT_POWER || exponent > EXACT_POWER) return false;
        else v = exponent < 0 ? double(significand) / POWERS_OF_TEN[-exponent] : double(significand) * POWERS_OF_TEN[exponent];
        *x = negative ? -v : v;
        return true;
    }
};

} // namespace

namespace {

// Whether [p, e), blanks and tabs around it, is a whole number (a sign and digits) whose value x
// (its nearest double) is no exact double, told from its digits: a number of up to 19 digits is
// exact where its bits from the highest to the lowest set one fit a double's significand; a
// longer one where x printed whole gives it back. Only a value of 2^53 or more can be inexact
// (inexactWhole).
[[gnu::noinline]] bool inexactWholeDigits(const char* p, const char* e, double x) {
    while (p < e && (*p == ' ' || *p == '\t')) ++p;
    while (e > p && (e[-1] == ' ' || e[-1] == '\t')) --e;
    if (p < e && (*p == '+' || *p == '-')) ++p;
    Decimal m;
    if (p == e || m.digits(p, e, false) != e) return false;
    if (!m.inexact) return std::bit_width(m.significand) - std::countr_zero(m.significand) > DOUBLE_SIGNIFICAND_BITS;
    if (!std::isfinite(x)) return true;
    while (*p == '0') ++p;
    char buf[WHOLE_PRINT_MAX];
    const int k = std::snprintf(buf, sizeof buf, "%.0f", std::fabs(x));
    return k != int(e - p) || std::memcmp(buf, p, size_t(k)) != 0;
}

// The cell [p, e) read as x is a whole number no double holds: a value below 2^53 told at once.
inline bool inexactWhole(const char* p, const char* e, double x) {
    return !(std::fabs(x) < double(EXACT_SIGNIFICAND)) && inexactWholeDigits(p, e, x);
}

} // namespace

namespace {

// Number slot k holds one more whole number no double holds, on the line given.
void countInexact(DelimFaults* faults, int32_t k, int64_t line) {
    if (!faults->inexact[size_t(k)]++) faults->inexactLine[size_t(k)] = line;
}

// The number cells read in place that hold whole numbers no double holds (numberRounded finds
// them), counted by column into faults (none where null) with the line of the first: at once, or
// for rows that may be split again, held until the row is known (commit).
struct WideCells {
    WideCells(DelimFaults* f, bool h) : faults(f), hold(h) {}

    DelimFaults* faults;
    bool hold;
    const double* row = nullptr; // the row's first number slot
    int64_t line = 0;            // the row's line
    const double* last = nullptr; // the cell counted last
    std::vector<int32_t> held;

    void note(const double* x) {
        if (!faults) return;
        const int32_t k = int32_t(x - row);
        if (hold) {
            held.push_back(k);
            return;
        }
        countInexact(faults, k, line);
        last = x;
    }
    // The cell x, where it was just noted, is read again from its text.
    void readAgain(const double* x) {
        if (hold) {
            if (!held.empty() && held.back() == int32_t(x - row)) held.pop_back();
        } else if (x == last) {
            --faults->inexact[size_t(x - row)];
            last = nullptr;
        }
    }
    // The held cells of the row counted (keep) or dropped.
    void commit(bool keep) {
        if (keep)
            for (const int32_t k : held) countInexact(faults, k, line);
        held.clear();
    }
};

// The number [p, c) that numberAt read into m but not exactly, correctly rounded into *x, and
// noted in *wide (when given) where it is a whole number (a sign and digits) no double holds. A
// whole number of up to 19 digits, none a leading zero, is all in the significand: its conversion
// rounds correctly, and it is exact where its bits from the highest to the lowest set one fit.
[[gnu::noinline]] const char* numberRounded(const char* p, const char* c, const Decimal& m, double* x,
                                            WideCells* wide) {
    const char* const s = *p == '+' || *p == '-' ? p + 1 : p;
    if (!m.inexact && c - s == m.count) { // a point or an exponent would add a byte
        const double v = double(m.significand);
        *x = m.negative ? -v : v;
        if (wide && std::bit_width(m.significand) - std::countr_zero(m.significand) > DOUBLE_SIGNIFICAND_BITS)
            wide->note(x);
        return c;
    }
    const char* b = *p == '+' ? p + 1 : p; // from_chars takes no plus sign
    const std::from_chars_result r = std::from_chars(b, c, *x);
    if (r.ec != std::errc() || r.ptr != c) *x = numberByStrtod(p, c);
    if (wide && s < c && std::all_of(s, c, isDigit) && inexactWholeDigits(p, c, *x)) wide->note(x);
    return c;
}

// The decimal number [-+]digits[.digits][e[-+]digits] (or [-+].digits...) that starts at p,
// correctly rounded into *x: where it ends (the first byte of [p, e) that cannot go on with it),
// or null when none starts there or its exponent has no digits. A whole number no double holds
// is noted in *wide when given.
const char* numberAt(const char* p, const char* e, double* x, WideCells* wide = nullptr) {
    Decimal m;
    const char* s = p;
    if (s < e && (*s == '+' || *s == '-')) m.negative = *s++ == '-';
    const char* c = m.digits(s, e, false);
    const bool whole = c > s;
    if (c < e && *c == '.') {
        const char* f = c + 1;
        c = m.digits(f, e, true);
        if (!whole && c == f) return nullptr;
    } else if (!whole) {
        return nullptr;
    }
    if (c < e && (*c == 'e' || *c == 'E')) {
        const char* g = c + 1;
        bool minus = false;
        if (g < e && (*g == '+' || *g == '-')) minus = *g++ == '-';
        int64_t k = 0;
        for (c = g; c < e && isDigit(*c); ++c)
            if (k < EXPONENT_CAP) k = 10 * k + (*c - '0');
        if (c == g) return nullptr;
        m.exponent += minus ? -k : k;
    }
    if (m.exact(x)) return c; // a whole number so read is below 2^53
    return numberRounded(p, c, m, x, wide);
}

} // namespace

bool delimNumber(const char* p, uint64_t n, double* x) {
    const char* e = p + n;
    while (p < e && (*p == ' ' || *p == '\t')) ++p;
    while (e > p && (e[-1] == ' ' || e[-1] == '\t')) --e;
    double v;
    if (numberAt(p, e, &v) != e) return false;
    *x = v;
    return true;
}

const std::vector<std::string>& delimMissingWords() {
    static const std::vector<std::string> words = {"NA", "N/A", "n/a", "NaN", "nan", "NULL", "#N/A", "."};
    return words;
}

bool delimInfinity(const char* p, uint64_t n, double* x) {
    const char* e = p + n;
    while (p < e && (*p == ' ' || *p == '\t')) ++p;
    while (e > p && (e[-1] == ' ' || e[-1] == '\t')) --e;
    const bool minus = p < e && *p == '-';
    if (p < e && (*p == '-' || *p == '+')) ++p;
    const size_t k = size_t(e - p);
    if ((k != 3 && k != 8) || strncasecmp(p, "infinity", k) != 0) return false;
    *x = minus ? -HUGE_VAL : HUGE_VAL;
    return true;
}

namespace {

// Whether a quote character q of [b, e) opens a run under the parity rule (an even number of
// quotes before it) where no field starts: after a byte that is no delimiter d, line end or quote.
// b starts a line. Where none does, the parity rule and the field-start rule read the same runs.
bool strayQuote(const char* b, const char* e, char d, char q) {
    const uint64_t quote = BYTE_ONES * uint8_t(q), delimiter = BYTE_ONES * uint8_t(d);
    const uint64_t feed = BYTE_ONES * uint8_t('\n'), ret = BYTE_ONES * uint8_t('\r');
    uint64_t open = 0;
    uint64_t after = 0x80; // the byte before the word lets a field start: the mark of its first byte
    const char* c = b;
    for (; e - c >= 8; c += 8) {
        const uint64_t w = wordAt(c), quotes = equalBytes(w, quote);
        const uint64_t starts = equalBytes(w, delimiter) | equalBytes(w, feed) | equalBytes(w, ret) | quotes;
        if (quotes && (quotes & runBytes(w, quote, &open) & ~((starts << 8) | after))) return true;
        after = (starts >> 56) & 0x80;
    }
    bool inRun = open != 0, fieldStart = after != 0;
    for (; c < e; ++c) {
        if (*c == q) {
            if (!inRun && !fieldStart) return true;
            inRun = !inRun;
        }
        fieldStart = *c == d || *c == '\n' || *c == '\r' || *c == q;
    }
    return false;
}

} // namespace

void delimFind(const char* p, uint64_t n, char a, char b, uint64_t* atA, uint64_t* atB) {
    const auto firstOf = [p](uint64_t from, uint64_t to, char c) {
        const void* x = to > from ? std::memchr(p + from, c, size_t(to - from)) : nullptr;
        return x ? uint64_t(static_cast<const char*>(x) - p) : to;
    };
    const size_t blocks = n <= 2 * DELIM_CHUNK_BYTES ? 1 : size_t((n + DELIM_CHUNK_BYTES - 1) / DELIM_CHUNK_BYTES);
    const uint64_t size = blocks == 1 ? n : DELIM_CHUNK_BYTES;
    std::vector<uint64_t> firstA(blocks, n), firstB(blocks, n);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, blocks, 1), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t i = r.begin(); i < r.end(); ++i) {
            const uint64_t from = i * size, to = std::min(n, from + size); // the block is in cache for b
            if (const uint64_t x = firstOf(from, to, a); x < to) firstA[i] = x;
            if (const uint64_t x = b == a ? firstA[i] : firstOf(from, to, b); x < to) firstB[i] = x;
        }
    });
    *atA = *std::min_element(firstA.begin(), firstA.end());
    *atB = *std::min_element(firstB.begin(), firstB.end());
}

bool delimQuotedFields(DelimText* t, std::string* copy) {
    const char d = t->delimiter, q = t->quote;
    if (q == d || q == '\n' || q == '\r' || d == '\n' || d == '\r') return true;
    const uint64_t start = textStart(*t);
    const char* const b = t->p + start;
    const char* const e = t->p + t->n;
    if (!t->quoteFree) {
        uint64_t at, unused;
        delimFind(b, uint64_t(e - b), q, q, &at, &unused);
        t->quoteFree = at == uint64_t(e - b);
    }
    if (t->quoteFree || !strayQuote(b, e, d, q)) return true;
    try {
        std::string out;
        out.reserve(size_t(t->n + t->n / 16));
        out.append(t->p, size_t(start));
        for (const char* c = b; c < e;) {
            const char* const s = c;  // a field starts
            const char* run = nullptr; // past the closing quote of the run it opens with
            if (*c == q) {
                c = e; // a run open to the end is kept as written
                for (const char* x = s + 1; (x = static_cast<const char*>(std::memchr(x, q, size_t(e - x))));) {
                    if (x + 1 < e && x[1] == q) {
                        x += 2;
                        continue;
                    }
                    c = run = x + 1;
                    break;
                }
            }
            bool text = false; // a quote after the run or in an unquoted field
            for (; c < e && *c != d && *c != '\n' && *c != '\r'; ++c) text = text || *c == q;
            if (!text) {
                out.append(s, size_t(c - s));
            } else {
                out += q;
                if (run) out.append(s + 1, size_t(run - 1 - (s + 1))); // the run's text, its quotes doubled
                for (const char* x = run ? run : s; x < c; ++x) {
                    if (*x == q) out += q;
                    out += *x;
                }
                out += q;
            }
            if (c < e) out += *c++;
        }
        *copy = std::move(out);
        t->p = copy->data();
        t->n = copy->size();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool delimScan(const DelimText& t, int64_t headerRow, int64_t headRows, DelimScan* out) {
    try {
        *out = DelimScan{};
        // The head's records are few: each is looked at for quotes, the text as a whole is not.
        const bool cr = hasCarriageReturn(t.p, t.n);
        LineCursor cur{t.p + textStart(t), t.p + t.n, cr, t.quote, true};
        std::vector<std::pair<int64_t, int64_t>> seen; // (line, fields) of the nonblank records read here
        std::vector<std::vector<std::string>> rows;
        std::vector<int64_t> headCounts;
        std::vector<FieldRef> f;
        std::string scratch;
        int64_t line = 0, headerCount = -1;
        const char *lb, *le;
        while ((int64_t(rows.size()) < headRows || line < headerRow) && cur.next(&lb, &le)) {
            ++line;
            if (cur.open) out->openLine = line;
            if (headerRow > line && headerRow <= line + cur.breaks) headerRow = line; /* inside the record */
            line += cur.breaks;
            if (lb == le) continue;
            const int64_t first = line - cur.breaks;
            out->lastLine = first;
            splitLine(lb, le, t.delimiter, t.quote, &f, &scratch);
            seen.emplace_back(first, int64_t(f.size()));
            const bool inHead = int64_t(headCounts.size()) < headRows;
            if (inHead) headCounts.push_back(int64_t(f.size()));
            if (first == headerRow) headerCount = int64_t(f.size());
            if (inHead || first == headerRow) {
                rows.emplace_back();
                storeRow(f, &rows.back());
                out->headLines.push_back(first);
                out->headFields.push_back(int64_t(f.size()));
            }
        }
        if (seen.empty()) return true;
        out->want = headerCount >= 0 ? headerCount : commonCount(headCounts);
        size_t k = 0;
        while (seen[k].second != out->want) ++k; // the head or the header line has that count
        for (size_t i = k + 1; i < seen.size() && !out->badLine; ++i)
            if (seen[i].second != out->want) {
                out->badLine = seen[i].first;
                out->badFields = seen[i].second;
            }
        if (!out->badLine) checkRest(t, uint64_t(cur.p - t.p), line, cr, out);
        for (auto& r : rows) {
            r.resize(size_t(out->want));
            for (auto& c : r) out->head.push_back(std::move(c));
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool delimPlan(const DelimText& t, int64_t first, int64_t last, DelimPlan* plan) {
    try {
        *plan = DelimPlan{};
        plan->first = first;
        plan->last = last;
        const uint64_t start = textStart(t);
        const bool cr = hasCarriageReturn(t.p + start, t.n - start);
        bool quotes;
        const auto ranges = chunksOf(t, start, t.n, &quotes);
        std::vector<int64_t> lines(ranges.size());
        std::vector<uint8_t> chunkQuotes(ranges.size());
        // Local 0-based numbers of the lines that start no row: blank ones, and those inside a
        // record that quoted line ends make longer.
        std::vector<std::vector<int64_t>> blanks(ranges.size());
        tbb::parallel_for(tbb::blocked_range<size_t>(0, ranges.size(), 1), [&](const tbb::blocked_range<size_t>& r) {
            for (size_t i = r.begin(); i < r.end(); ++i) {
                LineCursor cur = cursorOf(t, ranges[i].first, ranges[i].second, cr, quotes);
                chunkQuotes[i] = cur.quotes;
                if (!cr && !cur.quotes) {
                    lines[i] = plainLines(cur.p, cur.e, &blanks[i]);
                    continue;
                }
                if (!cr && t.quote != '\n') {
                    lines[i] = quotedLines(cur.p, cur.e, t.quote, &blanks[i]);
                    continue;
                }
                const char *lb, *le;
                int64_t n = 0;
                for (; cur.next(&lb, &le); ++n) {
                    if (lb == le) blanks[i].push_back(n);
                    for (int64_t k = 0; k < cur.breaks; ++k) blanks[i].push_back(++n);
                }
                lines[i] = n;
            }
        });
        int64_t line = 1, row = 0;
        for (size_t i = 0; i < ranges.size(); ++i) {
            DelimChunk c{ranges[i].first, ranges[i].second, line, row, 0, cr, chunkQuotes[i] != 0};
            const int64_t lo = std::max(first, line), hi = last > 0 ? std::min(last, line + lines[i] - 1) : line + lines[i] - 1;
            if (hi >= lo) {
                int64_t blank = 0;
                for (int64_t b : blanks[i]) blank += line + b >= lo && line + b <= hi;
                c.rows = hi - lo + 1 - blank;
            }
            row += c.rows;
            line += lines[i];
            plan->chunks.push_back(c);
        }
        plan->rows = row;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool delimRecordLines(const DelimText& t, const std::vector<int64_t>& records, std::vector<int64_t>* lines,
                      int64_t* count) {
    try {
        const uint64_t start = textStart(t);
        const bool cr = hasCarriageReturn(t.p + start, t.n - start);
        bool quotes;
        const auto ranges = chunksOf(t, start, t.n, &quotes);
        std::vector<int64_t> chunkRecords(ranges.size()), chunkLines(ranges.size());
        tbb::parallel_for(tbb::blocked_range<size_t>(0, ranges.size(), 1), [&](const tbb::blocked_range<size_t>& r) {
            for (size_t i = r.begin(); i < r.end(); ++i) {
                LineCursor cur = cursorOf(t, ranges[i].first, ranges[i].second, cr, quotes);
                const char *lb, *le;
                while (cur.next(&lb, &le)) {
                    ++chunkRecords[i];
                    chunkLines[i] += 1 + cur.breaks;
                }
            }
        });
        *count = 0;
        for (int64_t k : chunkRecords) *count += k;
        lines->assign(records.size(), 0);
        for (size_t j = 0; j < records.size(); ++j) {
            int64_t record = 1, line = 1; // of the chunk's first record
            size_t i = 0;
            while (i < ranges.size() && record + chunkRecords[i] <= records[j]) {
                record += chunkRecords[i];
                line += chunkLines[i++];
            }
            if (records[j] < 1 || i == ranges.size()) continue;
            LineCursor cur = cursorOf(t, ranges[i].first, ranges[i].second, cr, quotes);
            const char *lb, *le;
            for (; record < records[j] && cur.next(&lb, &le); ++record) line += 1 + cur.breaks;
            (*lines)[j] = line;
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

namespace {

// Where the fields of a row go: for each field below want, its number slot or text slot (-1: none).
struct FillTarget {
    const DelimColumns* c;
    int64_t numberColumns, textColumns;
    double* numbers;
    std::vector<int32_t> numberSlot, textSlot;
    std::vector<const void*> format; // a date field's format, null for the others
    int64_t lastField = -1; // the highest field taken
    // A number column's cell may be read where it starts, its end found by the number: the
    // delimiter cannot go on with a number, and no missing text is one.
    bool numbersInPlace = false;

    FillTarget(const DelimColumns& cols, char delimiter, double* x)
        : c(&cols), numberColumns(0), textColumns(0), numbers(x) {
        numberSlot.assign(size_t(cols.want), -1);
        textSlot.assign(size_t(cols.want), -1);
        format.assign(size_t(cols.want), nullptr);
        for (size_t j = 0; j < cols.field.size(); ++j) {
            const size_t f = size_t(cols.field[j]);
            lastField = std::max(lastField, cols.field[j]);
            if (cols.mode[j] == DelimColumn::Text) textSlot[f] = int32_t(textColumns++);
            else numberSlot[f] = int32_t(numberColumns++);
            if (cols.mode[j] == DelimColumn::Date) format[f] = cols.format[j];
        }
        double v;
        numbersInPlace = !std::strchr("0123456789+-.eE", delimiter) && delimiter != '\n' &&
                         std::none_of(cols.missing.begin(), cols.missing.end(), [&](const std::string& m) {
                             return delimNumber(m.data(), m.size(), &v);
                         });
    }
};

bool isMissingText(const DelimColumns& c, const char* p, uint64_t n) {
    if (n == 0) return true;
    for (const std::string& m : c.missing)
        if (m.size() == n && std::memcmp(m.data(), p, n) == 0) return true;
    return false;
}

bool isBlankCell(const char* p, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i)
        if (p[i] != ' ' && p[i] != '\t') return false;
    return true;
}

// A cell of a date column: missing for a missing text, else by the column's format.
bool dateCell(const DelimColumns& c, const void* format, const char* p, uint64_t n, double* x) {
    if (!isMissingText(c, p, n) && c.dateCell(format, p, n, x)) return true;
    *x = textblockMissing();
    return isMissingText(c, p, n);
}

// One row's cells as its fields pass: numbers converted into place, texts kept until the row ends.
// A cell of a number column that is neither a number, blank nor a missing text is a fault.
struct RowFill {
    const FillTarget& g;
    double* out;
    std::vector<FieldRef>& text;
    DelimFaults* faults;
    int64_t line;

    void field(int64_t f, const char* p, uint64_t n) {
        if (f >= int64_t(g.numberSlot.size())) return;
        if (const int32_t k = g.numberSlot[size_t(f)]; k >= 0) {
            const void* format = g.format[size_t(f)];
            const bool ok = format ? dateCell(*g.c, format, p, n, &out[k]) : delimNumberCell(*g.c, p, n, &out[k]);
            if (!ok && !faults->count[size_t(k)]++) faults->firstLine[size_t(k)] = line;
            if (ok && !format) wholeCheck(k, p, p + n);
        } else if (const int32_t t = g.textSlot[size_t(f)]; t >= 0) {
            text[size_t(t)] = {p, n};
        }
    }
    // The number [p, e) just read into slot k: counted, when asked, where it is a whole number no
    // double holds.
    void wholeCheck(int32_t k, const char* p, const char* e) {
        if (g.c->exactWholes && inexactWhole(p, e, out[k])) countInexact(faults, k, line);
    }
    // The fields from `from` on that the line did not have read as empty.
    void pad(int64_t from) {
        for (int64_t f = from; f <= g.lastField; ++f) field(f, "", 0);
    }
};

void appendTexts(const std::vector<FieldRef>& text, DelimTexts* texts) {
    for (const FieldRef& x : text) {
        texts->pool.insert(texts->pool.end(), x.p, x.p + x.n);
        texts->pool.push_back('\0');
        texts->length.push_back(x.n + 1);
    }
}

// The fields of a line without quote characters, straight from its bytes.
int64_t walkPlainLine(const char* b, const char* e, char d, int64_t lastField, RowFill* r) {
    int64_t f = 0;
    for (const char* s = b;; ++f) {
        const char* x = s;
        while (x < e && *x != d) ++x;
        r->field(f, s, uint64_t(x - s));
        if (x == e || f == lastField) return f + 1;
        s = x + 1;
    }
}

// The end of the field that starts at s: the next delimiter, line feed or e.
const char* fieldEnd(const char* s, const char* e, char d) {
    while (s < e && *s != d && *s != '\n') ++s;
    return s;
}

// The rows of a chunk whose lines end at line feeds and hold no quote characters, in one walk
// over its bytes: a number column's cell is read where it starts, and where the number ends at
// the field's end the field is found; any other cell goes through RowFill::field as it stands.
void fillPlainChunk(const DelimText& t, const DelimPlan& plan, const DelimChunk& k, const FillTarget& g,
                    DelimTexts* texts, DelimFaults* faults) {
    const char* p = t.p + k.begin;
    const char* const e = t.p + k.end;
    const char d = t.delimiter;
    std::vector<FieldRef> text(size_t(g.textColumns), FieldRef{"", 0});
    WideCells wide{g.c->exactWholes ? faults : nullptr, false};
    int64_t line = k.firstLine - 1, row = k.firstRow;
    const int64_t end = k.firstRow + k.rows;
    while (row < end && p < e) {
        const int64_t first = ++line;
        if (*p == '\n' || first < plan.first) {
            p = lineEndOf(p, e, false);
            p = p < e ? p + 1 : e;
            continue;
        }
        RowFill r{g, g.numbers + row * g.numberColumns, text, faults, first};
        wide.row = r.out;
        wide.line = first;
        int64_t f = 0;
        const char* x = p;
        for (const char* s = p;; ++f) {
            const int32_t slot = f < int64_t(g.numberSlot.size()) ? g.numberSlot[size_t(f)] : -1;
            x = slot >= 0 && !g.format[size_t(f)] ? numberAt(s, e, &r.out[slot], &wide) : nullptr;
            if (!x || (x < e && *x != d && *x != '\n')) {
                if (x) wide.readAgain(&r.out[slot]);
                x = fieldEnd(s, e, d);
                r.field(f, s, uint64_t(x - s));
            }
            if (x == e || *x == '\n' || f == g.lastField) break;
            s = x + 1;
        }
        r.pad(f + 1);
        if (x < e && *x != '\n') x = lineEndOf(x, e, false);
        p = x < e ? x + 1 : e;
        if (g.textColumns) appendTexts(text, texts);
        ++row;
    }
}

// The end of the quoted run that opens at s (its closing quote), doubled quotes passed over, the
// line feeds inside counted into *breaks; null where the run does not close before e.
const char* runEnd(const char* s, const char* e, char q, bool* doubled, int64_t* breaks) {
    for (const char* c = s + 1;;) {
        const char* x = static_cast<const char*>(std::memchr(c, q, size_t(e - c)));
        if (!x) return nullptr;
        *breaks += std::count(c, x, '\n');
        if (x + 1 < e && x[1] == q) {
            *doubled = true;
            c = x + 2;
            continue;
        }
        return x;
    }
}

// The rows of a chunk whose lines end at line feeds and that holds quote characters, field by
// field: a field that opens with a quote is one quoted run ending at a delimiter or the line's end,
// any other field holds no quote; both point into the text, a run with doubled quotes unquoted
// into scratch. A record with anything else (a quote inside a field, bytes after a run's closing
// quote, a run open to the chunk's end) is split as the cursor and splitLine split it. The same
// records and fields as fillChunk's general walk.
void fillQuotedChunk(const DelimText& t, const DelimPlan& plan, const DelimChunk& k, const FillTarget& g,
                     DelimTexts* texts, DelimFaults* faults) {
    const char* p = t.p + k.begin;
    const char* const e = t.p + k.end;
    const char d = t.delimiter, q = t.quote;
    std::vector<FieldRef> text(size_t(g.textColumns), FieldRef{"", 0}), f;
    std::vector<size_t> runs; // fields still to be unquoted: runs with doubled quotes, as written
    std::string scratch;
    // A number cell is read where it starts when no quote character can go on with a number: a
    // field so read is marked by a null pointer and not taken again.
    const bool inPlace = g.numbersInPlace && !std::strchr("0123456789+-.eE", q);
    WideCells wide{g.c->exactWholes ? faults : nullptr, true};
    int64_t line = k.firstLine - 1, row = k.firstRow;
    const int64_t end = k.firstRow + k.rows;
    while (row < end && p < e) {
        const int64_t first = ++line;
        if (*p == '\n') {
            ++p;
            continue;
        }
        const char* const start = p;
        double* const out = g.numbers + row * g.numberColumns;
        wide.row = out;
        wide.line = first;
        size_t nf = 0;
        runs.clear();
        int64_t breaks = 0;
        bool plain = true;
        const char* x = p;
        for (const char* s = p;; s = x + 1) {
            FieldRef field;
            const int32_t slot = inPlace && nf < g.numberSlot.size() && !g.format[nf] ? g.numberSlot[nf] : -1;
            if (slot >= 0 && (x = numberAt(s, e, &out[slot], &wide)) && (x == e || *x == d || *x == '\n')) {
                field = {nullptr, 0};
            } else if (s < e && *s == q) {
                bool twice = false;
                const char* c = runEnd(s, e, q, &twice, &breaks);
                if (!c || (c + 1 < e && c[1] != d && c[1] != '\n')) {
                    plain = false;
                    break;
                }
                if (twice) runs.push_back(nf);
                field = twice ? FieldRef{s, uint64_t(c + 1 - s)} : FieldRef{s + 1, uint64_t(c - s - 1)};
                x = c + 1;
            } else {
                if (slot >= 0 && x) wide.readAgain(&out[slot]); // a number that does not end the field
                x = s;
                while (x < e && *x != d && *x != '\n' && *x != q) ++x;
                if (x < e && *x == q) {
                    plain = false;
                    break;
                }
                field = {s, uint64_t(x - s)};
            }
            if (nf == f.size()) f.push_back(field);
            else f[nf] = field;
            ++nf;
            if (x == e || *x == '\n') break;
        }
        if (plain) {
            line += breaks;
            p = x < e ? x + 1 : e;
            if (!runs.empty() && scratch.size() < uint64_t(x - start)) scratch.resize(uint64_t(x - start));
            char* w = scratch.data();
            for (size_t j : runs) {
                char* const from = w;
                for (const char* c = f[j].p + 1; c < f[j].p + f[j].n - 1; ++c) { // between the run's quotes
                    *w++ = *c;
                    if (*c == q) ++c; // the second of a doubled quote
                }
                f[j] = {from, uint64_t(w - from)};
            }
        } else {
            LineCursor cur{start, e, false, q, true};
            const char *lb = nullptr, *le = nullptr; // next sets both: the record starts before e
            cur.next(&lb, &le);
            line += cur.breaks;
            p = cur.p;
            splitLine(lb, le, d, q, &f, &scratch);
            nf = f.size();
        }
        wide.commit(plain && first >= plan.first); // a row split again reads each of its fields anew
        if (first < plan.first) continue;
        RowFill r{g, out, text, faults, first};
        const int64_t had = std::min(int64_t(nf), g.lastField + 1);
        for (int64_t j = 0; j < had; ++j)
            if (f[size_t(j)].p) r.field(j, f[size_t(j)].p, f[size_t(j)].n);
        r.pad(had);
        if (g.textColumns) appendTexts(text, texts);
        ++row;
    }
}

void fillChunk(const DelimText& t, const DelimPlan& plan, const DelimChunk& k, const FillTarget& g,
               DelimTexts* texts, DelimFaults* faults, std::vector<int64_t>* rowFields) {
    const bool cr = k.carriageReturns;
    LineCursor cur = cursorOf(t, k.begin, k.end, cr, k.quotes);
    if (!cr && !cur.quotes && !rowFields && g.numbersInPlace) return fillPlainChunk(t, plan, k, g, texts, faults);
    if (!cr && cur.quotes && !rowFields) return fillQuotedChunk(t, plan, k, g, texts, faults);
    const bool quotes = cur.quotes;
    std::vector<FieldRef> f, text(size_t(g.textColumns), FieldRef{"", 0});
    std::string scratch;
    const char *lb, *le;
    int64_t line = k.firstLine - 1, row = k.firstRow;
    const int64_t end = k.firstRow + k.rows;
    while (row < end && cur.next(&lb, &le)) {
        const int64_t first = ++line;
        line += cur.breaks;
        if (lb == le || first < plan.first) continue;
        RowFill r{g, g.numbers + row * g.numberColumns, text, faults, first};
        int64_t had;
        if (quotes && std::memchr(lb, t.quote, size_t(le - lb))) {
            splitLine(lb, le, t.delimiter, t.quote, &f, &scratch);
            had = std::min(int64_t(f.size()), g.lastField + 1);
            for (int64_t j = 0; j < had; ++j) r.field(j, f[size_t(j)].p, f[size_t(j)].n);
        } else {
            had = walkPlainLine(lb, le, t.delimiter, g.lastField, &r);
        }
        r.pad(had);
        if (rowFields) rowFields->push_back(countFields(lb, le, t.delimiter, t.quote));
        if (g.textColumns) appendTexts(text, texts);
        ++row;
    }
}

} // namespace

uint64_t delimTrailingBlanksCut(const char* p, uint64_t n) {
    uint64_t e = n;
    while (e > 0 && (p[e - 1] == ' ' || p[e - 1] == '\t' || p[e - 1] == '\r' || p[e - 1] == '\n')) --e;
    // e ends the last byte of content: the text goes on to the end of its line
    uint64_t k = e;
    while (k < n && p[k] != '\n' && p[k] != '\r') ++k;
    if (k < n && p[k] == '\r') ++k;
    if (k < n && p[k] == '\n') ++k;
    return k;
}

bool delimNumberCell(const DelimColumns& c, const char* p, uint64_t n, double* x) {
    if (!isMissingText(c, p, n) && (delimNumber(p, n, x) || delimInfinity(p, n, x))) return true;
    *x = textblockMissing();
    return isBlankCell(p, n) || isMissingText(c, p, n);
}

bool delimFill(const DelimText& t, const DelimPlan& plan, const DelimColumns& c, double* numbers,
                  DelimTexts* texts, DelimFaults* faults, std::vector<int64_t>* rowFields) {
    try {
        const FillTarget g(c, t.delimiter, numbers);
        std::vector<DelimTexts> parts(plan.chunks.size());
        const std::vector<int64_t> zeros(size_t(g.numberColumns));
        const DelimFaults none{zeros, zeros, zeros, zeros};
        std::vector<DelimFaults> chunkFaults(plan.chunks.size(), none);
        std::vector<std::vector<int64_t>> chunkFields(rowFields ? plan.chunks.size() : 0);
        tbb::parallel_for(tbb::blocked_range<size_t>(0, plan.chunks.size(), 1), [&](const tbb::blocked_range<size_t>& r) {
            for (size_t i = r.begin(); i < r.end(); ++i)
                if (plan.chunks[i].rows)
                    fillChunk(t, plan, plan.chunks[i], g, &parts[i], &chunkFaults[i],
                              rowFields ? &chunkFields[i] : nullptr);
        });
        if (rowFields) {
            rowFields->clear();
            rowFields->reserve(size_t(plan.rows));
            for (const std::vector<int64_t>& f : chunkFields) rowFields->insert(rowFields->end(), f.begin(), f.end());
        }
        if (faults) {
            *faults = none;
            for (const DelimFaults& f : chunkFaults) // chunks in order: the first fault's line is the earliest
                for (size_t k = 0; k < f.count.size(); ++k) {
                    if (f.count[k] && !faults->count[k]) faults->firstLine[k] = f.firstLine[k];
                    faults->count[k] += f.count[k];
                    if (f.inexact[k] && !faults->inexact[k]) faults->inexactLine[k] = f.inexactLine[k];
                    faults->inexact[k] += f.inexact[k];
                }
        }
        *texts = DelimTexts{};
        if (g.textColumns == 0) return true;
        size_t chars = 0, cells = 0;
        for (const DelimTexts& p : parts) {
            chars += p.pool.size();
            cells += p.length.size();
        }
        texts->pool.reserve(chars);
        texts->length.reserve(cells);
        for (DelimTexts& p : parts) {
            texts->pool.insert(texts->pool.end(), p.pool.begin(), p.pool.end());
            texts->length.insert(texts->length.end(), p.length.begin(), p.length.end());
            p = DelimTexts{};
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
