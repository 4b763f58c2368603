// Splitting and parsing: __strsplit (at a delimiter or into quoted tokens), strsplitpad and parse.
// Not the search and replace built-ins (strsearch.cpp).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "state/interrupts.h"
#include "state/callframe.h"
#include "core/callsupport.h"
#include "base/kstrlist.h"
#include "values/kbufvalue.h"
#include "core/messages.h"
#include "core/stackwhack.h"
#include "core/trap.h"
#include "values/valuecell.h"
#include "core/imagtrim.h"
#include "core/argmarker.h"
#include "values/dfmeta.h"
#include "strings/strhandlers.h"
#include "strings/strtext.h"
#include "values/builtincall.h"

namespace {

constexpr uint64_t SPLIT_POOL_START = 4000; // the token pool's first size; it grows as rows need
constexpr uint64_t UNCLOSED_TEXT_SHOWN = 256; // characters shown after an unclosed quote
constexpr uint64_t PAD_ELEMENTS_MAX = uint64_t(1) << 26; // strsplitpad elements one result may hold (1 GiB of entries)

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; }

enum class TokenRead { Ok, Unclosed, None };

// The token at *at (separators already skipped, *at < len): its characters [*b, *e) and the
// cursor after it. Unclosed gives the opening character's offset in *b.
TokenRead scanToken(const char* t, uint64_t len, uint64_t* at, uint64_t* b, uint64_t* e) {
    const uint64_t s = *at;
    const char c = t[s];
    // The opening character picks the rule. In the text "a b",c the quote at 0 closes at 4, giving
    // [1, 4) without the quotes and a cursor of 5, so the space inside does not split.
    if (c == '"' || c == '\'' || c == '(') {
        const char close = c == '(' ? ')' : c;
        // The first closing character ends the token. Nested parentheses are not counted, so
        // ((a)b) yields ((a) and then b). An opener in the last position leaves zero bytes to
        // search and counts as unclosed.
        const void* f = std::memchr(t + s + 1, close, len - s - 1);
        if (!f) {
            *b = s;
            return TokenRead::Unclosed;
        }
        const uint64_t k = uint64_t(static_cast<const char*>(f) - t);
        *b = c == '(' ? s : s + 1; // a parenthesised token keeps its parentheses
        *e = c == '(' ? k + 1 : k;
        *at = k + 1; // the next token starts at once
        return TokenRead::Ok;
    }
    // Quotes and parentheses matter only as the first character of a token, so ab"c d" reads as
    // ab"c and then d".
    uint64_t k = s;
    while (k < len && !isSeparator(t[k])) ++k;
    *b = s;
    *e = k;
    *at = k;
    return TokenRead::Ok;
}

// A run of separators is one gap: a,,b holds two tokens and no empty one between them. The cursor
// stops at len when nothing else follows, which must be tested before scanToken reads t[*at].
void skipSeparators(const char* t, uint64_t len, uint64_t* at) {
    while (*at < len && isSeparator(t[*at])) ++*at;
}

// Reports the unclosed quote or parenthesis at offset open with the rest of the text.
void reportUnclosed(ExecState* st, const char* t, uint64_t len, uint64_t open) {
    // The text view need not be terminated, so the part shown is copied and terminated here. With
    // 300 characters left, 256 are copied.
    char detail[UNCLOSED_TEXT_SHOWN + 1];
    uint64_t n = len - open < UNCLOSED_TEXT_SHOWN ? len - open : UNCLOSED_TEXT_SHOWN;
    std::memcpy(detail, t + open, n);
    detail[n] = '\0';
    vmRaiseAtRun(st, ERR_STRING_NOT_CLOSED, detail);
}

