// Declarations: `declare` and `external` act on the workspace while the program compiles, with
// the constant lists they share with constant assignments. Not the code of constant assignments.
#include "compiler/declare.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "compiler/comperror.h"
#include "core/constparse.h"
#include "compiler/libindex.h"
#include "compiler/procdef.h"
#include "compiler/compsession.h"
#include "state/program.h"
#include "values/structdef.h"
#include "compiler/structstmt.h"
#include "compiler/symdeclare.h"
#include "compiler/transscan.h"
#include "compiler/undeftab.h"
#include "core/errors.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/symbols.h"
#include "state/workspace.h"
#include "core/valsparse.h"

namespace {

// The redefinition text is built in a buffer of this size with snprintf, so a very long name
// shortens the message instead of overrunning it.
constexpr int32_t DECL_MESSAGE_LEN = 256;
constexpr int32_t DECL_ORDER_DIGITS = 18;  // an order of more digits cannot be allocated anyway
// Divides the byte capacity to bound how many elements of a string list with given orders can fit,
// before any of them is read.
constexpr int64_t STRING_ELEMENT_MIN = 17; // a descriptor and the terminator of an empty string

bool isBlank(char c) { return c == ' ' || c == '\t'; }
const char* skipBlanks(const char* p) {
    while (isBlank(*p)) ++p;
    return p;
}

int32_t fail(CompileSession* cp, int32_t err, const char* at, int32_t fileId, int32_t line) {
    return compFail(cp, err, at, fileId, line);
}

void upperName(char* name) {
    for (char* c = name; *c; ++c)
        if (*c >= 'a' && *c <= 'z') *c = char(*c - 'a' + 'A');
}

// A decimal order; false when malformed or too long.
bool readOrder(const char** cursor, int64_t* out) {
    // The cursor moves only on success, and then past trailing blanks too, so the caller can test
    // for ',' or ']' directly.
    const char* p = skipBlanks(*cursor);
    if (*p < '0' || *p > '9') return false;
    int64_t v = 0;
    int32_t digits = 0;
    while (*p >= '0' && *p <= '9') {
        // At most 18 digits keep v below 10^18, which fits int64_t, so the multiplication in this
        // loop cannot overflow.
        if (++digits > DECL_ORDER_DIGITS) return false;
        v = v * 10 + (*p++ - '0');
    }
    *cursor = skipBlanks(p);
    *out = v;
    return true;
}

// Multiplies two orders under the element limit. The limit is divided by a instead of forming a *
// b first, so the product cannot overflow; a zero factor passes and gives 0. On refusal *out keeps
// its old value, and out may point at the caller's own a, since a is passed by value.
bool mulElements(int64_t a, int64_t b, int64_t* out) {
    if (a < 0 || b < 0 || (a != 0 && b > DECL_ELEMENTS_MAX / a)) return false;
    *out = a * b;
    return *out <= DECL_ELEMENTS_MAX;
}

// A numeric element starts here: a bare word is no element ("1 2 3 x" stops at x).
bool numericElementStart(const char* p) {
    // One opening parenthesis and one sign are looked through, so "(-3" may start an element while
    // "- x" may not. This is only a filter: parseConstant still decides whether a number is really
    // there.
    if (*p == '(') ++p;
    p = skipBlanks(p);
    if (*p == '+' || *p == '-') p = skipBlanks(p + 1);
    return *p && !transIsIdentStart(*p);
}

// Numbers collected into two parallel arrays, real and imaginary, with room for capacity elements
// each. Once one element is complex the flag stays set for the whole list.
struct NumList {
    double* re;
    double* im;
    int64_t capacity;
    int64_t n = 0;
    bool complex = false;
};

// READ_NONE means no constant starts here, READ_FULL that one was parsed but has no room. In both
// cases the cursor and the list are unchanged.
enum ReadResult { READ_OK, READ_NONE, READ_FULL };

ReadResult readNumber(const Workspace* ws, const char** cursor, NumList& l) {
    const char* p = *cursor;
    if (!numericElementStart(p)) return READ_NONE;
    double re = 0, im = 0;
    int32_t cx = 0;
    // The constant is parsed into locals before the room check, so a list that exactly fills the
    // buffer is not reported as too large.
    const char* q = parseConstant(ws, p, &re, &im, &cx);
    if (!q) return READ_NONE;
    if (l.n >= l.capacity) return READ_FULL;
    l.re[l.n] = re;
    // The imaginary part is written as 0 for a real element too: a later complex element makes the
    // whole imaginary array count, and the buffer still holds values of earlier lists.
    l.im[l.n] = cx ? im : 0.0;
    if (cx) l.complex = true;
    ++l.n;
    *cursor = q;
    return READ_OK;
}

// Braces: rows separated by commas, elements by blanks.
int32_t numericBraced(CompileSession* cp, const char** cursor, NumList& l, int64_t* rows, int64_t* cols,
                      bool* empty, int32_t fileId, int32_t line) {
    // On entry *rows and *cols are the declared orders, or 0 when none were given; on success they
    // become the orders found. "{1 2, 3 4}" gives 2 x 2. For "{}" they are left alone and *empty
    // tells the caller to build the empty value.
    const char* p = skipWhiteAndComments(*cursor + 1);
    if (*p == '}') {
        *cursor = p + 1;
        *empty = true;
        return 1;
    }
    int64_t r = 0, c = 0;
    for (;;) {
        int64_t k = 0;
        for (;;) {
            p = skipWhiteAndComments(p);
            if (*p == ',' || *p == '}' || !*p) break;
            ReadResult rr = readNumber(cp->ws, &p, l);
            // A full buffer gets its own message, then takes the same exit as an unreadable
            // element; the cursor is left where reading stopped.
            if (rr == READ_FULL) compError(cp, ERR_INITIALIZER_TOO_LARGE_INCREASE, nullptr, fileId, line);
            if (rr != READ_OK) {
                *cursor = p;
                return 0;
            }
            ++k;
        }
        *cursor = p;
        if (!*p) return 0; // no closing brace
        // The first row fixes the column count c for all later rows, and it is checked against a
        // declared order at once, before further rows are read.
        if (r == 0) {
            if (k == 0) {
                compError(cp, ERR_DATA_NOT_SUFFICIENT_INITIALIZE, nullptr, fileId, line);
                return 0;
            }
            c = k;
            if (*cols && *cols != c) {
                compError(cp, ERR_COLUMNS, nullptr, fileId, line);
                return 0;
            }
        } else if (k != c) {
            return 0; // a comma too early, or a row too long
        }
        ++r;
        ++p;
        // p has just stepped over the delimiter: a comma starts another row, a brace ends the
        // list. A comma right before the brace therefore opens a row of 0 elements, which fails
        // the test against c.
        if (p[-1] == '}') break;
    }
    *cursor = p;
    // The row count is known only at the closing brace, so a wrong number of rows is reported
    // after all elements have been read.
    if (*rows && *rows != r) {
        compError(cp, ERR_ROWS, nullptr, fileId, line);
        return 0;
    }
    *rows = r;
    *cols = c;
    return 1;
}

// No braces, orders given: one element for all, or exactly rows x cols of them.
int32_t numericSized(CompileSession* cp, const char** cursor, NumList& l, int64_t g, int32_t fileId,
                     int32_t line) {
    // g is rows * cols. For orders [2,2], "5" gives four fives, "1 2 3 4" fills the matrix, and "1
    // 2 3" is reported as too few items.
    const char* p = skipWhiteAndComments(*cursor);
    ReadResult rr = readNumber(cp->ws, &p, l);
    *cursor = p;
    if (rr != READ_OK) return 0;
    const char* q = skipBlanksAndComments(p);
    // What follows the first element chooses the form: another element start means that all g must
    // be listed, anything else means that the single one is repeated.
    if (*q && numericElementStart(q)) {
        // Reading stops at g elements. Surplus ones stay in the text, where declParseNumericList
        // refuses the list because the statement has not ended.
        while (l.n < g) {
            q = skipBlanksAndComments(p);
            rr = *q ? readNumber(cp->ws, &q, l) : READ_NONE;
            if (rr == READ_FULL) compError(cp, ERR_COMPILER_PASS_OUT_MEMORY_291, nullptr, fileId, line);
            if (rr == READ_NONE) compError(cp, ERR_NOT_ENOUGH_DATA_ITEMS, nullptr, fileId, line);
            if (rr != READ_OK) {
                *cursor = q;
                return 0;
            }
            p = q;
        }
        *cursor = p;
        return 1;
    }
    // The repeat loop below writes without checking room per element, so the whole count is
    // checked here first.
    if (g > l.capacity) {
        compError(cp, ERR_COMPILER_PASS_OUT_MEMORY_291, nullptr, fileId, line);
        return 0;
    }
    for (int64_t i = 1; i < g; ++i) {
        l.re[i] = l.re[0];
        l.im[i] = l.im[0];
    }
    l.n = g;
    return 1;
}

// No braces, no orders: a column of every element that can be read.
int32_t numericColumn(CompileSession* cp, const char** cursor, NumList& l, int32_t fileId, int32_t line) {
    // "1 2 3 x" reads three elements and leaves the cursor just after the 3; the caller then finds
    // x and refuses the list.
    const char* p = skipWhiteAndComments(*cursor);
    for (;;) {
        // q runs ahead over blanks and comments, and p follows only after an element was read, so
        // the cursor ends right behind the last good element.
        const char* q = l.n ? skipBlanksAndComments(p) : p;
        if (!*q) break;
        ReadResult rr = readNumber(cp->ws, &q, l);
        if (rr == READ_FULL) {
            compError(cp, ERR_COMPILER_PASS_OUT_MEMORY_291, nullptr, fileId, line);
            *cursor = q;
            return 0;
        }
        if (rr == READ_NONE) break;
        p = q;
    }
    *cursor = p;
    // An empty column is a failure here; an empty value has to be written as "{}".
    return l.n > 0 ? 1 : 0;
}

// ---- String lists. ----

struct StrList {
    // One buffer holds both parts of the list: slots descriptors at the front, then the characters
    // up to charsEnd. Descriptor offsets count from the start of the character area, not from buf,
    // so moving that area leaves them valid. n is the number of descriptors in use and never
    // exceeds slots.
    char* buf;
    int64_t capacity;
    int64_t slots = 0;    // descriptor slots at the front
    int64_t charsEnd = 0; // end of the characters
    int64_t n = 0;
    bool fixed = false;
    CompileSession* cp = nullptr;
    int32_t fileId = 0, line = 0;

