// Entry of the data-set statements and built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "files/datasets/datasethandlers.h"

// Ties each data-set opcode to the function that runs it, handed over without the vmPlainHandler
// adapter because handlers such as intr_readr already take the context and stack top. intr_readr,
// intr_writer and intr_seekr name their own opcode again to datasetBeginCall, so a changed pairing
// here must be changed there too.
void filesDatasetsRegisterHandlers() {
    vmRegisterHandler(OPC_OPENF, stmt_open);
    vmRegisterHandler(OPC_CREATF, stmt_create);
    vmRegisterHandler(OPC_CLOSEA, stmt_closeallHandler);
    vmRegisterHandler(OPC_CLOSEF, intr_close);
    vmRegisterHandler(OPC_COLSF, intr_colsf);
    vmRegisterHandler(OPC_ROWSF, intr_rowsf);
    vmRegisterHandler(OPC_TYPEF, intr_typef);
    vmRegisterHandler(OPC_ISCPLXF, intr_iscplxf);
    vmRegisterHandler(OPC_VARTYPEF, intr_vartypef);
    vmRegisterHandler(OPC_GETNAMEF, intr_getnamef);
    vmRegisterHandler(OPC_GTNAM, intr_getname);
    vmRegisterHandler(OPC_READR, intr_readr);
    vmRegisterHandler(OPC_WRITER, intr_writer);
    vmRegisterHandler(OPC_SEEKR, intr_seekr);
}