// The next token into the list: 0, 2 when only separators remain (with pad: an empty token and
// 0), 1 after reporting an unclosed quote or parenthesis, 30 when out of memory.
int32_t splitReadToken(ExecState* st, KStrList* list, const char* t, uint64_t len, uint64_t* at, bool pad) {
    skipSeparators(t, len, at);
    if (*at >= len) {
        // Running out of text is for the caller to judge: splitTokens treats it as an error, while
        // strsplitpad asks for an empty token instead.
        if (!pad) return 2;
        return kstrlistAppendN(list, "", 0) ? ERR_NOMEM : 0;
    }
    uint64_t b, e;
    if (scanToken(t, len, at, &b, &e) == TokenRead::Unclosed) {
        reportUnclosed(st, t, len, b);
        return 1;
    }
    return kstrlistAppendN(list, t + b, int64_t(e - b)) ? ERR_NOMEM : 0;
}

// count tokens of row r (0-based) from *at; 0, 30, or 96 after the row's message.
int32_t splitReadRow(Workspace* ws, ExecState* st, KStrList* list, const StrText& t, uint64_t r, uint64_t count,
                     bool pad, uint64_t* at) {
    for (uint64_t j = 0; j < count; ++j) {
        // The cursor carries over from token to token and back to the caller, so splitTokens can
        // look for text left behind the last column.
        int32_t e = splitReadToken(st, list, t.p, t.n, at, pad);
        if (e == 0) continue;
        if (e == ERR_NOMEM) return e;
        // An unclosed token was already raised by splitReadToken. This adds where it happened,
        // with row and column counted from 1.
        reportErrorf(ws, e == 2 ? "Missing tokens in row %u at column %u\n" : "Parsing error in row %u at column %u\n",
                     unsigned(r + 1), unsigned(j + 1));
        return ERR_ERROR_PARSING_STRING;
    }
    return 0;
}

// The pieces of text under the delimiter rules, appended to list; their count.
int32_t splitDelimited(KStrList* list, const char* t, uint64_t len, const char* dl, uint64_t dn, uint64_t* count) {
    *count = 0;
    // Counts the piece first, then passes on the append's result, which is nonzero on failure.
    auto add = [&](uint64_t b, uint64_t e) {
        ++*count;
        return kstrlistAppendN(list, t + b, int64_t(e - b));
    };
    // An empty text is one empty piece, and an empty delimiter leaves the text whole, so both give
    // a count of 1.
    if (dn == 0 || len == 0) return add(0, len);
    if (dn == 1) {
        // With a one-character delimiter, runs collapse and the ends yield nothing: ,a,,b, gives a
        // and b. A text made only of delimiters gives a count of 0, which splitRowsByDelimiter has
        // to allow for.
        for (uint64_t i = 0; i < len;) {
            while (i < len && t[i] == dl[0]) ++i;
            uint64_t s = i;
            while (i < len && t[i] != dl[0]) ++i;
            if (i > s && add(s, i)) return ERR_NOMEM;
        }
        return 0;
    }
    // With a longer delimiter, empty pieces are dropped except the last one. Splitting a--b-- at
    // -- finds matches at 1 and 4, adds a and b, then adds the empty rest at 6, for a count of 3.
    uint64_t s = 0;
    for (;;) {
        // The result is a 1-based position within the searched part, 0 when there is no match,
        // hence the - 1 when it is turned into an offset in t.
        uint64_t f = strFindForward(dl, t + s, dn, len - s);
        if (!f) break;
        const uint64_t at = s + f - 1;
        if (at > s && add(s, at)) return ERR_NOMEM;
        s = at + dn;
    }
    return add(s, len); // the text after the last delimiter is always a token
}

// Reads the rows of a one-column string array (or one string) as texts.
struct Rows {
    // Borrowed, not owned. The texts handed out point into this cell's data, so the cell must not
    // be released or overwritten while they are in use.
    ValueCell* c;
    // A string is a single row whatever its length. An array must have one column, because the row
    // number is used directly as the element index.
    uint64_t count() const { return valType(c) == VT_STRING ? 1 : uint64_t(c->rows); }
    StrText at(uint64_t r) const {
        StrText t;
        if (valType(c) == VT_STRING) strFromString(c, &t);
        else strFromElement(c, r, &t);
        // Returning by value works because p points into the cell. A text made by
        // strFromCharElement points into its own buf and would not survive such a copy.
        return t;
    }
};