    StrArrayEntry* entry(int64_t i) { return reinterpret_cast<StrArrayEntry*>(buf) + i; }
    void setEntry(int64_t i, uint64_t offset, uint64_t length) {
        StrArrayEntry e{offset, length};
        std::memcpy(buf + i * int64_t(STRARRAY_ENTRY_BYTES), &e, sizeof e);
    }
    // Reports the error and returns 0, so that a caller can pass the failure on in one return.
    int32_t outOfRoom() {
        compError(cp, ERR_COMPILER_PASS_OUT_MEMORY_291, nullptr, fileId, line);
        return 0;
    }
    // Room for one more descriptor: the characters move right when the slots are full.
    int32_t slot() {
        if (n < slots) return 1;
        // With known orders the descriptors for all elements were set aside up front, so the
        // layout is not changed any more.
        if (fixed) return outOfRoom();
        // New slots take at most a quarter of the free bytes, which leaves the rest for
        // characters. With 1024 bytes free and 16-byte descriptors that is 256 / 16 = 16 slots,
        // subject to the cap below.
        int64_t left = capacity - charsEnd;
        int64_t k = (left / 4) / int64_t(STRARRAY_ENTRY_BYTES);
        if (k > DECL_STRING_SLOTS_GROW) k = DECL_STRING_SLOTS_GROW;
        if (k <= 0) return outOfRoom();
        int64_t from = slots * int64_t(STRARRAY_ENTRY_BYTES);
        int64_t by = k * int64_t(STRARRAY_ENTRY_BYTES);
        // Source and target overlap whenever there are more characters than the gap is wide, so
        // this has to be memmove. The used descriptors lie before from and are not touched.
        std::memmove(buf + from + by, buf + from, size_t(charsEnd - from));
        slots += k;
        charsEnd += by;
        return 1;
    }
    // One element at *cursor (quoted or bare); 0 after a reported error.
    int32_t element(const char** cursor) {
        // This must come before dest is computed, because making a slot can shift the characters
        // and change charsEnd.
        if (!slot()) return 0;
        const char* p = *cursor;
        char* dest = buf + charsEnd;
        int64_t room = capacity - charsEnd;
        int64_t len = *p == '"' ? declReadQuotedElement(cp, &p, dest, room, fileId, line)
                                : declReadBareElement(&p, dest, room);
        // A negative length means the reader has already reported its error. Zero means no room,
        // since even an empty element has length 1 for its terminator.
        if (len < 0) return 0;
        if (len == 0) return outOfRoom();
        setEntry(n, uint64_t(charsEnd - slots * int64_t(STRARRAY_ENTRY_BYTES)), uint64_t(len));
        charsEnd += len;
        ++n;
        *cursor = p;
        return 1;
    }
    // The single element repeated until there are g of them.
    int32_t fill(int64_t g) {
        // Used when orders were given, so slots already covers g descriptors and only the
        // characters need a room check. Each repeat gets its own copy of the text, with
        // first.length including the terminator.
        StrArrayEntry first;
        std::memcpy(&first, buf, sizeof first);
        const int64_t area = slots * int64_t(STRARRAY_ENTRY_BYTES);
        while (n < g) {
            if (capacity - charsEnd < int64_t(first.length)) return outOfRoom();
            std::memcpy(buf + charsEnd, buf + area + first.offset, size_t(first.length));
            setEntry(n, uint64_t(charsEnd - area), first.length);
            charsEnd += int64_t(first.length);
            ++n;
        }
        return 1;
    }
};

// Elements in braces, with commas between rows. With known orders *cols is the required width from
// the start; otherwise the first row sets it. A return of 0 may come without a message, and the
// caller then reports a syntax error at the cursor.
int32_t stringBraced(StrList& l, const char** cursor, int64_t* rows, int64_t* cols, bool known) {
    CompileSession* cp = l.cp;
    const char* p = skipBlanks(*cursor + 1);
    if (*p == '}') { // "{}" holds no element
        *cursor = p;
        return 0;
    }
    int64_t r = 0, c = known ? *cols : 0;
    for (;;) {
        int64_t k = 0;
        for (;;) {
            p = skipBlanks(p);
            *cursor = p;
            const bool rowFull = c && k == c;
            if (!*p) {
                // If the text ends when the last declared row is complete, only the brace is
                // lacking; at any earlier point the statement itself is cut short. With orders
                // [1,2], two elements and no brace give the first message.
                compError(cp, rowFull && known && r + 1 == *rows ? ERR_MISSING_RIGHT_BRACE : ERR_UNEXPECTED_END_STATEMENT,
                          nullptr, l.fileId, l.line);
                return 0;
            }
            if (*p == ',' || *p == '}') break;
            // A surplus element is noticed before it is read, so it takes no slot and no
            // characters.
            if (rowFull) {
                compError(cp, ERR_TOO_MANY_DATA_ITEMS, nullptr, l.fileId, l.line);
                return 0;
            }
            if (!l.element(&p)) {
                *cursor = p;
                return 0;
            }
            ++k;
        }
        if (k == 0) return 0; // an empty row
        if (c == 0) c = k;
        if (k < c) {
            // Only a short row that closes the list is reported as too few items; at a comma the
            // message is left to the caller.
            if (*p == '}') compError(cp, ERR_NOT_ENOUGH_DATA_ITEMS, nullptr, l.fileId, l.line);
            return 0; // a comma too early is a syntax error
        }
        ++r;
        if (*p == '}') break;
        // A comma after the last declared row announces another row, so this is refused before p
        // moves on to it.
        if (known && r == *rows) {
            compError(cp, ERR_TOO_MANY_DATA_ITEMS, nullptr, l.fileId, l.line);
            return 0;
        }
        ++p;
    }
    if (known && r < *rows) {
        compError(cp, ERR_NOT_ENOUGH_DATA_ITEMS, nullptr, l.fileId, l.line);
        return 0;
    }
    *cursor = p + 1;
    *rows = r;
    *cols = c;
    return 1;
}

// Elements without braces, separated by blanks or commas. Without orders they form a column that
// runs to the end of the text.
int32_t stringPlain(StrList& l, const char** cursor, int64_t* rows, int64_t* cols, bool known) {
    const char* p = *cursor;
    const int64_t g = known ? *rows * *cols : 0;
    for (;;) {
        const char* q = skipBlanksCommas(skipBlanks(p));
        while (isBlank(*q) || *q == ',') q = skipBlanksCommas(skipBlanks(q));
        // With known orders reading stops after g elements, and p stays behind the last one, so
        // the rest of the statement is left for the caller.
        if (!*q || (known && l.n == g)) break;
        p = q;
        // A closing brace has no opening partner in this form and would end a bare element at
        // length zero, so it is refused here.
        if (*p == '}' || !l.element(&p)) {
            *cursor = p;
            return 0;
        }
    }
    *cursor = p;
    if (l.n == 0) return 0;
    if (!known) {
        *rows = l.n;
        *cols = 1;
        return 1;
    }
    // A single element stands for all: orders [2,1] with "x" give two elements "x". From two
    // elements on, the count must be complete.
    if (l.n == 1 && g > 1) return l.fill(g);
    if (l.n < g) {
        compError(l.cp, ERR_NOT_ENOUGH_DATA_ITEMS, nullptr, l.fileId, l.line);
        return 0;
    }
    return 1;
}

// ---- Values of declarations. ----

void freeOldValue(Workspace* ws, ValueCell* c) {
    (void)ws;
    // A scalar keeps its number in the cell, and a block with all VF_OWNERSHIP bits set is not
    // freed here. In these cases the pointer is only cleared.
    if (valType(c) == VT_SCALAR || !c->data || (c->flags & VF_OWNERSHIP) == VF_OWNERSHIP) {
        c->data = nullptr;
        return;
    }
    if (valType(c) == VT_SPARSEMAT) valFreeSparse(c);
    else free(c->data);
    c->data = nullptr;
}

// Puts a finished value into a symbol and takes over nv.data, which the caller must not free
// afterwards. The old block is released first, so nv.data must not point into it; declareValue
// meets this by handing over a fresh block.
void storeValue(CompileSession* cp, int64_t off, const ValueCell& nv, int32_t symKind) {
    SymbolValue* v = compSymbolValue(cp, off);
    ValueCell& c = v->cell;
    freeOldValue(cp->ws, &c);
    constexpr uint32_t replaced = VF_TYPE_MASK | VF_COMPLEX | VF_EMPTY | VF_OWNERSHIP | VF_DEPTH_MASK |
                                  VF_METADATA | VF_REFERENCE | VF_INDEXED;
    // Flag bits outside the replaced set survive from the old cell. From the new value only type,
    // complex and empty are taken, and VF_STATIC is set in every case.
    c.flags = (c.flags & ~replaced) | (nv.flags & (VF_TYPE_MASK | VF_COMPLEX | VF_EMPTY)) | VF_STATIC;
    c.value = 0;
    c.aux = 0;
    c.size = nv.size;
    c.data = nv.data;
    c.rows = nv.rows;
    c.cols = nv.cols;
    v->kind = int16_t(symKind);
}

// Asks for at least one word, so a null result means that memory ran out and not that the size was
// zero. Callers rely on the zero fill for zero matrices and for string terminators.
void* allocWords(uint64_t words) { return calloc(size_t(words ? words : 1), 8); }

// A block copy of n words of the constant buffer.
void* copyWords(const void* from, uint64_t words) {
    void* b = allocWords(words);
    if (b && words) std::memcpy(b, from, size_t(words) * 8);
    return b;
}

// The empty string array of r x c elements, or the empty plain string for 1 x 1.
void* emptyStrings(int64_t r, int64_t c, ValueCell* nv) {
    const int64_t g = r * c;
    if (g == 1) {
        nv->flags = VT_STRING;
        // One string is stored without a descriptor. Its cols is the length in bytes with the
        // terminator, hence 1 for the empty string.
        nv->rows = nv->cols = 1;
        nv->size = 1;
        return allocWords(1);
    }
    // Each element needs a descriptor and one terminator byte: 2 x 3 elements with 16-byte
    // descriptors take 6 * 17 = 102 bytes.
    const uint64_t bytes = uint64_t(g) * (STRARRAY_ENTRY_BYTES + 1);
    nv->flags = VT_STRARRAY;
    nv->rows = r;
    nv->cols = c;
    nv->size = valWordsFor(bytes);
    char* b = static_cast<char*>(allocWords(nv->size));
    if (!b)
        return nullptr;
    for (int64_t i = 0; i < g; ++i) {
        // Element i is the single byte i of the character area. The terminators themselves are not
        // written, as the block comes zeroed.
        StrArrayEntry e{uint64_t(i), 1};
        std::memcpy(b + i * int64_t(STRARRAY_ENTRY_BYTES), &e, sizeof e);
    }
    return b;
}

const char* structNameOf(const CompileSession* cp, int32_t index) {
    const Workspace* ws = cp->ws;
    // An index outside the table gives an empty name, so that an error message can still be
    // printed.
    return index >= 0 && index < ws->structDefs.count ? ws->structDefs.defs[index].name : "";
}

// A scalar always counts as initialised; any other value needs both orders to be nonzero.
bool initialised(const ValueCell& c) { return valType(&c) == VT_SCALAR || (c.rows != 0 && c.cols != 0); }

// Written to the error file as information only; the session's error count is not raised here.
void declWarning(CompileSession* cp, int32_t err, const char* name, int32_t fileId, int32_t line) {
    char file[COMP_PATH_LEN];
    compSourceName(cp, fileId, file, sizeof file);
    reportErrorToFile(cp->ws->errorFile, ERR_KIND_INFO, "%s(%d) : %s '%s'\n", file, line, errText(err), name);
}

// The kind check of `declare` against an existing symbol: the kind the symbol keeps or takes
// (stored with the value, so a failed list leaves the symbol as it was), or -1 after the
// redefinition message.
int32_t declareKindCheck(CompileSession* cp, int64_t off, const char* name, int32_t declared, int32_t fileId,
                         int32_t line) {
    SymbolValue* v = compSymbolValue(cp, off);
    // A scalar is compared as a matrix, so declaring a matrix over a scalar is no change of kind.
    int32_t old = v->kind == int16_t(VT_SCALAR) ? int32_t(VT_MAT) : v->kind;
    if (old == declared) return declared;
    const bool stringOld = old == int32_t(VT_STRING) || old == int32_t(VT_STRARRAY);
    // A symbol that is already a string keeps its own kind; a string list read later replaces it
    // with the kind of the value found.
    if (stringOld && declared == int32_t(VT_STRARRAY)) return old;
    // A string is a matrix only to a matrix declaration; an array never takes over a string.
    if (old == int32_t(VT_MAT) || (stringOld && declared == int32_t(VT_MAT))) {
        // The kind may change only while nothing of substance would be lost: over a scalar or a
        // value without elements. A 2 x 2 matrix declared as string is a redefinition.
        const ValueCell& c = v->cell;
        if (valType(&c) == VT_SCALAR || c.rows == 0 || c.cols == 0) return declared;
    }
    declRedefinitionError(cp, name, v->kind, declared, fileId, line);
    return -1;
}

// The value of one declared name into nv; the symbol kind it leaves in *symKind.
// 1, 0 after a reported error (the cursor where the list stopped), -1 out of memory.
int32_t declareValue(CompileSession* cp, const char** cursor, int32_t declared, bool init, DeclOrders& o,
                     ValueCell* nv, int32_t* symKind, int32_t fileId, int32_t line) {
    *nv = ValueCell{};
    const bool hasOrders = o.count > 0;
    int64_t total = 0;
    if (init) {
        // Lists are parsed into the session's shared buffer and then copied to a block of their
        // own, because the next list overwrites the buffer.
        double* buf = declConstBuffer(cp, &total);
        if (!buf) return -1;
        const char* p = skipSpaces(*cursor);
        if (declared == int32_t(VT_STRARRAY)) {
            int32_t ok = declParseStringList(cp, &p, nv, reinterpret_cast<char*>(buf), total * 8,
                                             hasOrders ? o.rows : 0, hasOrders ? o.cols : 0, fileId, line);
            *cursor = p;
            if (!ok) return 0;
            nv->data = copyWords(buf, nv->size);
            *symKind = int32_t(valType(nv));
        } else if (declared == int32_t(VT_ARRAY)) {
            const int64_t nd = o.count;
            // The first nd doubles of the buffer are left free and the rest is halved into real
            // and imaginary parts. With total 1000 and nd 3, cap is 498, the real parts start at 3
            // and the imaginary ones at 501.
            if (nd >= total) return compFail(cp, ERR_INITIALIZER_TOO_LARGE_INCREASE, nullptr, fileId, line);
            const int64_t cap = (total - nd) / 2;
            // The list of an array is read flat, as one column of o.elements numbers; its shape
            // comes from the orders alone.
            int64_t r = hasOrders ? o.elements : 0, c = hasOrders ? 1 : 0;
            int32_t ok = declParseNumericList(cp, &p, buf + nd, nv, cap, &r, &c, fileId, line);
            *cursor = p;
            if (!ok) return 0;
            const bool cx = valIsComplex(nv);
            // For an empty list the parser leaves r and c as they were, so the count of 1 for the
            // placeholder is set here.
            const int64_t n = valIsEmpty(nv) ? 1 : r * c;
            const int64_t dims = hasOrders ? nd : 1;
            // The block holds the orders, then the real parts, then the imaginary ones. Orders
            // [2,3] need 2 + 6 = 8 words for real numbers and 2 + 12 = 14 for complex ones.
            // Without orders there is one dimension of n.
            nv->size = uint64_t(dims + n * (cx ? 2 : 1));
            double* b = static_cast<double*>(allocWords(nv->size));
            if (b) {
                for (int64_t i = 0; i < dims; ++i) b[i] = hasOrders ? o.v[i] : double(n);
                std::memcpy(b + dims, buf + nd, size_t(n) * 8);
                if (cx) std::memcpy(b + dims + n, buf + nd + cap, size_t(n) * 8);
            }
            nv->data = b;
            // The parser marked the result as a matrix; the type is exchanged while the complex
            // and empty marks are kept. In an array cell rows holds the number of dimensions.
            nv->flags = VT_ARRAY | (nv->flags & (VF_COMPLEX | VF_EMPTY));
            nv->rows = dims;
            nv->cols = 0;
            *symKind = int32_t(VT_ARRAY);
        } else {
            const int64_t cap = total / 2;
            int64_t r = hasOrders ? o.rows : 0, c = hasOrders ? o.cols : 0;
            int32_t ok = declParseNumericList(cp, &p, buf, nv, cap, &r, &c, fileId, line);
            *cursor = p;
            if (!ok) return 0;
            // The orders come from nv and not from r and c, because the parser sets 1 x 1 in nv
            // for an empty list.
            const int64_t n = nv->rows * nv->cols;
            double* b = static_cast<double*>(allocWords(nv->size));
            if (b) {
                std::memcpy(b, buf, size_t(n) * 8);
                // In the buffer the imaginary parts start at cap, in the finished block directly
                // behind the n real ones.
                if (valIsComplex(nv)) std::memcpy(b + n, buf + cap, size_t(n) * 8);
            }
            nv->data = b;
            *symKind = int32_t(VT_MAT);
        }
    } else {
        // Without a list the value is empty strings or zeros in the given orders, or a single
        // element when there are none. *symKind is not touched, so the caller's kind stands.
        if (declared == int32_t(VT_STRARRAY)) {
            nv->data = emptyStrings(hasOrders ? o.rows : 1, hasOrders ? o.cols : 1, nv);
        } else if (declared == int32_t(VT_ARRAY)) {
            const int64_t dims = hasOrders ? o.count : 1;
            const int64_t n = hasOrders ? o.elements : 1;
            nv->size = uint64_t(dims + n);
            double* b = static_cast<double*>(allocWords(nv->size));
            // Only the orders are written; the elements behind them are already zero from
            // allocWords.
            if (b)
                for (int64_t i = 0; i < dims; ++i) b[i] = hasOrders ? o.v[i] : 1.0;
            nv->data = b;
            nv->flags = VT_ARRAY;
            nv->rows = dims;
        } else {
            nv->rows = hasOrders ? o.rows : 1;
            nv->cols = hasOrders ? o.cols : 1;
            nv->size = uint64_t(nv->rows * nv->cols);
            nv->flags = VT_MAT;
            nv->data = allocWords(nv->size);
        }
    }
    // The branches above leave a failed allocation as a null nv->data, so this one test covers
    // them all.
    if (!nv->data) return compFail(cp, ERR_NOMEM, nullptr, fileId, line);
    return 1;
}

} // namespace

