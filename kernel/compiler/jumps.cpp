// Labels and the jumps to them: a defined label fills a slot at once, an unknown one leaves a
// pending jump that the label's definition fills. Not the block jumps (blocks.cpp).
#include "compiler/jumps.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "compiler/blocks.h"
#include "compiler/codebuf.h"
#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "compiler/exprtrans.h"
#include "compiler/stmttrans.h"
#include "compiler/symdeclare.h"
#include "compiler/transemit.h"
#include "compiler/transscan.h"
#include "core/opcodes.h"
#include "core/symbols.h"

namespace {

// Resolves jumps to named labels through two session tables, labels and pending jumps. A jump
// emits its code word and an open slot; jumpToLabel fills the slot when the label has a position,
// or else records the slot under the label's index. transLabel later sets the position and fills
// the recorded slots. An entry whose position is CODE_POS_NONE is known from jumps alone, and
// since a label can be defined just once, its pending slots are filled in a single pass. Names
// compare without regard to case.
int32_t findLabel(const CompileSession* cp, const char* name) {
    for (int32_t i = 0; i < cp->labelCount; ++i)
        if (strncasecmp(cp->labels[i].name, name, COMP_NAME_LEN) == 0) return i;
    return -1;
}

// Asked before a jump statement emits anything. Such a statement adds at most one label and one
// jump, so one free entry in each table is enough.
bool tablesFull(CompileSession* cp) {
    if (cp->labelCount < COMP_LABEL_MAX && cp->jumpCount < COMP_JUMP_MAX) return false;
    cp->fatal = COMP_FATAL_MEMORY;
    return true;
}

// A jump to a label in another thread body, or out of or into the one it stands in: the task
// would go on with the main flow's code, or the main flow with a task's. Reported at the jump.
bool crossesThreadBody(CompileSession* cp, const CompThreadBody& from, const CompThreadBody& to,
                       const char* statement, const char* label, int32_t fileId, int32_t line) {
    if (from.number == to.number) return false;
    // Number 0 stands for code outside a thread body. A jump from body 1 to body 2 or to the main
    // flow reads as leaving the first, and one from the main flow into body 2 as entering the
    // second.
    const std::string what = std::string(": ") + statement + " " + label +
                             (from.number ? std::string(" leaves ") + from.name : std::string(" enters ") + to.name) +
                             " block";
    compFailUnquoted(cp, ERR_THREADING_ERROR, what.c_str(), fileId, line);
    return true;
}

// The slot of a jump to the label: filled now when the label is defined, else pending. statement
// names a jump that must stay in its thread body (null for gosub, whose return comes back).
int32_t jumpToLabel(CompileSession* cp, uint8_t** code, const char* name, const char* statement, int32_t fileId,
                    int32_t line) {
    const CompThreadBody here = blockThreadBody(cp);
    int32_t i = findLabel(cp, name);
    // Tested before the slot is emitted. For a label still without a position the body is unknown,
    // so transLabel makes this test when the definition comes.
    if (statement && i >= 0 && cp->labels[i].pos != CODE_POS_NONE &&
        crossesThreadBody(cp, here, cp->labels[i].body, statement, name, fileId, line))
        return TRANS_ERROR;
    int64_t slot;
    if (codeEmitOpenSlot(cp, code, &slot)) return TRANS_STOP;
    if (i >= 0 && cp->labels[i].pos != CODE_POS_NONE) {
        codeFillSlot(slot, cp->labels[i].pos);
        return TRANS_OK;
    }
    if (i < 0) {
        if (cp->labelCount >= COMP_LABEL_MAX) {
            cp->fatal = COMP_FATAL_MEMORY;
            return TRANS_ERROR;
        }
        // The first jump to an unknown label creates its entry and later ones share it: two jumps
        // to `done` written before `done:` make one label entry and two pending jumps.
        i = cp->labelCount++;
        snprintf(cp->labels[i].name, sizeof cp->labels[i].name, "%s", name);
        cp->labels[i].pos = CODE_POS_NONE;
    }
    if (cp->jumpCount >= COMP_JUMP_MAX) {
        cp->fatal = COMP_FATAL_MEMORY;
        return TRANS_ERROR;
    }
    // The label is kept as an index, so entries must not change places while jumps are pending.
    // statement is kept as a pointer and must outlive the entry; the callers here pass literals.
    cp->jumps[cp->jumpCount] = {i, slot, here, statement, fileId, line};
    ++cp->jumpCount;
    return TRANS_OK;
}

// The cursor moves only on success. name needs room for COMP_NAME_LEN + 1 characters.
int32_t readLabelName(CompileSession* cp, const char** cursor, char* name, int32_t fileId, int32_t line) {
    const char* p = skipSpaces(*cursor);
    const char* w = p;
    if (!transReadIdentifier(cp, &p, name, COMP_NAME_LEN, fileId, line)) {
        if (!transIsIdentStart(*w)) compFail(cp, ERR_SYNTAX, w, fileId, line);
        return 0;
    }
    *cursor = p;
    return 1;
}

} // namespace

