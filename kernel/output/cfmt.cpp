// printf-style formatting of value rows: integers by an own digit loop (decimals beyond 64 bits
// by the digits of dtoa), floating numbers by
// dblToText, special values as fixed texts. Every length is counted in 64 bits and every
// user width and precision is checked against CFMT_MAX_FIELD before it is used.
#include "output/cfmt.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "values/dblclassify.h"
#include "values/valuecell.h"
#include "state/workspace.h"
#include "values/dfmeta.h"
#include "files/dataframes/dftext.h"
#include "output/dtoa.h"
#include "output/outerrors.h"

namespace {

constexpr double INT64_LIMIT = 9223372036854775808.0; // 2^63
constexpr int32_t TEXT_AREA = 32; // area for a dataframe label or date text

void nullSink(char, char*, uint64_t, uint64_t) {}

struct Flags {
    bool left = false, plus = false, space = false, alt = false, zero = false;
};

void cfmtOutBufferImpl(char c, char* buffer, uint64_t index, uint64_t limit) {
    if (index < limit) buffer[index] = c;
}

struct Out {
    CfmtSink sink;
    char* buffer;
    uint64_t limit;
    uint64_t count = 0;
    bool direct = sink == cfmtOutBuffer; // the plain buffer sink, written here without a call
    void put(char c) {
        if (direct) cfmtOutBufferImpl(c, buffer, count++, limit);
        else sink(c, buffer, count++, limit);
    }
    void write(const char* s, uint64_t n) {
        if (direct && count + n <= limit) {
            if (n == 1) buffer[count] = s[0]; // a lone delimiter: no library call
            else std::memcpy(buffer + count, s, size_t(n));
            count += n;
            return;
        }
        for (uint64_t i = 0; i < n; ++i) put(s[i]);
    }
    void blanks(uint64_t n) {
        while (n--) put(' ');
    }
};

// Decimal digits of the integer part of the largest double (1.8e308).
constexpr int32_t DBL_INTEGER_DIGITS = 309;
// A decimal integer beyond 64 bits: all its digits and its sign besides the number area's padding.
constexpr int32_t WIDE_AREA = CFMT_NUMBER_AREA + DBL_INTEGER_DIGITS + 1;

// Number text, least significant character first. Padding, prefixes and signs stop at the
// number area; only the digits and sign of a wide decimal integer pass it.
struct Area {
    char c[WIDE_AREA];
    int32_t n = 0;
    bool full() const { return n >= CFMT_NUMBER_AREA; }
    void push(char ch) {
        if (!full()) c[n++] = ch;
    }
    void pushWide(char ch) {
        if (n < WIDE_AREA) c[n++] = ch;
    }
};

// Blanks before unless '-' or '0', the text, blanks after with '-'.
void outReversed(Out& o, const char* text, uint64_t len, uint64_t width, const Flags& f, bool reversed) {
    if (!f.left && !f.zero && width > len) o.blanks(width - len);
    if (reversed)
        for (uint64_t i = 0; i < len; ++i) o.put(text[len - 1 - i]);
    else
        o.write(text, len);
    if (f.left && width > len) o.blanks(width - len);
}

// The row of an item that serves row r: row 0 when the item has fewer rows.
int64_t itemRow(const ValueCell* c, int64_t r) { return r < c->rows ? r : 0; }

// Elements of row r of a numeric item: first index and count.
bool rowElements(const ValueCell* c, int64_t r, uint64_t* first, uint64_t* count) {
    uint32_t t = valType(c);
    if (t == VT_SCALAR) {
        *first = 0;
        *count = 1;
        return true;
    }
    if (t != VT_MAT) return false;
    int64_t rr = itemRow(c, r);
    *first = uint64_t(rr) * uint64_t(c->cols);
    *count = uint64_t(c->cols);
    return true;
}

// The truncated 64-bit integer of a finite double, saturated outside the signed range.
int64_t truncToInt64(double x) {
    if (x >= INT64_LIMIT) return INT64_MAX;
    if (x < -INT64_LIMIT) return INT64_MIN;
    return int64_t(x);
}

// 0, or ERR_NOMEM when the digits of a wide decimal cannot be made.
int32_t writeInteger(Out& o, double x, int32_t base, bool upper, char length, uint64_t width, bool hasPrec,
                     uint64_t prec, Flags f, bool unsignedConv) {
    int64_t v = truncToInt64(x);
    // A decimal beyond the 64-bit range writes the digits of its truncation (the double is an
    // integer there); other bases and h, hh keep the saturated value.
    const bool wide = base == 10 && length == 0 && (x >= INT64_LIMIT || x < -INT64_LIMIT);
    if (length == 'H') v = int8_t(uint8_t(uint64_t(v) & 0xffu));
    else if (length == 'h') v = int16_t(uint16_t(uint64_t(v) & 0xffffu));
    if (base == 10 || v == 0) f.alt = false;
    if (unsignedConv) f.plus = f.space = false;
    bool negative = v < 0;
    uint64_t mag = negative ? 0 - uint64_t(v) : uint64_t(v);
    Area a;
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    if (wide) {
        char text[DBL_INTEGER_DIGITS + 1];
        const uint64_t len = dblToTextInto(x, 'f', 0, text, sizeof text);
        if (len == UINT64_MAX) return ERR_NOMEM;
        for (uint64_t i = len; i-- > 0;) a.pushWide(text[i]);
    } else if (!(hasPrec && v == 0)) {
        do {
            a.push(digits[mag % uint64_t(base)]);
            mag /= uint64_t(base);
        } while (mag && !a.full());
    }
    uint64_t w = width;
    if (!f.left) {
        if (f.zero && w != 0 && (negative || f.plus || f.space)) --w;
        while (uint64_t(a.n) < prec && !a.full()) a.push('0');
        if (f.zero)
            while (uint64_t(a.n) < w && !a.full()) a.push('0');
    }
    if (f.alt) {
        if (!hasPrec && a.n > 0 && (uint64_t(a.n) == prec || uint64_t(a.n) == w)) {
            --a.n;
            if (base == 16 && a.n > 0) --a.n;
        }
        if (base == 16) a.push(upper ? 'X' : 'x');
        else if (base == 2) a.push('b');
        a.push('0');
    }
    const char sign = negative ? '-' : f.plus ? '+' : f.space ? ' ' : 0;
    if (sign && wide) a.pushWide(sign);
    else if (sign) a.push(sign);
    outReversed(o, a.c, uint64_t(a.n), width, f, true);
    return 0;
}

int32_t writeFloating(Out& o, double x, char conv, uint64_t width, bool hasPrec, uint64_t prec, const Flags& f) {
    int32_t p = hasPrec ? int32_t(prec) : 6;
    char lower = char(conv | 0x20);
    // A fixed text with more than 57 places, or an e text with more than 57 digits, cannot fit.
    bool tooLong = (lower == 'f' || lower == 'e') && p > CFMT_NUMBER_AREA - 7;
    const bool negative = x < 0;
    // Without zero padding and with room for the number area and the width, the text is made in
    // its place in the output buffer, after its sign.
    const bool inPlace = o.direct && !f.zero && o.count + CFMT_NUMBER_AREA + 1 + width <= o.limit;
    const bool withSign = negative || f.plus || f.space;
    char area[CFMT_NUMBER_AREA];
    char* t = inPlace ? o.buffer + o.count + (withSign ? 1 : 0) : area;
    uint64_t len = tooLong ? UINT64_MAX - 1 : dblToTextInto(x, conv, p, t, CFMT_NUMBER_AREA);
    if (len == UINT64_MAX) return ERR_NOMEM;
    if (len > uint64_t(CFMT_NUMBER_AREA - 1)) {
        len = dblToTextInto(x, 'g', p, t, CFMT_NUMBER_AREA);
        if (len == UINT64_MAX) return ERR_NOMEM;
        if (len > uint64_t(CFMT_NUMBER_AREA - 1)) { // only with very large precisions
            len = dblToTextInto(x, 'g', CFMT_FALLBACK_DIGITS, t, CFMT_NUMBER_AREA);
            if (len == UINT64_MAX) return ERR_NOMEM;
        }
    }
    if (inPlace) {
        char* at = o.buffer + o.count;
        if (withSign) at[0] = negative ? '-' : f.plus ? '+' : ' ';
        uint64_t n = len + (withSign ? 1 : 0);
        if (width > n) {
            if (f.left) {
                std::memset(at + n, ' ', size_t(width - n));
            } else {
                std::memmove(at + (width - n), at, size_t(n));
                std::memset(at, ' ', size_t(width - n));
            }
            n = width;
        }
        o.count += n;
        return 0;
    }
    if (!f.zero) { // the sign and the text as they are: they always fit the number area
        char s[CFMT_NUMBER_AREA + 1];
        s[0] = negative ? '-' : f.plus ? '+' : ' ';
        std::memcpy(s + 1, t, size_t(len));
        outReversed(o, withSign ? s : s + 1, len + (withSign ? 1 : 0), width, f, false);
        return 0;
    }
    Area a;
    for (int32_t i = int32_t(len) - 1; i >= 0; --i) a.push(t[i]);
    if (f.zero && !f.left) {
        uint64_t w = width;
        if (w != 0 && withSign) --w;
        while (uint64_t(a.n) < w && !a.full()) a.push('0');
    }
    if (!a.full()) {
        if (negative) a.push('-');
        else if (f.plus) a.push('+');
        else if (f.space) a.push(' ');
    }
    outReversed(o, a.c, uint64_t(a.n), width, f, true);
    return 0;
}

void writeSpecial(Out& o, Workspace* ws, double x, int32_t cls, uint64_t width, Flags f, bool integerWithPrec) {
    if (integerWithPrec) f.zero = false;
    const char* text;
    switch (cls) {
    case DBL_CLASS_INF: text = "+INF"; break;
    case -DBL_CLASS_INF: text = "-INF"; break;
    case DBL_CLASS_OTHER_NAN: text = "+NAN"; break;
    case -DBL_CLASS_OTHER_NAN: text = "-NAN"; break;
    default: text = ws ? ws->missingPrint : "."; break;
    }
    size_t n = strnlen(text, 8);
    (void)x;
    outReversed(o, text, n, width, f, false);
}

// The low 8 bits of x rounded to the nearest integer; 0 for values without one.
char charCode(double x) {
    double r = std::round(x);
    if (!std::isfinite(r) || std::fabs(r) >= INT64_LIMIT) return 0;
    return char(uint8_t(uint64_t(int64_t(r)) & 0xffu));
}

// Reads a '*' argument: element r of the item (element 0 when it has fewer).
int32_t starValue(const ValueCell* item, int64_t r, int64_t* out) {
    int32_t err = 0;
    double x = valElementAsDouble(item, uint64_t(r < 0 ? 0 : r), &err);
    if (err) return ERR_TYPE_MISMATCH;
    double v = std::round(x);
    if (!(std::fabs(v) <= double(CFMT_MAX_FIELD))) return ERR_INVALID_FORMAT; // NaN and huge fields alike
    *out = int64_t(v);
    return 0;
}

// Text of column c of row r of an s item, or null when it has none.
const char* itemText(Workspace* ws, ValueCell* item, int64_t r, int64_t c, char* area) {
    uint32_t t = valType(item);
    if (t == VT_STRING) return item->data ? static_cast<const char*>(item->data) : nullptr;
    if (t == VT_STRARRAY) {
        if (!item->data) return nullptr;
        int64_t rr = itemRow(item, r);
        int64_t cc = c < item->cols ? c : 0;
        return valStringElement(item, uint64_t(rr) * uint64_t(item->cols) + uint64_t(cc));
    }
    uint64_t i = uint64_t(itemRow(item, r)) * uint64_t(item->cols) + uint64_t(c);
    return dfElementText(ws, item, i, 0, area, TEXT_AREA);
}

} // namespace