// Compares without regard to case and moves the cursor only on a match. Callers include the
// trailing blank in the word, so "matrixa" is taken as a name and not as the type word.
bool declTakeWord(const char** p, const char* word) {
    size_t n = strlen(word);
    if (strncasecmp(*p, word, n) != 0) return false;
    *p += n;
    return true;
}

// The name buffer must hold COMP_NAME_LEN characters and a terminator, as the callers' arrays do.
int32_t declReadName(CompileSession* cp, const char** cursor, char* name, int32_t fileId, int32_t line) {
    const char* p = *cursor;
    if (!transIsIdentStart(*p)) return fail(cp, ERR_SYNTAX, p, fileId, line);
    return transReadIdentifier(cp, cursor, name, COMP_NAME_LEN, fileId, line);
}

int32_t declReadOrders(CompileSession* cp, const char** cursor, int32_t declared, DeclOrders* o, int32_t fileId,
                       int32_t line) {
    // Without a bracket o->count stays 0, which declareValue reads as "no orders given".
    if (**cursor != '[') return 1;
    int32_t r = declared == int32_t(VT_ARRAY) ? declReadArrayOrders(cursor, o) : declReadMatrixOrders(cursor, o);
    if (r > 0) return 1;
    // The orders are released on failure, so a caller can return straight away without freeing
    // them.
    declOrdersFree(o);
    if (r < 0) {
        cp->fatal = COMP_FATAL_MEMORY;
        return -1;
    }
    return fail(cp, ERR_SYNTAX, *cursor, fileId, line);
}

