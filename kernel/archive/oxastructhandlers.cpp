// oxareadstruct and oxagetstructtype: a stored structure read as a structure of a named workspace
// definition, and the name of its stored definition.
#include <cstring>

#include "archive/oxaaccess.h"
#include "archive/oxahandlers.h"
#include "archive/oxastruct.h"
#include "values/structdef.h"
#include "core/structtable.h"
#include "core/structvalue.h"
#include "core/dispatch.h"
#include "base/errortable.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "files/io/fileio.h"
#include "state/workspace.h"

namespace {

// Takes the positive error number, so callers holding a negative result pass -s.
int32_t fail(VmContext& ctx, int32_t top, int32_t err) { return StackWhackError(ctx.ws, ctx.stack, ctx.freed, top, err); }

// The structure entry of that name (this machine's order): 0, a status, or -ERR_TYPE_MISMATCH /
// OXA_UNSUPPORTED (by notStruct) for an entry of another kind.
int32_t findStruct(const ValueCell* file, const char* name, int32_t notStruct, OxaArchive* a, ArchiveEntry* e) {
    int32_t s = oxaOpenArchive(file, FILEIO_READ, a);
    if (!s && a->dir.variableCount <= 0) s = OXA_NO_VARIABLES;
    if (!s) s = oxaReadDirectory(a);
    if (s) return s;
    // A null name stands for one that did not fit its buffer. It ends as OXA_NOT_FOUND, but only
    // after the archive has opened and its directory has been read, so those failures are reported
    // first.
    const int64_t k = name ? oxaFind(a, name) : -1;
    if (k < 0) return OXA_NOT_FOUND;
    if ((s = oxaEntryAt(a, uint64_t(k), e))) return s;
    return e->type == OXA_STRUCT ? 0 : notStruct;
}

} // namespace

// Takes file, entry name and type name in slots 1 to 3 and leaves two results: the structure in
// slot 1 and the status in slot 2, hence top - 1.
int32_t intr_oxareadstruct(VmContext& ctx, int32_t top) {
    OxaArgs args;
    if (int32_t e = oxaTakeArgs(ctx, top, 3, &args)) return fail(ctx, top, e);
    if (args.arg(3)->flags & VF_REFERENCE) return fail(ctx, top, ERR_MISSING_ARGS);
    for (int32_t k = 1; k <= args.args; ++k)
        if (!oxaIsString(args.arg(k))) return fail(ctx, top, ERR_ARG_TYPE);
    Workspace* ws = ctx.ws;
    char type[OXA_NAME_BYTES], name[OXA_NAME_BYTES];
    // A type name that does not fit and one the workspace does not define both give -1, and so the
    // same error, before the archive is opened.
    const int32_t def = oxaNameArg(args.arg(3), type) ? structDefFind(&ws->structDefs, type) : -1;
    if (def < 0) return fail(ctx, top, ERR_UNDEFINED_STRUCTURE);
    ValueCell v{};
    int32_t s;
    {
        OxaArchive a;
        ArchiveEntry e{};
        const bool fits = oxaNameArg(args.arg(2), name);
        s = findStruct(args.arg(1), fits ? name : nullptr, -ERR_TYPE_MISMATCH, &a, &e);
        if (!s) s = oxaReadStructValue(ws, &a, &e, def, &v);
    }
    if (s < 0) return fail(ctx, top, -s);
    // A positive status is no runtime error: v is still zeroed here, so the caller gets an
    // instance built from the requested definition's own members, together with the status.
    if (s) {
        const StructDef& d = ws->structDefs.defs[def];
        if (initialize_strucdesc(ws, &v, &d, d.members) != 0) return fail(ctx, top, ERR_NOMEM);
        v.flags &= ~VF_OWNERSHIP; // the result owns its instance
    }
    // Released only once v is complete, because the failure exits above still hand the arguments
    // to fail, and before slots 1 and 2 are overwritten.
    for (int32_t k = 3; k >= 1; --k) valReleaseAny(ws, args.arg(k));
    *args.arg(1) = v;
    valSetScalar(args.arg(2), double(s));
    return top - 1;
}

int32_t intr_oxagetstructtype(VmContext& ctx, int32_t top) {
    OxaArgs args;
    if (int32_t e = oxaTakeArgs(ctx, top, 2, &args)) return fail(ctx, top, e);
    if (args.arg(2)->flags & VF_REFERENCE) return fail(ctx, top, ERR_MISSING_ARGS);
    if (!oxaIsString(args.arg(2)) || !oxaIsString(args.arg(1))) return fail(ctx, top, ERR_ARG_TYPE);
    char name[OXA_NAME_BYTES], type[36];
    int32_t s;
    {
        OxaArchive a;
        ArchiveEntry e{};
        const bool fits = oxaNameArg(args.arg(2), name);
        // An entry of another kind yields OXA_UNSUPPORTED here, where oxareadstruct passes a
        // negated error number and so raises an error.
        s = findStruct(args.arg(1), fits ? name : nullptr, OXA_UNSUPPORTED, &a, &e);
        if (!s) s = oxaReadStructTypeName(&a, &e, type);
    }
    if (s < 0) return fail(ctx, top, -s);
    if (s) return oxaFinishStatus(ctx, args, top, s);
    ValueCell r{};
    // type is a local buffer, so the result needs its own copy; a return of 0 means that copy
    // failed.
    if (valSetStringDup(&r, type) == 0) return fail(ctx, top, ERR_NOMEM);
    return oxaFinish(ctx, args, top, &r);
}
