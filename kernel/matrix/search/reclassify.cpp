// reclassify: each value of x equal to from[i] replaced by to[i], numbers or texts either way.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/errortable.h"
#include "core/messages.h"
#include "core/stackwhack.h"
#include "matrix/search/searchargs.h"
#include "matrix/search/searchhandlers.h"
#include "sparselib/sparsedense.h"
#include "sparselib/sparsematrix.h"
#include "core/valsparse.h"

namespace {

// Replaces values by looking each element of x up in from and taking the entry of to at the same
// position. The arguments are first described as Operands, which hide whether numbers came from a
// scalar, matrix, array or sparse matrix. The kinds of x and to then choose one of four paths:
// number or text in, number or text out. Results are built in separate storage while the Operands
// still point into the argument cells, and only then does x's cell receive them. Where from has
// duplicates, the first entry wins.
constexpr uint32_t ABSENT_TEXT_CODE = 99; // a text that a string-array from does not hold

// Tests the exponent bits and the top mantissa bit and ignores the sign. Infinity gives 0x7ff0 and
// fails, as does a NaN whose top mantissa bit is clear.
bool quietNan(double v) { return ((std::bit_cast<uint64_t>(v) >> 48) & 0x7ff8) == 0x7ff8; }

// Numbers or texts of one argument.
struct Operand {
    // An Operand owns nothing: num and the views from at() are usable only while the cell, or the
    // dense copy of a sparse x, is still there.
    bool text = false;
    const double* num = nullptr; // numeric elements
    uint64_t count = 0;
    int64_t rows = 0, cols = 0;
    ValueCell* cell = nullptr;
    std::string_view at(uint64_t i) const { return valStringElement(cell, i); }
};

// Numeric elements of a matrix, scalar or N-dimensional array of at most maxDims dimensions.
bool numericOperand(ValueCell* c, int64_t maxDims, Operand* o) {
    o->cell = c;
    switch (valType(c)) {
    case VT_SCALAR:
        // Points into the cell itself, so the cell must not be overwritten while the elements are
        // being read.
        o->num = &c->value;
        o->count = 1;
        o->rows = o->cols = 1;
        return true;
    case VT_MAT:
        if (!c->data) return false;
        o->num = static_cast<const double*>(c->data);
        o->rows = c->rows;
        o->cols = c->cols;
        o->count = uint64_t(c->rows) * uint64_t(c->cols);
        return true;
    case VT_ARRAY: {
        // For an array, c->rows is the number of dimensions, and the block starts with their
        // sizes. A 3x4 array holds 3, 4 and then its 12 elements, so num starts at d + 2.
        if (!c->data || c->rows < 1 || c->rows > maxDims) return false;
        const double* d = static_cast<const double*>(c->data);
        o->rows = int64_t(d[0]);
        o->cols = c->rows == 2 ? int64_t(d[1]) : 1;
        if (c->rows == 1) std::swap(o->rows, o->cols); // one dimension: one row
        o->num = d + c->rows;
        o->count = uint64_t(o->rows) * uint64_t(o->cols);
        return true;
    }
    default:
        return false;
    }
}

bool textOperand(ValueCell* c, bool oneColumn, Operand* o) {
    o->cell = c;
    // Set even when the function goes on to return false; the caller gives up in that case.
    o->text = true;
    if (valType(c) == VT_STRING) {
        o->rows = o->cols = 1;
        o->count = 1;
        return c->data != nullptr;
    }
    if (valType(c) != VT_STRARRAY || !c->data || (oneColumn && c->cols != 1)) return false;
    o->rows = c->rows;
    o->cols = c->cols;
    o->count = uint64_t(c->rows) * uint64_t(c->cols);
    return true;
}

// Prints the specific reason, then unwinds the stack with the general error number; callers return
// its result directly.
int32_t fail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err, const char* text) {
    reportErrorf(ws, "Error in 'reclassify': %s\n", text);
    return StackWhackError(ws, stack, freed, top, err);
}

// Position of the first entry of from equal by value to v, or -1.
int64_t firstEqual(const Operand& from, double v) {
    // A NaN v equals nothing and gives -1, which is why the numeric path treats NaN separately.
    for (uint64_t i = 0; i < from.count; i++)
        if (from.num[i] == v) return int64_t(i);
    return -1;
}