// Resetting the struct clears the pointer, so calling this again, or on orders that never
// allocated, does no harm.
void declOrdersFree(DeclOrders* o) {
    free(o->v);
    *o = DeclOrders{};
}

const char* declTypeName(int32_t kind) {
    switch (kind) {
    case VT_KEYWORD: return "keyword";
    case VT_MAT: case VT_SCALAR: return "matrix";
    case VT_PROC: return "proc";
    case VT_FUN: return "fn";
    case VT_STRING: case VT_STRARRAY: return "string";
    case VT_OSTRUCT: return "structure";
    case VT_SPARSEMAT: return "sparse matrix";
    default: return "unknown";
    }
}

double* declConstBuffer(CompileSession* cp, int64_t* doubles) {
    // The buffer is allocated at the first need and then kept for the session. Its size is fixed
    // at that moment, so a later change of declBufferSize does not resize it.
    if (!cp->constBuf) {
        int64_t n = cp->ws && cp->ws->declBufferSize > 0 ? cp->ws->declBufferSize : DECL_BUFFER_MIN;
        // A configured size below the minimum is raised to it; zero or a negative size already
        // gave the minimum.
        if (n < DECL_BUFFER_MIN) n = DECL_BUFFER_MIN;
        cp->constBuf = static_cast<double*>(malloc(size_t(n) * sizeof(double)));
        if (!cp->constBuf) {
            cp->fatal = COMP_FATAL_MEMORY;
            return nullptr;
        }
        cp->constBufDoubles = n;
    }
    *doubles = cp->constBufDoubles;
    return cp->constBuf;
}

