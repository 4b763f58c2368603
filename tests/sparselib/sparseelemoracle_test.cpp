// The element-wise engines against a dense oracle: both operands expanded to their logical dense images,
// the element function applied at every broadcast position, and the result compared with every engine in
// every result mode. Operand pairs are generated over every shape pair (scalar, row, column, full), every
// structure class of a full sparse operand (general, symmetric, upper, lower, Hermitian), empty, diagonal
// only and stored contents, sparse with sparse and with dense on either side, real and complex.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "sparselib/sparseelemops.h"
#include "sparsetesthelp.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// The enumerators of both enums index the two name tables below, so order and length have to stay
// in step.
enum Shape { SCALAR, ROW, COL, FULL };
enum Content { EMPTY, DIAG, STORED };
const char* const kShapeNames[] = {"scalar", "row", "col", "full"};
const char* const kContentNames[] = {"empty", "diag", "stored"};

// For a dense operand imageOf ignores prop and content and fills every position from shape and
// variant alone.
struct Spec {
    bool sparse;
    Shape shape;
    int32_t prop; // structure class property of a full sparse operand, 0 for general
    Content content;
    int variant; // picks the values
};

// Builds the label that failure messages carry, such as "Sfull/sym/stored#2" or "Drow#3"; a dense
// operand has no content part.
std::string nameOf(const Spec& s) {
    std::string n = s.sparse ? "S" : "D";
    n += kShapeNames[s.shape];
    if (s.prop == SPARSE_PROP_SYMMETRIC) n += "/sym";
    if (s.prop == SPARSE_PROP_UPPER) n += "/upper";
    if (s.prop == SPARSE_PROP_LOWER) n += "/lower";
    if (s.prop == SPARSE_PROP_HERMITIAN) n += "/herm";
    if (s.sparse) n += std::string("/") + kContentNames[s.content];
    return n + "#" + std::to_string(s.variant);
}

// An operand's own logical image, row order; im is empty for a real operand.
struct Image {
    // Either length may be 1, and at() then reads index 0 on that axis whatever index is asked
    // for, which is how broadcasting is modelled. In a 1x3 image, at(re, 2, 1) reads slot 0 * 3 +
    // 1 = 1. An empty vector reads as 0, so the imaginary part of a real operand needs no special
    // case.
    uint64_t rows = 0, cols = 0;
    std::vector<double> re, im;
    double at(const std::vector<double>& v, uint64_t i, uint64_t j) const {
        return v.empty() ? 0.0 : v[(rows == 1 ? 0 : i) * cols + (cols == 1 ? 0 : j)];
    }
};

// A fixed hash of position and seed, so every run generates the same operands and a failure can be
// repeated. Unsigned arithmetic wraps by definition, and the final shift folds high bits into the
// low ones that the callers' small remainders depend on.
uint64_t mix(uint64_t a, uint64_t b, uint64_t c) {
    uint64_t h = a * 0x9e3779b97f4a7c15ull ^ (b + 0x632be59bd9b4e019ull) * 0xbf58476d1ce4e5b9ull ^ c * 0x94d049bb133111ebull;
    return h ^ (h >> 29);
}

// Stored values include NaN; dense values include zeros of both signs, an infinity and NaN.
double sparseValue(uint64_t h) {
    // The pool has no zero on purpose: a position chosen to be stored then always has a nonzero
    // real part, and sparseOf, which drops zeros, keeps it.
    static const double pool[] = {1, -2, 3, 0.5, -1, 2, 4, NaN};
    return pool[h % 8];
}
double denseValue(uint64_t h) {
    static const double pool[] = {0, 1, -2, 3, -0.0, 2, 0, Inf, -1, NaN, 0.5};
    return pool[h % 11];
}
double imagValue(uint64_t h) {
    static const double pool[] = {0, 1, -1, 2, 0, -3};
    return pool[h % 6];
}

