// Absolute value and the parts of complex values: abs, conj, real, imag, complex.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "values/blockalloc.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/dfmeta.h"
#include "mathfn/ewframe.h"
#include "mathfn/mfhandlers.h"
#include "numeric/dense/densehelpers.h"
#include "sparse/sparseargs.h"
#include "sparselib/sparsetriplets.h"
#include "core/valsparse.h"

namespace {

// Works on the bits and not by comparison, so -0.0 becomes 0.0 and a NaN keeps its payload, which
// preserves missing values.
inline double clearSign(double x) { return std::bit_cast<double>(std::bit_cast<uint64_t>(x) & ~(uint64_t(1) << 63)); }

int32_t failWith(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    return StackWhackError(ws, stack, freed, top, err);
}

// Moduli of the complex block into a real block of the same orders; the cell loses the complex mark.
int32_t moduli(ValueCell* c, const EwElements& e) {
    const uint64_t words = e.orders + e.count;
    auto* block = static_cast<double*>(valBlockAlloc(size_t(words ? words : 1) * sizeof(double)));
    if (!block) return ERR_NOMEM;
    // The order words are copied unchanged, because only the elements after them are complex.
    if (e.orders) std::memcpy(block, c->data, size_t(e.orders) * sizeof(double));
    const double* im = e.im();
    for (uint64_t k = 0; k < e.count; ++k) block[e.orders + k] = complexModulus(e.re[k], im[k]);
    // The old block is freed only after the loop, since e.re and im point into it.
    ewDropOldData(c, block);
    c->data = block;
    c->size = words;
    c->flags &= ~VF_COMPLEX;
    return 0;
}

// abs of a sparse matrix: its triplets with each value's magnitude, as a new real matrix.
int32_t sparseAbs(ValueCell* c) {
    if (int32_t err = spCheckEmptySparse(c)) return err;
    SparseMatrix* m = spMatrixOf(c);
    const bool cplx = sparseIsComplex(m);
    const uint64_t n = sparseGetProperty(m, SPARSE_PROP_NNZ);
    const uint64_t rows = sparseGetProperty(m, SPARSE_PROP_ROWS), cols = sparseGetProperty(m, SPARSE_PROP_COLS);
    // Words per nonzero: value, row and column, plus an imaginary part when complex. Five complex
    // nonzeros take 20 words: real parts at 0, imaginary at 5, rows at 10, columns at 15.
    const uint64_t per = cplx ? 4 : 3;
    auto* buf = static_cast<double*>(valBlockAlloc(size_t(n ? n * per : 1) * sizeof(double)));
    if (!buf) return ERR_NOMEM;
    double* values = buf;
    double* r = buf + (cplx ? 2 * n : n);
    double* cl = r + n;
    SparseStatus status = cplx ? sparseGetTripletsComplex(m, SPARSE_BASE_ONE, n, values, r, cl)
                               : sparseGetTriplets(m, SPARSE_BASE_ONE, values, r, cl);
    if (status != SPARSE_OK) {
        std::free(buf);
        return sparseStatusToError(status);
    }
    // Magnitudes overwrite the real parts in place. The imaginary half is only read, so no later
    // element is disturbed.
    for (uint64_t k = 0; k < n; ++k)
        values[k] = cplx ? complexModulus(values[k], values[n + k]) : clearSign(values[k]);
    SparseMatrix* out = sparseNewReal(rows, cols);
    if (!out) {
        std::free(buf);
        return ERR_NOMEM;
    }
    status = sparseSetTriplets(out, n, values, r, cl, SPARSE_BASE_ONE);
    if (status == SPARSE_OK) status = sparseFinalize(out);
    // Freed before the status is examined, so the success and error exits below need not release
    // the buffer.
    std::free(buf);
    if (status != SPARSE_OK) {
        sparseFree(out);
        return sparseStatusToError(status);
    }
    // The old matrix is replaced only once the new one is complete, so an earlier error leaves the
    // operand as it was.
    if (valOwnsBlock(c)) valFreeSparse(c);
    c->flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK | VF_COMPLEX);
    c->data = out;
    return 0;
}

