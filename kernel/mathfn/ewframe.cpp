// The element-wise frame: operand checks and conversions, copy-on-write, result placement and the
// two-operand walk over matrices and N-d arrays. Not the kernels of the built-ins.
#include "mathfn/ewframe.h"

#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "state/callframe.h"
#include "base/errortable.h"
#include "core/stackwhack.h"
#include "state/interrupts.h"
#include "values/dfmeta.h"
#include "operators/broadcast.h"
#include "core/imagtrim.h"

// The operands end at top, so with top 7 and n 2 the first one sits in cell 6. The count is
// checked before that cell is read. Only the first operand is tested for being a reference, and a
// scalar skips that test.
int32_t ewCheckOperands(const CallFrame* frame, const ValueCell* stack, int32_t top, int32_t n) {
    if (int32_t err = matCheckCount(frame, top, n)) return err;
    const ValueCell* first = stack + (top - n + 1);
    if (valType(first) != VT_SCALAR && matIsReference(first)) return ERR_MISSING_ARGS;
    return 0;
}

// The conversion happens inside the cell, so pointers into its old data must be taken again
// afterwards. `refused` comes from the caller because built-ins report an unsupported kind with
// different error numbers.
int32_t ewToMatrix(ValueCell* c, int32_t refused) {
    switch (valType(c)) {
    case VT_SCALAR:
        return valScalarToMatrix(c) ? ERR_NOMEM : 0;
    case VT_STRING:
        return valStringToCharElement(c) ? ERR_NOMEM : 0;
    case VT_MAT:
        return 0;
    default:
        return refused;
    }
}

int32_t ewDropImag(ExecState* st, ValueCell* c) {
    if (!valIsComplex(c)) return 0;
    uint32_t t = valType(c);
    // These two helpers return true on success, the opposite sense of the conversion helpers in
    // ewToMatrix, hence the reversed branches.
    if (t == VT_MAT) return matDropZeroImag(st, c) ? 0 : ERR_COMPLEX;
    if (t == VT_ARRAY) return arrayDropZeroImag(st, c) ? 0 : ERR_COMPLEX;
    return 0;
}

int32_t ewElementsOf(ValueCell* c, EwElements* e) {
    *e = EwElements{};
    switch (valType(c)) {
    case VT_SCALAR:
        // Writing through re changes the scalar in the cell directly, so there is no block to copy
        // or commit.
        e->re = &c->value;
        e->count = 1;
        return 0;
    case VT_MAT:
        e->complex = valIsComplex(c);
        e->count = valIsEmpty(c) ? 0 : uint64_t(c->rows) * uint64_t(c->cols);
        e->re = static_cast<double*>(c->data);
        // A block too short for its shape yields no elements, so a caller's loop never runs past
        // its end. A 2x3 complex matrix needs 12 words; with a size of 11 the count becomes 0.
        if (e->complex ? 2 * e->count > c->size : e->count > c->size) e->count = 0;
        return 0;
    case VT_ARRAY: {
        uint64_t n = c->rows > 0 ? uint64_t(c->rows) : 0;
        // Checked before size - n is formed below, because that unsigned subtraction would
        // otherwise wrap to a huge count.
        if (n > c->size) return ERR_TYPE_MISMATCH;
        e->complex = valIsComplex(c);
        e->orders = n;
        e->re = static_cast<double*>(c->data) + n;
        // The order words are not elements. A complex array with orders 2, 3, 4 has size 3 + 48 =
        // 51, so n is 3, count is (51 - 3) / 2 = 24, and the imaginary parts start at re + 24.
        e->count = e->complex ? (c->size - n) / 2 : c->size - n;
        return 0;
    }
    default:
        return ERR_TYPE_MISMATCH;
    }
}

// The copy moves the data to another address, so take element pointers after this call and not
// before it.
int32_t ewMakeWritable(ValueCell* c) {
    if (valType(c) == VT_SCALAR || valOwnsBlock(c) || !c->data) return 0;
    return matOwnBlock(c, c->size);
}