// Builds the full logical image first; sparseOf later derives the stored entries from it, so the
// oracle and the engines start from the same values. For a mirrored class only the upper triangle
// is generated, then reflected at the end.
Image imageOf(const Spec& s, uint64_t R, uint64_t C, bool cx) {
    Image img;
    img.rows = s.shape == ROW || s.shape == SCALAR ? 1 : R;
    img.cols = s.shape == COL || s.shape == SCALAR ? 1 : C;
    const uint64_t n = img.rows * img.cols;
    img.re.assign(n, 0.0);
    if (cx) img.im.assign(n, 0.0);
    // With real numbers the Hermitian class is treated like a general matrix: no half is skipped
    // here and nothing is mirrored.
    const bool herm = s.prop == SPARSE_PROP_HERMITIAN && cx;
    for (uint64_t i = 0; i < img.rows; ++i)
        for (uint64_t j = 0; j < img.cols; ++j) {
            // Shape and variant both enter the seed, so operands that differ in either get their
            // own values. Two full operands of the same variant hash alike, which is why
            // sparseSpecs adds one with another variant.
            const uint64_t k = i * img.cols + j, h = mix(i, j, uint64_t(s.variant) * 31 + s.shape);
            if (!s.sparse && s.shape == SCALAR) {
                // A dense scalar takes its value straight from the variant, not from the hash, so
                // that zero, an ordinary number, an infinity and negative zero are each certain to
                // be tried.
                static const double scalars[] = {0, 2, Inf, -0.0};
                img.re[k] = scalars[s.variant % 4];
                if (cx) img.im[k] = s.variant == 1 ? -1 : 0;
                continue;
            }
            if (!s.sparse) {
                img.re[k] = denseValue(h);
                if (cx) img.im[k] = imagValue(h >> 7);
                continue;
            }
            if (s.content == EMPTY || (s.content == DIAG && i != j)) continue;
            // The stored triangle of the class; the other half is mirrored below.
            if ((s.prop == SPARSE_PROP_UPPER || s.prop == SPARSE_PROP_SYMMETRIC || herm) && j < i) continue;
            if (s.prop == SPARSE_PROP_LOWER && j > i) continue;
            // One position is kept whatever the hash says: (1,0) for the lower class, (0,1) for
            // other full operands, the first element for the smaller shapes. This guarantees that
            // STORED content really has an off-diagonal entry in the stored triangle, which
            // expectedStatus takes for granted. A full operand therefore needs at least two rows
            // and two columns.
            const bool forced = s.shape == FULL ? (s.prop == SPARSE_PROP_LOWER ? i == 1 && j == 0 : i == 0 && j == 1)
                                                : k == 0;
            // About a third of the other off-diagonal positions are left out to make a pattern;
            // the diagonal is never thinned.
            if (s.content == STORED && !forced && i != j && h % 3 == 0) continue;
            img.re[k] = sparseValue(h);
            // A Hermitian diagonal must equal its own conjugate, so its imaginary part is zero.
            if (cx) img.im[k] = (herm && i == j) ? 0.0 : imagValue(h >> 9);
        }
    // Copies the generated upper triangle down, with the sign of the imaginary part changed for
    // Hermitian: 1+2i at (0,1) becomes 1-2i at (1,0). The loops assume R == C, which holds because
    // sparseSpecs gives classes to square sizes only.
    if (s.sparse && s.shape == FULL && (s.prop == SPARSE_PROP_SYMMETRIC || herm))
        for (uint64_t i = 0; i < R; ++i)
            for (uint64_t j = 0; j < i; ++j) {
                img.re[i * C + j] = img.re[j * C + i];
                if (cx) img.im[i * C + j] = herm ? -img.im[j * C + i] : img.im[j * C + i];
            }
    return img;
}

// The sparse operand holding an image: only the class's stored triangle is put.
SparsePtr sparseOf(const Spec& s, const Image& img, bool cx) {
    // Must agree with the triangle imageOf generates. A real Hermitian operand is not halved, so
    // both of its triangles are put.
    const bool half = s.prop == SPARSE_PROP_SYMMETRIC || s.prop == SPARSE_PROP_UPPER ||
                      (s.prop == SPARSE_PROP_HERMITIAN && cx);
    std::vector<Entry> re;
    std::vector<CEntry> cxe;
    for (uint64_t i = 0; i < img.rows; ++i)
        for (uint64_t j = 0; j < img.cols; ++j) {
            if ((half && j < i) || (s.prop == SPARSE_PROP_LOWER && j > i)) continue;
            const uint64_t k = i * img.cols + j;
            if (cx) {
                // An entry is put if either part is nonzero. NaN compares unequal to 0, so NaN
                // entries are kept.
                if (img.re[k] != 0.0 || img.im[k] != 0.0) cxe.push_back({i, j, img.re[k], img.im[k]});
            } else if (img.re[k] != 0.0) {
                re.push_back({i, j, img.re[k]});
            }
        }
    return cx ? makeComplex(img.rows, img.cols, cxe, s.prop) : makeReal(img.rows, img.cols, re, s.prop);
}

