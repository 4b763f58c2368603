// Grouped reductions (aggregate: one row per distinct key, every other column reduced by one
// method) and the mode of each column (modec).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "base/errortable.h"
#include "state/interrupts.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "files/dataframes/dfargs.h"
#include "files/dataframes/dfrecords.h"
#include "files/dataframes/dfservices.h"
#include "hashpool/hashtables.h"
#include "hashpool/sorttables.h"
#include "matrix/reduce/redhandlers.h"
#include "matrix/sort/sorthandlers.h"
#include "matrix/sort/sortlayer.h"
#include "values/relclass.h"
#include "values/colmetainfo.h"
#include "values/builtincall.h"
#include "core/argmarker.h"

namespace {

constexpr const char* AGGREGATE_NAME = "aggregate";
constexpr const char* AGGREGATE_OPTIONS =
    "Supported options: \"mean\", \"min\", \"max\", \"median\", \"mode\", \"sum\", \"variance\" and \"sd\"\n";

enum class Method { Mean, Sum, Variance, Sd, Max, Min, Mode, Median };

// Methods by their leading characters, in the order they are tried.
struct MethodName {
    const char* name;
    Method method;
};
constexpr MethodName METHODS[] = {{"mean", Method::Mean}, {"sum", Method::Sum}, {"variance", Method::Variance},
                                  {"sd", Method::Sd},     {"max", Method::Max}, {"min", Method::Min},
                                  {"mode", Method::Mode}, {"median", Method::Median}};

// The text of the method argument: a string, or a string array's first element; null otherwise.
const char* methodText(const ValueCell* c) {
    if (valType(c) == VT_STRING && c->data) return static_cast<const char*>(c->data);
    if (valType(c) == VT_STRARRAY && c->data && c->rows * c->cols > 0)
        return valStrArrayChars(c) + valStrArrayEntries(c)[0].offset;
    return nullptr;
}

constexpr uint64_t GROUP_FIRST_SLOTS = 1024; // the key table's first size, doubled when half full

// The bits that tell keys apart: -0 is +0, NaNs differ by their bits.
uint64_t groupKeyBits(double x) { return x == 0.0 ? 0 : std::bit_cast<uint64_t>(x); }

// Distinct keys numbered in order of first appearance, in an open-addressing table probed
// linearly: one probe per row finds its key's number or files the key.
struct KeyNumbers {
    struct Slot {
        uint64_t bits;
        int32_t number; // -1: free
    };
    std::vector<Slot> slots;
    std::vector<double> keys; // by number