MAT_BUILTIN(intr_abs) {
    ValueCell* c = stack + top;
    if (int32_t err = ewCheckOperands(frame, stack, top, 1)) return failWith(ws, stack, freed, top, err);
    int32_t err = 0;
    // An empty sparse matrix is excluded here because sparseAbs does its own check for emptiness.
    if (valIsEmpty(c) && valType(c) != VT_SPARSEMAT) return top;
    switch (valType(c)) {
    case VT_SCALAR:
        c->value = clearSign(c->value);
        return top;
    case VT_MAT:
    case VT_ARRAY: {
        EwElements e;
        if ((err = ewElementsOf(c, &e))) break;
        if (e.complex) {
            err = moduli(c, e);
            break;
        }
        // Either the cell's own block or a new one. The loop reads through e.re and writes to
        // block, so it works whether the two coincide or not.
        double* block = ewUnaryTarget(c);
        if (!block) {
            err = ERR_NOMEM;
            break;
        }
        for (uint64_t k = 0; k < e.count; ++k) block[e.orders + k] = clearSign(e.re[k]);
        ewCommitBlock(c, block);
        break;
    }
    case VT_SPARSEMAT:
        err = sparseAbs(c);
        break;
    default:
        err = ERR_TYPE_MISMATCH;
    }
    return err ? failWith(ws, stack, freed, top, err) : top;
}

// N-d arrays are refused here, unlike in the other handlers for parts. A real matrix returns
// before ewMakeWritable, which spares a copy when there is nothing to negate.
MAT_BUILTIN(intr_conj) {
    ValueCell* c = stack + top;
    if (int32_t err = ewCheckOperands(frame, stack, top, 1)) return failWith(ws, stack, freed, top, err);
    const uint32_t t = valType(c);
    if (t == VT_SCALAR) return top;
    if (t != VT_MAT) return failWith(ws, stack, freed, top, ERR_ARG_TYPE);
    dfDetachMetainfo(ws, c);
    if (!valIsComplex(c)) return top;
    if (int32_t err = ewMakeWritable(c)) return failWith(ws, stack, freed, top, err);
    // Taken after ewMakeWritable, so im() points into the block the cell now owns.
    EwElements e;
    ewElementsOf(c, &e);
    vecNegateNonzero(e.im(), int64_t(e.count));
    return top;
}

// Keeps the block of `part` (0 real, 1 imaginary) of a complex matrix or array, orders in front.
int32_t keepPart(ValueCell* c, const EwElements& e, int part) {
    const uint64_t words = e.orders + e.count;
    const double* src = part ? e.im() : e.re;
    if (valOwnsBlock(c)) {
        if (part) std::memmove(e.re, src, size_t(e.count) * sizeof(double));
        // If shrinking fails, the old block is still valid and merely larger than needed, so this
        // is not treated as an error.
        if (void* p = std::realloc(c->data, size_t(words ? words : 1) * sizeof(double))) c->data = p;
    } else {
        auto* block = static_cast<double*>(valBlockAlloc(size_t(words ? words : 1) * sizeof(double)));
        if (!block) return ERR_NOMEM;
        if (e.orders) std::memcpy(block, c->data, size_t(e.orders) * sizeof(double));
        std::memcpy(block + e.orders, src, size_t(e.count) * sizeof(double));
        ewCommitBlock(c, block);
    }
    c->size = words;
    c->flags &= ~VF_COMPLEX;
    return 0;
}

MAT_BUILTIN(intr_real) {
    ValueCell* c = stack + top;
    if (int32_t err = ewCheckOperands(frame, stack, top, 1)) return failWith(ws, stack, freed, top, err);
    // Any value without the complex mark passes through unchanged, whatever its kind, so the kind
    // check below concerns complex values only.
    if (!valIsComplex(c)) return top;
    const uint32_t t = valType(c);
    if (t != VT_MAT && t != VT_ARRAY) return failWith(ws, stack, freed, top, ERR_ARG_TYPE);
    EwElements e;
    if (ewElementsOf(c, &e)) return failWith(ws, stack, freed, top, ERR_ARG_TYPE);
    if (t == VT_MAT && e.count == 1) {
        dfDetachMetainfo(ws, c);
        // Read before ewDropOldData, which may free the block that e.re points into.
        const double x = e.re[0];
        ewDropOldData(c, nullptr);
        c->data = nullptr;
        valSetScalar(c, x);
        c->flags |= VF_OWNERSHIP;
        return top;
    }
    if (int32_t err = keepPart(c, e, 0)) return failWith(ws, stack, freed, top, err);
    // Metadata is detached only when a 1x1 matrix turns into a scalar; here the shape is unchanged
    // and it stays.
    return top;
}