// `keep` covers the case where the result was computed in the cell's own block, which must
// survive. c->data itself is not changed here; storing the new pointer is left to the caller.
void ewDropOldData(ValueCell* c, const void* keep) {
    if (valOwnsBlock(c)) {
        if (c->data && c->data != keep) std::free(c->data);
    }
    c->flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
}

void ewSetMatrixResult(ValueCell* c, double* block, int64_t rows, int64_t cols, bool complex) {
    // Must come before c->data is overwritten, since the old pointer is needed to free the old
    // block.
    ewDropOldData(c, block);
    c->data = block;
    c->rows = rows;
    c->cols = cols;
    // Size counts doubles, not elements: a 2x3 result takes 6 words when real and 12 when complex.
    c->size = uint64_t(rows) * uint64_t(cols) * (complex ? 2 : 1);
    c->flags = (c->flags & ~(VF_TYPE_MASK | VF_COMPLEX | VF_EMPTY)) | VT_MAT | (complex ? VF_COMPLEX : 0);
}

// A 3x1 and a 1x4 operand give 3x4, while 2x1 with 3x1 fails because 2 is neither 3 nor 1. The
// maxima start at 1, so a zero dimension also fails. On failure rows and cols are not written.
int32_t ewCommonShape(ValueCell* const* ops, int32_t n, int64_t* rows, int64_t* cols) {
    int64_t r = 1, c = 1;
    for (int32_t i = 0; i < n; ++i) {
        if (ops[i]->rows > r) r = ops[i]->rows;
        if (ops[i]->cols > c) c = ops[i]->cols;
    }
    // This needs a second pass, because the largest dimensions are known only once all operands
    // have been seen.
    for (int32_t i = 0; i < n; ++i) {
        if ((ops[i]->rows != r && ops[i]->rows != 1) || (ops[i]->cols != c && ops[i]->cols != 1))
            return ERR_NOT_CONFORMABLE;
    }
    *rows = r;
    *cols = c;
    return 0;
}

namespace {

// Pointer steps of one broadcast plane.
struct Walk {
    // A step is added after each element and an adj after each row. To repeat a 1x3 operand over
    // two rows, step is 1 and adj is -3; to repeat a 2x1 operand across three columns, step is 0
    // and adj is 1.
    int64_t outer = 0, inner = 0, adj1 = 0, step1 = 0, adj2 = 0, step2 = 0;
};

// One plane: out[k] from a and b walked by w. 0, the first failing value check, or
// ERR_USER_INTERRUPT when a stop request came (polled every ENG_STOP_POLL_STEPS elements).
int32_t walkPlane(const EwBinarySpec& s, const Walk& w, const double* a, const double* b, double* out) {
    const double missing = missingValue();
    int64_t pa = 0, pb = 0, k = 0;
    for (int64_t o = 0; o < w.outer; ++o) {
        for (int64_t i = 0; i < w.inner; ++i, ++k) {
            // k counts output elements and restarts at 0 for each plane, so the polling rhythm
            // restarts with it.
            if (engStopPollAt(k)) return ERR_USER_INTERRUPT;
            const double x = a[pa], y = b[pb];
            // The missing test comes before the value check, so a pair with a missing element
            // gives a missing result and cannot fail the built-in.
            if (s.missing != EW_MISS_NONE && (ewIsMissing(s.missing, x) || ewIsMissing(s.missing, y))) {
                out[k] = missing;
            } else {
                if (s.check) {
                    // Elements before this one are already written. The caller discards the output
                    // or, if it was an operand's block, leaves it to the error unwinding.
                    if (int32_t err = s.check(x, y)) return err;
                }
                out[k] = s.kernel(x, y);
            }
            pa += w.step1;
            pb += w.step2;
        }
        pa += w.adj1;
        pb += w.adj2;
    }
    return 0;
}

// Fails the handler with err, or as already reported for VM_REPORTED.
int32_t fail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    // An error that was already reported is passed on as 0, so that it is not raised a second
    // time.
    return StackWhackError(ws, stack, freed, top, err == VM_REPORTED ? 0 : err);
}

