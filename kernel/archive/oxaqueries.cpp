// Directory queries: index, name, names, types, orders and complexity of stored variables, answered
// from the directory (oxagetorders also reads an N-d array's orders). Nothing on disk changes.
#include <cmath>
#include <cstring>
#include <vector>

#include "archive/oxaaccess.h"
#include "archive/oxahandlers.h"
#include "values/blockalloc.h"
#include "core/dispatch.h"
#include "base/errortable.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "files/io/fileio.h"
#include "files/io/probe.h"

namespace {

// Each query opens the archive, looks at its directory in memory and builds one result value for
// the language. nameQuery drives the questions about one named variable through answerByName, and
// fileQuery drives those about the whole archive through getNames or getTypes; intr_oxagetname
// reads a single record by its index instead. Results share one convention: 0 means the value is
// built, a positive code is a status for oxaFinishStatus, and a negative one is a negated error
// number raised by fail. Entries stay in the archive's byte order, so numbers are taken from a
// reordered copy.
int32_t fail(VmContext& ctx, int32_t top, int32_t err) { return StackWhackError(ctx.ws, ctx.stack, ctx.freed, top, err); }

// The language's type code of an entry kind; -1 for codes no writer stores.
double typeCode(int32_t type) {
    switch (type) {
    case OXA_ARRAY: return 21;
    case OXA_MATRIX: return 6;
    case OXA_STRING: return 13;
    case OXA_STRARRAY: return 15;
    case OXA_SPARSE: return 38;
    case OXA_STRUCT: return 17;
    default: return -1;
    }
}

// A column vector of n values: 0 or -ERR_NOMEM.
int32_t columnOf(const double* x, uint64_t n, ValueCell* out) {
    // At least one element is allocated, so n = 0 asks for 8 bytes rather than none; n = 3 asks
    // for 24. The block then belongs to out.
    auto* d = static_cast<double*>(valBlockAlloc(size_t(n ? n : 1) * 8));
    if (!d) return -ERR_NOMEM;
    std::memcpy(d, x, size_t(n) * 8);
    valSetMatrix(out, d, int64_t(n), 1);
    return 0;
}

enum Query { Q_INDEX, Q_TYPE, Q_ORDERS, Q_ISCPLX };

// The archive opened and its directory read, with variables: 0 or a status (-ERR_NOMEM).
int32_t openDirectory(const ValueCell* file, OxaArchive* a) {
    int32_t s = oxaOpenArchive(file, FILEIO_READ, a);
    // The count is tested before the directory is read, so an archive without variables gives its
    // own status and callers may rely on at least one stored variable being counted.
    if (!s && a->dir.variableCount <= 0) s = OXA_NO_VARIABLES;
    if (!s) s = oxaReadDirectory(a);
    return s;
}

int32_t answerByName(const ValueCell* file, const char* name, Query q, ValueCell* out) {
    OxaArchive a;
    int32_t s = openDirectory(file, &a);
    if (s) return s;
    // A null name stands for one that did not fit the name buffer; it is reported as not found,
    // not as an argument error.
    const int64_t k = name ? oxaFind(&a, name) : -1;
    if (k < 0) return OXA_NOT_FOUND;
    ArchiveEntry e = a.entries[size_t(k)];
    // Only the local copy is reordered. Doing this to a.entries itself would make a later
    // reordering of the same entry reverse it twice.
    oxaOrderEntry(&e, a.swapped);
    switch (q) {
    // Indexes in the language start at 1: the first entry, k = 0, answers 1.
    case Q_INDEX: valSetScalar(out, double(k + 1)); return 0;
    case Q_TYPE: valSetScalar(out, typeCode(e.type)); return 0;
    case Q_ISCPLX:
        // Only bit 0 of the flag counts, and only for numeric kinds; strings, string arrays and
        // structures answer 0 whatever their flag holds.
        valSetScalar(out, (e.type == OXA_ARRAY || e.type == OXA_MATRIX || e.type == OXA_SPARSE) ? double(e.complexFlag & 1) : 0.0);
        return 0;
    case Q_ORDERS: break;
    }
    switch (e.type) {
    case OXA_ARRAY: {
        if (int32_t c = oxaCheckEntry(&a, &e)) return c;
        const uint64_t dims = e.dimensionCount > 0 ? uint64_t(e.dimensionCount) : 0;
        // The orders are doubles at the front of the data block, so the block must hold at least
        // one word for each. With 3 dimensions and a dataSize of 16, 2 < 3 ends in a short read
        // before the vector is sized.
        if (dims == 0 || uint64_t(e.dataSize) / 8 < dims) return OXA_SHORT_READ;
        std::vector<double> orders;
        try {
            orders.resize(size_t(dims));
        } catch (...) {
            return -ERR_NOMEM;
        }
        if (int32_t r = oxaReadAt(&a, uint64_t(a.dir.dataStart) + uint64_t(e.dataOffset), orders.data(), dims * 8)) return r;
        if (a.swapped) swapElements64(orders.data(), dims);
        return columnOf(orders.data(), dims, out);
    }
    case OXA_MATRIX:
    case OXA_STRARRAY:
    case OXA_SPARSE:
    case OXA_STRUCT: {
        // These kinds keep their two orders in the entry, so no data block is read.
        const double rc[2] = {double(e.rows), double(e.columns)};
        return columnOf(rc, 2, out);
    }
    case OXA_STRING:
        if (e.columns < 0) return OXA_SHORT_READ; // a damaged count, as oxaread finds it
        // The stored column count includes the terminating zero: 6 columns answer a length of 5.
        valSetScalar(out, double(e.columns) - 1);
        return 0;
    default: return OXA_UNSUPPORTED;
    }
}

int32_t nameQuery(VmContext& ctx, int32_t top, Query q) {
    OxaArgs args;
    if (int32_t e = oxaTakeArgs(ctx, top, 2, &args)) return fail(ctx, top, e);
    // A reference is reported as a missing argument, so this test has to come before the type
    // test, which would give another error.
    if (args.arg(2)->flags & VF_REFERENCE) return fail(ctx, top, ERR_MISSING_ARGS);
    if (!oxaIsString(args.arg(2)) || !oxaIsString(args.arg(1))) return fail(ctx, top, ERR_ARG_TYPE);
    char name[OXA_NAME_BYTES];
    const bool fits = oxaNameArg(args.arg(2), name);
    ValueCell r{};
    const int32_t s = answerByName(args.arg(1), fits ? name : nullptr, q, &r);
    if (s < 0) return fail(ctx, top, -s);
    if (s) return oxaFinishStatus(ctx, args, top, s);
    return oxaFinish(ctx, args, top, &r);
}

// Returns the names as an n by 1 string array in directory order, so the element at row k belongs
// to index k. Text has no byte order, which is why no entry is reordered here.
int32_t getNames(const ValueCell* file, ValueCell* out) {
    OxaArchive a;
    if (int32_t s = openDirectory(file, &a)) return s;
    const size_t n = a.entries.size();
    std::vector<const char*> names;
    try {
        names.resize(n);
    } catch (...) {
        return -ERR_NOMEM;
    }
    for (size_t k = 0; k < n; ++k) {
        // The last byte is forced to zero so that a damaged name filling the whole field cannot
        // run on into the rest of the entry. The pointers stay valid because a.entries is not
        // resized while they are used.
        a.entries[k].name[OXA_NAME_BYTES - 1] = '\0';
        names[k] = a.entries[k].name;
    }
    return valSetStringArray(out, int64_t(n), 1, names.data()) ? -ERR_NOMEM : 0;
}

int32_t getTypes(const ValueCell* file, ValueCell* out) {
    OxaArchive a;
    if (int32_t s = openDirectory(file, &a)) return s;
    std::vector<double> codes;
    try {
        codes.resize(a.entries.size());
    } catch (...) {
        return -ERR_NOMEM;
    }
    for (size_t k = 0; k < codes.size(); ++k) {
        ArchiveEntry e = a.entries[k];
        oxaOrderEntry(&e, a.swapped);
        codes[k] = typeCode(e.type);
    }
    return columnOf(codes.data(), codes.size(), out);
}

// The answer function fills r only when it returns 0; for other results r is ignored.
int32_t fileQuery(VmContext& ctx, int32_t top, int32_t (*answer)(const ValueCell*, ValueCell*)) {
    OxaArgs args;
    if (int32_t e = oxaTakeArgs(ctx, top, 1, &args)) return fail(ctx, top, e);
    if (!oxaIsString(args.arg(1))) return fail(ctx, top, ERR_ARG_TYPE);
    ValueCell r{};
    const int32_t s = answer(args.arg(1), &r);
    if (s < 0) return fail(ctx, top, -s);
    if (s) return oxaFinishStatus(ctx, args, top, s);
    return oxaFinish(ctx, args, top, &r);
}

} // namespace