// Token splitting of every row into exactly the column count of row 1; 0 or the error number,
// whose row message has been written.
int32_t splitTokens(Workspace* ws, ExecState* st, const Rows& rows, ValueCell* out) {
    // Row 1 is scanned twice: here only to learn the column count, and again in the loop below to
    // store its tokens.
    StrText first = rows.at(0);
    int64_t open;
    uint64_t c = splitCountTokens(first.p, first.n, &open);
    // Zero means either no token at all or an unclosed one; open tells them apart, and only the
    // second has text to report.
    if (c == 0) {
        if (open >= 0) reportUnclosed(st, first.p, first.n, uint64_t(open));
        return ERR_ERROR_PARSING_STRING;
    }
    const uint64_t R = rows.count();
    KStrList list;
    if (kstrlistInitSized(&list, R * c, SPLIT_POOL_START)) return ERR_NOMEM;
    for (uint64_t r = 0; r < R; ++r) {
        // Polled once per row, so a long split can be stopped. The list is released on this exit
        // as on the other early ones.
        if (engStopPollAt(int64_t(r))) {
            kstrlistFree(&list);
            return ERR_USER_INTERRUPT;
        }
        StrText t = rows.at(r);
        uint64_t at = 0;
        if (int32_t e = splitReadRow(ws, st, &list, t, r, c, false, &at)) {
            kstrlistFree(&list);
            return e;
        }
        // Separators after the last token are allowed. Anything else still there means the row has
        // more tokens than row 1.
        skipSeparators(t.p, t.n, &at);
        if (at < t.n) {
            kstrlistFree(&list);
            // Ten characters and a terminator. The text lies in the cell and not in the list, so
            // it can still be read after the list is freed.
            char rest[11] = {};
            std::memcpy(rest, t.p + at, t.n - at < 10 ? t.n - at : 10);
            reportErrorf(ws, "Too many tokens in row %u at column %u: %.10s...\n", unsigned(r + 1), unsigned(c + 1),
                         rest);
            return ERR_ERROR_PARSING_STRING;
        }
    }
    // The list holds the tokens row after row, R times c of them. It is freed here only when the
    // conversion fails, the same pattern as in the other two callers.
    if (kstrlistToStringArray(&list, out, int64_t(R))) {
        kstrlistFree(&list);
        return ERR_NOMEM;
    }
    return 0;
}

// Delimiter splitting of every row; rows with fewer pieces are filled with empty strings. 0, 30 or
// ERR_USER_INTERRUPT.
int32_t splitRowsByDelimiter(const Rows& rows, const StrText& dl, ValueCell* out) {
    const uint64_t R = rows.count();
    KStrList list;
    if (kstrlistInitSized(&list, R, SPLIT_POOL_START)) return ERR_NOMEM;
    uint64_t widest = 0;
    for (uint64_t r = 0; r < R; ++r) { // pieces counted first: the widest row decides the columns
        if (engStopPollAt(int64_t(r))) {
            kstrlistFree(&list);
            return ERR_USER_INTERRUPT;
        }
        StrText t = rows.at(r);
        // A throwaway list: this pass needs only the count, but using the same splitter ensures
        // that both passes agree on the pieces.
        KStrList scratch{};
        uint64_t n;
        int32_t e = splitDelimited(&scratch, t.p, t.n, dl.p, dl.n, &n);
        // Freed before the result is tested, so that success and failure both release it.
        kstrlistFree(&scratch);
        if (e) {
            kstrlistFree(&list);
            return ERR_NOMEM;
        }
        if (n > widest) widest = n;
    }
    if (widest == 0) widest = 1; // rows made only of delimiters: one empty column
    for (uint64_t r = 0; r < R; ++r) {
        StrText t = rows.at(r);
        uint64_t n;
        int32_t e = splitDelimited(&list, t.p, t.n, dl.p, dl.n, &n);
        // n goes on from the row's own count up to the widest. For the rows a,b,c and d split at a
        // comma, widest is 3 and the second row becomes d and two empty strings.
        for (; e == 0 && n < widest; ++n) e = kstrlistAppendN(&list, "", 0);
        if (e) {
            kstrlistFree(&list);
            return ERR_NOMEM;
        }
    }
    if (kstrlistToStringArray(&list, out, int64_t(R))) {
        kstrlistFree(&list);
        return ERR_NOMEM;
    }
    return 0;
}

} // namespace