// The statuses the class rules give with a general output (everything else conforms and computes).
SparseStatus expectedStatus(const Spec& l, const Spec& r, bool cx) {
    auto herm = [](const Spec& s) { return s.prop == SPARSE_PROP_HERMITIAN; };
    if (l.sparse != r.sparse) {
        const Spec& s = l.sparse ? l : r;
        const Spec& d = l.sparse ? r : l;
        // A Hermitian class holds entries in its vectors only when it stores something off the diagonal
        // (complex), or anything at all (real, stored like a general matrix).
        const bool entries = s.content == STORED || (!cx && s.content == DIAG);
        // Only a full Hermitian operand with entries is refused, and only against a dense row,
        // column or full operand; a dense scalar always computes.
        if (s.shape == FULL && d.shape != SCALAR && herm(s) && entries) return SPARSE_ERR_ARGUMENT;
        return 0;
    }
    // Classes can clash only when both operands are full; a broadcast shape always has class 0.
    if (l.shape != FULL || r.shape != FULL) return 0;
    auto entries = [cx](const Spec& s) {
        if (s.content == EMPTY) return false;
        if (s.content == STORED) return true;
        return s.prop == 0 || (s.prop == SPARSE_PROP_HERMITIAN && !cx); // a diagonal in the vectors
    };
    // If either operand has no entries in its vectors there is nothing to clash, so any two
    // classes are accepted.
    if (!entries(l) || !entries(r)) return 0;
    auto gu = [](int32_t p) { return p == 0 || p == SPARSE_PROP_UPPER; };
    auto mir = [cx](int32_t p) { return p == SPARSE_PROP_SYMMETRIC || (cx && p == SPARSE_PROP_HERMITIAN); };
    const int32_t x = l.prop, y = r.prop;
    // The order of the operands matters here: lower with upper computes, while upper with lower,
    // and lower with lower, are refused. A real Hermitian operand belongs to neither group above,
    // so it is refused against every class once both sides have entries.
    const bool ok = (gu(x) && gu(y)) || (mir(x) && mir(y)) || (x == SPARSE_PROP_LOWER && y == SPARSE_PROP_UPPER) ||
                    (x == 0 && (mir(y) || y == SPARSE_PROP_LOWER)) || ((mir(x) || x == SPARSE_PROP_LOWER) && y == 0);
    return ok ? 0 : SPARSE_ERR_ARGUMENT;
}

// Plain equality already accepts +0 against -0 and equal infinities; NaN needs its own test
// because it never equals itself, and the operand pools contain it.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The same function pointer goes to the oracle and to the engines, so a mismatch points to how
// positions and values are visited rather than to the element function's arithmetic.
struct RealFn {
    const char* name;
    SparseElemFn fn;
};
const RealFn kRealFns[] = {
    {"add", sparseElemAdd}, {"sub", sparseElemSub}, {"mul", sparseElemMul}, {"div", sparseElemDiv},
    {"eq", sparseElemEq},   {"ne", sparseElemNe},   {"gt", sparseElemGt},   {"ge", sparseElemGe},
    {"lt", sparseElemLt},   {"le", sparseElemLe},   {"max", sparseElemMax}, {"min", sparseElemMin},
};
struct ComplexFn {
    const char* name;
    SparseElemFnComplex fn;
    // Selects the engines that write a single real array or a real sparse matrix; the oracle's
    // imaginary part is then not compared.
    bool realResult; // comparisons
};
const ComplexFn kComplexFns[] = {
    {"add", sparseElemAddComplex, false}, {"sub", sparseElemSubComplex, false}, {"mul", sparseElemMulComplex, false},
    {"div", sparseElemDivComplex, false}, {"eq", sparseElemEqComplex, true},    {"ne", sparseElemNeComplex, true},
    {"gt", sparseElemGtComplex, true},    {"ge", sparseElemGeComplex, true},    {"lt", sparseElemLtComplex, true},
    {"le", sparseElemLeComplex, true},    {"max", sparseElemMaxComplex, false}, {"min", sparseElemMinComplex, false},
};

// One generated pair: operands built once, then every element function in every mode.
struct Pair {
    // The pair owns the sparse matrices through lm and rm; the one belonging to a dense operand
    // stays unset.
    Spec ls, rs;
    bool cx;
    uint64_t R, C;
    Image li, ri;
    SparsePtr lm, rm;