// Result block: an operand's own block of exactly the result's shape, else a new one.
double* chooseBlock(ValueCell* a, ValueCell* b, bool sameA, bool sameB, uint64_t words, const EwBinarySpec& s,
                    bool* fresh) {
    *fresh = false;
    // Only an owned block may be overwritten, and its size must match exactly so that the cell's
    // word count stays true. The first operand is preferred because the result ends up in its
    // cell.
    if (sameA && valOwnsBlock(a) && a->data && a->size == words) return static_cast<double*>(a->data);
    if (s.reuseSecond && sameB && valOwnsBlock(b) && b->data && b->size == words)
        return static_cast<double*>(b->data);
    *fresh = true;
    return static_cast<double*>(valBlockAlloc(size_t(words) * sizeof(double)));
}

// Releases the second operand's data unless it became the result.
void dropSecond(ValueCell* b, const void* result) {
    // The pointer is cleared in either case. If the result lives in this block, the first cell
    // takes it over, and two cells holding it would free it twice.
    if (valOwnsBlock(b) && b->data && b->data != result) std::free(b->data);
    b->data = nullptr;
    b->flags = VF_SCALAR_STATIC;
}

int32_t matrixPath(Workspace* ws, ExecState* st, ValueCell* a, ValueCell* b, const EwBinarySpec& s) {
    dfDetachMetainfo(ws, a);
    dfDetachMetainfo(ws, b);
    const int64_t r1 = a->rows, c1 = a->cols, r2 = b->rows, c2 = b->cols;
    // A single operand without elements is enough to make the result empty; its partner's shape is
    // not compared.
    if (valIsEmpty(a) || valIsEmpty(b) || r1 <= 0 || c1 <= 0 || r2 <= 0 || c2 <= 0) {
        // No elements to pair: the result is the empty matrix.
        ewDropOldData(a, nullptr);
        dropSecond(b, nullptr);
        return valSetEmptyMatrix(a) ? ERR_NOMEM : 0;
    }
    Walk w;
    w.outer = r1 > r2 ? r1 : r2;
    w.inner = c1 > c2 ? c1 : c2;
    // The addresses of outer and inner are handed over too, so the call may change them. That is
    // why R and C below are computed from the operands' shapes and not from w.
    if (exeBroadcastStrides(ws, st, r1, c1, r2, c2, &w.adj1, &w.step1, &w.adj2, &w.step2, &w.outer, &w.inner))
        return VM_REPORTED;
    const int64_t R = r1 > r2 ? r1 : r2, C = c1 > c2 ? c1 : c2;
    const uint64_t n = uint64_t(R) * uint64_t(C);
    const double* ad = static_cast<const double*>(a->data);
    const double* bd = static_cast<const double*>(b->data);
    // Runs before a result block exists, so a failure here has nothing to release and both
    // operands are still unmodified.
    if (s.precheck) {
        if (int32_t err = s.precheck(ad, uint64_t(r1 * c1), bd, uint64_t(r2 * c2))) return err;
    }
    // Only the first operand can make the result complex; the second contributes its real part
    // alone.
    const bool cplxOut = s.complexPolicy == EW_CPLX_COMPONENTS && valIsComplex(a);
    const uint64_t words = cplxOut ? 2 * n : n;
    // Reuse only a block that the walk reads and writes at the same positions.
    const bool sameA = r1 == R && c1 == C && (valIsComplex(a) == cplxOut);
    // A complex second operand is excluded because its block is longer than the real data the walk
    // writes.
    const bool sameB = r2 == R && c2 == C && !valIsComplex(b);
    bool fresh = false;
    double* out = chooseBlock(a, b, sameA, sameB, words, s, &fresh);
    if (!out) return ERR_NOMEM;
    int32_t err = walkPlane(s, w, ad, bd, out);
    // The imaginary pass reads b again, so b's block must not have received the real pass. It
    // cannot have: a complex result needs 2 * n words, while a reusable b holds n. For a 2x3
    // result this pass writes from out + 6.
    if (!err && cplxOut) err = walkPlane(s, w, ad + uint64_t(r1 * c1), bd, out + n);
    if (err) {
        // A reused block still belongs to its operand's cell, so only a newly allocated one is
        // freed here.
        if (fresh) std::free(out);
        return err;
    }
    // Both operands are read by the walk, so they are released only now. If out is b's block, b
    // lets go of it before a adopts it.
    dropSecond(b, out);
    ewSetMatrixResult(a, out, R, C, cplxOut);
    return 0;
}

