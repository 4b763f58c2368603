// The code buffer of a compiled program: growth, the emitters and the operand records.
// Not the translators that decide what to emit, nor the executors that read it.
#include "compiler/codebuf.h"

#include <cstdlib>
#include <cstring>

#include "state/program.h"
#include "core/calls.h"
#include "core/codewords.h"
#include "compiler/compsession.h"
#include "compiler/threadstmt.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/symbols.h"

namespace {

uint8_t* base(const CompileSession* cp) { return reinterpret_cast<uint8_t*>(cp->code); }

// CODE_POS_NONE and 0 stand for entries that hold no address, so they must pass through unshifted
// or they would turn into false positions.
void rebase(int64_t* addr, int64_t delta) {
    if (*addr != CODE_POS_NONE && *addr != 0) *addr += delta;
}

// Makes room when a write of n bytes at p would reach the limit.
bool ensure(CompileSession* cp, uint8_t** p, int64_t n) {
    // At exactly the limit this test fails, but codeBufReserve accepts that case and hands p back
    // unmoved.
    if (*p + n < cp->codeLimit) return true;
    uint8_t* q = codeBufReserve(cp, *p, n);
    if (!q) {
        *p = nullptr;
        return false;
    }
    *p = q;
    return true;
}

} // namespace

int32_t codeBufCreate(CompileSession* cp) {
    // The aligners skip bytes without writing them, so the zeros in those gaps come from this fill
    // and from the memset after each growth.
    void* b = calloc(1, size_t(CODE_BUF_STEP));
    if (!b) return 1;
    cp->code = static_cast<uint32_t*>(b);
    cp->codeSize = CODE_BUF_STEP;
    cp->codeLimit = base(cp) + cp->codeSize - CODE_BUF_SLACK;
    return 0;
}

// Growth may move the buffer, so a raw pointer into it goes stale across an emitter call. The
// addresses kept in the session are shifted here and the caller's position comes back as the
// result. When realloc fails, cp->code still holds the old buffer.
uint8_t* codeBufReserve(CompileSession* cp, uint8_t* p, int64_t n) {
    if (p + n <= cp->codeLimit) return p;
    int64_t shortfall = int64_t(p + n - cp->codeLimit);
    // Rounds up to whole steps and always adds at least one: a shortfall of 10 bytes gives one
    // step, a shortfall of exactly one step gives two.
    int64_t grow = (shortfall / CODE_BUF_STEP) * CODE_BUF_STEP + CODE_BUF_STEP;
    uint8_t* old = base(cp);
    // Address and offset are taken as numbers before realloc, because the old pointer may not be
    // used once the block has moved.
    const intptr_t oldAddr = reinterpret_cast<intptr_t>(old);
    const int64_t pOffset = int64_t(p - old);
    int64_t newSize = cp->codeSize + grow;
    void* b = realloc(old, size_t(newSize));
    if (!b) {
        writeOutputText("Failed to allocate more memory for program\n");
        cp->fatal = COMP_FATAL_MEMORY;
        return nullptr;
    }
    uint8_t* nb = static_cast<uint8_t*>(b);
    std::memset(nb + cp->codeSize, 0, size_t(grow));
    int64_t delta = int64_t(reinterpret_cast<intptr_t>(nb) - oldAddr);
    p = nb + pOffset;
    // Only the tables hold absolute addresses. Jump slots inside the code count from their own
    // position, so they stay right wherever the buffer lands.
    if (delta != 0) {
        rebase(&cp->lastLineMark, delta);
        rebase(&cp->currentBlock, delta);
        // Blocks below the floor belong to the outer program's buffer.
        for (int32_t i = cp->blockFloor; i < cp->blockDepth && i < COMP_BLOCK_MAX; ++i) rebase(&cp->blocks[i].pos, delta);
        for (int32_t i = 0; i < cp->labelCount && i < COMP_LABEL_MAX; ++i) rebase(&cp->labels[i].pos, delta);
        for (int32_t i = 0; i < cp->jumpCount && i < COMP_JUMP_MAX; ++i) rebase(&cp->jumps[i].slot, delta);
    }
    cp->code = reinterpret_cast<uint32_t*>(nb);
    cp->codeSize = newSize;
    cp->codeLimit = nb + newSize - CODE_BUF_SLACK;
    return p;
}

uint8_t* codeAlign8(const CompileSession* cp, uint8_t* p) {
    return p + codePad8(int64_t(p - base(cp)));
}

uint8_t* codeAlign4(const CompileSession* cp, uint8_t* p) {
    return p + codePad4(int64_t(p - base(cp)));
}

int32_t codeEmitWord(CompileSession* cp, uint8_t** p, int32_t value) {
    if (!ensure(cp, p, 4)) return 1;
    std::memcpy(*p, &value, 4);
    *p += 4;
    return 0;
}

int32_t codeEmitByte(CompileSession* cp, uint8_t** p, uint8_t value) {
    if (!ensure(cp, p, 1)) return 1;
    **p = value;
    *p += 1;
    return 0;
}

// Aligns before asking for room, so the padding is covered too: from offset 12 the value goes to
// 16 and the position ends at 24.
int32_t codeEmitQword(CompileSession* cp, uint8_t** p, int64_t value) {
    *p = codeAlign8(cp, *p);
    if (!ensure(cp, p, CODE_QWORD_BYTES)) return 1;
    std::memcpy(*p, &value, CODE_QWORD_BYTES);
    *p += CODE_QWORD_BYTES;
    return 0;
}

