// oxacreate, oxawrite, oxaread, oxareadbyindex and the argument reading of every archive built-in.
// Each call opens its archive, works and closes it (OxaArchive's destructor) on every path.
#include "archive/oxahandlers.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "archive/oxaaccess.h"
#include "archive/oxaread.h"
#include "archive/oxasparse.h"
#include "archive/oxawrite.h"
#include "state/callframe.h"
#include "core/builtinargs.h"
#include "core/messages.h"
#include "core/dispatch.h"
#include "base/errortable.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "core/valsparse.h"
#include "files/io/fileio.h"
#include "sparselib/sparseassembly.h"
#include "sparselib/sparsematrix.h"

// Turns calls on the VM stack into archive operations and leaves one result cell in place of the
// arguments. A handler takes and checks its arguments, opens the archive, works, closes it and
// ends through a finish function or the error exit. The sign of the status picks the ending: a
// negative one is a negated error number for the error exit, a positive one goes back to the
// program, as a plain number from writers and as an error-code value from readers.
int32_t oxaTakeArgs(VmContext& ctx, int32_t top, int32_t wanted, OxaArgs* a) {
    *a = OxaArgs{builtinCallOf(ctx, top, wanted)};
    return builtinCheckCount(*a);
}

bool oxaIsString(const ValueCell* c) {
    const char* s = nullptr;
    return argString(c, ERR_ARG_TYPE, &s) == 0;
}

namespace {

// The largest index magnitude: below 9.2e18, within int64 with room.
const double OXA_INDEX_LIMIT = std::nextafter(9.2e18, 0.0);

} // namespace

bool oxaIndexArg(const ValueCell* c, int64_t* out) {
    double x;
    if (argFirstElement(c, ERR_ARG_TYPE, &x, ARG_EMPTY)) return false;
    // What no index can be (NaN, huge) becomes 0, which addresses nothing.
    if (argRoundInRange(x, ArgRound::Truncate, -OXA_INDEX_LIMIT, OXA_INDEX_LIMIT, ERR_ARG_RANGE, out)) *out = 0;
    return true;
}

bool oxaNameArg(const ValueCell* c, char (&out)[OXA_NAME_BYTES]) {
    uint64_t n;
    const char* s = oxaStringOf(c, &n);
    // The length leaves out the terminator: 79 characters and their terminator just fill the 80
    // bytes, 80 characters are refused.
    if (n >= OXA_NAME_BYTES) return false;
    std::memcpy(out, s, n);
    out[n] = '\0';
    return true;
}

int32_t oxaFinish(VmContext& ctx, const OxaArgs& a, int32_t top, const ValueCell* result) {
    // The arguments go before the result is stored, because its place is the first argument's
    // cell. The result must therefore not rely on data that an argument owns.
    for (int32_t k = a.args; k >= 1; --k) valReleaseAny(ctx.ws, a.arg(k));
    *a.arg(1) = *result;
    // Three arguments shrink to one result, so a top of 10 becomes 8.
    return top - (a.args - 1);
}

int32_t oxaFinishStatus(VmContext& ctx, const OxaArgs& a, int32_t top, int32_t status) {
    ValueCell r{};
    // A reader's result can be a stored number, so a plain 8 would not tell OXA_NOT_FOUND from a
    // value of 8; the error-code value keeps them apart.
    valSetScalar(&r, nanCode(uint32_t(status)));
    return oxaFinish(ctx, a, top, &r);
}

int32_t oxaTakeWriteArgs(VmContext& ctx, int32_t top, OxaArgs* a) {
    if (int32_t e = oxaTakeArgs(ctx, top, 3, a)) return e;
    // Tested before the kinds, so that a reference gives the missing-argument error and not the
    // type error.
    if (a->arg(1)->flags & VF_REFERENCE) return ERR_MISSING_ARGS;
    if (!oxaIsString(a->arg(1)) || !oxaIsString(a->arg(3))) return ERR_ARG_TYPE;
    return 0;
}