int32_t declReadMatrixOrders(const char** cursor, DeclOrders* o) {
    const char* p = *cursor;
    if (*p != '[') return 0;
    ++p;
    // A single order is the number of rows: "[3]" means 3 x 1. On failure neither the cursor nor
    // *o is changed.
    int64_t r = 0, c = 1;
    if (!readOrder(&p, &r)) return 0;
    if (*p == ',') {
        ++p;
        if (!readOrder(&p, &c)) return 0;
    }
    if (*p != ']') return 0;
    // A zero in either order makes the whole thing 1 x 1, so "[0,5]" is 1 x 1 and not an empty
    // matrix.
    if (r == 0 || c == 0) r = c = 1;
    int64_t g = 0;
    if (!mulElements(r, c, &g)) return 0;
    o->rows = r;
    o->cols = c;
    o->elements = g;
    // Both orders count as given even for "[3]". o->v is not used for a matrix and nothing is
    // allocated.
    o->count = 2;
    *cursor = p + 1;
    return 1;
}

int32_t declReadArrayOrders(const char** cursor, DeclOrders* o) {
    const char* p = *cursor;
    if (*p != '[') return 0;
    ++p;
    // g is the running product. "[2,3,4]" takes it through 2, 6 and 24, leaving three entries in
    // o->v and 24 elements.
    int64_t g = 1;
    for (;;) {
        int64_t v = 0;
        // Unlike a matrix, an array refuses an order of zero. The product is checked at each step,
        // so it stays within the element limit.
        if (!readOrder(&p, &v) || v == 0 || !mulElements(g, v, &g)) return 0;
        if (o->count == o->capacity) {
            // The result goes to a separate pointer: if realloc fails, o->v is still valid and
            // declReadOrders frees it.
            void* grown = realloc(o->v, size_t(o->capacity + DECL_ORDERS_GROW) * sizeof(double));
            if (!grown) return -1;
            o->v = static_cast<double*>(grown);
            o->capacity += DECL_ORDERS_GROW;
        }
        // Orders are kept as doubles because they are copied as they stand to the front of the
        // array's block.
        o->v[o->count++] = double(v);
        if (*p == ',') {
            ++p;
            continue;
        }
        if (*p != ']') return 0;
        break;
    }
    o->elements = g;
    o->rows = g;
    o->cols = 1;
    *cursor = p + 1;
    return 1;
}

