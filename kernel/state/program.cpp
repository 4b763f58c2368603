// What the executors read of a compiled program beyond its code words.
// Not the compiler, which fills it.
#include "state/program.h"

int32_t progTextLineAt(const CompiledProgram* cp, const uint32_t* pc) {
    if (!cp || !cp->textLines || !cp->code || !pc) return 0;
    // pc may lie in another buffer (a procedure's body): compared as addresses.
    const uintptr_t base = reinterpret_cast<uintptr_t>(cp->code), p = reinterpret_cast<uintptr_t>(pc);
    if (p <= base || p > base + uintptr_t(cp->codeLength)) return 0;
    const int64_t at = int64_t((p - base) / sizeof(uint32_t));
    // The last statement that starts before at.
    int64_t lo = 0, hi = cp->textLinePairs;
    while (lo < hi) {
        const int64_t mid = (lo + hi) / 2;
        if (cp->textLines[2 * mid] < at) lo = mid + 1;
        else hi = mid;
    }
    return lo == 0 ? 0 : cp->textLines[2 * (lo - 1) + 1];
}