MAT_BUILTIN(intr_imag) {
    ValueCell* c = stack + top;
    if (int32_t err = ewCheckOperands(frame, stack, top, 1)) return failWith(ws, stack, freed, top, err);
    const uint32_t t = valType(c);
    if (t == VT_SCALAR) {
        c->value = 0.0;
        return top;
    }
    if (t != VT_MAT && t != VT_ARRAY) return failWith(ws, stack, freed, top, ERR_ARG_TYPE);
    if (t == VT_MAT) dfDetachMetainfo(ws, c);
    if (valIsEmpty(c)) return top;
    EwElements e;
    if (ewElementsOf(c, &e)) return failWith(ws, stack, freed, top, ERR_ARG_TYPE);
    if (e.complex) {
        if (int32_t err = keepPart(c, e, 1)) return failWith(ws, stack, freed, top, err);
        return top;
    }
    // A real operand yields zeros of the same shape. They go into a new block, so a borrowed one
    // is not written.
    const uint64_t words = c->size;
    auto* block = static_cast<double*>(valBlockAlloc(size_t(words ? words : 1) * sizeof(double)));
    if (!block) return failWith(ws, stack, freed, top, ERR_NOMEM);
    if (e.orders) std::memcpy(block, c->data, size_t(e.orders) * sizeof(double));
    // All-zero bytes are the double 0.0; the orders in front are left alone.
    std::memset(block + e.orders, 0, size_t(words - e.orders) * sizeof(double));
    ewDropOldData(c, block);
    c->data = block;
    return top;
}

// How complex() pairs its operands.
enum class Pairing { Same, RepeatR, RepeatI, PlanesR, PlanesI };

bool isRealOne(const ValueCell* c) {
    return valType(c) == VT_MAT && !valIsComplex(c) && c->rows == 1 && c->cols == 1 && !valIsEmpty(c);
}

// Matrix seen against an array's last two orders (a one-dimensional array [n] counts as 1 x n).
bool matchesPlane(const ValueCell* mat, const ValueCell* arr) {
    const double* o = static_cast<const double*>(arr->data);
    const int64_t n = arr->rows;
    // A one-dimensional array has no second-last order to read, so its row count is taken as 1.
    // The caller must ensure that n is at least 1.
    const double r = n == 1 ? 1.0 : o[n - 2], cl = o[n - 1];
    return double(mat->rows) == r && double(mat->cols) == cl;
}

// Exact shape matches are tried before repetition, so two 1x1 matrices pair as Same. A matrix can
// also pair with an array when it fits the last two orders; it is then reused for each plane.
int32_t complexPairing(ValueCell* r, ValueCell* i, Pairing* how) {
    const uint32_t tr = valType(r), ti = valType(i);
    if ((tr != VT_MAT && tr != VT_ARRAY) || (ti != VT_MAT && ti != VT_ARRAY)) return ERR_ARG_TYPE;
    if (tr == VT_MAT && ti == VT_MAT) {
        if (r->rows == i->rows && r->cols == i->cols) *how = Pairing::Same;
        else if (isRealOne(r)) *how = Pairing::RepeatR;
        else if (isRealOne(i)) *how = Pairing::RepeatI;
        else return ERR_NOT_CONFORMABLE;
        return 0;
    }
    if (tr == VT_ARRAY && ti == VT_ARRAY) {
        // Two arrays need identical orders; neither is repeated, not even one with a single
        // element.
        if (r->rows != i->rows || r->rows < 1) return ERR_ARGUMENTS_NOT_CONFORMABLE;
        const double* a = static_cast<const double*>(r->data);
        const double* b = static_cast<const double*>(i->data);
        for (int64_t k = 0; k < r->rows; ++k)
            if (!(a[k] == b[k])) return ERR_ARGUMENTS_NOT_CONFORMABLE;
        *how = Pairing::Same;
        return 0;
    }
    ValueCell* mat = tr == VT_MAT ? r : i;
    ValueCell* arr = tr == VT_MAT ? i : r;
    if (arr->rows < 1) return ERR_ARGUMENTS_NOT_CONFORMABLE;
    if (matchesPlane(mat, arr)) *how = mat == r ? Pairing::PlanesR : Pairing::PlanesI;
    else if (isRealOne(mat)) *how = mat == r ? Pairing::RepeatR : Pairing::RepeatI;
    else return ERR_ARGUMENTS_NOT_CONFORMABLE;
    return 0;
}