int32_t declParseNumericList(CompileSession* cp, const char** cursor, double* buffer, ValueCell* result,
                             int64_t capacity, int64_t* rows, int64_t* cols, int32_t fileId, int32_t line) {
    // The buffer must hold 2 * capacity doubles, the imaginary half starting at capacity.
    NumList l{buffer, buffer + capacity, capacity};
    const char* p = skipWhiteAndComments(*cursor);
    bool empty = false;
    int32_t ok;
    // Braces decide first, even when orders were given; those are then only checked against the
    // rows found.
    if (*p == '{') {
        ok = numericBraced(cp, &p, l, rows, cols, &empty, fileId, line);
    } else if (*rows > 0 && *cols > 0) {
        ok = numericSized(cp, &p, l, *rows * *cols, fileId, line);
    } else {
        ok = numericColumn(cp, &p, l, fileId, line);
        *rows = l.n;
        *cols = 1;
    }
    if (ok) {
        p = skipWhiteAndComments(p);
        // Anything left over, such as a surplus element or a further name, makes the list fail.
        if (*p) ok = 0; // the list ends the statement
    }
    *cursor = p;
    if (!ok) return 0;
    *result = ValueCell{};
    if (empty) {
        // An empty list is stored as a 1 x 1 value with a placeholder element and the VF_EMPTY
        // mark. *rows and *cols are not adjusted, so callers must take the orders from the result.
        buffer[0] = emptyPlaceholder();
        result->flags = VT_MAT | VF_EMPTY;
        result->rows = result->cols = 1;
        result->size = 1;
        return 1;
    }
    result->flags = VT_MAT | (l.complex ? VF_COMPLEX : 0);
    result->rows = *rows;
    result->cols = *cols;
    // The size describes the packed value, while the parts in the buffer are still capacity apart.
    // result->data is not set here; the caller packs and copies.
    result->size = uint64_t(*rows * *cols * (l.complex ? 2 : 1));
    return 1;
}

int64_t declReadQuotedElement(CompileSession* cp, const char** cursor, char* dest, int64_t room,
                              int32_t fileId, int32_t line) {
    // Returns the stored length with its terminator, 0 when there is no room, or -1 after the
    // error for an unclosed string. The text ab in quotes gives 3.
    const char* p = *cursor + 1;
    int64_t n = 0;
    for (;;) {
        if (!*p) {
            compError(cp, ERR_STRING_NOT_CLOSED, nullptr, fileId, line);
            *cursor = p;
            return -1;
        }
        if (*p == '"') {
            ++p;
            break;
        }
        int32_t c = (unsigned char)*p;
        // readEscapeChar moves p past the escape by itself, so p is stepped by hand only for an
        // ordinary character.
        if (c == '\\') c = readEscapeChar(&p);
        else ++p;
        if (c == 255) { // stands for a line end
            // The room tests in this loop keep one byte back for the terminator: a line end needs
            // two bytes plus that one.
            if (n + 2 >= room) return 0;
            dest[n++] = '\r';
            dest[n++] = '\n';
        } else {
            if (n + 1 >= room) return 0;
            dest[n++] = char(c);
        }
    }
    if (n + 1 > room) return 0;
    dest[n++] = 0;
    *cursor = p;
    return n;
}