int32_t oxaFail(VmContext& ctx, int32_t top, int32_t err) { return StackWhackError(ctx.ws, ctx.stack, ctx.freed, top, err); }

void oxaCountWriteStatus(VmContext& ctx, const ValueCell* file, int32_t status) {
    // Other statuses, such as OXA_EXISTS or OXA_NAME_TOO_LONG, reach the program without counting
    // as a failed write.
    if (status != OXA_SHORT_WRITE && status != OXA_CANNOT_OPEN && status != OXA_CANNOT_CREATE) return;
    // Taken before the calls below, which may overwrite errno.
    const int err = errno; // of the call that failed
    fileIoNoteFailedWrite();
    uint64_t n;
    const char* s = oxaStringOf(file, &n);
    reportWriteFailure(ctx.ws, int32_t(ctx.opcode), std::string(s, n).c_str(), err);
}

int32_t oxaFinishNumber(VmContext& ctx, const OxaArgs& a, int32_t top, int32_t status) {
    // Must come before oxaFinish, which releases the file argument that the warning names.
    oxaCountWriteStatus(ctx, a.arg(1), status);
    ValueCell r{};
    valSetScalar(&r, double(status));
    return oxaFinish(ctx, a, top, &r);
}

namespace {

int32_t fail(VmContext& ctx, int32_t top, int32_t err) { return oxaFail(ctx, top, err); }
int32_t finishScalar(VmContext& ctx, const OxaArgs& a, int32_t top, int32_t status) {
    return oxaFinishNumber(ctx, a, top, status);
}

// oxareadsparse's answer to a status: a real 1x1 sparse matrix holding its error-code value.
int32_t finishSparseStatus(VmContext& ctx, const OxaArgs& args, int32_t top, int32_t status) {
    SparseMatrix* m = sparseNewReal(1, 1);
    if (!m) return fail(ctx, top, ERR_NOMEM);
    SparseStatus st = sparseSetElement(m, nanCode(uint32_t(status)), 0, 0);
    if (!st) st = sparseFinalize(m);
    if (st) {
        // The matrix belongs to this function until the result cell takes it, so a failure in
        // between has to free it.
        sparseFree(m);
        return fail(ctx, top, sparseStatusToError(uint32_t(st)));
    }
    ValueCell r{};
    r.flags = VT_SPARSEMAT;
    r.rows = r.cols = 1;
    r.size = SPARSE_MATRIX_WORDS;
    r.data = m;
    return oxaFinish(ctx, args, top, &r);
}

// The read by name or by 1-based number; the value or the error-code value of a status. The
// sparse form reads only sparse entries.
int32_t readVariable(VmContext& ctx, int32_t top, const OxaArgs& args, const char* name, int64_t index, bool sparse = false) {
    // A non-null name selects the look-up through the directory and index is ignored; a null name
    // reads the single record at index.
    OxaArchive a;
    int32_t s = oxaOpenArchive(args.arg(1), FILEIO_READ, &a);
    ArchiveEntry e{};
    if (!s && a.dir.variableCount <= 0) s = OXA_NO_VARIABLES;
    if (!s && name) {
        s = oxaReadDirectory(&a);
        if (!s) {
            const int64_t k = oxaFind(&a, name);
            s = k < 0 ? OXA_NOT_FOUND : oxaEntryAt(&a, uint64_t(k), &e);
        }
    } else if (!s) {
        s = oxaReadRecord(&a, index, &e);
    }
    ValueCell v{};
    // Asking the sparse form for another type is an error, not a status: the negated number leads
    // to the error exit below.
    if (!s && sparse && e.type != OXA_SPARSE) s = -ERR_TYPE_MISMATCH;
    if (!s) s = sparse ? oxaReadSparseValue(&a, &e, &v) : oxaReadValue(&a, &e, &v);
    a.oxaClose();
    // Negative values must be filtered out first, as the next test takes any nonzero value for an
    // archive status.
    if (s < 0) return fail(ctx, top, -s);
    if (s) return sparse ? finishSparseStatus(ctx, args, top, s) : oxaFinishStatus(ctx, args, top, s);
    return oxaFinish(ctx, args, top, &v);
}

} // namespace

