// Test fixture of assignment: the symbol fixture plus builders of target cells, index lists, values,
// structures and sparse matrices for hand-assembled stacks.
#pragma once

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "values/structdef.h"
#include "core/structvalue.h"
#include "core/assign.h"
#include "core/assignindexed.h"
#include "core/assignplace.h"
#include "core/indexlist.h"
#include "core/opcodes.h"
#include "core/pushops.h"
#include "sparselib/sparseassembly.h"
#include "sparselib/sparsedense.h"
#include "sparselib/sparsematrix.h"
#include "symfixture.h"

// One dimension block of an index list under construction.
struct IxDim {
    // Decides how indexes is read: pushIndex takes exactly two entries from a Run and ignores the
    // vector for All.
    enum Kind { List, Run, All } kind;
    std::vector<int64_t> indexes; // List: the indexes; Run: first and last
    static IxDim list(std::initializer_list<int64_t> i) { return {List, i}; }
    static IxDim run(int64_t first, int64_t last) { return {Run, {first, last}}; }
    static IxDim all() { return {All, {}}; }
};

// Operands go on the stack in a fixed order: the target, then an index list if the target is
// marked VF_INDEXED, then the value. The push helpers raise top before writing, so with top at 0
// the first operand lands in stack[1] and assign() gets the index of the last one.
class AssignTest : public SymbolTest {
protected:
    // The target builders below set both marks together on the cells they push.
    static constexpr uint32_t kTargetMarks = VF_REFERENCE | VF_OWNERSHIP;

    // ---- Targets. ----
    void pushGlobalTarget(const char* name, uint32_t form = OPC_MAT, bool indexed = false) {
        ValueCell& t = stack[++top];
        t = {};
        t.flags = kTargetMarks | form | (indexed ? VF_INDEXED : 0);
        // In a target cell rows is a location, not a row count: here the symbol lookup result, in
        // a local target the number of the local.
        t.rows = symLookup(ws.get(), name, 1);
    }
    void pushLocalTarget(int64_t local, uint32_t form = OPC_LMAT, bool indexed = false) {
        ValueCell& t = stack[++top];
        t = {};
        t.flags = kTargetMarks | form | (indexed ? VF_INDEXED : 0);
        t.rows = local;
    }
    // A structure or member target with a member path; aux counts run-time index operands.
    void pushStructTarget(uint32_t form, int64_t location, std::vector<uint32_t> path, int32_t aux = 0,
                          bool indexed = false) {
        // The cell holds a bare pointer into the path, so the fixture keeps the vector alive.
        // Growth of paths moves the inner vectors, and a moved vector keeps its buffer, so earlier
        // targets stay valid.
        paths.push_back(std::move(path));
        ValueCell& t = stack[++top];
        t = {};
        t.flags = kTargetMarks | form | (indexed ? VF_INDEXED : 0);
        t.rows = location;
        t.aux = aux;
        // Counts 32-bit path entries, not 8-byte words as the value builders do.
        t.size = paths.back().size();
        t.data = paths.back().data();
    }

    // ---- Index lists. ----
    void pushIndex(std::initializer_list<IxDim> dims) {
        // Word 0 is the total length, filled in at the end, and word 1 the number of dimensions. A
        // single list({2}) gives {8, 1, 6, IX_KIND_PLAIN, 1, 1, 2, 2}.
        std::vector<int64_t> w{0, int64_t(dims.size())};
        for (const IxDim& d : dims) {
            std::vector<int64_t> b;
            if (d.kind == IxDim::All) {
                // A dimension block starts with five words: its length, kind, number of entries,
                // number of selected indexes and largest index. All has nothing after them and
                // leaves the counts zero.
                b = {5, IX_KIND_ALL, 0, 0, 0};
            } else if (d.kind == IxDim::List) {
                // Starting at 0 gives an empty list a defined maximum.
                int64_t mx = 0;
                for (int64_t i : d.indexes) mx = std::max(mx, i);
                b = {0, IX_KIND_PLAIN, int64_t(d.indexes.size()), int64_t(d.indexes.size()), mx};
                b.insert(b.end(), d.indexes.begin(), d.indexes.end());
            } else {
                // Equal ends count as rising, so run(2, 2) selects one index.
                const int64_t f = d.indexes[0], l = d.indexes[1], step = l >= f ? 1 : -1;
                const int64_t count = (l - f) * step + 1;
                // The run stores an exclusive end. run(3, 1) has step -1 and count (1 - 3) * -1 +
                // 1 = 3, and is written as first 3, end 0, step -1, with 3 as the largest index.
                b = {0, IX_KIND_RUNS, 1, count, std::max(f, l), IX_RUN_MARK, f, l + step, step};
            }
            b[0] = int64_t(b.size());
            w.insert(w.end(), b.begin(), b.end());
        }
        w[0] = int64_t(w.size());
        ValueCell& c = stack[++top];
        c = {};
        c.flags = VT_IND;
        c.size = w.size();
        // The list is built in a local vector, so the cell needs its own copy. size counts words
        // while memDup is given bytes, hence the factor 8.
        c.data = memDup(w.data(), w.size() * 8);
    }

