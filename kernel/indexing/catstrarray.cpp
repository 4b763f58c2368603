// String-array concatenation $~ and $|, and valToStringArray, the in-place conversion of scalars,
// character matrices and strings into string arrays. Not the ~ and | of numbers.
#include <cstdlib>

#include "core/errors.h"
#include "state/execstate.h"
#include "indexing/catops.h"
#include "indexing/idxcommon.h"
#include "values/strelems.h"

// Reports an error at the run's position through the message writer (nothing without a run).
static void strRaise(ExecState* exec, int32_t err) {
    // The position and the error counter come from the run, so without one there is nothing to
    // report to.
    if (!exec) return;
    vmRaiseError(exec, nullptr, err, nullptr, int32_t(exec->fileId), int32_t(exec->line), exec->srcFile,
                 int32_t(exec->srcLine), &exec->errorCounter);
}

// Builds the new block completely before releasing the old value, so a failed conversion of a
// number or matrix leaves the cell as it was. Each number is read as up to 8 characters of text.
int32_t valToStringArray(Workspace* ws, ExecState* exec, ValueCell* c) {
    const uint32_t t = valType(c);
    if (t == VT_STRING) {
        if (int32_t e = valStringToStrArray(c)) {
            strRaise(exec, e);
            return 1;
        }
        return 0;
    }
    if (t != VT_SCALAR && t != VT_MAT) {
        strRaise(exec, ERR_TYPE_MISMATCH);
        return 1;
    }
    const uint64_t n = t == VT_SCALAR ? 1 : uint64_t(c->rows) * uint64_t(c->cols);
    // For a scalar this points into the cell itself, so the cell must not change until the loop
    // below has read it.
    const double* d = t == VT_SCALAR ? &c->value : static_cast<const double*>(c->data);
    if (!d) {
        strRaise(exec, ERR_TYPE_MISMATCH);
        return 1;
    }
    uint64_t words;
    char* block = strArrayBlockNew(n, 9 * n, &words); // at most 8 characters and a terminator each
    if (!block) {
        strRaise(exec, ERR_NOMEM);
        return 1;
    }
    // The block starts with n entries, followed by the text. An entry holds the offset within the
    // text area and the length with its terminator: "ab" and "xyz" give {0, 3} and {3, 4}.
    auto* entries = reinterpret_cast<StrArrayEntry*>(block);
    char* area = block + STRARRAY_ENTRY_BYTES * n;
    uint64_t at = 0;
    for (uint64_t k = 0; k < n; ++k) { // a complex matrix contributes its real parts
        // An element that uses all 8 bytes has no zero byte of its own, so the terminator is
        // written separately.
        const uint64_t len = catCharElementLength(&d[k]);
        memcpy(area + at, &d[k], len);
        area[at + len] = '\0';
        entries[k] = StrArrayEntry{at, len + 1};
        at += len + 1;
    }
    // The block was sized for the longest case; this is what the text really needs, rounded up to
    // whole words.
    const uint64_t used = valWordsFor(STRARRAY_ENTRY_BYTES * n + at);
    if (used != words) { // the padding after the text stays zero
        memset(area + at, 0, used * 8 - (STRARRAY_ENTRY_BYTES * n + at));
        // If shrinking fails, the larger block is still valid and is kept.
        if (void* shrunk = realloc(block, used * 8)) block = static_cast<char*>(shrunk);
    }
    // Taken before valRelease, which ends the old value.
    const int64_t rows = t == VT_SCALAR ? 1 : c->rows, cols = t == VT_SCALAR ? 1 : c->cols;
    valRelease(ws, c); // column metadata is not carried
    strArraySetCell(c, block, used, rows, cols);
    return 0;
}