    Pair(const Spec& l, const Spec& r, bool complex, uint64_t rows, uint64_t cols)
        : ls(l), rs(r), cx(complex), R(rows), C(cols) {
        li = imageOf(l, R, C, cx);
        ri = imageOf(r, R, C, cx);
        // The requested size shrinks to what the two shapes span: a scalar with a row at 3x3 gives
        // 1x3. The images have to exist first, and every output buffer is sized from these values.
        R = std::max(li.rows, ri.rows), C = std::max(li.cols, ri.cols); // the broadcast result
        if (l.sparse) lm = sparseOf(l, li, cx);
        if (r.sparse) rm = sparseOf(r, ri, cx);
    }
    // The sweep never pairs dense with dense, so a pair that is not mixed is sparse with sparse.
    bool mixed() const { return ls.sparse != rs.sparse; }
    bool denseLeft() const { return !ls.sparse; }
    // s() and d() pick the sparse and the dense side of a mixed pair and mean nothing useful for
    // two sparse operands.
    SparseMatrix* s() const { return ls.sparse ? lm.get() : rm.get(); }
    const Image& d() const { return ls.sparse ? ri : li; }
    const double* dre() const { return d().re.data(); }
    const double* dim() const { return d().im.data(); }

    // The oracle: fn at every broadcast position; im empty for a real result.
    void oracleReal(SparseElemFn fn, std::vector<double>* out) const {
        out->assign(R * C, 0.0);
        for (uint64_t i = 0; i < R; ++i)
            for (uint64_t j = 0; j < C; ++j) (*out)[i * C + j] = fn(li.at(li.re, i, j), ri.at(ri.re, i, j));
    }
    void oracleComplex(SparseElemFnComplex fn, std::vector<double>* re, std::vector<double>* im) const {
        re->assign(R * C, 0.0);
        im->assign(R * C, 0.0);
        for (uint64_t i = 0; i < R; ++i)
            for (uint64_t j = 0; j < C; ++j) {
                double a = 0, b = 0;
                fn(li.at(li.re, i, j), li.at(li.im, i, j), ri.at(ri.re, i, j), ri.at(ri.im, i, j), &a, &b);
                (*re)[i * C + j] = a, (*im)[i * C + j] = b;
            }
    }
};

// Compares a result with the oracle; a sparse result stores no zero, so its image holds +0 there.
void expectImage(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
    // A failed ASSERT leaves only this helper, so the caller goes on to its next comparison. The
    // loop below likewise stops at the first wrong slot, giving one message per result instead of
    // one per element.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t k = 0; k < want.size(); ++k)
        if (!same(got[k], want[k])) {
            ADD_FAILURE() << what << ": slot " << k << " is " << got[k] << ", the oracle says " << want[k];
            return;
        }
}

// The expected All result: 0 as soon as any element is zero of either sign, otherwise 1. NaN
// counts as nonzero, so {1, NaN} gives 1 and {1, -0.0} gives 0.
double allOf(const std::vector<double>& re) {
    for (double v : re)
        if (v == 0.0) return 0.0;
    return 1.0;
}

// Changes the matrix it is given: a result still in the new state is first moved to assembling,
// then finalised and expanded to a dense array.
std::vector<double> finalised(SparseMatrix* m) {
    if (sparseGetState(m) == SPARSE_STATE_NEW) sparseSetState(m, SPARSE_STATE_ASSEMBLING);
    EXPECT_EQ(sparseFinalize(m), 0);
    return denseOf(m);
}

