// The string concatenation operator $+: text appended to text element by element, broadcast over
// shapes; character elements fill up to their 8 bytes. Not $~ and $| (catstrarray.cpp).
#include <cstdlib>
#include <cstring>

#include "base/stoppoll.h"
#include "core/assign.h"
#include "core/strappend.h"
#include "core/opcodes.h"
#include "state/execstate.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfservices.h"
#include "indexing/catops.h"
#include "indexing/idxcommon.h"
#include "values/strelems.h"
#include "operators/broadcast.h"

namespace {

// Appends the right operand's text to the left one, taking two stack cells and leaving the result
// in the left cell. The shared body stradd picks a path from the operand types: two scalars are
// joined inside the cell, single texts through joinStrings or appendToVariable, and larger shapes
// element by element. The left operand decides the kind of result, so a matrix stays a matrix with
// at most 8 characters per element, while a text can grow. Operand blocks are released only after
// their bytes are copied. The constant is the precision used when a dataframe is turned into text.
constexpr int32_t DF_TEXT_PRECISION = 15;

// Appends len bytes of text to the character element in the 8 bytes at dst; the rest stays zero.
void appendToElement(void* dst, const char* text, uint64_t len) {
    auto* b = static_cast<char*>(dst);
    const uint64_t n = catCharElementLength(b);
    const uint64_t room = 8 - n;
    // Text that does not fit is dropped without an error. With "abcde" in the element and "fghij"
    // to append, n is 5, room is 3 and k is 3, so the element becomes "abcdefgh" and has no
    // terminator.
    const uint64_t k = len < room ? len : room;
    memcpy(b + n, text, k);
    memset(b + n + k, 0, room - k);
}



// Drops a matrix's imaginary part in place (owned blocks keep their allocation).
void dropImaginary(ValueCell* c) {
    if (valType(c) == VT_MAT && valIsComplex(c)) {
        // Halving the size is enough because the real part fills the first half of the block.
        c->size /= 2;
        c->flags &= ~VF_COMPLEX;
    }
}

// r1 and c1 are the left shape, r2 and c2 the right one, and rows and cols the broadcast result. A
// 3x2 left operand with a 3x1 right one gives 3x2, the right column being used for both result
// columns.
struct Shapes {
    int64_t r1, c1, r2, c2, rows, cols;
};

// Conformability through the shared broadcast rule (it reports error 36 itself).
bool conform(Workspace* ws, ExecState* exec, const ValueCell* l, const ValueCell* r, Shapes* s) {
    textShape(l, &s->r1, &s->c1);
    textShape(r, &s->r2, &s->c2);
    // A string's cell keeps its byte length in cols, so shapes of texts come from textShape, and
    // only matrices take theirs from the cell.
    if (valType(l) == VT_MAT) s->r1 = l->rows, s->c1 = l->cols;
    if (valType(r) == VT_MAT) s->r2 = r->rows, s->c2 = r->cols;
    if (!bcastShape(s->r1, s->c1, s->r2, s->c2, &s->rows, &s->cols)) {
        // The strides are thrown away; the call is made only for the error it reports. The caller
        // then leaves with code 0, so the error is not raised again.
        int64_t a1, st1, a2, st2, outer = 0, inner = 0;
        exeBroadcastStrides(ws, exec, s->r1, s->c1, s->r2, s->c2, &a1, &st1, &a2, &st2, &outer, &inner);
        return false;
    }
    return true;
}

// Left matrix: each element gets the right element's characters (a character element or a text).
int32_t straddIntoMatrix(Workspace* ws, ValueCell* left, ValueCell* right, const Shapes& s, bool rightText) {
    const uint64_t n = uint64_t(s.rows) * uint64_t(s.cols);
    const auto* ld = static_cast<const double*>(left->data);
    double* out;
    // The block can be reused only if left owns it and already has as many elements as the result.
    // Then the element read and the element written have the same index; a broadcast left is read
    // several times and must stay unchanged.
    const bool inPlace = valOwnsBlock(left) && left->size == n;
    if (inPlace) {
        out = static_cast<double*>(left->data);
    } else {
        out = static_cast<double*>(idxAllocWords(n));
        if (!out) return ERR_NOMEM;
    }
    const auto* rd = static_cast<const double*>(right->data);
    StopPollSteps poll;
    for (int64_t i = 0; i < s.rows; ++i) {
        if (poll(s.cols)) { // left's own block is a temporary: part of it joined is no loss
            if (!inPlace) free(out);
            return ERR_USER_INTERRUPT;
        }
        for (int64_t j = 0; j < s.cols; ++j) {
            const uint64_t q = uint64_t(i) * uint64_t(s.cols) + uint64_t(j);
            // The append works on a copy, so an element that is broadcast to several places starts
            // from its original text each time.
            double v = ld[bcastIndex(s.r1, s.c1, i, j)];
            const uint64_t ri = bcastIndex(s.r2, s.c2, i, j);
            if (rightText) {
                const TextRef t = textElement(right, ri);
                appendToElement(&v, t.p, textChars(t));
            } else {
                const char* p = reinterpret_cast<const char*>(&rd[ri]);
                appendToElement(&v, p, catCharElementLength(p));
            }
            out[q] = v;
        }
    }
    // rd and the text pointers refer to right's block, so it can go only after the loop.
    valRelease(ws, right);
    if (!inPlace) {
        // The metadata is detached while left still holds its old block, before the data pointer
        // is replaced.
        dfDetachMetainfo(ws, left);
        if (valOwnsBlock(left)) free(left->data);
        left->data = out;
        left->flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
    }
    left->rows = s.rows;
    left->cols = s.cols;
    left->size = n;
    left->flags &= ~(VF_COMPLEX | VF_EMPTY | VF_METADATA);
    return 0;
}

// Left texts (string or string array): each element's characters followed by the right element's.
int32_t straddIntoTexts(Workspace* ws, ValueCell* left, ValueCell* right, const Shapes& s, bool rightText) {
    const uint64_t n = uint64_t(s.rows) * uint64_t(s.cols);
    const auto* rd = static_cast<const double*>(right->data);
    // Gives the address and length of the right element without copying it. The length has to be
    // used, since a full 8-byte character element has no terminator.
    auto rightPart = [&](uint64_t ri, const char** p) -> uint64_t {
        if (rightText) {
            const TextRef t = textElement(right, ri);
            *p = t.p;
            return textChars(t);
        }
        *p = reinterpret_cast<const char*>(&rd[ri]);
        return catCharElementLength(*p);
    };
    // The first pass only adds up lengths, with one byte per element for the terminator, so that
    // the second can write into a block of the exact size. Both passes must walk the same elements
    // with the same lengths.
    uint64_t chars = 0;
    StopPollSteps poll;
    for (int64_t i = 0; i < s.rows; ++i) {
        if (poll(s.cols)) return ERR_USER_INTERRUPT;
        for (int64_t j = 0; j < s.cols; ++j) {
            const char* p;
            chars += textChars(textElement(left, bcastIndex(s.r1, s.c1, i, j))) +
                     rightPart(bcastIndex(s.r2, s.c2, i, j), &p) + 1;
        }
    }
    uint64_t words;
    char* block = strArrayBlockNew(n, chars, &words);
    if (!block) return ERR_NOMEM;
    auto* entries = reinterpret_cast<StrArrayEntry*>(block);
    char* area = block + STRARRAY_ENTRY_BYTES * n;
    uint64_t at = 0;
    for (int64_t i = 0; i < s.rows; ++i) {
        if (poll(s.cols)) {
            // The operands are still untouched here, so the new block is the only thing to give
            // back.
            free(block);
            return ERR_USER_INTERRUPT;
        }
        for (int64_t j = 0; j < s.cols; ++j) {
            const TextRef lt = textElement(left, bcastIndex(s.r1, s.c1, i, j));
            const uint64_t ln = textChars(lt);
            const char* rp;
            const uint64_t rn = rightPart(bcastIndex(s.r2, s.c2, i, j), &rp);
            memcpy(area + at, lt.p, ln);
            memcpy(area + at + ln, rp, rn);
            area[at + ln + rn] = '\0';
            // The stored length includes the terminator. "ab" and "xyz" give ln 2 and rn 3, the
            // zero goes to at + 5, the entry's length is 6, and the next text starts at at + 6.
            entries[uint64_t(i) * uint64_t(s.cols) + uint64_t(j)] = StrArrayEntry{at, ln + rn + 1};
            at += ln + rn + 1;
        }
    }
    valRelease(ws, right);
    valRelease(ws, left);
    strArraySetCell(left, block, words, s.rows, s.cols);
    return 0;
}

// The right operand of a join as bytes: a string's characters or a character element's.
const char* joinRightPart(const ValueCell* right, double* element, uint64_t* n) {
    // The returned pointer leads either into right's block or into the caller's element, so it is
    // valid only while right is unreleased and element is in scope. That is why the caller
    // supplies the storage.
    if (valType(right) == VT_STRING) {
        const TextRef rt = textElement(right, 0);
        *n = textChars(rt);
        return rt.p;
    }
    *element = valType(right) == VT_SCALAR ? right->value : *static_cast<const double*>(right->data);
    const char* p = reinterpret_cast<const char*>(element);
    *n = catCharElementLength(p);
    return p;
}

// `s = s $+ t` with s the variable's own block: the variable's block grows in place, and the
// left operand, which borrows it, follows. False when the append cannot be made (nothing changed).
bool appendToVariable(ValueCell* place, ValueCell* left, ValueCell* right) {
    double element = 0;
    uint64_t rn;
    const char* rp = joinRightPart(right, &element, &rn);
    const uint64_t ln = textChars(textElement(left, 0));
    if (right->data == place->data) return false; // s $+ s: the source moves with the block
    char* s = strAppendBytes(static_cast<char*>(place->data), ln, rp, rn);
    if (!s) return false;
    // The length counts the terminator: "abc" and "de" give 3 + 2 + 1 = 6.
    const uint64_t len = ln + rn + 1;
    // Growing may move the block, so both cells get the new address, length and size together.
    // Updating only one would leave the other pointing to the old block.
    place->data = left->data = s;
    place->cols = left->cols = int64_t(len);
    place->size = left->size = valWordsFor(len);
    return true;
}

// Two single texts (or a text and a character element): one longer string. A left operand that
// owns its block (a temporary) is extended in place.
int32_t joinStrings(Workspace* ws, ValueCell* left, ValueCell* right) {
    const TextRef lt = textElement(left, 0);
    const uint64_t ln = textChars(lt);
    // Text that shares left's block is kept off this path, because growing the block could move
    // the bytes being appended. That case and a borrowed left go to the fresh block below.
    if (valOwnsBlock(left) && right->data != left->data) {
        double element = 0;
        uint64_t rn;
        const char* rp = joinRightPart(right, &element, &rn);
        char* s = strAppendBytes(static_cast<char*>(left->data), ln, rp, rn);
        if (!s) return ERR_NOMEM;
        // rp may point into right's block, so the release waits until the append is done.
        valRelease(ws, right);
        left->data = s;
        left->cols = int64_t(ln + rn + 1);
        left->size = valWordsFor(ln + rn + 1);
        return 0;
    }
    double element = 0;
    uint64_t rn;
    const char* rp = joinRightPart(right, &element, &rn);
    const uint64_t len = ln + rn + 1;
    auto* s = static_cast<char*>(malloc(valWordsFor(len) * 8));
    if (!s) return ERR_NOMEM;
    reinterpret_cast<uint64_t*>(s)[valWordsFor(len) - 1] = 0; // terminator and padding of the last word
    memcpy(s, lt.p, ln);
    memcpy(s + ln, rp, rn);
    // lt.p and rp point into the operands, so both are released after the two copies and before
    // the left cell is overwritten.
    valRelease(ws, right);
    valRelease(ws, left);
    valSetString(left, s, len);
    return 0;
}

bool isTextValue(const ValueCell* c) { return valType(c) == VT_STRING || valType(c) == VT_STRARRAY; }

// Checks the operands, turns dataframes into text, and tries the cheap single-element cases before
// the general broadcast. On success the top drops by one; errors leave through idxExit. assignNext
// says that the next instruction is an assignment, which allows the append into the variable
// itself.
int32_t stradd(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top, bool assignNext) {
    if (!exec || top < idxBase(exec->frame) + 2) return idxExit(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* left = &stack[top - 1];
    ValueCell* right = &stack[top];
    if (idxIsTarget(left) || idxIsTarget(right)) return idxExit(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (valIsDataframe(left)) {
        if (int32_t e = dfToStringArrayEx(ws, left, DF_TEXT_PRECISION, 0)) return idxExit(ws, stack, freed, top, e);
    }
    if (valIsDataframe(right)) {
        if (int32_t e = dfToStringArrayEx(ws, right, DF_TEXT_PRECISION, 0)) return idxExit(ws, stack, freed, top, e);
    }
    // Read after the dataframe conversion, which changes the type of the cell.
    const uint32_t lt = valType(left), rt = valType(right);
    if (lt == VT_SCALAR && rt == VT_SCALAR) {
        appendToElement(&left->value, reinterpret_cast<const char*>(&right->value),
                        catCharElementLength(&right->value));
        return top - 1;
    }
    // The result stays an 8-byte element here, so a longer string is cut. Only a text on the left
    // gives a longer text.
    if (lt == VT_SCALAR && rt == VT_STRING) {
        const TextRef t = textElement(right, 0);
        appendToElement(&left->value, t.p, textChars(t));
        valRelease(ws, right);
        return top - 1;
    }
    // A real 1x1 matrix counts as a single character element, so a string joined with it stays a
    // string and does not become a 1x1 string array.
    const bool rightSingle = rt == VT_SCALAR || (rt == VT_MAT && right->rows == 1 && right->cols == 1 &&
                                                 !valIsComplex(right) && right->data);
    if (lt == VT_STRING && left->data && (rt == VT_STRING || rightSingle) && (rt != VT_STRING || right->data)) {
        if (assignNext) {
            // If no place is found or the append cannot be made, the code falls through to
            // joinStrings, which builds the string in the ordinary way.
            ValueCell* place = vmAssignSolePlace(ws, exec, stack, top, left);
            if (place && appendToVariable(place, left, right)) {
                // Only right is released: left now refers to the variable's grown block, which the
                // variable still needs.
                valRelease(ws, right);
                return top - 1;
            }
        }
        if (int32_t e = joinStrings(ws, left, right)) return idxExit(ws, stack, freed, top, e);
        return top - 1;
    }
    // Scalars become 1x1 matrices, which leaves the general path with matrices, strings and string
    // arrays only. The types are therefore read again below.
    if (lt == VT_SCALAR && valScalarToMatrix(left)) return idxExit(ws, stack, freed, top, ERR_NOMEM);
    if (rt == VT_SCALAR && valScalarToMatrix(right)) return idxExit(ws, stack, freed, top, ERR_NOMEM);
    const uint32_t L = valType(left), R = valType(right);
    const bool lok = (L == VT_MAT || isTextValue(left)) && left->data && !idxIsRefCell(left);
    const bool rok = (R == VT_MAT || isTextValue(right)) && right->data && !idxIsRefCell(right);
    if (!lok || !rok) return idxExit(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    // With a matrix on the left, a string on the right becomes one character element first. This
    // makes R out of date, which is why the type of right is asked for again from here on.
    if (L == VT_MAT && R == VT_STRING && valStringToCharElement(right))
        return idxExit(ws, stack, freed, top, ERR_NOMEM);
    if (L == VT_MAT) dropImaginary(left);
    if (valType(right) == VT_MAT) dropImaginary(right);
    Shapes s{};
    if (!conform(ws, exec, left, right, &s)) return idxExit(ws, stack, freed, top, 0);
    int32_t e;
    // A string was already turned into an element above, so with a matrix on the left only a
    // string array still counts as text.
    if (L == VT_MAT) e = straddIntoMatrix(ws, left, right, s, valType(right) == VT_STRARRAY);
    else e = straddIntoTexts(ws, left, right, s, isTextValue(right));
    if (e) return idxExit(ws, stack, freed, top, e);
    return top - 1;
}

} // namespace

int32_t op_stradd(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    return stradd(ws, exec, stack, freed, top, false);
}

// The caller must have checked that an assignment follows, as hStrAdd does by peeking at the next
// word. Otherwise the variable could be changed by an expression that does not assign to it.
int32_t op_straddBeforeAssign(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    return stradd(ws, exec, stack, freed, top, true);
}