// Gives c the string array of rows x cols texts.
int32_t setTexts(Workspace* ws, ValueCell* c, int64_t rows, int64_t cols, const std::vector<std::string>& texts) {
    std::vector<const char*> p(texts.size());
    // The pointers refer to the strings inside texts, which must not change until the string array
    // has been made.
    for (size_t i = 0; i < texts.size(); i++) p[i] = texts[i].c_str();
    ValueCell r{};
    // Built in a temporary cell, so that a failure leaves c with its old contents.
    if (int32_t err = valSetStringArray(&r, rows, cols, p.data())) return err;
    valReleaseAny(ws, c);
    *c = r;
    return 0;
}

} // namespace

MAT_BUILTIN(intr_reclassify) {
    (void)st;
    if (int32_t err = matCheckArgs(frame, stack, top, 3)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* xc = builtinArg(stack, top, 3, 1);
    ValueCell* fc = builtinArg(stack, top, 3, 2);
    ValueCell* tc = builtinArg(stack, top, 3, 3);
    Operand x, from, to;
    // Declared at function level because x.num points into it until the result has been computed.
    std::vector<double> dense; // a sparse x as a dense matrix, real parts
    if (valType(xc) == VT_SPARSEMAT && xc->data) {
        auto* m = static_cast<SparseMatrix*>(xc->data);
        try {
            dense.resize(size_t(m->rows * m->cols) * (sparseIsComplex(m) ? 2 : 1));
        } catch (...) {
            return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        }
        const SparseStatus ss = sparseIsComplex(m)
                                    ? sparseToDenseComplex(m, SPARSE_BASE_ONE, nullptr, m->rows, nullptr, m->cols, dense.data())
                                    : sparseToDense(m, SPARSE_BASE_ONE, nullptr, m->rows, nullptr, m->cols, dense.data());
        if (ss) return StackWhackError(ws, stack, freed, top, sparseStatusToError(ss));
        x.cell = xc;
        x.num = dense.data();
        x.rows = int64_t(m->rows);
        x.cols = int64_t(m->cols);
        x.count = m->rows * m->cols;
    } else if (!numericOperand(xc, 2, &x) && !textOperand(xc, false, &x))
        return fail(ws, stack, freed, top, ERR_INPUT_1_WRONG_TYPE,
                    "first input must be of type matrix, string array, sparse matrix or array");
    const char* columnText = "second input must be numeric or string column vector";
    if (!numericOperand(fc, 2, &from)) {
        // An array that numericOperand refused, for example one with three dimensions, gets the
        // column message rather than the one about differing types.
        if (valType(fc) == VT_ARRAY) return fail(ws, stack, freed, top, ERR_INPUT_2_WRONG_TYPE, columnText);
        if (!x.text)
            return fail(ws, stack, freed, top, ERR_INPUT_2_WRONG_TYPE,
                        "second input must be of same type as the first input");
        if (!textOperand(fc, true, &from)) return fail(ws, stack, freed, top, ERR_INPUT_2_WRONG_TYPE, columnText);
    }
    if (!numericOperand(tc, 2, &to) && !textOperand(tc, true, &to))
        return fail(ws, stack, freed, top, ERR_INPUT_3_WRONG_TYPE, "third input must be numeric or string column vector");
    // This lets an index found in from be used on to without a further range check.
    if (from.count != to.count)
        return fail(ws, stack, freed, top, ERR_INPUT_3_WRONG_TYPE,
                    "second and third inputs must have the same number of elements");
    const int32_t t = matResultIndex(top, 3);
    // Texts cannot equal numbers, so x is returned unchanged. This comes after the checks, so bad
    // arguments are still reported for an empty x.
    if (valIsEmpty(xc) || (x.text && !from.text)) {
        matReleaseRest(ws, stack, top, 3);
        return t;
    }
    int32_t err = 0;
    try {
        if (!x.text && !to.text) {
            int64_t nanPartner = -1;
            // Finds the first NaN in from once, before the loop, so that NaN elements can be
            // matched by kind instead of by equality.
            for (uint64_t i = 0; i < from.count && nanPartner < 0; i++)
                if (quietNan(from.num[i])) nanPartner = int64_t(i);
            // At least one element is requested, since malloc(0) may return null and would look
            // like lack of memory.
            double* out = static_cast<double*>(std::malloc(size_t(x.count ? x.count : 1) * sizeof(double)));
            if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
            for (uint64_t i = 0; i < x.count; i++) {
                const double v = x.num[i];
                // With from 1, 1, NaN and to 5, 6, 0, an element 1 becomes 5, NaN becomes 0, and 2
                // stays 2.
                const int64_t k = quietNan(v) ? nanPartner : firstEqual(from, v);
                out[i] = k >= 0 ? to.num[k] : v;
            }
            const uint32_t meta = valType(xc) == VT_MAT ? (xc->flags & VF_METADATA) : 0;
            // Saved before the block is replaced and put back afterwards, so the cell still
            // carries the same value alongside its metadata flags.
            const double id = xc->value;
            if (meta) {
                // The dataframe keeps its metainfo: only its block is replaced.
                if ((err = matOwnBlock(xc, x.count))) {
                    std::free(out);
                    return StackWhackError(ws, stack, freed, top, err);
                }
                std::memcpy(xc->data, out, size_t(x.count) * sizeof(double));
                std::free(out);
                xc->flags &= ~VF_COMPLEX;
                xc->value = id;
            } else {
                // Scalars, arrays and sparse matrices also end up here and come back as plain
                // dense matrices.
                searchSetResult(ws, xc, out, x.rows, x.cols, false);
            }
        } else if (!x.text) {
            std::vector<std::string> texts(x.count);
            char buf[64];
            for (uint64_t i = 0; i < x.count; i++) {
                const int64_t k = firstEqual(from, x.num[i]);
                if (k >= 0 && to.text) {
                    texts[i] = std::string(to.at(uint64_t(k)));
                } else {
                    // A string array cannot hold numbers, so unmatched ones are written out with
                    // six significant digits: 2.5 gives "2.5" and 1234567 gives "1.23457e+06".
                    std::snprintf(buf, sizeof buf, "%.6g", x.num[i]);
                    texts[i] = buf;
                }
            }
            err = setTexts(ws, xc, x.rows, x.cols, texts);
        } else {
            // Texts: a single from or to string maps one text; else a table of from's strings.
            std::unordered_map<std::string_view, uint64_t> table;
            const bool single = valType(fc) == VT_STRING;
            if (!single)
                for (uint64_t i = 0; i < from.count; i++) table.emplace(from.at(i), i);
            if (!to.text) {
                double* out = static_cast<double*>(std::malloc(size_t(x.count) * sizeof(double)));
                if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
                for (uint64_t i = 0; i < x.count; i++) {
                    if (single) {
                        // The two forms of from mark an unmatched text differently: a single
                        // string gives the missing value, a string array gives the NaN with
                        // ABSENT_TEXT_CODE, even if it has just one element.
                        out[i] = x.at(i) == from.at(0) ? to.num[0] : missingValue();
                        continue;
                    }
                    auto it = table.find(x.at(i));
                    out[i] = it != table.end() ? to.num[it->second] : nanCode(ABSENT_TEXT_CODE);
                }
                searchSetResult(ws, xc, out, x.rows, x.cols, false);
            } else {
                // A single to string implies that from has one entry as well, because the counts
                // were compared, so element 0 of both is the whole mapping.
                const bool oneText = single || valType(tc) == VT_STRING;
                std::vector<std::string> texts(x.count);
                for (uint64_t i = 0; i < x.count; i++) {
                    const std::string_view s = x.at(i);
                    if (oneText) {
                        texts[i] = std::string(s == from.at(0) ? to.at(0) : s);
                        continue;
                    }
                    auto it = table.find(s);
                    // Copied into an owned string, because an unmatched s is a view of x, whose
                    // contents setTexts releases.
                    texts[i] = std::string(it != table.end() ? to.at(it->second) : s);
                }
                err = setTexts(ws, xc, x.rows, x.cols, texts);
            }
        }
    } catch (...) {
        // The vectors, strings and table may throw when memory runs out; here that becomes an
        // error number instead of leaving the handler.
        err = ERR_NOMEM;
    }
    if (err) return StackWhackError(ws, stack, freed, top, err);
    matReleaseRest(ws, stack, top, 3);
    return t;
}
