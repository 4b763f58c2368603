// Entry of the dataframe built-ins and the column-name operator in the dispatch table, and the
// metainfo lookup that sysstate uses.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "core/sysstate.h"
#include "files/datasethandlers.h"
#include "files/dbconnections.h"
#include "files/dfhandlers.h"
#include "files/dfrecords.h"
#include "files/dfservices.h"
#include "files/asciiload.h"
#include "files/fsyshandlers.h"
#include "files/h5data.h"
#include "files/matfile.h"
#include "files/streamhandlers.h"
#include "files/structfile.h"

namespace {

// Adapts a built-in that takes the parts of the call state one by one to the single signature of
// the dispatch table. The built-in is a template argument, so each one gets an adapter function of
// its own, and its int32_t result goes back unchanged.
template <int32_t (*H)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t)>
int32_t plain(VmContext& ctx, int32_t top) {
    return H(ctx.ws, ctx.state, ctx.stack, ctx.freed, ctx.frame, top);
}

int32_t dfColumnRecordRefs(Workspace* ws, uint32_t id) {
    // An unknown id gives -1, which keeps a missing record apart from a registered one whose count
    // is 0.
    const ColumnMetadata* r = dfFindColumnMeta(ws, id);
    return r ? r->refCount : -1;
}

} // namespace

void filesRegisterHandlers() {
    // sysstate receives its lookups as function pointers. dfFindMetainfo fits as it stands, while
    // the record count goes through dfColumnRecordRefs, which turns a null record into -1.
    sysStateRegister({.findMetainfo = dfFindMetainfo, .columnRecordRefs = dfColumnRecordRefs});
    // Every handler has the same type once wrapped, so the compiler cannot notice an opcode paired
    // with the wrong built-in; check both names when a line is added or moved. The column-name
    // operator has the parameter list of the built-ins and shares their adapter.
    vmRegisterHandler(OPC_DFCOLUMNNAME, plain<op_dfcolumnname>);
    vmRegisterHandler(OPC_ASMATRIX, plain<intr_asmatrix>);
    vmRegisterHandler(OPC_HASMETADATA, plain<intr_hasmetadata>);
    vmRegisterHandler(OPC_GETCOLNAMES, plain<intr_getcolnames>);
    vmRegisterHandler(OPC_GETCOLTYPES_PRIV, plain<intr___getcoltypes>);
    vmRegisterHandler(OPC_GETCOLLABELS, plain<intr_getcollabels>);
    vmRegisterHandler(OPC_GETCOLLABELVALUES, plain<intr_getcollabelvalues>);
    vmRegisterHandler(OPC_GETCOLDATEFORMATS, plain<intr_getcoldateformats>);
    vmRegisterHandler(OPC_ASDF, plain<intr_asdf>);
    vmRegisterHandler(OPC_SETCOLNAMES, plain<intr_setcolnames>);
    vmRegisterHandler(OPC_DFNAME, plain<intr_dfname>);
    vmRegisterHandler(OPC_SETCOLTYPES, plain<intr_setcoltypes>);
    vmRegisterHandler(OPC_DFTYPE, plain<intr_dftype>);
    vmRegisterHandler(OPC_SETCOLLABELS, plain<intr_setcollabels>);
    vmRegisterHandler(OPC_SETCOLDATEFORMATS, plain<intr_setcoldateformats>);
    vmRegisterHandler(OPC_ASDATE, plain<intr_asdate>);
    vmRegisterHandler(OPC_SETCOLMETADATA, plain<intr_setcolmetadata>);
    vmRegisterHandler(OPC_COPYMETADATA, plain<intr_copymetadata>);
    vmRegisterHandler(OPC_NORMALIZECOLLABELS, plain<intr_normalizecollabels>);
    vmRegisterHandler(OPC_ISUNIQUE, plain<intr_isunique>);
    vmRegisterHandler(OPC_ISROWUNIQUE, plain<intr_isrowunique>);
    vmRegisterHandler(OPC_ISROWDUPLICATE, plain<intr_isrowduplicate>);
    vmRegisterHandler(OPC_OUTERJOIN, plain<intr_outerjoin>);
    vmRegisterHandler(OPC_DFAPPEND, plain<intr_dfappend>);
    // From here on each group enters its own opcodes, so a new built-in of such a group belongs in
    // that group's function.
    matFileRegisterHandlers();
    asciiLoadRegisterHandlers();
    structFileRegisterHandlers();
    fsysRegisterHandlers();
    streamRegisterHandlers();
    dbRegisterHandlers();
    datasetRegisterHandlers();
    h5RegisterHandlers();
}