int32_t codeEmitDouble(CompileSession* cp, uint8_t** p, double value) {
    int64_t bits;
    std::memcpy(&bits, &value, 8);
    return codeEmitQword(cp, p, bits);
}

int32_t codeEmitOperand(CompileSession* cp, uint8_t** p, const char* textAtEnd, const char* name,
                        int32_t target, int64_t ref, int32_t kind, int32_t fileId, int32_t line) {
    if (kind == OPC_SCALAR) kind = OPC_MAT;
    int32_t word = kind;
    if (textAtEnd && *textAtEnd == '[') word += int32_t(OP_INDEXED);
    if (target & 1) word += int32_t(OP_TARGET);
    // Kind, padding and reference take at most 19 bytes. Reserving them together keeps the buffer
    // in place, so the base pointer taken next stays valid until the logging call.
    if (!ensure(cp, p, 24)) return 1;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(cp->code);
    const int64_t kindPos = *p - base;
    // The reference is the aligned location word that the executor's pushes read right after the kind.
    if (codeEmitWord(cp, p, word) || codeEmitQword(cp, p, ref)) return 1;
    // Both positions are passed as offsets from the buffer's base, which a later move does not
    // change. Only ERR_NOMEM counts as a failure here.
    if (cp->threadforRecording &&
        threadforLogReference(cp, name, ref, word, fileId, line, kindPos, *p - base - 8) == ERR_NOMEM) {
        *p = nullptr;
        return 1;
    }
    return 0;
}

int32_t codeEmitConstIndex(CompileSession* cp, uint8_t** p, const char* name, int64_t ref,
                           int32_t kind, int32_t index0, int32_t fileId, int32_t line) {
    if (kind == OPC_SCALAR) kind = OPC_MAT;
    if (!ensure(cp, p, 32)) return 1;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(cp->code);
    // The kind is the second word of this record, hence 4 bytes past its start.
    const int64_t kindPos = *p - base + 4;
    if (codeEmitWord(cp, p, int32_t(OPC_CONSTINDEXELEM)) || codeEmitWord(cp, p, kind) ||
        codeEmitWord(cp, p, index0) || codeEmitQword(cp, p, ref))
        return 1;
    if (cp->threadforRecording &&
        threadforLogReference(cp, name, ref, kind, fileId, line, kindPos, *p - base - 8) == ERR_NOMEM) {
        *p = nullptr;
        return 1;
    }
    return 0;
}

int32_t codeEmitString(CompileSession* cp, uint8_t** p, const char* text, int64_t len) {
    // Opcode, padding, two counts, terminator and final alignment need at most 31 bytes beyond the
    // text, so the unchecked copy below fits.
    if (!ensure(cp, p, len + 32)) return 1;
    if (codeEmitWord(cp, p, int32_t(OPC_STRCON_ORVEX))) return 1;
    // First the size in 8-byte units, then in bytes, both with the terminating zero: a text of 8
    // bytes gives 2 and 9.
    if (codeEmitQword(cp, p, (len + 1 + 7) / 8) || codeEmitQword(cp, p, len + 1)) return 1;
    std::memcpy(*p, text, size_t(len));
    (*p)[len] = 0;
    *p += len + 1;
    *p = codeAlign4(cp, *p);
    return 0;
}

int32_t codeEmitMarker(CompileSession* cp, uint8_t** p, int32_t builtinOpcode) {
    if (!ensure(cp, p, 24)) return 1;
    if (codeEmitWord(cp, p, int32_t(OPC_MARKER))) return 1;
    *p = codeAlign8(cp, *p);
    // The two words fill one aligned 8-byte unit after the opcode.
    if (codeEmitWord(cp, p, builtinOpcode) || codeEmitWord(cp, p, 2147483647)) return 1;
    return 0;
}

int32_t exprYieldsOperand(int32_t op) {
    switch (op) {
    case OPC_CSRLIN: case OPC_CSRCOL: case OPC_CALLUDF: case OPC_DATE: case OPC_TIME:
    case OPC_HSEC: case OPC_LPOS: case OPC_DETL: case OPC_INKEY: case OPC_CALLPROC:
    case OPC_CLEFT: case OPC_CONS: case OPC_WINGETACTIVE: case OPC_INKEYW: case OPC_ITERVAL:
    case OPC_TIMEUTC: case OPC_KEYAV: case OPC_VARARGS:
        return 1;
    default:
        return 0;
    }
}

// The new body is copied over the old block, so the check for an active run has to come before the
// first change. On either error the cell keeps its old block and sizes.
int32_t codeInstallBody(Workspace* ws, SymbolValue* v, const void* body, int64_t length, int32_t activeErr) {
    // Rounds up to 8-byte units: 17 bytes take 3, and the unused tail is zeroed before the copy.
    const uint64_t words = uint64_t(length + 7) / 8;
    void* block = v->cell.data;
    if (block && vmProcedureActive(ws, v)) return activeErr;
    if (!block || v->cell.size != words) {
        void* grown = realloc(block, size_t(words * 8));
        if (!grown) return ERR_NOMEM;
        block = grown;
    }
    std::memset(block, 0, size_t(words * 8));
    std::memcpy(block, body, size_t(length));
    v->cell.data = block;
    v->cell.size = words;
    // rows holds the exact length in bytes, while size counts 8-byte units.
    v->cell.rows = length;
    v->cell.cols = 0;
    return 0;
}