// Runs each function through the All, Dense and Sparse engines for the operand order at hand. A
// failed status ASSERT ends the checks of this pair only; the sweep carries on with the next one.
void checkReal(const Pair& p, const std::string& where) {
    const SparseStatus want = expectedStatus(p.ls, p.rs, false);
    for (const RealFn& f : kRealFns) {
        const std::string what = where + " " + f.name;
        std::vector<double> oracle;
        p.oracleReal(f.fn, &oracle);
        double all = 1.0;
        // The buffer starts at a value the operand pools cannot produce, so a slot the engine
        // forgets to write shows up as a mismatch.
        std::vector<double> dense(p.R * p.C, -77.0);
        SparsePtr out(sparseNewReal(p.R, p.C));
        SparseStatus sa, sd, ss;
        if (!p.mixed()) {
            sa = sparseApplyAllSS(p.lm.get(), p.rm.get(), &all, f.fn);
            sd = sparseApplyDenseSS(p.lm.get(), p.rm.get(), dense.data(), f.fn);
            ss = sparseApplySparseSS(p.lm.get(), p.rm.get(), out.get(), f.fn);
        } else if (p.denseLeft()) {
            sa = sparseOpAllDS(p.dre(), p.li.rows, p.li.cols, p.s(), &all, f.fn);
            sd = sparseOpDenseDS(p.dre(), p.li.rows, p.li.cols, p.s(), dense.data(), f.fn);
            ss = sparseOpSparseDS(p.dre(), p.li.rows, p.li.cols, p.s(), out.get(), f.fn);
        } else {
            sa = sparseOpAllSD(p.s(), p.dre(), p.ri.rows, p.ri.cols, &all, f.fn);
            sd = sparseOpDenseSD(p.s(), p.dre(), p.ri.rows, p.ri.cols, dense.data(), f.fn);
            ss = sparseOpSparseSD(p.s(), p.dre(), p.ri.rows, p.ri.cols, out.get(), f.fn);
        }
        ASSERT_EQ(sa, want) << what << " All";
        ASSERT_EQ(sd, want) << what << " Dense";
        ASSERT_EQ(ss, want) << what << " Sparse";
        if (want) {
            // A refused call must leave its outputs alone: the flag keeps its starting 1 and the
            // sparse result is still new. There is no image to compare after that.
            EXPECT_EQ(all, 1.0) << what;
            EXPECT_EQ(sparseGetState(out.get()), SPARSE_STATE_NEW) << what;
            continue;
        }
        EXPECT_EQ(all, allOf(oracle)) << what << " All";
        expectImage(dense, oracle, what + " Dense");
        expectImage(finalised(out.get()), oracle, what + " Sparse");
    }
}

void checkComplex(const Pair& p, const std::string& where) {
    const SparseStatus want = expectedStatus(p.ls, p.rs, true);
    const uint64_t n = p.R * p.C;
    for (const ComplexFn& f : kComplexFns) {
        const std::string what = where + " " + f.name;
        std::vector<double> ore, oim;
        p.oracleComplex(f.fn, &ore, &oim);
        double all = 1.0;
        std::vector<double> re(n, -77.0), im(n, -77.0);
        // The kind of the result matrix must match the engine chosen below: real for comparisons,
        // complex for the rest.
        SparsePtr out(f.realResult ? sparseNewReal(p.R, p.C) : sparseNewComplex(p.R, p.C));
        // A complex sparse result with the dense operand on the left has no engine: its operators swap.
        const bool noSparse = p.mixed() && p.denseLeft() && !f.realResult;
        // ss starts at 0 because one combination below never assigns it; its status and image
        // checks are skipped through noSparse.
        SparseStatus sa, sd, ss = 0;
        const uint64_t dr = p.d().rows, dc = p.d().cols;
        if (!p.mixed()) {
            SparseMatrix *l = p.lm.get(), *r = p.rm.get();
            sa = sparseApplyAllSSComplex(l, r, &all, f.fn);
            sd = f.realResult ? sparseApplyDenseRealSSComplex(l, r, re.data(), f.fn)
                              : sparseOpDenseSSComplex(l, r, re.data(), im.data(), f.fn);
            ss = f.realResult ? sparseApplySparseRealSSComplex(l, r, out.get(), f.fn)
                              : sparseApplySparseSSComplex(l, r, out.get(), f.fn);
        } else if (p.denseLeft()) {
            sa = sparseOpAllDSComplex(p.dre(), p.dim(), dr, dc, p.s(), &all, f.fn);
            sd = f.realResult ? sparseOpDenseRealDSComplex(p.dre(), p.dim(), dr, dc, p.s(), re.data(), f.fn)
                              : sparseOpDenseDSComplex(p.dre(), p.dim(), dr, dc, p.s(), re.data(), im.data(), f.fn);
            if (f.realResult) ss = sparseOpSparseRealDSComplex(p.dre(), p.dim(), dr, dc, p.s(), out.get(), f.fn);
        } else {
            sa = sparseOpAllSDComplex(p.s(), p.dre(), p.dim(), dr, dc, &all, f.fn);
            sd = f.realResult ? sparseOpDenseRealSDComplex(p.s(), p.dre(), p.dim(), dr, dc, re.data(), f.fn)
                              : sparseOpDenseSDComplex(p.s(), p.dre(), p.dim(), dr, dc, re.data(), im.data(), f.fn);
            ss = f.realResult ? sparseOpSparseRealSDComplex(p.s(), p.dre(), p.dim(), dr, dc, out.get(), f.fn)
                              : sparseOpSparseSDComplex(p.s(), p.dre(), p.dim(), dr, dc, out.get(), f.fn);
        }
        ASSERT_EQ(sa, want) << what << " All";
        ASSERT_EQ(sd, want) << what << " Dense";
        if (!noSparse) {
            ASSERT_EQ(ss, want) << what << " Sparse";
        }
        if (want) {
            EXPECT_EQ(all, 1.0) << what;
            continue;
        }
        EXPECT_EQ(all, allOf(ore)) << what << " All";
        expectImage(re, ore, what + " Dense re");
        // Comparison engines are not given im, so it still holds its fill value and must not be
        // compared.
        if (!f.realResult) expectImage(im, oim, what + " Dense im");
        if (noSparse) continue;
        std::vector<double> img = finalised(out.get());
        if (f.realResult) {
            expectImage(img, ore, what + " Sparse");
        } else {
            // The expanded complex image holds n real parts followed by n imaginary parts, so it
            // is split at n.
            expectImage(std::vector<double>(img.begin(), img.begin() + n), ore, what + " Sparse re");
            expectImage(std::vector<double>(img.begin() + n, img.end()), oim, what + " Sparse im");
        }
    }
}