// Orders of an N-d operand seen for the walk: dimension count, last two orders as a matrix.
struct NdShape {
    int64_t dims;
    int64_t rows, cols;
    const double* orders;
    uint64_t planeElems;
};

// Orders [5] are seen as a 1x5 matrix, and [2,3,4] as planes of 3x4. The caller must have checked
// that there is at least one order and that the order words lie within the block.
NdShape ndShapeOf(const ValueCell* c) {
    NdShape s{};
    s.dims = c->rows;
    s.orders = static_cast<const double*>(c->data);
    if (s.dims == 1) {
        s.rows = 1;
        s.cols = int64_t(s.orders[0]);
    } else {
        s.rows = int64_t(s.orders[s.dims - 2]);
        s.cols = int64_t(s.orders[s.dims - 1]);
    }
    s.planeElems = uint64_t(s.rows) * uint64_t(s.cols);
    return s;
}

int32_t ndPath(Workspace* ws, ExecState* st, ValueCell* a, ValueCell* b, const EwBinarySpec& s) {
    if (a->rows < 1 || b->rows < 1 || uint64_t(a->rows) > a->size || uint64_t(b->rows) > b->size)
        return ERR_ARGUMENTS_NOT_CONFORMABLE;
    const NdShape sa = ndShapeOf(a), sb = ndShapeOf(b);
    const bool smallA = sa.dims <= 2, smallB = sb.dims <= 2;
    // Operands of one or two dimensions pair only with each other, and those of three or more need
    // the same number of dimensions. Leading orders are not broadcast.
    if (smallA != smallB) return ERR_ARGUMENTS_NOT_CONFORMABLE;
    uint64_t planes = 1;
    if (!smallA) {
        if (sa.dims != sb.dims) return ERR_ARGUMENTS_NOT_CONFORMABLE;
        for (int64_t k = 0; k < sa.dims - 2; ++k) {
            // Written as a negated equality so that a NaN order is refused too.
            if (!(sa.orders[k] == sb.orders[k])) return ERR_ARGUMENTS_NOT_CONFORMABLE;
            // Orders [2,3,4,5] give 2 * 3 = 6 planes of 4x5 each.
            planes *= uint64_t(sa.orders[k]);
        }
    }
    if (sa.rows <= 0 || sa.cols <= 0 || sb.rows <= 0 || sb.cols <= 0 ||
        (a->size - uint64_t(sa.dims)) < planes * sa.planeElems ||
        (b->size - uint64_t(sb.dims)) < planes * sb.planeElems)
        return ERR_ARGUMENTS_NOT_CONFORMABLE;
    Walk w;
    w.outer = sa.rows > sb.rows ? sa.rows : sb.rows;
    w.inner = sa.cols > sb.cols ? sa.cols : sb.cols;
    if (exeBroadcastStrides(ws, st, sa.rows, sa.cols, sb.rows, sb.cols, &w.adj1, &w.step1, &w.adj2, &w.step2,
                            &w.outer, &w.inner))
        return VM_REPORTED;
    const int64_t R = sa.rows > sb.rows ? sa.rows : sb.rows, C = sa.cols > sb.cols ? sa.cols : sb.cols;
    // Two one-dimensional operands keep a one-dimensional result; if either has two dimensions,
    // the result has two.
    const int64_t dims = smallA ? (sa.dims == 1 && sb.dims == 1 ? 1 : 2) : sa.dims;
    const uint64_t plane = uint64_t(R) * uint64_t(C);
    // For orders [2,3,4] this is 3 + 2 * 12 = 27 words.
    const uint64_t words = uint64_t(dims) + planes * plane;
    const bool sameA = sa.dims == dims && sa.rows == R && sa.cols == C && !valIsComplex(a);
    const bool sameB = sb.dims == dims && sb.rows == R && sb.cols == C && !valIsComplex(b);
    bool fresh = false;
    double* out = chooseBlock(a, b, sameA, sameB, words, s, &fresh);
    if (!out) return ERR_NOMEM;
    const double* ad = static_cast<const double*>(a->data) + sa.dims;
    const double* bd = static_cast<const double*>(b->data) + sb.dims;
    double orders[2] = {double(R), double(C)};
    // A reused block already carries the right orders, because its dimension count and last two
    // orders match the result and its leading orders were compared above. Only a new block needs
    // them written.
    if (fresh) {
        if (dims >= 3) std::memcpy(out, a->data, size_t(dims - 2) * sizeof(double));
        if (dims == 1)
            out[0] = double(C);
        else
            std::memcpy(out + dims - 2, orders, sizeof orders);
    }
    for (uint64_t p = 0; p < planes; ++p) {
        // Each operand advances by its own plane size. With a [2,1,4] and b [2,3,4], plane 1
        // starts 4 elements into a and 12 into both b and the result.
        int32_t err = walkPlane(s, w, ad + p * sa.planeElems, bd + p * sb.planeElems, out + dims + p * plane);
        if (err) {
            if (fresh) std::free(out);
            return err;
        }
    }
    dropSecond(b, out);
    ewDropOldData(a, out);
    a->data = out;
    // For an array, rows holds the number of dimensions and the orders themselves stand in the
    // block.
    a->rows = dims;
    a->size = words;
    a->flags = (a->flags & ~(VF_TYPE_MASK | VF_COMPLEX | VF_EMPTY)) | VT_ARRAY;
    return 0;
}