int32_t transLabel(CompileSession* cp, const char** cursor, uint8_t** code, const char* name, int32_t inProc,
                   int32_t fileId, int32_t line) {
    (void)cursor;
    (void)inProc;
    if (cp->labelCount >= COMP_LABEL_MAX) {
        cp->fatal = COMP_FATAL_MEMORY;
        return 0;
    }
    int32_t i = findLabel(cp, name);
    // An entry left by an earlier jump has no position yet and passes; one with a position is a
    // second definition.
    if (i >= 0 && cp->labels[i].pos != CODE_POS_NONE) return compFail(cp, ERR_REDEFINITION, name, fileId, line);
    // Taken before the file mark is emitted, so a jump lands on the mark and runs it as the
    // straight path does.
    int64_t here = codeAddr(*code);
    if (i < 0) {
        i = cp->labelCount++;
        snprintf(cp->labels[i].name, sizeof cp->labels[i].name, "%s", name);
    }
    cp->labels[i].pos = here;
    cp->labels[i].body = blockThreadBody(cp);
    for (int32_t j = 0; j < cp->jumpCount; ++j) {
        const CompPendingJump& jump = cp->jumps[j];
        if (jump.label != i) continue;
        // A crossing is reported with the place of the jump, not of the label. The report does not
        // end the loop: the slot is filled and the remaining jumps are still visited.
        if (jump.statement)
            crossesThreadBody(cp, jump.body, cp->labels[i].body, jump.statement, cp->labels[i].name, jump.fileId,
                              jump.line);
        codeFillSlot(jump.slot, here);
    }
    if (cp->linesOn && codeEmitFileMark(cp, fileId, line, code)) return 0;
    return 1;
}

// The code for arguments in parentheses is written ahead of the jump word, so it runs before
// control moves. The slot must follow the jump word directly.
int32_t transGotoGosub(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode, int32_t inProc,
                       int32_t fileId, int32_t line) {
    if (tablesFull(cp)) return TRANS_ERROR;
    char name[COMP_NAME_LEN + 1];
    if (!readLabelName(cp, cursor, name, fileId, line)) return TRANS_ERROR;
    const char* p = skipSpaces(*cursor);
    if (*p == '(') {
        cp->assignState = 2;
        int32_t r = exprTranslate(cp, &p, code, EXPR_ARGUMENTS, inProc, fileId, line);
        if (r != 1) return r;
        p = skipSpaces(p);
    }
    if (*p) return compFail(cp, ERR_SYNTAX, p, fileId, line);
    *cursor = p;
    if (codeEmitWord(cp, code, opcode)) return TRANS_STOP;
    return jumpToLabel(cp, code, name, opcode == OPC_GOTO ? "GOTO" : nullptr, fileId, line);
}

// Reads the label first but emits its slot last: index operand, the expressions with the opcode,
// then the slot. In `loopnextindex lab, i, n`, lab is the target, i the index variable and n the
// first expression.
int32_t transLoopNextIndex(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode,
                           int32_t inProc, int32_t fileId, int32_t line) {
    if (tablesFull(cp)) return TRANS_ERROR;
    char label[COMP_NAME_LEN + 1];
    if (!readLabelName(cp, cursor, label, fileId, line)) return TRANS_ERROR;
    const char* p = skipBlanksCommas(*cursor);
    char name[COMP_NAME_LEN + 1];
    const char* w = p;
    if (!transReadIdentifier(cp, &p, name, COMP_NAME_LEN, fileId, line)) {
        if (!transIsIdentStart(*w)) ++cp->errorCount;
        return TRANS_ERROR;
    }
    auto indexType = [](int32_t t) { return t == VT_SCALAR || t == VT_ARRAY || t == VT_MAT; };
    int32_t kind = 0;
    int64_t ref = -1;
    int32_t type = 0;
    // A local hides a global of the same name. Outside a procedure the local table is not
    // consulted.
    int32_t local = inProc ? compLocalLookup(cp, name, LOCAL_NO_COUNT, &type, nullptr, fileId, line) : -1;
    if (local > 0) {
        if (!indexType(type)) return compFail(cp, ERR_TYPE_MISMATCH, name, fileId, line);
        kind = OPC_LARRAY;
        ref = local;
    } else {
        // A name that is no global leaves ref negative and kind 0, and both go to codeEmitOperand
        // as they are.
        ref = compSymbolDeclare(cp, name, SYM_FIND, 0, nullptr, 0, inProc, fileId, line);
        if (ref >= 0) {
            if (!indexType(compSymbolValue(cp, ref)->kind)) return compFail(cp, ERR_TYPE_MISMATCH, name, fileId, line);
            kind = OPC_ARRAY;
        }
    }
    if (codeEmitOperand(cp, code, p, name, 1, ref, kind, fileId, line)) return TRANS_STOP;
    p = skipBlanksCommas(p);
    // At least one expression has to follow the index variable.
    if (!*p) return compFail(cp, ERR_MISSING_ARGUMENT, nullptr, fileId, line);
    int32_t r = transExprStatement(cp, &p, code, opcode, fileId, line);
    if (r != TRANS_OK) return r;
    *cursor = p;
    return jumpToLabel(cp, code, label, "LOOPNEXTINDEX", fileId, line);
}
