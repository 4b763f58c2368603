// The guarded scalar assignment: a plain assignment whose value combines variables, constants and
// loop counters with + - * / gets the word that computes it over doubles in front of its code.
#include "compiler/scalarfuse.h"

#include <algorithm>
#include <cstring>

#include "compiler/blocks.h"
#include "compiler/codebuf.h"
#include "compiler/compsession.h"
#include "compiler/threadstmt.h"
#include "core/codewords.h"
#include "core/opcodes.h"
#include "core/scalarstmt.h"

namespace {

// One word of the value's postfix code: an operand, or an operator (mode) when operand is none.
struct Token {
    uint32_t operand; // ScalarOperand, or SS_OPERANDS for an operator
    uint32_t mode;
    uint32_t arg;
    int64_t value;
    int64_t at = -1;  // a variable's reference: its offset in the code buffer
};

// Reads the statement's words from start to end: the target into target, the value's words into
// tokens; false when a word is not one the program handles or the value is not one well-formed
// expression.
bool readStatement(const uint8_t* base, int64_t start, int64_t end, ScalarStep* target, int64_t* targetAt,
                   Token* tokens, uint32_t* count) {
    int64_t at = start;
    auto word = [&](uint32_t* w) {
        if (at + 4 > end) return false;
        std::memcpy(w, base + at, 4);
        at += 4;
        return true;
    };
    int64_t lastQword = -1;
    auto qword = [&](int64_t* q) {
        at += codePad8(at);
        lastQword = at;
        if (at + 8 > end) return false;
        std::memcpy(q, base + at, 8);
        at += 8;
        return true;
    };
    uint32_t w;
    if (!word(&w)) return false;
    if (w != OPC_MAT + OP_TARGET && w != OPC_LMAT + OP_TARGET) return false;
    *target = {w == OPC_MAT + OP_TARGET ? uint32_t(SS_GLOBAL) : uint32_t(SS_LOCAL), 0, 0};
    if (!qword(&target->operand)) return false;
    *targetAt = lastQword;
    uint32_t n = 0;
    int32_t depth = 0;
    for (;;) {
        if (!word(&w)) return false;
        if (w == OPC_ASSIGN) break;
        if (n == SCALARSTMT_MAX_STEPS) return false;
        Token& t = tokens[n++];
        t = {SS_OPERANDS, SS_PUSH, 0, 0};
        bool ok = true;
        switch (w) {
        case OPC_MAT: t.operand = SS_GLOBAL; ok = qword(&t.value); t.at = lastQword; break;
        case OPC_LMAT: t.operand = SS_LOCAL; ok = qword(&t.value); t.at = lastQword; break;
        case OPC_SCAL: t.operand = SS_REAL; ok = qword(&t.value); break;
        case OPC_INTSCAL: t.operand = SS_INT; ok = word(&t.arg); break;
        case OPC_ITERVAL: t.operand = SS_COUNTER; ok = word(&t.arg); break;
        case OPC_PLUS: t.mode = SS_ADD; break;
        case OPC_MINUS: t.mode = SS_SUB; break;
        case OPC_MULT: case OPC_DOTMULT: t.mode = SS_MUL; break;
        case OPC_DIV: case OPC_DOTDIV: t.mode = SS_DIV; break;
        default: return false;
        }
        if (!ok) return false;
        depth += t.operand == SS_OPERANDS ? -1 : 1;
        if (depth < 1 || depth > int32_t(SCALARSTMT_DEPTH)) return false;
    }
    if (at != end || depth != 1) return false;
    *count = n;
    return true;
}

// Turns `x + e` and `x * e`, x one operand and e more than one, into `e + x` and `e * x`: the
// operand then combines with e's value in one step instead of waiting on the stack. Both
// operators are commutative over doubles, NaN included.
void operandLast(Token* tokens, uint32_t count) {
    uint32_t starts[SCALARSTMT_MAX_STEPS]; // where each value on the stack begins
    uint32_t depth = 0;
    for (uint32_t k = 0; k < count; ++k) {
        const Token& t = tokens[k];
        if (t.operand != SS_OPERANDS) {
            starts[depth++] = k;
            continue;
        }
        const uint32_t left = starts[depth - 2], right = starts[depth - 1];
        if ((t.mode == SS_ADD || t.mode == SS_MUL) && right - left == 1 && k - right > 1)
            std::rotate(tokens + left, tokens + right, tokens + k);
        starts[--depth - 1] = left;
    }
}

// The steps of the postfix tokens: an operand right before an operator combines with the value
// under it in one step. refAt[j]: the reference of step j's variable, or -1.
uint32_t stepsOf(const Token* tokens, uint32_t count, ScalarStep* steps, int64_t* refAt) {
    uint32_t n = 0;
    int32_t depth = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const Token& t = tokens[i];
        refAt[n] = t.at;
        ScalarStep& st = steps[n++];
        if (t.operand == SS_OPERANDS) {
            st = {SS_STACK_ADD + (t.mode - SS_ADD), 0, 0};
            --depth;
            continue;
        }
        uint32_t mode = SS_PUSH;
        if (depth >= 1 && i + 1 < count && tokens[i + 1].operand == SS_OPERANDS) {
            mode = tokens[++i].mode;
        } else {
            ++depth;
        }
        st = {scalarStepKind(mode, t.operand), t.arg, t.value};
    }
    return n;
}

} // namespace