bool acceptedB(uint32_t t) { return t == VT_SCALAR || t == VT_STRING || t == VT_MAT; }

// Group A conversions by kind pair; sets *nd for the N-d path. 0 or an error number.
int32_t convertGroupA(ValueCell* a, ValueCell* b, bool* nd) {
    const uint32_t ta = valType(a), tb = valType(b);
    *nd = false;
    // The error for a bad pair depends on the first operand: a string with an N-d array is not
    // conformable, while a matrix with one is a wrong argument type.
    switch (ta) {
    case VT_SCALAR:
        if (tb == VT_ARRAY) {
            *nd = true;
            // The scalar becomes an array so that ndPath finds order words in both blocks.
            return valScalarToArray(a) ? ERR_NOMEM : 0;
        }
        if (!acceptedB(tb)) return ERR_ARG_TYPE;
        if (int32_t err = ewToMatrix(a, ERR_ARG_TYPE)) return err;
        return ewToMatrix(b, ERR_ARG_TYPE);
    case VT_STRING:
        if (!acceptedB(tb)) return ERR_ARGUMENTS_NOT_CONFORMABLE;
        if (int32_t err = ewToMatrix(a, ERR_ARG_TYPE)) return err;
        return ewToMatrix(b, ERR_ARG_TYPE);
    case VT_MAT:
        return acceptedB(tb) ? ewToMatrix(b, ERR_ARG_TYPE) : ERR_ARG_TYPE;
    case VT_ARRAY:
        if (tb == VT_ARRAY) {
            *nd = true;
            return 0;
        }
        if (tb == VT_SCALAR) {
            *nd = true;
            return valScalarToArray(b) ? ERR_NOMEM : 0;
        }
        return ERR_ARGUMENTS_NOT_CONFORMABLE;
    default:
        return ERR_ARG_TYPE;
    }
}

} // namespace

