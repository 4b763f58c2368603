// Fusing `x[i]` and the target `y[i]` with a plain index into one word.
#include "compiler/elemfuse.h"

#include <cstring>

#include "compiler/compsession.h"
#include "core/codewords.h"
#include "core/elemwords.h"

void compFuseElementIndex(CompileSession* cp, int64_t refAt, const uint8_t* end) {
    // A thread loop's recorded operands are rewritten later by their positions: left as they are.
    if (refAt < 0 || cp->threadforRecording) return;
    auto* ref = reinterpret_cast<uint8_t*>(cp->code) + refAt;
    if (ref + 4 > end) return;
    uint32_t word;
    std::memcpy(&word, ref, sizeof word);
    const uint32_t fused = elemWordFor(word);
    if (!fused) return;
    const auto* pc = reinterpret_cast<const uint32_t*>(ref) + 1;
    const auto* index = reinterpret_cast<const uint32_t*>(codeQwordAt(pc) + CODE_QWORD_BYTES);
    if (reinterpret_cast<const uint8_t*>(index) + 8 > end) return;
    ElemIndex ix;
    if (!elemIndexAt(index, &ix) || reinterpret_cast<const uint8_t*>(ix.next) != end) return;
    std::memcpy(ref, &fused, sizeof fused);
}