int64_t declReadBareElement(const char** cursor, char* dest, int64_t room) {
    const char* p = *cursor;
    int64_t n = 0;
    // A bare element ends at a blank, quote, comma, closing brace or the end of the text, so
    // abc"def" reads as two elements, ABC and def.
    while (*p && !isBlank(*p) && *p != '"' && *p != ',' && *p != '}') {
        if (n + 1 >= room) return 0;
        char c = *p++;
        // Bare words are stored in capitals, while quoted text keeps its case.
        dest[n++] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    if (n + 1 > room) return 0;
    dest[n++] = 0;
    *cursor = p;
    return n;
}

int32_t declParseStringList(CompileSession* cp, const char** cursor, ValueCell* result, char* buffer,
                            int64_t capacity, int64_t rows, int64_t cols, int32_t fileId, int32_t line) {
    const bool known = rows > 0 && cols > 0;
    StrList l{buffer, capacity, 0, 0, 0, false, cp, fileId, line};
    if (known) {
        // This precedes laying out the slots, so the descriptor area cannot run past the buffer. A
        // capacity of 1700 bytes allows at most 100 elements.
        if (rows * cols > capacity / STRING_ELEMENT_MIN) {
            compError(cp, ERR_COMPILER_PASS_OUT_MEMORY_291, nullptr, fileId, line);
            return 0;
        }
        l.slots = rows * cols;
        l.charsEnd = l.slots * int64_t(STRARRAY_ENTRY_BYTES);
        l.fixed = true;
    }
    const char* p = skipBlanks(*cursor);
    int32_t ok = *p == '{' ? stringBraced(l, &p, &rows, &cols, known) : stringPlain(l, &p, &rows, &cols, known);
    *cursor = p;
    if (!ok) return 0;
    *result = ValueCell{};
    const int64_t area = l.slots * int64_t(STRARRAY_ENTRY_BYTES);
    int64_t bytes;
    if (rows * cols == 1) {
        StrArrayEntry e;
        // The descriptor is copied out first, because moving the text to the front of the buffer
        // overwrites it.
        std::memcpy(&e, buffer, sizeof e);
        std::memmove(buffer, buffer + area + e.offset, size_t(e.length));
        bytes = int64_t(e.length);
        result->flags = VT_STRING;
        result->rows = 1;
        // The number of columns of a plain string is its length with the terminator: abc gives 4.
        result->cols = bytes;
    } else {
        const int64_t used = l.n * int64_t(STRARRAY_ENTRY_BYTES);
        // Closes the gap of unused descriptor slots. With 10 slots and 3 in use the characters
        // move down by 7 descriptors, and their offsets stay right because they count from the
        // character area.
        if (area > used) std::memmove(buffer + used, buffer + area, size_t(l.charsEnd - area));
        bytes = l.charsEnd - (area - used);
        result->flags = VT_STRARRAY;
        result->rows = rows;
        result->cols = cols;
    }
    result->size = valWordsFor(uint64_t(bytes));
    // Clears the rest of the last word, so that the whole-word copy made by the caller carries no
    // bytes of an earlier list.
    std::memset(buffer + bytes, 0, size_t(int64_t(result->size) * 8 - bytes));
    // The result still points into the shared buffer, so it has to be copied before another list
    // is parsed.
    result->data = buffer;
    return 1;
}

int32_t declRedefinitionError(CompileSession* cp, const char* name, int32_t oldKind, int32_t newKind,
                              int32_t fileId, int32_t line) {
    char text[DECL_MESSAGE_LEN];
    snprintf(text, sizeof text, "redefinition of %s '%s' being declared as %s", declTypeName(oldKind), name,
             declTypeName(newKind));
    char file[COMP_PATH_LEN];
    compSourceName(cp, fileId, file, sizeof file);
    // The message is written directly and not through compFail, so the error is counted here.
    ++cp->errorCount;
    reportMessageToFile(cp->ws->errorFile, text, nullptr, file, line, ERR_KIND_ERROR, 0);
    return 0;
}

int32_t declExternalStructMismatch(CompileSession* cp, const char* name, const char* oldStruct,
                                   const char* newStruct, int32_t fileId, int32_t line, int32_t pointer) {
    char file[COMP_PATH_LEN];
    compSourceName(cp, fileId, file, sizeof file);
    const char* errorFile = cp->ws->errorFile;
    // Two lines are printed, the error and then both structure names, but they count as one error.
    reportErrorToFile(errorFile, ERR_KIND_ERROR, "%s(%d) : %s '%s'\n", file, line, errText(ERR_REDEFINITION), name);
    reportErrorToFile(errorFile, ERR_KIND_ERROR,
                      pointer ? "     (struct *%s)%s being declared external struct *%s\n"
                              : "     (struct %s)%s being declared external struct %s\n",
                      oldStruct, name, newStruct);
    ++cp->errorCount;
    return 0;
}

int32_t transDeclare(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    (void)code;
    // The type word is optional and applies to all names of the statement; without one they are
    // matrices. Each name passes through the same steps: orders, marks, kind check, value, store.
    const char* p = skipSpaces(*cursor);
    int32_t declared = VT_MAT;
    if (declTakeWord(&p, "MATRIX ")) declared = VT_MAT;
    else if (declTakeWord(&p, "STRING ")) declared = VT_STRARRAY;
    else if (declTakeWord(&p, "ARRAY ")) declared = VT_ARRAY;
    else if (declTakeWord(&p, "SPARSE ")) {
        *cursor = p;
        return transDeclareSparse(cp, cursor, fileId, line);
    } else if (declTakeWord(&p, "STRUCT ")) {
        *cursor = p;
        return transStruct(cp, cursor, fileId, line);
    } else if (declTakeWord(&p, "PROC ") || declTakeWord(&p, "FN ")) {
        return fail(cp, ERR_SYNTAX, *cursor, fileId, line);
    }
    p = skipSpaces(p);
    if (!*p || strchr("!:=?", *p)) return fail(cp, ERR_SYNTAX, p, fileId, line);
    // Kept so that the upper-casing below can cover the statement from its start.
    const char* statement = *cursor;
    for (;;) {
        char name[COMP_NAME_LEN + 1];
        if (!declReadName(cp, &p, name, fileId, line)) return 0;
        DeclOrders o{};
        if (int32_t r = declReadOrders(cp, &p, declared, &o, fileId, line); r <= 0) return r;
        // The operator marks of this name: "?", ":" or "!", then "=".
        bool keep = false, noRedefine = false, init = false;
        p = skipSpaces(p);
        if (*p == '?') keep = true, p = skipSpaces(p + 1);
        else if (*p == ':') noRedefine = true, p = skipSpaces(p + 1);
        else if (*p == '!') p = skipSpaces(p + 1);
        if (*p == '=') init = true, p = skipSpaces(p + 1);
        // A second mark, or a brace without "=", is refused here, before the symbol is created.
        if (*p == '!' || *p == '?' || *p == ':' || (*p == '{' && !init)) {
            declOrdersFree(&o);
            return fail(cp, ERR_SYNTAX, p, fileId, line);
        }
        if (init) {
            // Changes the source text in place, with quoted text left alone. The name was copied
            // out earlier and so is raised separately.
            transUpperOutsideQuotes(const_cast<char*>(statement));
            upperName(name);
        }
        int64_t off = compSymbolDeclare(cp, name, SYM_FIND_OR_CREATE, 0, nullptr, 0, cp->inProc, fileId, line);
        if (off < 0) {
            declOrdersFree(&o);
            return cp->fatal ? -1 : 0;
        }
        // Taken before the new value is stored; the marks "?" and ":" are decided by the state the
        // symbol had on entry.
        const bool wasInitialised = initialised(compSymbolValue(cp, off)->cell);
        const int32_t keptKind = declareKindCheck(cp, off, name, declared, fileId, line);
        if (keptKind < 0) {
            declOrdersFree(&o);
            return 0;
        }
        if (cp->program->defsFile && libIndexWriteLine(cp, name, keptKind, nullptr, fileId, line)) {
            declOrdersFree(&o);
            return 0;
        }
        if (wasInitialised) {
            // With "?" an existing value is kept, and the list after "=" is not read at all.
            if (keep) {
                if (cp->ws->declareWarn) declWarning(cp, ERR_WARN_NOT_REINITIALIZING_DECLARE, name, fileId, line);
                declOrdersFree(&o);
                return 1;
            }
            if (noRedefine) {
                declOrdersFree(&o);
                return fail(cp, ERR_REDEFINITION, name, fileId, line);
            }
            if (cp->ws->declareWarn) declWarning(cp, ERR_WARN_REINITIALIZING_DECLARE, name, fileId, line);
        }
        ValueCell nv;
        // Starts as the kind from the check and is replaced by declareValue when a list is read.
        int32_t symKind = keptKind;
        int32_t r = declareValue(cp, &p, declared, init, o, &nv, &symKind, fileId, line);
        declOrdersFree(&o);
        if (r < 0) return -1;
        if (r == 0) {
            if (cp->fatal) return -1;
            return fail(cp, ERR_SYNTAX, p, fileId, line);
        }
        // The symbol changes only here, after the value is complete, and from now on it owns
        // nv.data.
        storeValue(cp, off, nv, symKind);
        p = skipSpaces(p);
        // The comma between names is optional: after a value the next identifier starts another
        // declaration.
        if (*p == ',') p = skipSpaces(p + 1);
        if (!*p) break;
        if (!transIsIdentStart(*p)) return fail(cp, ERR_SYNTAX, p, fileId, line);
    }
    *cursor = p;
    return 1;
}

int32_t transDeclareSparse(CompileSession* cp, const char** cursor, int32_t fileId, int32_t line) {
    const char* p = *cursor;
    if (!declTakeWord(&p, "MATRIX ")) return fail(cp, ERR_SYNTAX, p, fileId, line);
    for (;;) {
        p = skipSpaces(p);
        char name[COMP_NAME_LEN + 1];
        if (!declReadName(cp, &p, name, fileId, line)) return 0;
        // Inside a procedure the name becomes a local with a sparse type, and no workspace symbol
        // is touched.
        if (cp->inProc) {
            // Looks the name up without creating it, so a name that is already a local is caught
            // before the creating call below.
            if (compLocalLookup(cp, name, LOCAL_NO_COUNT, nullptr, nullptr, fileId, line) > 0)
                return fail(cp, ERR_REDEFINITION, name, fileId, line);
            int32_t n = compLocalLookup(cp, name, LOCAL_CREATE | LOCAL_ASSIGN, nullptr, nullptr, fileId, line);
            if (n <= 0) return cp->fatal ? -1 : 0;
            // compLocalLookup counts from 1, so the entry is at n - 1.
            cp->locals[n - 1].type = VT_SPARSEMAT;
        } else {
            // A symbol that is already sparse is left with its data; only a new one receives the 1
            // x 1 empty value.
            int64_t off = compSymbolFind(cp, name);
            if (off < 0) {
                off = compSymbolDeclare(cp, name, SYM_FIND_OR_CREATE, 0, nullptr, 0, 0, fileId, line);
                if (off < 0) return cp->fatal ? -1 : 0;
                ValueCell nv{};
                nv.data = allocWords(1);
                if (!nv.data) return fail(cp, ERR_NOMEM, nullptr, fileId, line);
                *static_cast<double*>(nv.data) = emptyPlaceholder();
                nv.flags = VT_SPARSEMAT | VF_EMPTY;
                nv.rows = nv.cols = 1;
                nv.size = 1;
                storeValue(cp, off, nv, VT_SPARSEMAT);
            } else if (compSymbolValue(cp, off)->kind != int16_t(VT_SPARSEMAT)) {
                return declRedefinitionError(cp, name, compSymbolValue(cp, off)->kind, VT_SPARSEMAT, fileId, line);
            }
            if (cp->program->defsFile && libIndexWriteLine(cp, name, VT_SPARSEMAT, nullptr, fileId, line)) return 0;
        }
        p = skipSpaces(p);
        // A comma is required to go on here, and a name must follow it; otherwise the loop ends
        // behind the last name.
        if (*p == ',') {
            ++p;
            continue;
        }
        if (*p == '=') return fail(cp, ERR_NOT_IMPLEMENTED, p, fileId, line);
        break;
    }
    *cursor = p;
    return 1;
}

int32_t transExternal(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    (void)code;
    const char* p = skipSpaces(*cursor);
    int32_t kind = 0;
    if (declTakeWord(&p, "MATRIX ")) kind = VT_MAT;
    else if (declTakeWord(&p, "STRING ")) kind = VT_STRING;
    else if (declTakeWord(&p, "PROC ")) kind = VT_PROC;
    else if (declTakeWord(&p, "KEYWORD ")) kind = VT_KEYWORD;
    else if (declTakeWord(&p, "FN ")) kind = VT_FUN;
    else if (declTakeWord(&p, "ARRAY ")) kind = VT_ARRAY;
    else if (declTakeWord(&p, "SPARSE MATRIX ")) kind = VT_SPARSEMAT;
    else if (declTakeWord(&p, "STRUCT ")) kind = VT_OSTRUCT;
    p = skipSpaces(p);
    // Unlike `declare`, a type word is required, and at least something must follow it.
    if (kind == 0 || !*p) return fail(cp, ERR_SYNTAX, *cursor, fileId, line);
    int32_t structIndex = -1;
    bool pointer = false;
    char typeName[STRUCT_NAME_LEN + 1] = "";
    if (kind == int32_t(VT_OSTRUCT)) {
        const char* t = p;
        while (*p && !isBlank(*p)) ++p;
        // Checked before the copy, because typeName has room for STRUCT_NAME_LEN characters and
        // the terminator only.
        if (p - t > STRUCT_NAME_LEN) return fail(cp, ERR_SYMBOL_TOO_LONG, t, fileId, line);
        std::memcpy(typeName, t, size_t(p - t));
        typeName[p - t] = 0;
        structIndex = procStructDefIndex(cp, typeName);
        if (structIndex < 0) return fail(cp, ERR_UNDEFINED_STRUCTURE, typeName, fileId, line);
        p = skipSpaces(p);
        // The star may stand directly before the first name; later names are tested for their own
        // star in the loop.
        if (*p == '*') pointer = true, ++p;
    }
    for (;;) {
        while (isBlank(*p) || *p == ',') ++p;
        if (kind == int32_t(VT_OSTRUCT) && *p == '*') pointer = true, p = skipSpaces(p + 1);
        char name[COMP_NAME_LEN + 1];
        if (!transIsIdentStart(*p)) break;
        if (!transReadIdentifier(cp, &p, name, COMP_NAME_LEN, fileId, line)) return 0;
        int32_t k = kind == int32_t(VT_OSTRUCT) && pointer ? int32_t(VT_POSTRUCT) : kind;
        // A star holds for one name: in "external struct foo *a, b" a is a pointer and b a
        // structure.
        pointer = false;
        int64_t off = compSymbolFind(cp, name);
        if (off < 0) {
            off = compSymbolDeclare(cp, name, SYM_FIND_OR_CREATE, 0, nullptr, 0, cp->inProc, fileId, line);
            if (off < 0) return -1;
            // While autoloading is on, the new name is also entered as unresolved.
            if (cp->ws->autoloadState != 0) undefAddUnresolved(cp, name, fileId, line);
            compSymbolSetKind(cp, off, k);
            // The structure's index is kept as the bit pattern of the cell's value, not as a
            // number, and is read back through its low word when the name is declared external
            // again.
            if (structIndex >= 0) compSymbolValue(cp, off)->cell.value = std::bit_cast<double>(uint64_t(uint32_t(structIndex)));
            continue;
        }
        SymbolValue* v = compSymbolValue(cp, off);
        const int32_t old = v->kind;
        // For a symbol that exists, the branches below only compare kinds; nothing in it is
        // changed. Keywords, procs and fns must match exactly.
        if (old == int32_t(VT_KEYWORD) || old == int32_t(VT_PROC) || old == int32_t(VT_FUN)) {
            if (old != k) return declRedefinitionError(cp, name, old, k, fileId, line);
        } else if (old == int32_t(VT_OSTRUCT) || old == int32_t(VT_POSTRUCT)) {
            if (old != k) return declRedefinitionError(cp, name, old, k, fileId, line);
            const int32_t had = int32_t(dblLowWord(v->cell.value));
            if (had != structIndex) {
                return declExternalStructMismatch(cp, name, structNameOf(cp, had), typeName, fileId, line,
                                                  old == int32_t(VT_POSTRUCT));
            }
        } else if (k == int32_t(VT_STRING)) {
            // A string declaration accepts a symbol that is still a matrix or scalar, and either
            // kind of string.
            if (old != int32_t(VT_MAT) && old != int32_t(VT_SCALAR) && old != int32_t(VT_STRING) &&
                old != int32_t(VT_STRARRAY))
                return declRedefinitionError(cp, name, old, VT_STRING, fileId, line);
        } else if (k == int32_t(VT_MAT)) {
            // Another kind's data is never kept under the kind matrix.
            if (old != int32_t(VT_MAT) && old != int32_t(VT_SCALAR))
                return declRedefinitionError(cp, name, old, VT_MAT, fileId, line);
        }
    }
    *cursor = p;
    return 1;
}