// Two scalars may be finished inside the cell. Other operands are converted first, then stripped
// of imaginary parts if the policy asks for it, and then walked by ndPath or matrixPath, which
// leave the result in a.
int32_t ewBinary(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                 int32_t top, const EwBinarySpec& s) {
    if (int32_t err = ewCheckOperands(frame, stack, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* a = stack + top - 1;
    ValueCell* b = stack + top;
    const uint32_t ta = valType(a), tb = valType(b);
    // This path repeats the order of the walk: precheck, missing test, value check, kernel. A
    // change to that order must be made in both places.
    if (ta == VT_SCALAR && tb == VT_SCALAR && s.scalarPath) {
        double x = a->value, y = b->value;
        if (s.precheck) {
            if (int32_t err = s.precheck(&x, 1, &y, 1)) return StackWhackError(ws, stack, freed, top, err);
        }
        if (s.missing != EW_MISS_NONE && (ewIsMissing(s.missing, x) || ewIsMissing(s.missing, y))) {
            a->value = missingValue();
        } else {
            if (s.check) {
                if (int32_t err = s.check(x, y)) return StackWhackError(ws, stack, freed, top, err);
            }
            a->value = s.kernel(x, y);
        }
        // The result sits in the first operand's cell, so the stack shrinks by one.
        return top - 1;
    }
    bool nd = false;
    int32_t err = 0;
    if (s.ndArrays) {
        err = convertGroupA(a, b, &nd);
    } else if (!acceptedB(ta) || !acceptedB(tb)) {
        err = ERR_ARG_TYPE;
    } else if (!(err = ewToMatrix(a, ERR_ARG_TYPE))) {
        err = ewToMatrix(b, ERR_ARG_TYPE);
    }
    // Follows the conversions and precedes the walk, so the paths below see real operands under
    // this policy.
    if (!err && s.complexPolicy == EW_CPLX_DROP) {
        if (!(err = ewDropImag(st, a))) err = ewDropImag(st, b);
    }
    if (!err) {
        // An exception must not leave the handler; whatever is thrown becomes ERR_NOMEM.
        try {
            err = nd ? ndPath(ws, st, a, b, s) : matrixPath(ws, st, a, b, s);
        } catch (...) {
            err = ERR_NOMEM;
        }
    }
    if (err) return fail(ws, stack, freed, top, err);
    return top - 1;
}

int32_t ewUnaryOperand(const CallFrame* frame, ValueCell* stack, int32_t top, int32_t refused, ValueCell** c) {
    if (int32_t err = ewCheckOperands(frame, stack, top, 1)) return err;
    *c = stack + top;
    const uint32_t t = valType(*c);
    if (t != VT_SCALAR && t != VT_MAT && t != VT_ARRAY) return refused;
    // The order words must fit in the block, since ewUnaryTarget copies that many words from it.
    if (t == VT_ARRAY && (uint64_t((*c)->rows) > (*c)->size || (*c)->rows < 0)) return refused;
    return 0;
}

double* ewUnaryTarget(ValueCell* c) {
    if (valOwnsBlock(c) && c->data) return static_cast<double*>(c->data);
    // At least one word is requested, so a null result means that memory ran out and not that the
    // cell was empty.
    auto* p = static_cast<double*>(valBlockAlloc(size_t(c->size ? c->size : 1) * sizeof(double)));
    if (p && valType(c) == VT_ARRAY && c->rows > 0) std::memcpy(p, c->data, size_t(c->rows) * sizeof(double));
    return p;
}

void ewCommitBlock(ValueCell* c, double* block) {
    // ewUnaryTarget returns a different block only if the cell did not own its data, so there is
    // nothing to free here. Calling this with a new block while the cell owns its old one would
    // leak the old one.
    if (block == c->data) return;
    c->data = block;
    c->flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
}