    // ---- Values (temporaries that own their blocks). ----
    static double* allocDoubles(const std::vector<double>& v) {
        // At least one double is requested, because malloc(0) may return null. Blocks come from
        // malloc since tests release some of them with free.
        auto* d = static_cast<double*>(malloc((v.empty() ? 1 : v.size()) * sizeof(double)));
        if (!v.empty()) memcpy(d, v.data(), v.size() * sizeof(double));
        return d;
    }
    void pushMat(int64_t rows, int64_t cols, std::vector<double> elements) {
        ValueCell& c = stack[++top];
        c = {};
        valSetMatrix(&c, allocDoubles(elements), rows, cols);
        // The type alone, without VF_STATIC, marks a temporary; the global setters add that mark.
        c.flags = VT_MAT;
    }
    // re then im, each rows x cols.
    void pushComplex(int64_t rows, int64_t cols, std::vector<double> re, const std::vector<double>& im) {
        // The block holds the whole real plane and then the whole imaginary one. pushMat records
        // rows x cols, so size is set again afterwards to count both planes.
        re.insert(re.end(), im.begin(), im.end());
        pushMat(rows, cols, re);
        stack[top].flags |= VF_COMPLEX;
        stack[top].size = uint64_t(rows * cols * 2);
    }
    void pushArray(std::vector<double> orders, std::vector<double> elements) {
        // The number of dimensions must be taken before the elements are appended to the same
        // vector. Orders {1, 1, 3} with elements {4, 5, 6} give rows 3 and a block of six doubles.
        const double n = double(orders.size());
        orders.insert(orders.end(), elements.begin(), elements.end());
        ValueCell& c = stack[++top];
        c = {};
        c.flags = VT_ARRAY;
        c.rows = int64_t(n);
        c.size = orders.size();
        c.data = allocDoubles(orders);
    }
    void pushStrArray(int64_t rows, int64_t cols, std::vector<const char*> s) {
        ValueCell& c = stack[++top];
        c = {};
        // A failed ASSERT leaves this helper, not the calling test.
        ASSERT_EQ(valSetStringArray(&c, rows, cols, s.data()), 0);
    }
    // A view of a global's value, as a variable push leaves it.
    void pushView(const char* name) {
        // Copying the cell shares the global's block. A scalar keeps its number in the cell
        // itself, so it needs no static mark.
        stack[++top] = global(name)->cell;
        if (valType(&stack[top]) != VT_SCALAR) stack[top].flags |= VF_STATIC;
    }

    // ---- Reading places. ----
    std::vector<double> elements(const ValueCell& c) {
        // Meant for matrix cells: an array cell keeps its number of dimensions in rows, so this
        // product would not be its element count.
        const int64_t n = c.rows * c.cols * (valIsComplex(&c) ? 2 : 1);
        const auto* d = static_cast<const double*>(c.data);
        return std::vector<double>(d, d + n);
    }
    static std::string strElement(const ValueCell& c, uint64_t i) {
        const StrArrayEntry& e = valStrArrayEntries(&c)[i];
        return std::string(valStrArrayChars(&c) + e.offset);
    }
    // Frees what a global holds (its block is its own) and clears it.
    void clearGlobal(SymbolValue* v) {
        if (v->cell.data) {
            // The marks are dropped before the release, and a null block skips it. Zeroing the
            // cell afterwards makes a second clear harmless.
            v->cell.flags &= ~(VF_OWNERSHIP | VF_REFERENCE);
            valReleaseAny(ws.get(), &v->cell);
        }
        v->cell = {};
    }
    void setGlobalMatrix(const char* name, int64_t rows, int64_t cols, std::vector<double> e) {
        SymbolValue* v = global(name);
        clearGlobal(v);
        valSetMatrix(&v->cell, allocDoubles(e), rows, cols);
        // Replaces all the flags, so a place that an earlier store made complex starts as real
        // again. kind has to follow the cell's type.
        v->cell.flags = VT_MAT | VF_STATIC;
        v->kind = VT_MAT;
    }