// The operand specs of one result size: classes only where the result is square.
std::vector<Spec> sparseSpecs(bool square) {
    // Gives 22 specs for a square size (6 broadcast, 15 full, 1 extra) and 10 for an oblong one,
    // where only the general class remains.
    std::vector<Spec> v;
    for (Shape sh : {SCALAR, ROW, COL})
        for (Content c : {EMPTY, STORED}) v.push_back({true, sh, 0, c, 1});
    const int32_t props[] = {0, SPARSE_PROP_SYMMETRIC, SPARSE_PROP_UPPER, SPARSE_PROP_LOWER, SPARSE_PROP_HERMITIAN};
    for (int32_t prop : props) {
        if (!square && prop) continue;
        for (Content c : {EMPTY, DIAG, STORED}) v.push_back({true, FULL, prop, c, 2});
    }
    v.push_back({true, FULL, 0, STORED, 5}); // a second stored pattern, so that two full operands differ
    return v;
}
std::vector<Spec> denseSpecs() {
    // The EMPTY content is just a filler here, since imageOf does not look at it for dense
    // operands.
    std::vector<Spec> v;
    // The scalar's variants are 0, 2 (2 - i when complex), an infinity and -0.
    for (int var : {0, 1, 2, 3}) v.push_back({false, SCALAR, 0, EMPTY, var});
    for (Shape sh : {ROW, COL, FULL}) v.push_back({false, sh, 0, EMPTY, 3});
    return v;
}

// Runs every pair of one result size and number kind; returns the number of pairs.
int sweep(uint64_t R, uint64_t C, bool cx) {
    const std::vector<Spec> sp = sparseSpecs(R == C), dn = denseSpecs();
    int pairs = 0;
    auto run = [&](const Spec& l, const Spec& r) {
        Pair p(l, r, cx, R, C);
        const std::string where = std::to_string(R) + "x" + std::to_string(C) + (cx ? " complex " : " real ") +
                                  nameOf(l) + " with " + nameOf(r);
        if (cx) checkComplex(p, where);
        else checkReal(p, where);
        ++pairs;
    };
    for (const Spec& l : sp) {
        for (const Spec& r : sp) run(l, r);
        for (const Spec& d : dn) {
            run(l, d);
            run(d, l);
        }
    }
    return pairs;
}

// The count only guards against a sweep that ran nothing; the actual comparisons report their
// failures from inside it.
TEST(SparseElemOracle, RealOperandsSquare) { EXPECT_GT(sweep(3, 3, false), 0); }
// The oblong sizes, wide here and tall in the complex test, expose swapped row and column lengths
// that a square size would hide.
TEST(SparseElemOracle, RealOperandsOblong) { EXPECT_GT(sweep(2, 3, false), 0); }
TEST(SparseElemOracle, ComplexOperandsSquare) { EXPECT_GT(sweep(3, 3, true), 0); }
TEST(SparseElemOracle, ComplexOperandsOblong) { EXPECT_GT(sweep(3, 2, true), 0); }

} // namespace