namespace {

// The two types that textShape and textElement are used on here.
bool isText(const ValueCell* c) { return valType(c) == VT_STRING || valType(c) == VT_STRARRAY; }

// Copies the texts of both operands into one new string array in left. A shape mismatch or lack of
// memory returns before either operand is released.
int32_t joinTexts(Workspace* ws, ValueCell* left, ValueCell* right, bool horizontal) {
    int64_t r1, c1, r2, c2;
    textShape(left, &r1, &c1);
    textShape(right, &r2, &c2);
    if (horizontal && r1 != r2) return ERR_ROWS;
    if (!horizontal && c1 != c2) return ERR_COLUMNS;
    const int64_t rows = horizontal ? r1 : r1 + r2, cols = horizontal ? c1 + c2 : c1;
    const uint64_t n1 = uint64_t(r1 * c1), n2 = uint64_t(r2 * c2), n = n1 + n2;
    // Summed beforehand with the same lengths that put copies, so the area is exactly large
    // enough.
    uint64_t chars = 0;
    for (uint64_t k = 0; k < n1; ++k) chars += textElement(left, k).len;
    for (uint64_t k = 0; k < n2; ++k) chars += textElement(right, k).len;
    uint64_t words;
    char* block = strArrayBlockNew(n, chars, &words);
    if (!block) return ERR_NOMEM;
    auto* entries = reinterpret_cast<StrArrayEntry*>(block);
    char* area = block + STRARRAY_ENTRY_BYTES * n;
    uint64_t at = 0, q = 0;
    // Appends one text and its entry, so the order of the calls alone decides the element order of
    // the result.
    auto put = [&](TextRef t) {
        memcpy(area + at, t.p, t.len);
        entries[q++] = StrArrayEntry{at, t.len};
        at += t.len;
    };
    if (horizontal) {
        // Elements are stored by rows, so ~ alternates: with 2 rows, 1 left and 2 right columns
        // the order is L0 R0 R1 L1 R2 R3.
        for (int64_t i = 0; i < r1; ++i) {
            for (int64_t j = 0; j < c1; ++j) put(textElement(left, uint64_t(i * c1 + j)));
            for (int64_t j = 0; j < c2; ++j) put(textElement(right, uint64_t(i * c2 + j)));
        }
    } else {
        for (uint64_t k = 0; k < n1; ++k) put(textElement(left, k));
        for (uint64_t k = 0; k < n2; ++k) put(textElement(right, k));
    }
    // Only now, because the copied texts were read straight from the operands' blocks.
    valRelease(ws, left);
    valRelease(ws, right);
    // Saves the flags that do not describe the old type, ownership or metadata and puts them back
    // after the cell is set up anew.
    const uint32_t keep = left->flags & ~(VF_TYPE_MASK | VF_OWNERSHIP | VF_DEPTH_MASK | VF_METADATA);
    strArraySetCell(left, block, words, rows, cols);
    left->flags |= keep;
    return 0;
}

// Brings the right operand to text first and then the left, so that joinTexts sees only strings
// and string arrays.
int32_t strArrayCat(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                    bool horizontal) {
    if (!exec || top < idxBase(exec->frame) + 2) return idxExit(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* left = &stack[top - 1];
    ValueCell* right = &stack[top];
    // A scalar becomes a 1x1 matrix, so that a single branch below deals with all numbers.
    if (valType(right) == VT_SCALAR && valScalarToMatrix(right)) return idxExit(ws, stack, freed, top, ERR_NOMEM);
    if (valType(right) == VT_MAT) {
        if (valIsEmpty(right)) { // nothing to join: the left stays as it was
            valRelease(ws, right);
            return top - 1;
        }
        // The result is not looked at: after a failure the cell is still a matrix, and the text
        // test below sends it to the error exit.
        valToStringArray(ws, exec, right);
    }
    if (!isText(right) || !right->data) return idxExit(ws, stack, freed, top, ERR_ARG_TYPE);
    if (valType(left) == VT_SCALAR) {
        if (valScalarToMatrix(left)) return idxExit(ws, stack, freed, top, ERR_NOMEM);
        valToStringArray(ws, exec, left);
    } else if (idxIsTarget(left)) {
        return idxExit(ws, stack, freed, top, ERR_MISSING_ARGS);
    }
    // An empty left takes over the right cell whole, whatever its shape; the right has already
    // passed the text test.
    if ((valType(left) == VT_MAT || valType(left) == VT_STRARRAY) && valIsEmpty(left)) {
        valRelease(ws, left);
        *left = *right;
        // Leaves the block with one cell only, so it is not freed twice.
        right->data = nullptr;
        right->flags |= VF_OWNERSHIP;
        return top - 1;
    }
    // As for the right operand, a failed conversion is caught by the text test that follows.
    if (valType(left) == VT_MAT) valToStringArray(ws, exec, left);
    if (!isText(left) || !left->data) return idxExit(ws, stack, freed, top, ERR_ARG_TYPE);
    if (int32_t e = joinTexts(ws, left, right, horizontal)) return idxExit(ws, stack, freed, top, e);
    return top - 1;
}

} // namespace

int32_t op_hcatstrarray(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    return strArrayCat(ws, exec, stack, freed, top, true);
}

int32_t op_vcatstrarray(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    return strArrayCat(ws, exec, stack, freed, top, false);
}