int32_t intr_oxagetindex(VmContext& ctx, int32_t top) { return nameQuery(ctx, top, Q_INDEX); }
int32_t intr_oxagettype(VmContext& ctx, int32_t top) { return nameQuery(ctx, top, Q_TYPE); }
int32_t intr_oxagetorders(VmContext& ctx, int32_t top) { return nameQuery(ctx, top, Q_ORDERS); }
int32_t intr_oxaiscplx(VmContext& ctx, int32_t top) { return nameQuery(ctx, top, Q_ISCPLX); }
int32_t intr_oxagetnames(VmContext& ctx, int32_t top) { return fileQuery(ctx, top, getNames); }
int32_t intr_oxagettypes(VmContext& ctx, int32_t top) { return fileQuery(ctx, top, getTypes); }

int32_t intr_oxagetname(VmContext& ctx, int32_t top) {
    OxaArgs args;
    if (int32_t e = oxaTakeArgs(ctx, top, 2, &args)) return fail(ctx, top, e);
    if (args.arg(2)->flags & VF_REFERENCE) return fail(ctx, top, ERR_MISSING_ARGS);
    int64_t index;
    if (!oxaIndexArg(args.arg(2), &index) || !oxaIsString(args.arg(1))) return fail(ctx, top, ERR_ARG_TYPE);
    OxaArchive a;
    ArchiveEntry e{};
    int32_t s = oxaOpenArchive(args.arg(1), FILEIO_READ, &a);
    // Only the wanted record is fetched, so the rest of the directory is not loaded for one name.
    if (!s) s = oxaReadRecord(&a, index, &e);
    a.oxaClose();
    ValueCell r{};
    // valSetStringDup signals failure by 0, the reverse of valSetStringArray above.
    if (!s && valSetStringDup(&r, e.name) == 0) return fail(ctx, top, ERR_NOMEM);
    if (s) return oxaFinishStatus(ctx, args, top, s);
    return oxaFinish(ctx, args, top, &r);
}
