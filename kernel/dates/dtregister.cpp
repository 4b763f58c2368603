// Entry of the date and time handlers in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "dates/dthandlers.h"

namespace {

template <int32_t (*H)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t)>
int32_t plain(VmContext& ctx, int32_t top) {
    return H(ctx.ws, ctx.state, ctx.stack, ctx.freed, ctx.frame, top);
}

} // namespace

void datesRegisterHandlers() {
    vmRegisterHandler(OPC_DATE, plain<intr_date>);
    vmRegisterHandler(OPC_TIME, plain<intr_time>);
    vmRegisterHandler(OPC_HSEC, plain<intr_hsec>);
    vmRegisterHandler(OPC_TIMEUTC, plain<intr_timeutc>);
    vmRegisterHandler(OPC_UTCTODV, plain<intr_utctodtv>);
    vmRegisterHandler(OPC_DTVTOUTC, plain<intr_dtvtoutc>);
    vmRegisterHandler(OPC_DTVNORMAL, plain<intr_dtvnormal>);
    vmRegisterHandler(OPC_DTTOPOSIX, plain<intr_dttoposix>);
    vmRegisterHandler(OPC_TIMEDELTADT, plain<intr_timedeltadt>);
    vmRegisterHandler(OPC_TIMEDELTAPOSIX, plain<intr_timedeltaposix>);
    vmRegisterHandler(OPC_SEQADT, plain<intr_seqadt>);
    vmRegisterHandler(OPC_SEQAPOSIX, plain<intr_seqaposix>);
    vmRegisterHandler(OPC_TIMEDIFFDT, plain<intr_timediffdt>);
    vmRegisterHandler(OPC_TIMEDIFFPOSIX, plain<intr_timediffposix>);
    vmRegisterHandler(OPC_STRCTOPOSIX, plain<intr_strctoposix>);
    vmRegisterHandler(OPC_STRCTODT, plain<intr_strctodt>);
    vmRegisterHandler(OPC_POSIXTOSTRC, plain<intr_posixtostrc>);
    vmRegisterHandler(OPC_DTTOSTRC, plain<intr_dttostrc>);
    vmRegisterHandler(OPC_DTTOSTR, plain<intr_dttostr>);
    vmRegisterHandler(OPC_STRTODT, plain<intr_strtodt>);
    vmRegisterHandler(OPC_STRTODTD, plain<intr_strtodtd>);
}
