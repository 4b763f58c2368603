// The opcode dispatch table and the registration of every subsystem's handlers.
#include "core/dispatch.h"

#include <atomic>
#include <mutex>

#include "base/ownerlists.h"
#include "values/valuekinds.h"

VmDispatchEntry vmDispatchTable[VM_OPCODE_LIMIT];
VmDispatchEntry vmRegisteredTable[VM_OPCODE_LIMIT];

namespace {
std::atomic<uint32_t> gRefusedRegistrations{0}; // every refusal, at start or later
uint32_t gRefusedAtStart = 0;                      // those of vmInitDispatch's registrations
}

bool vmRegisterHandler(uint32_t opcode, VmHandler handler) {
    if (opcode >= VM_OPCODE_LIMIT || vmDispatchTable[opcode].handler) {
        ++gRefusedRegistrations;
        return false;
    }
    vmDispatchTable[opcode].handler = handler;
    return true;
}

bool vmRegisterBinary(uint32_t opcode, VmBinaryOp op) {
    if (opcode >= VM_OPCODE_LIMIT || vmDispatchTable[opcode].binary) {
        ++gRefusedRegistrations;
        return false;
    }
    vmDispatchTable[opcode].binary = op;
    return true;
}

bool vmReplaceHandler(uint32_t opcode, VmHandler handler) {
    if (opcode >= VM_OPCODE_LIMIT) return false;
    vmDispatchTable[opcode].handler = handler;
    return true;
}

uint32_t vmRefusedRegistrations() {
    vmInitDispatch();
    return gRefusedAtStart;
}

void vmInitDispatch() {
    static std::once_flag once;
    std::call_once(once, [] {
        valInitKinds();
        coreRegisterHandlers();
        hookRunOwners(HookTable::Dispatch); // the directories above, in the top's order
        gRefusedAtStart = gRefusedRegistrations.load();
        for (uint32_t op = 0; op < VM_OPCODE_LIMIT; ++op) vmRegisteredTable[op] = vmDispatchTable[op];
    });
}