// Walks the text with the same scanner that later reads the tokens, so count and reading agree. An
// unclosed token discards what was counted so far: a "b returns 0 with open at 2, while a text of
// separators returns 0 with open at -1.
uint64_t splitCountTokens(const char* text, uint64_t len, int64_t* open) {
    *open = -1;
    uint64_t n = 0, at = 0;
    for (;;) {
        skipSeparators(text, len, &at);
        if (at >= len) return n;
        uint64_t b, e;
        if (scanToken(text, len, &at, &b, &e) == TokenRead::Unclosed) {
            *open = int64_t(b);
            return 0;
        }
        ++n;
    }
}

// Runs the real splitter into a scratch list and keeps only the count, so the collapsing and
// last-piece rules are those of splitDelimited.
uint64_t splitCountDelimited(const char* text, const char* delim, uint64_t len, uint64_t delimLen) {
    KStrList scratch{};
    uint64_t n = 0;
    splitDelimited(&scratch, text, len, delim, delimLen, &n);
    kstrlistFree(&scratch);
    return n;
}

// The stack holds an argument marker, the text and optionally a delimiter; d is the number of
// arguments above the marker. With a delimiter the rows are split at it, without one into quoted
// or separated tokens. The result replaces the marker, so with top 7 and d 2 it lands in cell 5,
// which becomes the new top.
int32_t intr___strsplit(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                        int32_t top) {
    const int32_t d = top - frame->top >= 2 ? valFindArgMarker(1, 2, int32_t(OPC_STRSPLIT), frame, stack, top) : -1;
    if (d < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* marker = &stack[top - d];
    ValueCell* sa = marker + 1;
    if (sa->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    StrText dl;
    if (d == 2) {
        ValueCell* dc = &stack[top];
        if (valType(dc) != VT_STRING) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        strFromString(dc, &dl);
        // The delimiter ends at its first NUL byte, whereas the texts being split keep theirs.
        dl.n = strnlenBounded(dl.p, dl.n);
    }
    *marker = *sa; // the first argument's cell becomes the result
    // The block now belongs to the marker cell. Resetting the source leaves one owner, so
    // unwinding the stack on an error cannot release it twice.
    valSetScalar(sa, 0);
    ValueCell* c = marker;
    const uint32_t t = valType(c);
    if (t != VT_STRING && t != VT_STRARRAY) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    if (t == VT_STRARRAY && c->cols != 1) {
        reportErrorf(ws, "'strsplit' : does not support string array inputs with more than 1 column\n");
        return StackWhackError(ws, stack, freed, top, ERR_INVALID_ARG);
    }
    if (t == VT_STRARRAY && (!c->data || c->rows < 1)) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    // Built apart from the argument, whose characters are read until the split is done. Only then
    // are the cells released and the result moved in.
    ValueCell out{};
    // An empty string gives an empty matrix, not a string array. An array whose only element is
    // empty does not take this path.
    if (t == VT_STRING && strValueLength(c) == 0) {
        if (valSetEmptyMatrix(&out)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    } else if (d == 2) {
        if (int32_t e = splitRowsByDelimiter(Rows{c}, dl, &out)) return StackWhackError(ws, stack, freed, top, e);
    } else {
        if (int32_t e = splitTokens(ws, st, Rows{c}, &out)) return StackWhackError(ws, stack, freed, top, e);
    }
    if (d == 2) valRelease(ws, &stack[top]);
    valRelease(ws, c);
    *c = out;
    return top - d;
}

// Reads up to n tokens from each row and fills short rows with empty strings. For n = 2, the row a
// gives a and an empty string, while a b c gives a and b, with the rest ignored.
int32_t intr_strsplitpad(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                         int32_t top) {
    if (top - frame->top < 2) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* sa = &stack[top - 1];
    ValueCell* nc = &stack[top];
    if (sa->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const uint32_t t = valType(sa);
    if (!(t == VT_STRING || (t == VT_STRARRAY && sa->data && sa->cols == 1 && sa->rows >= 1)))
        return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    double x;
    if (int32_t e = argFirstElement(nc, ERR_TYPE_MISMATCH, &x, ARG_EMPTY)) return StackWhackError(ws, stack, freed, top, e);
    int32_t n;
    // Truncation comes before the sign and zero tests: 2.9 means 2 columns, and both 0.5 and -0.5
    // end up in the zero error below.
    if (!strTruncInt32(x, &n) || n < 0) return StackWhackError(ws, stack, freed, top, ERR_OUT_OF_RANGE);
    if (n == 0) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENT_CANNOT_ZERO);
    Rows rows{sa};
    const uint64_t R = rows.count();
    KStrList list; // the whole table first: a result too large fails before any row is read
    // Dividing avoids an overflow in R * n, and n is at least 1 here. With n = 30000000 the
    // quotient is 2, so 3 rows are refused before anything is allocated.
    if (R > PAD_ELEMENTS_MAX / uint64_t(n) || kstrlistInitSized(&list, R * uint64_t(n), SPLIT_POOL_START))
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    for (uint64_t r = 0; r < R; ++r) {
        uint64_t at = 0;
        // With padding on, missing tokens are no error. An unclosed quote is noticed only if it
        // lies within the first n tokens.
        if (int32_t e = splitReadRow(ws, st, &list, rows.at(r), r, uint64_t(n), true, &at)) {
            kstrlistFree(&list);
            return StackWhackError(ws, stack, freed, top, e);
        }
    }
    ValueCell out{};
    if (kstrlistToStringArray(&list, &out, int64_t(R))) {
        kstrlistFree(&list);
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    valRelease(ws, nc);
    valRelease(ws, sa);
    *sa = out;
    return top - 1;
}

namespace {

bool isAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isNameChar(unsigned char c) { return isAsciiDigit(c) || isAsciiLetter(c) || c == '_'; }
// The test for zero is needed because strchr also finds the terminator of its own string. Signs
// are included so that exponents such as 1e-5 stay whole, which also keeps 1+2 as one token.
bool isNumberChar(unsigned char c) { return isAsciiDigit(c) || (c && std::strchr(".-+eEdD", c)); }
unsigned char asciiLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Compares a token with the drop list, ignoring ASCII case. Each entry is a double whose 8 bytes
// hold characters, ending at the first NUL or after all 8.
bool dropped(const char* tok, uint64_t n, const double* drop, uint64_t dropCount) {
    for (uint64_t k = 0; k < dropCount; ++k) {
        const uint64_t m = strnlenBounded(&drop[k], 8);
        if (m != n) continue;
        const auto* d = reinterpret_cast<const unsigned char*>(&drop[k]);
        uint64_t i = 0;
        while (i < n && asciiLower(static_cast<unsigned char>(tok[i])) == asciiLower(d[i])) ++i;
        if (i == n) return true;
    }
    return false;
}

} // namespace

// Cuts the text into numbers, names and runs of other characters, and stores each token's
// characters, not its numeric value, in a double. Returns 0, or the 1-based start of a token that
// is too long. out needs room for len entries, since each pass consumes at least one character and
// stores at most one token.
uint64_t parseTokens(const char* text, uint64_t len, const double* drop, uint64_t dropCount, double* out,
                     uint64_t* outCount) {
    *outCount = 0;
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    uint64_t i = 0;
    while (i < len) {
        while (i < len && t[i] == ' ') ++i;
        const uint64_t s = i;
        uint64_t q = s;
        // A sign joins a number only where a token starts. So x= -1.5 gives x, = and -1.5, but
        // x=-1.5 gives x, =- and 1.5, because the run of other characters takes the sign first.
        if (q < len && (t[q] == '.' || ((t[q] == '+' || t[q] == '-') && q + 1 < len && isAsciiDigit(t[q + 1])))) ++q;
        if (q < len) {
            if (isAsciiDigit(t[q])) {
                while (q < len && isNumberChar(t[q])) ++q;
            } else if (isAsciiLetter(t[q]) || t[q] == '_') {
                while (q < len && isNameChar(t[q])) ++q;
            } else {
                while (q < len && !isNameChar(t[q]) && t[q] != ' ') ++q;
            }
        }
        i = q;
        const uint64_t n = q - s;
        // The copy below writes n bytes into an 8-byte double, so this limit must not exceed 8.
        // Adding 1 keeps a failure at offset 0 distinct from success.
        if (n > PARSE_TOKEN_MAX) return s + 1;
        if (dropped(text + s, n, drop, dropCount)) continue;
        // Starting from zero leaves NUL bytes behind a shorter token, which is how its length is
        // found again later.
        double e = 0;
        std::memcpy(&e, text + s, n);
        out[(*outCount)++] = e;
    }
    return 0;
}

// Takes the text and the list of tokens to drop, and leaves the remaining tokens in the text's
// cell. Both arguments are first brought to a common form, and they are released only after
// parseTokens has finished reading from them.
int32_t intr_parse(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                   int32_t top) {
    if (top - frame->top < 2) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* tc = &stack[top - 1];
    ValueCell* dc = &stack[top];
    if (tc->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (valType(tc) == VT_SCALAR && valScalarToMatrix(tc)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    StrText text;
    if (valType(tc) == VT_STRING) {
        strFromString(tc, &text);
        text.n = strnlenBounded(text.p, text.n);
    } else if (tc->data && tc->size >= 1 && !valIsEmpty(tc)) {
        // For a matrix only the first element supplies the text, at most 8 characters. If neither
        // branch applies, the text stays empty.
        strFromCharElement(static_cast<const double*>(tc->data)[0], &text);
    }
    if (valType(dc) == VT_SCALAR && valScalarToMatrix(dc)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    if (valType(dc) == VT_STRING) {
        if (valStringToCharElement(dc)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    } else if (valType(dc) == VT_MAT && valIsComplex(dc)) {
        // The tolerance is set to 0 for this one call and put back before the result is tested, so
        // the error exit does not leave it changed.
        double saved = swapImagTolerance(st, 0);
        int32_t real = matDropZeroImag(st, dc);
        swapImagTolerance(st, saved);
        if (!real) return StackWhackError(ws, stack, freed, top, ERR_COMPLEX);
    } else if (valType(dc) != VT_MAT) {
        return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    }
    const uint64_t dropCount = valIsEmpty(dc) || !dc->data ? 0 : uint64_t(dc->rows) * uint64_t(dc->cols);
    // There can be no more tokens than characters; the extra entry keeps the size above zero for
    // an empty text.
    auto* out = static_cast<double*>(std::malloc(8 * (text.n + 1)));
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    uint64_t count;
    uint64_t bad = parseTokens(text.p, text.n, static_cast<const double*>(dc->data), dropCount, out, &count);
    if (bad) {
        std::free(out);
        char detail[64];
        std::snprintf(detail, sizeof detail, "Token too long at index %1.0f", double(bad));
        vmRaiseAtRun(st, ERR_ERROR_PARSING_STRING, detail);
        // The error was raised just above with its detail, so no further number is passed.
        return StackWhackError(ws, stack, freed, top, 0);
    }
    dfDetachMetainfo(ws, dc);
    valRelease(ws, dc);
    dfDetachMetainfo(ws, tc);
    valRelease(ws, tc);
    if (count == 0) {
        std::free(out);
        valSetErrorCode(ws, tc, ERR_NONSCALAR_INDEX); // no token left: the error-code value 60
    } else if (count == 1) {
        valSetScalar(tc, out[0]);
        std::free(out);
    } else {
        // If shrinking fails, the old block is still valid and is used as it is.
        if (void* shrunk = std::realloc(out, 8 * count)) out = static_cast<double*>(shrunk);
        // The cell takes over the buffer as a column of count rows, so it is not freed here.
        valSetMatrix(tc, out, int64_t(count), 1);
    }
    return top - 1;
}
