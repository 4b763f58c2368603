// Entry of the date and time handlers in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "dates/dthandlers.h"

// Binds each date and time opcode to its built-in in the dispatch table. The built-in is a
// template argument of vmPlainHandler, so each pairing is fixed at compile time, and no opcode is
// registered twice here.
void datesRegisterHandlers() {
    vmRegisterHandler(OPC_DATE, vmPlainHandler<intr_date>);
    vmRegisterHandler(OPC_TIME, vmPlainHandler<intr_time>);
    vmRegisterHandler(OPC_HSEC, vmPlainHandler<intr_hsec>);
    vmRegisterHandler(OPC_TIMEUTC, vmPlainHandler<intr_timeutc>);
    vmRegisterHandler(OPC_UTCTODV, vmPlainHandler<intr_utctodtv>);
    vmRegisterHandler(OPC_DTVTOUTC, vmPlainHandler<intr_dtvtoutc>);
    vmRegisterHandler(OPC_DTVNORMAL, vmPlainHandler<intr_dtvnormal>);
    vmRegisterHandler(OPC_DTTOPOSIX, vmPlainHandler<intr_dttoposix>);
    vmRegisterHandler(OPC_TIMEDELTADT, vmPlainHandler<intr_timedeltadt>);
    vmRegisterHandler(OPC_TIMEDELTAPOSIX, vmPlainHandler<intr_timedeltaposix>);
    vmRegisterHandler(OPC_SEQADT, vmPlainHandler<intr_seqadt>);
    vmRegisterHandler(OPC_SEQAPOSIX, vmPlainHandler<intr_seqaposix>);
    vmRegisterHandler(OPC_TIMEDIFFDT, vmPlainHandler<intr_timediffdt>);
    vmRegisterHandler(OPC_TIMEDIFFPOSIX, vmPlainHandler<intr_timediffposix>);
    // The string built-ins pass their own opcode constant on to a shared worker, which names it in
    // errors and, for strctoposix, tests it. The pairing here must therefore agree with the
    // constant used in the built-in.
    vmRegisterHandler(OPC_STRCTOPOSIX, vmPlainHandler<intr_strctoposix>);
    vmRegisterHandler(OPC_STRCTODT, vmPlainHandler<intr_strctodt>);
    vmRegisterHandler(OPC_POSIXTOSTRC, vmPlainHandler<intr_posixtostrc>);
    vmRegisterHandler(OPC_DTTOSTRC, vmPlainHandler<intr_dttostrc>);
    vmRegisterHandler(OPC_DTTOSTR, vmPlainHandler<intr_dttostr>);
    vmRegisterHandler(OPC_STRTODT, vmPlainHandler<intr_strtodt>);
    vmRegisterHandler(OPC_STRTODTD, vmPlainHandler<intr_strtodtd>);
}