int32_t intr_oxacreate(VmContext& ctx, int32_t top) {
    OxaArgs args;
    if (int32_t e = oxaTakeArgs(ctx, top, 2, &args)) return fail(ctx, top, e);
    ValueCell* file = args.arg(1);
    // Tested ahead of the reference flag, so a scalar file argument gives the type error whatever
    // its flags.
    if (valType(file) == VT_SCALAR) return fail(ctx, top, ERR_ARG_TYPE);
    if (file->flags & VF_REFERENCE) return fail(ctx, top, ERR_MISSING_ARGS);
    if (!oxaIsString(file)) return fail(ctx, top, ERR_ARG_TYPE);
    int64_t overwrite;
    // The flag is truncated like an index: 0.5 and NaN both arrive as 0.
    if (!oxaIndexArg(args.arg(2), &overwrite)) return fail(ctx, top, ERR_ARG_TYPE);
    return finishScalar(ctx, args, top, oxaCreate(file, overwrite));
}

int32_t intr_oxawrite(VmContext& ctx, int32_t top) {
    OxaArgs args;
    if (int32_t e = oxaTakeWriteArgs(ctx, top, &args)) return fail(ctx, top, e);
    char name[OXA_NAME_BYTES];
    // Answered before the archive is opened, so a name that is too long gives this status even
    // when the file does not exist.
    if (!oxaNameArg(args.arg(3), name)) return finishScalar(ctx, args, top, OXA_NAME_TOO_LONG);
    OxaArchive a;
    int32_t s = oxaOpenArchive(args.arg(1), FILEIO_READWRITE, &a);
    if (!s) s = oxaWriteValue(&a, args.arg(2), name, ctx.ws);
    a.oxaClose();
    if (s < 0) return fail(ctx, top, -s);
    return finishScalar(ctx, args, top, s);
}

namespace {

int32_t readByName(VmContext& ctx, int32_t top, bool sparse) {
    OxaArgs args;
    if (int32_t e = oxaTakeArgs(ctx, top, 2, &args)) return fail(ctx, top, e);
    if (args.arg(2)->flags & VF_REFERENCE) return fail(ctx, top, ERR_MISSING_ARGS);
    if (!oxaIsString(args.arg(2)) || !oxaIsString(args.arg(1))) return fail(ctx, top, ERR_ARG_TYPE);
    char name[OXA_NAME_BYTES];
    if (!oxaNameArg(args.arg(2), name)) {
        // Too long to equal any stored name; the archive is still checked first.
        OxaArchive a;
        int32_t s = oxaOpenArchive(args.arg(1), FILEIO_READ, &a);
        // Matches the order in readVariable: an archive without variables reports that first,
        // whatever name was asked for.
        if (!s) s = a.dir.variableCount <= 0 ? OXA_NO_VARIABLES : OXA_NOT_FOUND;
        a.oxaClose();
        return sparse ? finishSparseStatus(ctx, args, top, s) : oxaFinishStatus(ctx, args, top, s);
    }
    return readVariable(ctx, top, args, name, 0, sparse);
}

} // namespace

int32_t intr_oxaread(VmContext& ctx, int32_t top) { return readByName(ctx, top, false); }
int32_t intr_oxareadsparse(VmContext& ctx, int32_t top) { return readByName(ctx, top, true); }

int32_t intr_oxareadbyindex(VmContext& ctx, int32_t top) {
    OxaArgs args;
    if (int32_t e = oxaTakeArgs(ctx, top, 2, &args)) return fail(ctx, top, e);
    if (args.arg(2)->flags & VF_REFERENCE) return fail(ctx, top, ERR_MISSING_ARGS);
    int64_t index;
    // A request for 2.9 reads variable 2, and NaN becomes 0, which is no variable's number.
    if (!oxaIndexArg(args.arg(2), &index) || !oxaIsString(args.arg(1))) return fail(ctx, top, ERR_ARG_TYPE);
    return readVariable(ctx, top, args, nullptr, index);
}