MAT_BUILTIN(intr_complex) {
    if (int32_t err = ewCheckOperands(frame, stack, top, 2)) return failWith(ws, stack, freed, top, err);
    ValueCell* r = stack + top - 1;
    ValueCell* i = stack + top;
    for (ValueCell* c : {r, i}) {
        // Scalars become 1x1 matrices so that the pairing deals with two kinds only.
        if (valType(c) == VT_SCALAR) {
            if (valScalarToMatrix(c)) return failWith(ws, stack, freed, top, ERR_NOMEM);
        } else {
            dfDetachMetainfo(ws, c);
        }
    }
    // One empty operand is enough, even if the other has elements.
    if (valIsEmpty(r) || valIsEmpty(i)) {
        // Nothing to pair: the empty matrix.
        ewDropOldData(r, nullptr);
        if (valOwnsBlock(i) && i->data) std::free(i->data);
        i->data = nullptr;
        i->flags = VF_SCALAR_STATIC;
        if (valSetEmptyMatrix(r)) return failWith(ws, stack, freed, top, ERR_NOMEM);
        return top - 1;
    }
    Pairing how;
    if (int32_t err = complexPairing(r, i, &how)) return failWith(ws, stack, freed, top, err);
    EwElements er, ei;
    if (ewElementsOf(r, &er) || ewElementsOf(i, &ei)) return failWith(ws, stack, freed, top, ERR_ARG_TYPE);
    // The shape giver: the array, or the operand that is not repeated.
    ValueCell* shape = (how == Pairing::RepeatR || how == Pairing::PlanesR) ? i : r;
    EwElements es = shape == r ? er : ei;
    // The result holds the orders, then all real parts, then all imaginary parts.
    const uint64_t n = es.count, words = es.orders + 2 * n;
    // When r gives the shape and owns its block, its real parts already lie where the result needs
    // them, so the block is only lengthened. A 2x2 real r goes from 4 to 8 words.
    const bool growR = shape == r && valOwnsBlock(r) && r->data;
    double* block;
    if (growR) {
        block = static_cast<double*>(std::realloc(r->data, size_t(words ? words : 1) * sizeof(double)));
        if (!block) return failWith(ws, stack, freed, top, ERR_NOMEM);
        // Stored at once, because the old address is no longer valid after a successful realloc.
        // On failure above, r still holds its old block.
        r->data = block;
    } else {
        block = static_cast<double*>(valBlockAlloc(size_t(words ? words : 1) * sizeof(double)));
        if (!block) return failWith(ws, stack, freed, top, ERR_NOMEM);
        if (es.orders) std::memcpy(block, shape->data, size_t(es.orders) * sizeof(double));
    }
    double* ore = block + es.orders;
    double* oim = ore + n;
    const double* rre = growR ? ore : er.re; // r's real block (moved by the reallocation when grown)
    const double* ire = ei.re;
    // Elements in one repeated plane. A 3x4 matrix with an array [2,3,4] has plane 12 and n 24, so
    // element 13 uses matrix element 1.
    const uint64_t plane = how == Pairing::PlanesR ? er.count : how == Pairing::PlanesI ? ei.count : 0;
    for (uint64_t k = 0; k < n; ++k) {
        double x, y;
        switch (how) {
        case Pairing::Same: x = rre[k]; y = ire[k]; break;
        case Pairing::RepeatR: x = rre[0]; y = ire[k]; break;
        case Pairing::RepeatI: x = rre[k]; y = ire[0]; break;
        case Pairing::PlanesR: x = rre[k % plane]; y = ire[k]; break;
        default: x = rre[k]; y = ire[k % plane]; break;
        }
        // A grown block already has its real parts in place.
        if (!growR) ore[k] = x;
        oim[k] = y;
    }
    // Type and shape are read before the cells are rewritten, because shape may be i, whose flags
    // are reset below.
    const bool array = valType(shape) == VT_ARRAY;
    const int64_t rows = shape->rows, cols = shape->cols;
    if (!growR) ewDropOldData(r, block);
    // i has been read completely by now. Clearing its pointer leaves its cell with nothing to
    // free.
    if (valOwnsBlock(i) && i->data && i->data != block) std::free(i->data);
    i->data = nullptr;
    i->flags = VF_SCALAR_STATIC;
    r->data = block;
    r->rows = rows;
    // An array's shape is carried by its dimension count and order words, so cols is set for
    // matrices only.
    if (!array) r->cols = cols;
    r->size = words;
    // Clearing the ownership marks makes r the owner of the new block.
    r->flags = (r->flags & ~(VF_TYPE_MASK | VF_OWNERSHIP | VF_DEPTH_MASK | VF_EMPTY)) | VF_COMPLEX |
               (array ? VT_ARRAY : VT_MAT);
    return top - 1;
}

} // namespace

// matEntry wraps each built-in into the form of handler that the opcode table takes.
void mfRegisterParts() {
    vmRegisterHandler(OPC_ABS, matEntry<intr_abs>);
    vmRegisterHandler(OPC_CONJ, matEntry<intr_conj>);
    vmRegisterHandler(OPC_REAL, matEntry<intr_real>);
    vmRegisterHandler(OPC_IMAG, matEntry<intr_imag>);
    vmRegisterHandler(OPC_COMPLEX, matEntry<intr_complex>);
}