void cfmtOutBuffer(char c, char* buffer, uint64_t index, uint64_t limit) { cfmtOutBufferImpl(c, buffer, index, limit); }

int32_t cfmtCompile(const char* format, int32_t itemCount, CfmtProgram* program) {
    try {
        program->format = format;
        program->pieces.clear();
        program->itemCount = itemCount;
        const char* const start = program->format.c_str();
        const char* f = start;
        int32_t used = 0;
        auto fail = [&](int32_t error) {
            CfmtPiece p;
            p.kind = CfmtPiece::FAILURE;
            p.error = error;
            program->pieces.push_back(p);
        };
        // The next item, or false with the failure piece when none is left.
        auto nextItem = [&](int32_t* item) {
            if (used >= itemCount) {
                fail(ERR_PARAM_COUNT);
                return false;
            }
            *item = used++;
            return true;
        };
        auto star = [&](CfmtPiece::Kind kind) {
            CfmtPiece p;
            p.kind = kind;
            if (!nextItem(&p.item)) return false;
            program->pieces.push_back(p);
            return true;
        };
        // Decimal digits of a width or precision; false with the failure piece when too large.
        auto number = [&](uint64_t* v) {
            while (*f >= '0' && *f <= '9') {
                *v = *v * 10 + uint64_t(*f++ - '0');
                if (*v > CFMT_MAX_FIELD) {
                    fail(ERR_INVALID_FORMAT);
                    return false;
                }
            }
            return true;
        };
        while (*f) {
            if (*f != '%') {
                const char* e = std::strchr(f, '%');
                if (!e) e = f + std::strlen(f);
                CfmtPiece p;
                p.at = uint64_t(f - start);
                p.count = uint64_t(e - f);
                program->pieces.push_back(p);
                f = e;
                continue;
            }
            ++f;
            CfmtPiece c;
            c.kind = CfmtPiece::CONVERSION;
            for (;; ++f) {
                if (*f == '-') c.left = true;
                else if (*f == '+') c.plus = true;
                else if (*f == ' ') c.space = true;
                else if (*f == '#') c.alt = true;
                else if (*f == '0') c.zero = true;
                else break;
            }
            if (*f == '*') {
                ++f;
                if (!star(CfmtPiece::STAR_WIDTH)) break;
                c.starWidth = true;
            } else if (!number(&c.width)) {
                break;
            }
            if (*f == '.') {
                ++f;
                c.hasPrecision = true;
                if (*f == '*') {
                    ++f;
                    if (!star(CfmtPiece::STAR_PRECISION)) break;
                    c.starPrecision = true;
                } else if (!number(&c.precision)) {
                    break;
                }
            }
            if (*f == 'h') {
                ++f;
                c.length = 'h';
                if (*f == 'h') {
                    ++f;
                    c.length = 'H';
                }
            } else if (*f == 'l') {
                ++f;
                if (*f == 'l') ++f;
            } else if (*f == 'j' || *f == 'z' || *f == 't') {
                ++f;
            }
            c.conversion = *f;
            if (!c.conversion) break; // a format that ends inside a specification ends there
            ++f;
            if (std::strchr("diuoxXbeEfFgGcs", c.conversion) && !nextItem(&c.item)) break;
            program->pieces.push_back(c);
        }
        program->itemsUsed = used;
        return 0;
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
}

namespace {

// A finite number: written in digits. A subnormal one too, unlike print's "+DEN", so that the text
// reads back as the number it was made from.
bool finiteNumber(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return ((bits >> 52) & 0x7ffu) != 0x7ffu;
}

// The numbers of row r of an item under one conversion.
int32_t writeNumbers(Out& o, Workspace* ws, const CfmtPiece& c, const ValueCell* item, int64_t row, uint64_t width,
                     bool hasPrec, uint64_t prec, const Flags& fl) {
    uint64_t first, count;
    if (!rowElements(item, row, &first, &count)) return ERR_TYPE_MISMATCH;
    const char conv = c.conversion;
    const char lower = char(conv | 0x20); // e, f and g of either case
    const bool integer = !(lower == 'e' || lower == 'f' || lower == 'g');
    for (uint64_t k = 0; k < count; ++k) {
        int32_t err = 0;
        double x = valElementAsDouble(item, first + k, &err);
        if (err) return ERR_TYPE_MISMATCH;
        if (!finiteNumber(x)) {
            writeSpecial(o, ws, x, dblClassify(&x), width, fl, integer && hasPrec);
            continue;
        }
        if (!integer) {
            if (int32_t e = writeFloating(o, x, conv, width, hasPrec, prec, fl)) return e;
            continue;
        }
        const int32_t base = (conv == 'o') ? 8 : (conv == 'x' || conv == 'X') ? 16 : conv == 'b' ? 2 : 10;
        const bool uns = conv == 'u' || conv == 'o' || conv == 'x' || conv == 'X' || conv == 'b';
        if (int32_t e = writeInteger(o, x, base, conv == 'X', c.length, width, hasPrec, prec, fl, uns)) return e;
    }
    return 0;
}

int32_t writeChars(Out& o, const ValueCell* item, int64_t row, uint64_t width, const Flags& fl) {
    uint64_t first, count;
    if (!rowElements(item, row, &first, &count)) return ERR_TYPE_MISMATCH;
    for (uint64_t k = 0; k < count; ++k) {
        int32_t err = 0;
        double x = valElementAsDouble(item, first + k, &err);
        if (err) return ERR_TYPE_MISMATCH;
        if (k == 0 && !fl.left && width > 1) o.blanks(width - 1);
        o.put(charCode(x));
        if (k == 0 && fl.left && width > 1) o.blanks(width - 1);
    }
    return 0;
}

int32_t writeStrings(Out& o, Workspace* ws, ValueCell* item, int64_t row, uint64_t width, bool hasPrec, uint64_t prec,
                     const Flags& fl) {
    uint32_t t = valType(item);
    int64_t columns = (t == VT_STRARRAY || t == VT_MAT) ? item->cols : 1;
    char area[TEXT_AREA];
    for (int64_t c = 0; c < columns; ++c) {
        const char* text = itemText(ws, item, row, c, area);
        if (!text) return ERR_TYPE_MISMATCH;
        uint64_t n = std::strlen(text);
        if (hasPrec && n > prec) n = prec; // each column is cut to the full precision
        outReversed(o, text, n, width, fl, false);
    }
    return 0;
}

// Runs the pieces for one row: the length of the text, or a negated error.
int64_t runPieces(Out& o, Workspace* ws, const CfmtProgram& program, ValueCell* items, int64_t row) {
    int32_t failure = 0;
    uint64_t starWidth = 0, starPrec = 0;
    bool starLeft = false;
    const char* text = program.format.c_str();
    for (const CfmtPiece& c : program.pieces) {
        switch (c.kind) {
        case CfmtPiece::TEXT: o.write(text + c.at, c.count); continue;
        case CfmtPiece::FAILURE: failure = c.error; break;
        case CfmtPiece::STAR_WIDTH: {
            int64_t w = 0;
            if ((failure = starValue(&items[c.item], row, &w))) break;
            starLeft = w < 0;
            starWidth = uint64_t(w < 0 ? -w : w);
            continue;
        }
        case CfmtPiece::STAR_PRECISION: {
            int64_t p = 0;
            if ((failure = starValue(&items[c.item], row, &p))) break;
            starPrec = p < 0 ? 0 : uint64_t(p);
            continue;
        }
        case CfmtPiece::CONVERSION: {
            Flags fl;
            fl.left = c.left || (c.starWidth && starLeft);
            fl.plus = c.plus;
            fl.space = c.space;
            fl.alt = c.alt;
            fl.zero = c.zero;
            const uint64_t width = c.starWidth ? starWidth : c.width;
            const uint64_t prec = c.starPrecision ? starPrec : c.precision;
            switch (c.conversion) {
            case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'b':
            case 'e': case 'E': case 'f': case 'F': case 'g': case 'G':
                failure = writeNumbers(o, ws, c, &items[c.item], row, width, c.hasPrecision, prec, fl);
                break;
            case 'c': failure = writeChars(o, &items[c.item], row, width, fl); break;
            case 's': failure = writeStrings(o, ws, &items[c.item], row, width, c.hasPrecision, prec, fl); break;
            default: o.put(c.conversion); break; // %% and unknown conversions are written as themselves
            }
            if (!failure) continue;
            break;
        }
        }
        break;
    }
    if (o.limit > 0) o.sink('\0', o.buffer, o.count < o.limit - 1 ? o.count : o.limit - 1, o.limit);
    if (failure) return -failure;
    if (program.itemsUsed != program.itemCount) return -ERR_NUMBER_FORMAT_OPERATORS_DOES;
    return int64_t(o.count);
}

} // namespace

int64_t cfmtRun(Workspace* ws, char* buffer, uint64_t limit, const CfmtProgram& program, ValueCell* items, int64_t row) {
    Out o{cfmtOutBuffer, buffer, limit};
    return runPieces(o, ws, program, items, row);
}

int64_t cfmtFormat(Workspace* ws, CfmtSink sink, char* buffer, uint64_t limit, const char* format,
                   ValueCell* items, int32_t itemCount, int64_t row) {
    if (!buffer) sink = nullSink;
    CfmtProgram program;
    if (cfmtCompile(format, itemCount, &program)) return -ERR_NOMEM;
    Out o{sink, buffer, limit};
    return runPieces(o, ws, program, items, row);
}

int64_t cfmtMeasure(Workspace* ws, const char* format, ValueCell* items, int32_t itemCount, int64_t row) {
    return cfmtFormat(ws, nullSink, nullptr, 0, format, items, itemCount, row);
}

int64_t cfmtToBuffer(Workspace* ws, char* buffer, uint64_t size, const char* format, ValueCell* items,
                     int32_t itemCount, int64_t row) {
    return cfmtFormat(ws, cfmtOutBuffer, buffer, size, format, items, itemCount, row);
}