int32_t scalarFuseAssignment(CompileSession* cp, uint8_t** code, int64_t start) {
    // Only what runs many times: statements of loops and procedures. Inside a thread loop the
    // recorded positions move with the code and the steps follow its temporaries; its body runs
    // once per iteration, as a loop's does.
    if (!*code || !(cp->inProc || blockInsideLoop(cp) || blockInsideThreadfor(cp))) return 0;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(cp->code);
    const int64_t end = *code - base;
    ScalarStep steps[SCALARSTMT_MAX_STEPS + 1];
    Token tokens[SCALARSTMT_MAX_STEPS];
    uint32_t count = 0;
    int64_t refAt[SCALARSTMT_MAX_STEPS + 1]; // step j's variable reference in the general code
    if (start < 0 || start >= end || !readStatement(base, start, end, &steps[0], &refAt[0], tokens, &count))
        return 0;
    operandLast(tokens, count);
    const uint32_t n = stepsOf(tokens, count, steps + 1, refAt + 1);

    // The word, its count and head, then the steps; the general code moves by a multiple of 8 so
    // that its 64-bit operands stay aligned.
    const int64_t headAt = start + 8 + codePad8(start + 8);
    const int64_t stepsEnd = headAt + int64_t(sizeof(ScalarStmtHead)) + int64_t(n + 1) * int64_t(sizeof(ScalarStep));
    const int64_t shift = (stepsEnd - start + 7) & ~int64_t(7);
    uint8_t* p = codeBufReserve(cp, *code, shift);
    if (!p) {
        *code = nullptr;
        return 1;
    }
    uint8_t* b = reinterpret_cast<uint8_t*>(cp->code);
    std::memmove(b + start + shift, b + start, size_t(end - start));
    std::memset(b + start, 0, size_t(shift));
    const uint32_t words[2] = {OPC_SCALASSIGN, n};
    std::memcpy(b + start, words, sizeof words);
    const ScalarStmtHead head{start + shift - headAt, end + shift - headAt};
    std::memcpy(b + headAt, &head, sizeof head);
    std::memcpy(b + headAt + int64_t(sizeof head), steps, size_t(n + 1) * sizeof(ScalarStep));
    *code = b + end + shift;
    int64_t stepAt[SCALARSTMT_MAX_STEPS + 1];
    for (uint32_t j = 0; j <= n; ++j) {
        stepAt[j] = headAt + int64_t(sizeof head) + int64_t(j) * int64_t(sizeof(ScalarStep));
        if (refAt[j] >= 0) refAt[j] += shift; // the general code moved
    }
    if (threadforNoteFusion(cp, start, shift, stepAt, refAt, n + 1)) {
        *code = nullptr;
        return 1;
    }
    return 0;
}
