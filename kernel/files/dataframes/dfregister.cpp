// Entry of the dataframe built-ins and the column-name operator in the dispatch table, and the
// metainfo lookup that sysstate uses.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "core/sysstate.h"
#include "files/dataframes/dfhandlers.h"
#include "files/dataframes/dfrecords.h"
#include "files/dataframes/dfservices.h"

namespace {

// Gives the reference count of the column record with this id. A missing record yields -1, which
// keeps it apart from a record that exists with a count of 0.
int32_t dfColumnRecordRefs(Workspace* ws, uint32_t id) {
    const ColumnMetadata* r = dfFindColumnMeta(ws, id);
    return r ? r->refCount : -1;
}

} // namespace

// Binds each opcode to the function that runs it, wrapped in vmPlainHandler. A new dataframe
// built-in needs its opcode and a line here, besides its code.
void filesDataframesRegisterHandlers() {
    // sysstate reaches the registry through these two function pointers. The designated
    // initialisers have to follow the order in which the struct declares its members.
    sysStateRegister({.findMetainfo = dfFindMetainfo, .columnRecordRefs = dfColumnRecordRefs});
    vmRegisterHandler(OPC_DFCOLUMNNAME, vmPlainHandler<op_dfcolumnname>);
    vmRegisterHandler(OPC_ASMATRIX, vmPlainHandler<intr_asmatrix>);
    vmRegisterHandler(OPC_HASMETADATA, vmPlainHandler<intr_hasmetadata>);
    vmRegisterHandler(OPC_GETCOLNAMES, vmPlainHandler<intr_getcolnames>);
    vmRegisterHandler(OPC_GETCOLTYPES_PRIV, vmPlainHandler<intr___getcoltypes>);
    vmRegisterHandler(OPC_GETCOLLABELS, vmPlainHandler<intr_getcollabels>);
    vmRegisterHandler(OPC_GETCOLLABELVALUES, vmPlainHandler<intr_getcollabelvalues>);
    vmRegisterHandler(OPC_GETCOLDATEFORMATS, vmPlainHandler<intr_getcoldateformats>);
    vmRegisterHandler(OPC_ASDF, vmPlainHandler<intr_asdf>);
    vmRegisterHandler(OPC_SETCOLNAMES, vmPlainHandler<intr_setcolnames>);
    // dfname and setcolnames keep separate opcodes although both run setNamesCall in
    // dfsetmeta.cpp. The opcode travels with the call, so each must stay bound to its own entry
    // function. The same holds for dftype and setcoltypes, which share setTypesCall.
    vmRegisterHandler(OPC_DFNAME, vmPlainHandler<intr_dfname>);
    vmRegisterHandler(OPC_SETCOLTYPES, vmPlainHandler<intr_setcoltypes>);
    vmRegisterHandler(OPC_DFTYPE, vmPlainHandler<intr_dftype>);
    vmRegisterHandler(OPC_SETCOLLABELS, vmPlainHandler<intr_setcollabels>);
    vmRegisterHandler(OPC_SETCOLDATEFORMATS, vmPlainHandler<intr_setcoldateformats>);
    vmRegisterHandler(OPC_ASDATE, vmPlainHandler<intr_asdate>);
    vmRegisterHandler(OPC_SETCOLMETADATA, vmPlainHandler<intr_setcolmetadata>);
    vmRegisterHandler(OPC_COPYMETADATA, vmPlainHandler<intr_copymetadata>);
    vmRegisterHandler(OPC_NORMALIZECOLLABELS, vmPlainHandler<intr_normalizecollabels>);
    vmRegisterHandler(OPC_ISUNIQUE, vmPlainHandler<intr_isunique>);
    vmRegisterHandler(OPC_ISROWUNIQUE, vmPlainHandler<intr_isrowunique>);
    vmRegisterHandler(OPC_ISROWDUPLICATE, vmPlainHandler<intr_isrowduplicate>);
    vmRegisterHandler(OPC_OUTERJOIN, vmPlainHandler<intr_outerjoin>);
    vmRegisterHandler(OPC_DFAPPEND, vmPlainHandler<intr_dfappend>);
}