    KeyNumbers() : slots(GROUP_FIRST_SLOTS, Slot{0, -1}) {}
    int32_t number(double x) {
        const uint64_t b = groupKeyBits(x);
        const uint64_t mask = slots.size() - 1;
        for (uint64_t i = hashpoolMix64(b) & mask;; i = (i + 1) & mask) {
            Slot& s = slots[i];
            if (s.number >= 0 && s.bits == b) return s.number;
            if (s.number < 0) {
                s = Slot{b, int32_t(keys.size())};
                keys.push_back(std::bit_cast<double>(b));
                if (2 * keys.size() > slots.size()) grow();
                return int32_t(keys.size() - 1);
            }
        }
    }
    void grow() {
        slots.assign(2 * slots.size(), Slot{0, -1});
        const uint64_t mask = slots.size() - 1;
        for (size_t j = 0; j < keys.size(); j++) {
            const uint64_t b = std::bit_cast<uint64_t>(keys[j]);
            uint64_t i = hashpoolMix64(b) & mask;
            while (slots[i].number >= 0) i = (i + 1) & mask;
            slots[i] = Slot{b, int32_t(j)};
        }
    }
};

// Rows grouped by key: the group (rank of the key) of each row and, for the methods that need
// the values of a group together, the rows of each group in row order (a counting sort).
struct Groups {
    std::vector<double> keys;      // ascending; keys of one sort class in order of first appearance
    std::vector<int32_t> groupOf;  // per row
    std::vector<int64_t> start;    // with row lists: per group, into rows; one more at the end
    std::vector<int64_t> rows;
};

int32_t groupRows(const double* x, int64_t n, int64_t cols, int64_t k, bool lists, Groups* g) {
    try {
        KeyNumbers t;
        g->groupOf.resize(size_t(n));
        for (int64_t i = 0; i < n; i++) {
            if (engStopPollAt(i)) return ERR_USER_INTERRUPT;
            g->groupOf[size_t(i)] = t.number(x[i * cols + k]);
        }
        const int64_t count = int64_t(t.keys.size());
        std::vector<SortKeyRecord> r(static_cast<size_t>(count));
        if (int32_t err = sortKeyRecordsFill(t.keys.data(), count, r.data())) return err;
        std::vector<int32_t> rank(static_cast<size_t>(count));
        g->keys.resize(size_t(count));
        for (int64_t j = 0; j < count; j++) {
            rank[size_t(r[size_t(j)].position - 1)] = int32_t(j);
            g->keys[size_t(j)] = r[size_t(j)].key;
        }
        for (int32_t& j : g->groupOf) j = rank[size_t(j)];
        if (!lists) return 0;
        g->start.assign(size_t(count) + 1, 0);
        for (int32_t j : g->groupOf) g->start[size_t(j) + 1]++;
        for (int64_t j = 0; j < count; j++) g->start[size_t(j) + 1] += g->start[size_t(j)];
        g->rows.resize(size_t(n));
        std::vector<int64_t> fill(g->start.begin(), g->start.end() - 1);
        for (int64_t i = 0; i < n; i++) g->rows[size_t(fill[size_t(g->groupOf[size_t(i)])]++)] = i;
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
    return 0;
}

// The source column of each result column after the key (result column c >= 1).
std::vector<int64_t> sourceColumns(int64_t cols, int64_t k) {
    std::vector<int64_t> src;
    for (int64_t s = 0; s < cols; s++)
        if (s != k) src.push_back(s);
    return src;
}

// Sums, means, variances and standard deviations, or the extremes, of every column per group,
// accumulated in passes over the rows in row order into the result columns after the key; each
// group's values are taken in the order the row lists would give them, so the results are those
// of one column and one group at a time.
int32_t reduceRows(const double* x, int64_t n, int64_t cols, int64_t k, const Groups& g, Method m, bool withNan,
                   double* out) {
    const double missing = missingValue();
    const int64_t groups = int64_t(g.keys.size()), w = cols - 1;
    const std::vector<int64_t> src = sourceColumns(cols, k);
    const bool extremes = m == Method::Min || m == Method::Max, isMin = m == Method::Min;
    std::vector<double> acc(size_t(groups * w), extremes ? missing : 0.0);
    std::vector<int64_t> counts(extremes ? 0 : size_t(groups * w), 0);
    for (int64_t i = 0; i < n; i++) {
        if (engStopPollAt(i)) return ERR_USER_INTERRUPT;
        const double* row = x + i * cols;
        const size_t at = size_t(g.groupOf[size_t(i)]) * size_t(w);
        double* a = acc.data() + at;
        for (int64_t c = 0; c < w; c++) {
            const double v = row[src[size_t(c)]];
            if (extremes) {
                if (relIsNanClass(v)) continue;
                const double cur = relIsNanClass(a[c]) ? (isMin ? std::numeric_limits<double>::max()
                                                                : std::numeric_limits<double>::lowest())
                                                       : a[c];
                if (isMin ? v < cur : v > cur) a[c] = v;
            } else if (withNan || !relIsNanClass(v)) {
                a[c] += v;
                counts[at + size_t(c)]++;
            }
        }
    }
    // The means: a sum that overflows (1e308 + 1e308) is taken again of the values divided by
    // their count first, whose sum stays within the largest value.
    const bool centred = !extremes && m != Method::Sum;
    std::vector<double> means(centred ? size_t(groups * w) : 0, 0.0);
    bool overflow = false;
    for (size_t at = 0; at < means.size(); at++) {
        means[at] = acc[at] / double(counts[at] ? counts[at] : 1);
        overflow = overflow || std::isinf(acc[at]);
    }
    std::vector<double> scaled(overflow ? means.size() : 0, 0.0);
    for (int64_t i = 0; overflow && i < n; i++) {
        if (engStopPollAt(i)) return ERR_USER_INTERRUPT;
        const double* row = x + i * cols;
        const size_t at = size_t(g.groupOf[size_t(i)]) * size_t(w);
        for (int64_t c = 0; c < w; c++) {
            const double v = row[src[size_t(c)]];
            if (std::isinf(acc[at + size_t(c)]) && (withNan || !relIsNanClass(v)))
                scaled[at + size_t(c)] += v / double(counts[at + size_t(c)]);
        }
    }
    for (size_t at = 0; at < scaled.size(); at++)
        if (std::isinf(acc[at])) means[at] = scaled[at];
    const bool spread = m == Method::Variance || m == Method::Sd;
    std::vector<double> ss(spread ? size_t(groups * w) : 0, 0.0);
    for (int64_t i = 0; spread && i < n; i++) {
        if (engStopPollAt(i)) return ERR_USER_INTERRUPT;
        const double* row = x + i * cols;
        const size_t at = size_t(g.groupOf[size_t(i)]) * size_t(w);
        for (int64_t c = 0; c < w; c++) {
            const double v = row[src[size_t(c)]];
            if (!withNan && relIsNanClass(v)) continue;
            const double mean = means[at + size_t(c)];
            ss[at + size_t(c)] += (v - mean) * (v - mean);
        }
    }
    for (int64_t j = 0; j < groups; j++)
        for (int64_t c = 0; c < w; c++) {
            const size_t at = size_t(j * w + c);
            double& r = out[j * cols + c + 1];
            if (extremes || m == Method::Sum) {
                r = acc[at];
                continue;
            }
            const int64_t cnt = counts[at];
            if (cnt == 0) {
                r = missing;
                continue;
            }
            if (m == Method::Mean) {
                r = means[at];
                continue;
            }
            const double var = ss[at] / double(cnt < 2 ? 1 : cnt - 1);
            r = m == Method::Variance ? var : std::sqrt(var);
        }
    return 0;
}

// The median of a group's values (in any order; reordered): missing where one is a NaN (they sort
// first), else the mean of the middle two in sorted order. A selection finds them; only zeros of
// both signs, which the sort tells apart, are sorted in full, so the result is the sort's to the bit.
int32_t groupMedian(std::vector<double>& e, double missing, double& r) {
    const int64_t n = int64_t(e.size());
    bool negativeZero = false, positiveZero = false;
    for (double v : e) {
        if (relIsNanClass(v)) {
            r = missing;
            return 0;
        }
        if (v == 0) (std::signbit(v) ? negativeZero : positiveZero) = true;
    }
    const size_t lo = size_t((n + 1) / 2 - 1), hi = size_t((n + 2) / 2 - 1);
    if (negativeZero && positiveZero) {
        if (int32_t err = sortDoubles(e.data(), n)) return err;
        r = (e[hi] + e[lo]) / 2;
        return 0;
    }
    std::nth_element(e.begin(), e.begin() + std::ptrdiff_t(lo), e.end());
    const double low = e[lo];
    const double high = hi == lo ? low : *std::min_element(e.begin() + std::ptrdiff_t(hi), e.end());
    r = (high + low) / 2;
    return 0;
}

// One source column reduced per group into column c of out (groups x cols): the median or the
// mode, from the group's row lists.
int32_t reduceColumn(const double* x, int64_t cols, int64_t src, const Groups& g, Method m, bool withNan,
                     double* out, int64_t c, DoubleCountedDoubleHash* table) {
    const double missing = missingValue();
    const int64_t groups = int64_t(g.keys.size());
    std::vector<double> e;
    for (int64_t j = 0; j < groups; j++) {
        if (engStopPoll()) return ERR_USER_INTERRUPT;
        double& r = out[j * cols + c];
        e.clear();
        for (int64_t p = g.start[size_t(j)]; p < g.start[size_t(j) + 1]; p++) {
            const double v = x[g.rows[size_t(p)] * cols + src];
            if (withNan || !relIsNanClass(v)) e.push_back(v);
        }
        const int64_t n = int64_t(e.size());
        switch (m) {
        case Method::Median:
            if (n == 0) {
                r = missing;
                break;
            }
            if (int32_t err = groupMedian(e, missing, r)) return err;
            break;
        case Method::Mode: {
            tbbGenericDoubleCountedDoubleHashClear(table);
            for (double v : e)
                if (tbbGenericDoubleCountedDoubleHashInsert(table, v, 0.0)) return ERR_NOMEM;
            int32_t found = 0;
            tbbGenericDoubleCountedDoubleHashMode(table, &r, &found);
            if (!found) r = missing;
            break;
        }
        default:
            break;
        }
    }
    return 0;
}

// The key column's metadata first, the others after it in order.
int32_t reorderMetadata(Workspace* ws, ValueCell* x, int64_t k) {
    ColumnMetainfo* mi = dfCopyMetainfo(ws, x);
    if (!mi) return ERR_NOMEM;
    const uint32_t key = mi->columnIds[k];
    for (int64_t i = k; i > 0; i--) mi->columnIds[i] = mi->columnIds[i - 1];
    mi->columnIds[0] = key;
    for (int64_t i = 0; i < mi->columnCount; i++) dfRegisterColumnMeta(ws, mi, i);
    return dfAttachMetainfo(ws, x, mi);
}

} // namespace

MAT_BUILTIN(intr_aggregate) {
    constexpr int32_t op = int32_t(OPC_AGGREGATE);
    const int32_t d = valFindArgMarker(2, 4, op, frame, stack, top);
    if (d < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    for (int32_t i = top - d + 1; i <= top; i++)
        if (matIsReference(stack + i)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* x = stack + (top - d + 1);
    ValueCell* method = x + 1;
    if (valType(x) != VT_MAT || valIsEmpty(x))
        return vmIntrinsicError(st, op, x, d, stack, freed, top, ERR_INCORRECT_INPUT_INPUT_1_610);
    if (x->cols < 2)
        return vmIntrinsicErrorf(st, 0, nullptr, d, stack, freed, top, ERR_INCORRECT_INPUT,
                                 "Error in '%s': first input must have more than one column", AGGREGATE_NAME);
    const char* text = methodText(method);
    if (!text)
        return vmIntrinsicErrorf(st, 0, nullptr, d, stack, freed, top, ERR_INPUT_2_WRONG_TYPE,
                                 "Error in '%s': second input must be a string. %s", AGGREGATE_NAME,
                                 AGGREGATE_OPTIONS);
    int64_t k = 0;
    if (d >= 3) {
        ValueCell* ref = x + 2;
        k = dfColumnIndexFromArg(ws, x, ref, 0);
        if (k < 0) return vmIntrinsicError(st, op, ref, d, stack, freed, top, int32_t(-k));
    }
    bool withNan = false;
    if (d == 4) {
        double f = 0;
        if (argOneElement(x + 3, ERR_NOT_SCALAR, &f)) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        withNan = std::round(f) != 0.0;
    }
    const MethodName* found = nullptr;
    for (const MethodName& m : METHODS)
        if (std::strncmp(text, m.name, std::strlen(m.name)) == 0) {
            found = &m;
            break;
        }
    if (!found) {
        const std::string name = text; // the exit releases the argument that holds it
        return vmIntrinsicErrorf(st, 0, nullptr, d, stack, freed, top, ERR_INCORRECT_INPUT,
                                 "Error in '%s': requested method: \"%s\" invalid. %s", AGGREGATE_NAME, name.c_str(),
                                 AGGREGATE_OPTIONS);
    }
    const int64_t rows = x->rows, cols = x->cols;
    const auto* src = static_cast<const double*>(x->data);
    const bool lists = found->method == Method::Median || found->method == Method::Mode;
    Groups g;
    if (int32_t err = groupRows(src, rows, cols, k, lists, &g)) return StackWhackError(ws, stack, freed, top, err);
    const int64_t groups = int64_t(g.keys.size());
    auto* out = static_cast<double*>(std::malloc(size_t(groups * cols) * 8));
    DoubleCountedDoubleHash* table = found->method == Method::Mode ? tbbGenericDoubleCountedDoubleHashCreate() : nullptr;
    if (!out || (found->method == Method::Mode && !table)) {
        std::free(out);
        tbbGenericDoubleCountedDoubleHashFree(table);
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    int32_t err = 0;
    try {
        for (int64_t j = 0; j < groups; j++) out[j * cols] = g.keys[size_t(j)];
        if (!lists) err = reduceRows(src, rows, cols, k, g, found->method, withNan, out);
        for (int64_t s = 0, c = 1; lists && s < cols && !err; s++)
            if (s != k) err = reduceColumn(src, cols, s, g, found->method, withNan, out, c++, table);
    } catch (...) {
        err = ERR_NOMEM;
    }
    if (table) tbbGenericDoubleCountedDoubleHashFree(table);
    if (err) {
        std::free(out);
        return StackWhackError(ws, stack, freed, top, err);
    }
    // x, holding the result, moves into the marker's cell.
    for (int32_t i = top; i > top - d + 1; i--) valReleaseAny(ws, stack + i);
    const int32_t r = top - d;
    stack[r] = *x;
    valSetScalar(x, 0.0);
    ValueCell* res = stack + r;
    if (valOwnsBlock(res)) std::free(res->data);
    res->data = out;
    res->rows = groups;
    res->size = uint64_t(groups * cols);
    res->flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK | VF_COMPLEX);
    if ((res->flags & VF_METADATA) && k != 0)
        if (int32_t e = reorderMetadata(ws, res, k)) return StackWhackError(ws, stack, freed, r, e);
    return r;
}

MAT_BUILTIN(intr_modec) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 1, 1);
    if (valType(x) == VT_SCALAR) return top;
    if (valType(x) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_INCORRECT_INPUT_INPUT_MUST);
    if (valIsComplex(x)) return StackWhackError(ws, stack, freed, top, ERR_COMPLEX);
    const int64_t rows = x->rows, cols = x->cols;
    const auto* d = static_cast<const double*>(x->data);
    DoubleCountedDoubleHash* t = tbbDoubleCountedDoubleHashCreate();
    auto* out = static_cast<double*>(std::malloc(size_t(cols) * 8));
    if (!t || !out) {
        tbbDoubleCountedDoubleHashFree(t);
        std::free(out);
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    for (int64_t j = 0; j < cols; j++) {
        tbbGenericDoubleCountedDoubleHashClear(t);
        int32_t err = 0;
        for (int64_t i = 0; i < rows && !err; i++)
            if (engStopPollAt(i))
                err = ERR_USER_INTERRUPT;
            else if (!relIsNanClass(d[i * cols + j]))
                err = tbbDoubleCountedDoubleHashInsert(t, d[i * cols + j], 0.0);
        int32_t found = 0;
        if (!err) tbbDoubleCountedDoubleHashMode(t, &out[j], &found);
        if (err) {
            tbbDoubleCountedDoubleHashFree(t);
            std::free(out);
            return StackWhackError(ws, stack, freed, top, err);
        }
        if (!found) out[j] = missingValue();
    }
    tbbDoubleCountedDoubleHashFree(t);
    valReleaseAny(ws, x);
    if (cols == 1) {
        valSetScalar(x, out[0]);
        std::free(out);
    } else {
        valSetMatrix(x, out, cols, 1);
    }
    return top;
}
