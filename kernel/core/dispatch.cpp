// The opcode dispatch table and the registration of every subsystem's handlers.
#include "core/dispatch.h"

#include <mutex>

#include "values/valuekinds.h"

VmDispatchEntry vmDispatchTable[VM_OPCODE_LIMIT];
VmDispatchEntry vmRegisteredTable[VM_OPCODE_LIMIT];

bool vmRegisterHandler(uint32_t opcode, VmHandler handler) {
    if (opcode >= VM_OPCODE_LIMIT || vmDispatchTable[opcode].handler) return false;
    vmDispatchTable[opcode].handler = handler;
    return true;
}

bool vmRegisterBinary(uint32_t opcode, VmBinaryOp op) {
    if (opcode >= VM_OPCODE_LIMIT || vmDispatchTable[opcode].binary) return false;
    vmDispatchTable[opcode].binary = op;
    return true;
}

bool vmReplaceHandler(uint32_t opcode, VmHandler handler) {
    if (opcode >= VM_OPCODE_LIMIT) return false;
    vmDispatchTable[opcode].handler = handler;
    return true;
}

void vmInitDispatch() {
    static std::once_flag once;
    std::call_once(once, [] {
        valInitKinds();
        coreRegisterHandlers(); // each subsystem adds its own line here
        relationalRegisterHandlers();
        outputRegisterHandlers();
        sparseRegisterHandlers();
        numericRegisterHandlers();
        engineRegisterHandlers();
        operatorsRegisterHandlers();
        indexingRegisterHandlers();
        compilerRegisterHandlers();
        stringsRegisterHandlers();
        datesRegisterHandlers();
        parserRegisterHandlers();
        filesRegisterHandlers();
        matrixRegisterHandlers();
        matselRegisterHandlers();
        snifferRegisterHandlers();
        linsolveRegisterHandlers();
        extdataRegisterHandlers();
        ndarrayRegisterHandlers();
        linalgRegisterHandlers();
        bandqpRegisterHandlers();
        matsortRegisterHandlers();
        matsearchRegisterHandlers();
        archiveRegisterHandlers();
        matreduceRegisterHandlers();
        fftRegisterHandlers();
        eigRegisterHandlers();
        mathdistRegisterHandlers();
        mathfnRegisterHandlers();
        cdfnRegisterHandlers();
        randomRegisterHandlers();
        lapeigRegisterHandlers();
        cdfn2RegisterHandlers();
        for (uint32_t op = 0; op < VM_OPCODE_LIMIT; ++op) vmRegisteredTable[op] = vmDispatchTable[op];
    });
}