    // ---- Structures: a definition of declared member types, values of it. ----
    int32_t defineStructType(const char* name, std::vector<int32_t> types) {
        const int32_t d = addStructDef(name);
        // memberTypes is indexed by the definition number, which makeStruct uses to find the
        // types.
        memberTypes.resize(size_t(d) + 1);
        memberTypes[size_t(d)] = std::move(types);
        return d;
    }
    // A rows x cols structure whose scalar members hold base + element, matrices a 1x1 of the same.
    ValueCell makeStruct(int32_t def, int64_t rows, int64_t cols, double base) {
        // def must come from defineStructType, or there is no type list to read.
        const std::vector<int32_t>& types = memberTypes[size_t(def)];
        // Records run element by element: member k of element e is at e * count + k. With two
        // members, record 3 is the second member of the second element and holds base + 1.
        const uint64_t count = types.size(), records = count * uint64_t(rows * cols);
        // Zeroed memory gives the setters clean cells to fill, and an empty structure still gets a
        // block.
        auto* m = static_cast<StructMember*>(calloc(records ? records : 1, sizeof(StructMember)));
        for (uint64_t r = 0; r < records; ++r) {
            const double x = base + double(r / count);
            m[r].type = types[r % count];
            snprintf(m[r].name, sizeof m[r].name, "m%u", unsigned(r % count));
            ValueCell& c = m[r].cell;
            switch (m[r].type) {
            case VT_SCALAR: valSetScalar(&c, x); break;
            case VT_STRING: valSetStringDup(&c, "s"); c.flags |= VF_STATIC; break;
            case VT_ARRAY: {
                // The scalar is converted in a temporary cell; copying that cell hands its new
                // block to the member.
                ValueCell t{};
                t.value = x;
                valScalarToArray(&t);
                c = t;
                c.flags |= VF_STATIC;
                break;
            }
            default:
                // Any type not handled above gets a matrix block with that type put in its flags.
                valSetMatrix(&c, allocDoubles({x}), 1, 1);
                c.flags = uint32_t(m[r].type) | VF_STATIC;
                break;
            }
        }
        ValueCell s{};
        // The high 32 bits carry the member count and the low 32 the definition number: two
        // members of definition 1 give 0x0000000200000001.
        s.value = std::bit_cast<double>((uint64_t(count) << 32) | uint32_t(def));
        s.flags = VT_OSTRUCT;
        s.rows = rows;
        s.cols = cols;
        s.size = records * (sizeof(StructMember) / 8);
        s.data = m;
        return s;
    }
    SymbolValue* setGlobalStruct(const char* name, int32_t def, int64_t rows, int64_t cols, double base) {
        SymbolValue* v = global(name);
        // The old cell is overwritten without being released, so call this for a name that holds
        // no block yet.
        v->cell = makeStruct(def, rows, cols, base);
        v->cell.flags |= VF_STATIC;
        v->kind = VT_OSTRUCT;
        return v;
    }
    static StructMember* members(const ValueCell& s) { return static_cast<StructMember*>(s.data); }

    // ---- Sparse matrices. ----
    static SparseMatrix* makeSparse(int64_t rows, int64_t cols, const std::vector<double>& dense) {
        SparseMatrix* m = sparseNewReal(uint64_t(rows), uint64_t(cols));
        // dense is row by row and positions are zero-based. Zeros are skipped so that they are not
        // stored, and the matrix is finalized after its last element.
        for (int64_t i = 0; i < rows; ++i)
            for (int64_t j = 0; j < cols; ++j)
                if (double x = dense[size_t(i * cols + j)]; x != 0.0) sparseSetElement(m, x, uint64_t(i), uint64_t(j));
        sparseFinalize(m);
        return m;
    }
    void setGlobalSparse(const char* name, int64_t rows, int64_t cols, const std::vector<double>& dense) {
        SymbolValue* v = global(name);
        v->cell = {};
        v->cell.flags = VT_SPARSEMAT | VF_STATIC;
        v->cell.rows = rows;
        v->cell.cols = cols;
        // The size of the matrix descriptor that data points to, whatever the number of elements.
        v->cell.size = SPARSE_MATRIX_WORDS;
        v->cell.data = makeSparse(rows, cols, dense);
        v->kind = VT_SPARSEMAT;
    }
    static std::vector<double> sparseDense(const ValueCell& c) {
        auto* m = static_cast<SparseMatrix*>(c.data);
        const bool cx = sparseIsComplex(m);
        // A complex matrix needs room for two planes, real first and then imaginary.
        std::vector<double> out(size_t(c.rows * c.cols * (cx ? 2 : 1)));
        if (cx) sparseToDenseComplex(m, SPARSE_BASE_ONE, nullptr, uint64_t(c.rows), nullptr, uint64_t(c.cols), out.data());
        else sparseToDense(m, SPARSE_BASE_ONE, nullptr, uint64_t(c.rows), nullptr, uint64_t(c.cols), out.data());
        return out;
    }

    // `=` on the stack; a success leaves top at the new top.
    int32_t assign() {
        // A negative result is a negated error number and leaves top where it was, so tests reset
        // top before building the next stack.
        const int32_t r = op_assign(ws.get(), exec, stack, &freed, top);
        if (r >= 0) top = r;
        return r;
    }

    std::vector<std::vector<uint32_t>> paths;
    std::vector<std::vector<int32_t>> memberTypes;
};
