// Entry of the FFT built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "linalg/fft/ffthandlers.h"

void linalgFftRegisterHandlers() {
    vmRegisterHandler(OPC_FFT, matEntry<intr_fft>);
    vmRegisterHandler(OPC_FFTI, matEntry<intr_ffti>);
    vmRegisterHandler(OPC_FFTN, matEntry<intr_fftn>);
    vmRegisterHandler(OPC_RFFT, matEntry<intr_rfft>);
    vmRegisterHandler(OPC_RFFTI, matEntry<intr_rffti>);
    vmRegisterHandler(OPC_RFFTIP, matEntry<intr_rfftip>);
    vmRegisterHandler(OPC_RFFTN, matEntry<intr_rfftn>);
    vmRegisterHandler(OPC_RFFTNP, matEntry<intr_rfftnp>);
    vmRegisterHandler(OPC_RFFTP, matEntry<intr_rfftp>);
}
