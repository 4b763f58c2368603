// The expression translator: one expression into postfix code words in a single left-to-right
// pass. Not the statement dispatch, nor the structure-reference translators (structpath.h).
#include "compiler/exprtrans.h"

#include "compiler/autoload.h"
#include "compiler/compsession.h"
#include "compiler/procdef.h"
#include "compiler/structpath.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "compiler/blocks.h"
#include "compiler/codebuf.h"
#include "compiler/comperror.h"
#include "core/constparse.h"
#include "compiler/elemfuse.h"
#include "compiler/nametables.h"
#include "compiler/symdeclare.h"
#include "compiler/transemit.h"
#include "compiler/transscan.h"
#include "compiler/undeftab.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "core/symbols.h"
#include "state/workspace.h"

namespace {

// The lowest level, so the whole value side has been emitted before the assignment word is.
// Argument lists also stop draining at this level.
constexpr int32_t PREC_ASSIGN = 10;
// Below PREC_CLOSE, so a pop down to 25 empties the bracket's contents and stops at the bracket's
// own entry.
constexpr int32_t PREC_BRACKET = 20;   // LPRN and LBRK entries
constexpr int32_t PREC_CLOSE = 25;     // a closing bracket pops down to here
constexpr int32_t PREC_MULT = 80;
// Above PREC_MULT, so `-a*b` negates a before it multiplies.
constexpr int32_t PREC_NEGATE = 83;
// Used for a minus directly after a power operator, as in `a^-b`, where the sign belongs to the
// exponent.
constexpr int32_t PREC_NEGATE_EXPONENT = 87;
// Also serves as the mark of a function entry: surplusArguments and insideBuiltinArguments
// recognise a function below its `(` by this value.
constexpr int32_t PREC_CALL = 90;

// Internal results.
constexpr int32_t RES_OK = 1;
// The error has been reported; the session can go on to further text unless cp->fatal is set.
constexpr int32_t RES_ERROR = 0;
// The translation cannot continue. exprRun sets COMP_FATAL_MEMORY if no cause was recorded before.
constexpr int32_t RES_FATAL = -1;
constexpr int32_t RES_DONE = 2; // the call ended at its closing bracket

// The state of one exprRun. Argument lists are translated by a nested exprRun with its own
// ExprCall, but all of them share the operator and bracket stacks in the session; cp->opFloor and
// brBase mark where this call's part begins.
struct ExprCall {
    CompileSession* cp;
    Workspace* ws;
    const char* p;
    uint8_t** code;
    int32_t mode;
    int32_t inProc;
    int32_t fileId;
    int32_t line;
    int32_t expect;      // 2 at the start, 1 after an operator, 0 after an operand
    // The opcode pushed last, 0 after a plain operand, OPC_RBRK or OPC_RPRN after a closed
    // bracket. It decides what may follow: implied products, an index, a sign or a postfix
    // operator.
    int32_t lastOp;
    // Bracket depth on entry. A token at this depth stands outside the brackets opened by this
    // call.
    int32_t brBase;
    // Number of targets emitted, written behind MASSIGN as its count word.
    int32_t targets;
    bool targetPending;  // the next operand is an assignment target
    bool assigned;       // a multiple assignment has had its `=`: its count word follows only one
    int64_t elemRef = -1; // offset of the last indexed variable word, for the fused one-element word
};

int32_t exprRun(CompileSession* cp, const char** cursor, uint8_t** code, int32_t mode,
                int32_t inProc, int32_t fileId, int32_t line);

// chainOps is one flat block ordered by rule, then bracket depth, then position; each pair of rule
// and depth owns EXPR_CHAIN_MAX slots.
uint16_t* chainList(CompileSession* cp, int32_t rule, int32_t depth) {
    return cp->chainOps + (size_t(rule) * EXPR_CHAIN_DEPTHS + size_t(depth)) * EXPR_CHAIN_MAX;
}

int32_t fail(ExprCall& e, int32_t err, const char* at) {
    compFail(e.cp, err, at, e.fileId, e.line);
    return RES_ERROR;
}

// Marks the session as stopped before reporting, yet returns RES_ERROR, so exprRun leaves by its
// ordinary error path.
int32_t failFatal(ExprCall& e, int32_t err, const char* at) {
    e.cp->fatal = COMP_FATAL_STOP;
    return fail(e, err, at);
}

// Reports an error whose count was already taken by the symbol lookup.
int32_t report(ExprCall& e, int32_t err, const char* at) {
    compError(e.cp, err, at, e.fileId, e.line);
    return RES_ERROR;
}

// Turns the sense round: codeEmitWord gives 0 on success, this gives true.
bool emitWord(ExprCall& e, int32_t v) { return codeEmitWord(e.cp, e.code, v) == 0; }

// Sees nothing below opFloor, so a nested call cannot pop or inspect the operators of the
// expression around it. Null when this call has none of its own.
const OperatorStackEntry* top(const CompileSession* cp) {
    return cp->opDepth > cp->opFloor ? &cp->opStack[cp->opDepth - 1] : nullptr;
}

bool topIs(const CompileSession* cp, int32_t op) {
    const OperatorStackEntry* t = top(cp);
    return t && t->opcode == op;
}

const BracketStackEntry* innerBracket(const CompileSession* cp) {
    return cp->brDepth > 0 ? &cp->brStack[cp->brDepth - 1] : nullptr;
}

// Inside an index, blanks, commas, `:` and `.` are operators; elsewhere they separate items or are
// refused. Only the innermost bracket counts, so in `x[f(a,b)]` the comma separates arguments.
bool insideIndex(const CompileSession* cp) {
    const BracketStackEntry* b = innerBracket(cp);
    return b && b->kind == '[';
}

// True directly inside the bracket that a structure-index call opened itself, not in brackets
// nested deeper.
bool outerStructIndex(const ExprCall& e) {
    return e.mode == EXPR_STRUCT_INDEX && e.cp->brDepth == e.brBase + 1;
}

// Pushes without popping. That suits prefix operators, functions and brackets, which have no left
// operand to complete.
int32_t pushRaw(ExprCall& e, int32_t op, int32_t prec, int32_t extra, const char* at) {
    if (exprPushOperator(e.cp, at, op, prec, extra, e.fileId, e.line)) return RES_ERROR;
    e.lastOp = op;
    return RES_OK;
}

// An operator with precedence p: pop what binds at least as tightly, flush the chains, push.
int32_t pushInfix(ExprCall& e, int32_t op, int32_t prec, int32_t extra, const char* at) {
    // Equal precedence is popped too, which makes operators group to the left: in `a-b-c` the
    // first minus is emitted before the second is pushed.
    if (exprPopOperators(e.cp, prec, e.code, e.fileId, e.line)) return RES_FATAL;
    // Writes out only chains that bind tighter than the new operator. A chain at the same level
    // stays open, because this operator may extend it.
    if (exprEmitChained(e.cp, e.code, 0, prec + 1)) return RES_FATAL;
    return pushRaw(e, op, prec, extra, at);
}

// A variable, pi, a call or `(` directly after `'` or `.'`.
int32_t impliedProduct(ExprCall& e, const char* at) {
    CompileSession* cp = e.cp;
    // The transpose still waits on the stack, so it can be taken back and merged: `x'y` becomes x,
    // y, XPRIMEY instead of a transpose followed by a multiplication.
    if (e.lastOp == OPC_TRANSPOSE && topIs(cp, OPC_TRANSPOSE)) {
        --cp->opDepth;
        const OperatorStackEntry* below = top(cp);
        if (!below || below->precedence != PREC_MULT || below->opcode == OPC_MULT)
            return pushRaw(e, OPC_XPRIMEY, PREC_MULT, 0, at);
        // Another operator of precedence 80 is waiting below and must be applied to x' before the
        // product. The transpose is therefore emitted, and pushInfix then pops that operator. A
        // waiting OPC_MULT needs no such care, since a*(x'y) equals (a*x')y.
        if (!emitWord(e, OPC_TRANSPOSE)) return RES_FATAL;
        return pushInfix(e, OPC_MULT, PREC_MULT, 0, at);
    }
    if (e.lastOp == OPC_DTRANSPOSE && topIs(cp, OPC_DTRANSPOSE)) {
        --cp->opDepth;
        // There is no merged form for `.'`: its word goes out, and an ordinary multiplication
        // follows.
        if (exprEmitChained(cp, e.code, OPC_DTRANSPOSE, PREC_CALL)) return RES_FATAL;
        return pushInfix(e, OPC_MULT, PREC_MULT, 0, at);
    }
    return fail(e, ERR_OPERATOR_MISSING, at);
}

// Where an operand begins: directly after an operand only the implied product is allowed.
int32_t operandPosition(ExprCall& e, const char* at) {
    if (e.expect != 0) return RES_OK;
    return impliedProduct(e, at);
}

// `[`, blanks, a number from 1 on, blanks and `]`: the element index of a CONSTELEM.
bool constIndex(const char* p, int32_t* index, const char** after) {
    if (*p != '[') return false;
    p = skipSpaces(p + 1);
    // A leading 0 is refused, so `[0]` and `[01]` take the general index path.
    if (*p < '1' || *p > '9') return false;
    int64_t v = 0;
    while (std::isdigit((unsigned char)*p)) {
        v = v * 10 + (*p - '0');
        // Tested after each digit, so v stays far inside 64 bits and the result fits in int32_t.
        if (v > 2147483647) return false;
        ++p;
    }
    p = skipSpaces(p);
    // Anything but `]` after the digits, as in `[1.5]`, `[1,2]` or `[1+i]`, leaves the index to
    // the general path.
    if (*p != ']') return false;
    *index = int32_t(v);
    *after = p + 1;
    return true;
}

// Emits a variable as a read or as an assignment target. A structure with a member or index behind
// it goes to the path translators, a constant element index is folded into one operand, and the
// rest is a plain operand word. Each successful path sets expect to 0.
int32_t emitOperand(ExprCall& e, const char* name, int32_t kind, int64_t ref, bool local,
                    int32_t structIndex, const char* start) {
    CompileSession* cp = e.cp;
    int32_t r = operandPosition(e, start);
    if (r != RES_OK) return r;
    bool target = e.targetPending;
    // While roExisting is set, a global matrix, string or string array cannot be a target; locals
    // pass.
    if (target && !local && cp->roExisting &&
        (kind == OPC_MAT || kind == OPC_STRING || kind == OPC_STRARRAY))
        return fail(e, ERR_ILLEGAL_GLOBAL_ASSIGNMENT, name);
    if (kind == OPC_OSTRUCT || kind == OPC_LOSTRUCT || kind == OPC_POSTRUCT || kind == OPC_LPOSTRUCT) {
        bool member = (kind == OPC_OSTRUCT || kind == OPC_LOSTRUCT) ? (*e.p == '.' || *e.p == '[')
                                                                   : ((e.p[0] == '-' && e.p[1] == '>') || *e.p == '[');
        // The path translators read on from e.p and emit the whole path. A structure without a
        // path is one operand plus a second word, which holds the structure index for a local
        // pointer and 0 for the other kinds.
        if (member) {
            int32_t t = target ? 1 : 0, pr;
            if (kind == OPC_OSTRUCT) pr = structPathGlobal(cp, &e.p, e.code, name, ref, t, nullptr, e.fileId, e.line);
            else if (kind == OPC_LOSTRUCT)
                pr = structPathLocal(cp, &e.p, e.code, name, ref, structIndex, t, nullptr, e.fileId, e.line);
            else if (kind == OPC_POSTRUCT)
                pr = structPathGlobalPtr(cp, &e.p, e.code, name, ref, t, nullptr, e.fileId, e.line);
            else pr = structPathLocalPtr(cp, &e.p, e.code, name, ref, structIndex, t, nullptr, e.fileId, e.line);
            if (pr == SPATH_FATAL) return RES_FATAL;
            if (pr != SPATH_OK) return RES_ERROR;
        } else if (codeEmitOperand(cp, e.code, e.p, name, target ? 1 : 0, ref, kind, e.fileId, e.line) ||
                   !emitWord(e, kind == OPC_LPOSTRUCT ? structIndex : 0)) {
            return RES_FATAL;
        }
    } else {
        int32_t index;
        const char* after;
        // Targets are left out: only reads are folded.
        if (!target && e.ws->singleNumericIndex &&
            (kind == OPC_SCALAR || kind == OPC_MAT || kind == OPC_LMAT) && constIndex(e.p, &index, &after)) {
            // The source counts from 1 and the emitted index from 0, so `x[3]` goes out with 2.
            if (codeEmitConstIndex(cp, e.code, name, ref, kind, index - 1, e.fileId, e.line)) return RES_FATAL;
            e.p = after;
            e.expect = 0;
            e.lastOp = OPC_RBRK; // the index is closed: a second `[` is refused
            return RES_OK;
        }
        // Taken before the operand is emitted, so elemRef is the offset of the variable word
        // itself, which compFuseElementIndex may overwrite at the `]`.
        const int64_t at = *e.code - reinterpret_cast<uint8_t*>(cp->code);
        if (codeEmitOperand(cp, e.code, e.p, name, target ? 1 : 0, ref, kind, e.fileId, e.line)) return RES_FATAL;
        if (*e.p == '[') e.elemRef = at;
    }
    // The target is consumed by its first operand, so in `y[i] = ...` the y is a target and the i
    // inside the brackets is read normally.
    if (target) {
        e.targetPending = false;
        ++e.targets;
    }
    e.expect = 0;
    e.lastOp = 0;
    return RES_OK;
}

// The argument list of a call, when `(` follows after blanks, then the call word on the stack.
int32_t callArguments(ExprCall& e, int32_t callOp, const char* at) {
    // When no `(` follows, e.p stays in front of the blanks.
    const char* q = skipSpaces(e.p);
    if (*q == '(') {
        e.p = q;
        // A nested run emits the argument code completely and ends at its own `)`, so nothing of
        // the list remains on the operator stack.
        int32_t r = exprRun(e.cp, &e.p, e.code, EXPR_ARGUMENTS, e.inProc, e.fileId, e.line);
        if (r != RES_OK) return r;
    }
    // The call word waits on the stack until the next pop, behind its arguments. lastOp keeps the
    // call opcode, which lets a transpose follow but makes handleOpenBracket refuse an index on
    // the result.
    int32_t r = pushRaw(e, callOp, PREC_CALL, 0, at);
    if (r != RES_OK) return r;
    e.expect = 0;
    return RES_OK;
}

// Entered after a failed symbol lookup. Either reports the name, or creates a global for it and
// queues it for later resolution. *offset is set only with RES_OK, and the lookup's error count is
// taken back only when the entry could be created.
int32_t resolveUndefined(ExprCall& e, const char* name, const char* start, int64_t* offset) {
    CompileSession* cp = e.cp;
    if (cp->fatal || cp->roCompile) return RES_ERROR; // already reported
    // On the value side of an assignment inside a procedure, an indexed name is not taken for a
    // procedure to be resolved later.
    if (e.inProc && cp->assignState == 2 && *e.p == '[') return report(e, ERR_UNDEFINED, name);
    int32_t mode = e.ws->autoloadState;
    if (mode == 0) return report(e, ERR_UNDEFINED, name);
    char libFile[COMP_PATH_LEN] = "", structName[COMP_NAME_LEN + 1] = "";
    // Read below as 0 for unknown, 1 for a procedure, and 2 or more for the kind of a variable.
    int32_t libType = compLibraryLookup(cp, name, libFile, structName);
    if (libType == 0 && mode == 2) {
        ++cp->autoloadFailures;
        return report(e, ERR_UNDEFINED, name);
    }
    // A target is created only inside brackets or when the library knows it.
    if (cp->assignState == 1 && cp->brDepth == 0 && libType == 0) return report(e, ERR_UNDEFINED, name);
    int64_t off = compSymbolDeclare(cp, name, SYM_FIND_OR_CREATE, 0, nullptr, 0, e.inProc, e.fileId, e.line);
    if (off < 0) return RES_ERROR;
    --cp->errorCount; // the failed lookup's count is taken back
    if (libType >= 2) {
        if (libType == VT_OSTRUCT || libType == VT_POSTRUCT) {
            // The declaration must already be known, because its index is stored in the low word
            // of the new entry's value cell.
            int32_t sidx = procStructDefIndex(cp, structName);
            if (sidx < 0) return fail(e, ERR_UNDEFINED_STRUCTURE, structName);
            SymbolValue* v = compSymbolValue(cp, off);
            v->cell.value = std::bit_cast<double>(uint64_t(uint32_t(sidx)));
        }
        compSymbolSetKind(cp, off, libType);
        undefAddLibrary(cp, name, libFile, e.fileId, e.line);
    } else {
        // A name of unknown type is provisionally a procedure, so the code after it is built as a
        // call. handleName later recognises such an entry by its kind and its null data.
        compSymbolSetKind(cp, off, VT_PROC);
        if (libType == 1) undefAddLibrary(cp, name, libFile, e.fileId, e.line);
        else undefAddUnresolved(cp, name, e.fileId, e.line);
    }
    *offset = off;
    return RES_OK;
}

int32_t handleOperator(ExprCall& e, int32_t bi, int32_t word, const char* start);

// Tries a name in a fixed order: built-in, statement keyword, local when inside a procedure, then
// global. An earlier class hides a later one, so a variable can never be reached under a
// built-in's name.
int32_t handleName(ExprCall& e) {
    CompileSession* cp = e.cp;
    const char* start = e.p;
    char name[COMP_NAME_LEN + 1];
    if (!transReadIdentifier(cp, &e.p, name, COMP_NAME_LEN, e.fileId, e.line)) return RES_ERROR;
    int32_t bi = builtinLookup(name);
    if (bi >= 0) {
        if (e.targetPending && e.mode == EXPR_ASSIGNMENT) return fail(e, ERR_ILLEGAL_USE_RESERVED_WORD, start);
        // Passes word = 1, which exempts operators spelled as names from the check for a left
        // operand in handleOperator.
        return handleOperator(e, bi, 1, start);
    }
    if (stmtKeywordLookup(name) >= 0)
        return fail(e, e.targetPending && e.mode == EXPR_ASSIGNMENT ? ERR_ILLEGAL_USE_RESERVED_WORD : ERR_SYNTAX, start);
    // A name, one blank and `[` is refused rather than read as an index.
    if (e.p[0] == ' ' && e.p[1] == '[') return fail(e, ERR_SYNTAX, start);

    if (e.inProc) {
        int32_t type = 0, sidx = 0;
        // A target is looked up as an assignment, and may create the local only while localStar is
        // set.
        int32_t flags = (e.targetPending ? LOCAL_ASSIGN : 0) | (cp->localStar ? LOCAL_CREATE : 0);
        int32_t n = compLocalLookup(cp, name, flags, &type, &sidx, e.fileId, e.line);
        if (n < 0 && cp->fatal) return RES_FATAL;
        if (n > 0 && cp->fnBody && n > cp->fnArgs) {
            // A local of the procedure around an fn: read from the caller's frame.
            cp->procFlags |= PROCF_USES_GLOBALS;
            // The number is counted anew past the fn's own arguments: with fnArgs 2, local 5 is
            // read as 3.
            return emitOperand(e, name, OPC_FARG, n - cp->fnArgs, true, 0, start);
        }
        if (n > 0) {
            if (type == VT_PROC || type == VT_FUN) {
                if (e.targetPending) return fail(e, ERR_CALL_USING_POINTER_LEFT, start);
                int32_t r = operandPosition(e, start);
                if (r != RES_OK) return r;
                // The pointer's local number goes ahead of the argument code; the call word
                // follows it from the stack.
                if (!emitWord(e, OPC_CALL_LOC) || !emitWord(e, n)) return RES_FATAL;
                return callArguments(e, type == VT_FUN ? OPC_CALLUDF : OPC_CALLPROC, start);
            }
            // Local types other than structures, structure pointers and sparse matrices, strings
            // among them, are emitted as OPC_LMAT.
            int32_t kind = type == VT_OSTRUCT ? OPC_LOSTRUCT
                           : type == VT_POSTRUCT ? OPC_LPOSTRUCT
                           : type == VT_SPARSEMAT ? OPC_LSPARSEMAT
                                                  : OPC_LMAT;
            return emitOperand(e, name, kind, n, true, sidx, start);
        }
    }

    // Outside a procedure an assignment may create its global. Inside one the global must exist
    // already or be resolved by resolveUndefined.
    bool create = !e.inProc && e.targetPending;
    // assignState is 0 outside an assignment, 1 up to its `=` and 2 behind it; the lookup gets 1,
    // 4 or 5 accordingly.
    int32_t useMode = cp->assignState == 0 ? 1 : cp->assignState == 1 ? 4 : 5;
    int64_t off = compSymbolDeclare(cp, name, create ? SYM_FIND_OR_CREATE : SYM_FIND, useMode, nullptr, 0,
                                    e.inProc, e.fileId, e.line);
    if (off < 0) {
        int32_t r = resolveUndefined(e, name, start, &off);
        if (r != RES_OK) return r;
    }
    if (e.inProc) cp->procFlags |= PROCF_USES_GLOBALS;
    SymbolValue* v = compSymbolValue(cp, off);
    int32_t type = v->kind;
    if (type == VT_KEYWORD) return fail(e, ERR_USER_KEYWORD_CANNOT_USED, start);
    if (type == VT_PROC || type == VT_FUN) {
        // A VT_PROC entry without data may be the placeholder made when the name was read earlier.
        // Assigning to it then means the variable was read before it had a value, which is
        // reported in preference to a redefinition.
        if (e.targetPending && e.mode == EXPR_ASSIGNMENT && type == VT_PROC && !v->cell.data &&
            undefReportReadBeforeAssign(cp, name))
            return RES_ERROR;
        if (e.targetPending && e.mode == EXPR_ASSIGNMENT)
            return fail(e, type == VT_FUN ? ERR_ILLEGAL_REDEFINITION_FUNCTION : (e.inProc ? ERR_ILLEGAL_LEFT_HAND_SIDE : ERR_ILLEGAL_REDEFINITION_PROCEDURE), start);
        int32_t r = operandPosition(e, start);
        if (r != RES_OK) return r;
        // The callee goes out before the arguments and the call opcode after them.
        if (!emitWord(e, type) || codeEmitQword(cp, e.code, off)) return RES_FATAL;
        return callArguments(e, type == VT_FUN ? OPC_CALLUDF : OPC_CALLPROC, start);
    }
    int32_t structIndex = int32_t(dblLowWord(v->cell.value));
    return emitOperand(e, name, type, off, false, structIndex, start);
}

// `&name`: the address of a global, a local procedure pointer or a structure.
int32_t handleAddress(ExprCall& e) {
    CompileSession* cp = e.cp;
    const char* start = e.p;
    ++e.p;
    char name[COMP_NAME_LEN + 1];
    if (!transIsIdentStart(*e.p)) return fail(e, ERR_SYNTAX, start);
    if (!transReadIdentifier(cp, &e.p, name, COMP_NAME_LEN, e.fileId, e.line)) return RES_ERROR;
    // Only a whole symbol has an address here: `&x[1]` and `&f(` are refused.
    if (*e.p == '(' || *e.p == '[') return fail(e, ERR_SYNTAX, start);
    int32_t r = operandPosition(e, start);
    if (r != RES_OK) return r;
    if (e.inProc) {
        int32_t type = 0, sidx = 0;
        int32_t n = compLocalLookup(cp, name, LOCAL_NO_COUNT, &type, &sidx, e.fileId, e.line);
        if (n > 0) {
            // A local procedure pointer already holds an address, so its value is simply loaded.
            if (type == VT_PROC || type == VT_FUN) {
                if (codeEmitOperand(cp, e.code, e.p, name, 0, n, OPC_LMAT, e.fileId, e.line)) return RES_FATAL;
            } else if (type == VT_OSTRUCT) {
                if (!emitWord(e, OPC_AMP_LOSTRUCT) || codeEmitQword(cp, e.code, n) || !emitWord(e, 0))
                    return RES_FATAL;
            } else {
                // Other locals are refused, even where a global of the same name exists.
                return fail(e, ERR_INVALID_USE_AMPERSAND, start);
            }
            e.expect = 0;
            e.lastOp = 0;
            return RES_OK;
        }
    }
    int64_t off = compSymbolDeclare(cp, name, SYM_FIND, 0, nullptr, 0, e.inProc, e.fileId, e.line);
    if (off < 0) {
        r = resolveUndefined(e, name, start, &off);
        if (r != RES_OK) return r;
    }
    if (e.inProc) cp->procFlags |= PROCF_USES_GLOBALS;
    SymbolValue* v = compSymbolValue(cp, off);
    if (v->kind == VT_KEYWORD) return fail(e, ERR_USER_KEYWORD_CANNOT_USED, start);
    // A structure gets its own address word; for any other global the address is its symbol
    // offset, emitted as an integer constant.
    if (v->kind == VT_OSTRUCT) {
        if (!emitWord(e, OPC_AMP_OSTRUCT) || codeEmitQword(cp, e.code, off) || !emitWord(e, 0)) return RES_FATAL;
    } else if (!emitWord(e, OPC_INTSCAL) || !emitWord(e, int32_t(off))) {
        return RES_FATAL;
    }
    e.expect = 0;
    e.lastOp = 0;
    return RES_OK;
}

// `*name` where an operand is expected: a dereferenced local structure pointer.
int32_t handleDereference(ExprCall& e) {
    CompileSession* cp = e.cp;
    const char* start = e.p;
    const char* q = e.p + 1;
    if (!transIsIdentStart(*q)) return fail(e, ERR_SYNTAX, start);
    // Only locals carry a pointer type that can be dereferenced, so the form is refused outside a
    // procedure.
    if (!e.inProc) return fail(e, ERR_INVALID_USE, start);
    e.p = q;
    char name[COMP_NAME_LEN + 1];
    if (!transReadIdentifier(cp, &e.p, name, COMP_NAME_LEN, e.fileId, e.line)) return RES_ERROR;
    if (*e.p == '(' || *e.p == '[') return fail(e, ERR_SYNTAX, start);
    int32_t type = 0, sidx = 0;
    int32_t n = compLocalLookup(cp, name, 0, &type, &sidx, e.fileId, e.line);
    if (n > 0) {
        if (type != VT_POSTRUCT) return fail(e, ERR_INVALID_USE, start);
        // `*p` stands for the whole structure; combining it with a member path is refused.
        if ((e.p[0] == '.') || (e.p[0] == '-' && e.p[1] == '>')) return fail(e, ERR_INVALID_USE, start);
        int32_t r = operandPosition(e, start);
        if (r != RES_OK) return r;
        // As a target, the word for storing through the pointer is emitted and the target counted,
        // just as emitOperand does for plain variables.
        if (e.targetPending) {
            if (codeEmitOperand(cp, e.code, e.p, name, 0, n, OPC_SLPOSTRUCT, e.fileId, e.line) ||
                !emitWord(e, sidx))
                return RES_FATAL;
            e.targetPending = false;
            ++e.targets;
        } else if (!emitWord(e, OPC_STAR_LOSTRUCT) || codeEmitQword(cp, e.code, n) || !emitWord(e, sidx)) {
            return RES_FATAL;
        }
        e.expect = 0;
        e.lastOp = 0;
        return RES_OK;
    }
    // A global is taken as its address.
    e.p = start; // `*` and `&` are both one character before the name
    // Stepping back matters: handleAddress skips one character itself before it reads the name.
    return handleAddress(e);
}

int32_t handleString(ExprCall& e) {
    CompileSession* cp = e.cp;
    const char* start = e.p;
    // Strings take no part in implied products, so one directly after a transpose is refused as
    // well.
    if (e.expect == 0) return fail(e, ERR_OPERATOR_MISSING, start);
    const char* p = e.p + 1;
    // The text is never longer than the statement.
    size_t cap = strlen(p) + 1;
    char* text = static_cast<char*>(malloc(cap));
    if (!text) {
        cp->fatal = COMP_FATAL_MEMORY;
        return RES_FATAL;
    }
    size_t n = 0;
    while (*p && *p != '"') {
        if (*p == '\\') text[n++] = char(readEscapeChar(&p));
        else text[n++] = *p++;
    }
    if (*p != '"') {
        free(text);
        return fail(e, ERR_STRING_NOT_CLOSED, start);
    }
    e.p = p + 1;
    // The length is passed explicitly, so a NUL produced by an escape does not end the string.
    int32_t bad = codeEmitString(cp, e.code, text, int64_t(n));
    free(text);
    if (bad) return RES_FATAL;
    // A string that directly follows a comma, blank or colon in the column part of an index is a
    // column name. In `x[1,"b"]` the comma has raised commas to 1 and set lastOp, so the extra
    // word follows the string; in `x["b"]` it does not.
    const BracketStackEntry* b = innerBracket(cp);
    if ((e.lastOp == OPC_COMMAOP || e.lastOp == OPC_SPACE || e.lastOp == OPC_COLONOP) && b &&
        b->kind == '[' && b->commas > 0 && !emitWord(e, OPC_DFCOLUMNNAME))
        return RES_FATAL;
    e.expect = 0;
    e.lastOp = 0;
    return RES_OK;
}

int32_t handleNumber(ExprCall& e) {
    const char* start = e.p;
    if (e.expect == 0) return fail(e, ERR_OPERATOR_MISSING, start); // also directly after a transpose
    // A literal 0 directly in the index of a structure reference is refused at compile time; a
    // computed index passes this test.
    if (outerStructIndex(e) && exprIsZeroLiteral(e.ws, e.p)) return fail(e, ERR_ILLEGAL_INDEXING_DEREFERENCED_STRUCTURE, start);
    int32_t r = exprEmitNumber(e.ws, e.cp, &e.p, e.code);
    if (r < 0) return RES_FATAL;
    if (r == 0) return fail(e, ERR_SYNTAX, start);
    e.expect = 0;
    e.lastOp = 0;
    return RES_OK;
}

// Decides by opcode what a table entry does to the state: constants, loop counters and postfix
// operators leave an operand behind (expect 0), while prefix operators, functions and infix
// operators demand one (expect 1). Those that can be used only in certain places are checked
// before anything is pushed.
int32_t handleOperator(ExprCall& e, int32_t bi, int32_t word, const char* start) {
    CompileSession* cp = e.cp;
    int32_t op = builtinEntryOpcode(bi);
    int32_t prec = builtinEntryPrecedence(bi);
    switch (op) {
    case OPC_PI: {
        int32_t r = operandPosition(e, start);
        if (r != RES_OK) return r;
        // pi is inlined as a scalar constant and never reaches the operator stack.
        if (!emitWord(e, OPC_SCAL) || codeEmitDouble(cp, e.code, COMP_PI)) return RES_FATAL;
        e.expect = 0;
        e.lastOp = 0;
        return RES_OK;
    }
    case OPC_ITERVAL: {
        if (cp->fnBody && !(cp->policy & POLICY_ALLOW_FN_ITER)) return fail(e, ERR_LOOP_COUNTER_CANNOT_USED, start);
        int32_t level = exprReadLoopLevel(cp, &e.p, e.fileId, e.line);
        if (level == 0) return RES_ERROR;
        // The loop level travels in the entry's extra field; exprPopOperators writes it behind the
        // opcode. Since the entry yields a value itself, expect becomes 0.
        int32_t r = pushRaw(e, op, prec, level, start);
        e.expect = 0;
        return r;
    }
    case OPC_VARARGS: {
        if (!e.inProc || !(cp->procFlags & PROCF_DYNARGS)) return fail(e, ERR_ATTEMPT_USE_OUTSIDE_DYNARGS, start);
        int32_t r = pushRaw(e, op, prec, 0, start);
        e.expect = 0;
        return r;
    }
    case OPC_TRANSPOSE:
    case OPC_DTRANSPOSE:
    case OPC_FACT: {
        // A postfix operator needs a finished operand to its left; calls and loop counters count
        // as such although their words are still on the stack.
        if (e.expect != 0 && e.lastOp != OPC_CALLUDF && e.lastOp != OPC_CALLPROC && e.lastOp != OPC_ITERVAL)
            return fail(e, ERR_SYNTAX, start);
        // Popping first applies operators that bind at least as tightly to the operand before the
        // postfix operator takes it.
        int32_t r = pushInfix(e, op, prec, 0, start);
        e.expect = 0;
        return r;
    }
    case OPC_NOT:
    case OPC_DOTNOT: {
        int32_t r = pushRaw(e, op, prec, 0, start); // prefix: nothing before it to pop
        e.expect = 1;
        return r;
    }
    case OPC_ASSIGN:
        // A second `=` would assign the value of the first assignment, leaving it on the stack.
        if (e.mode == EXPR_ASSIGNMENT && cp->assignState != 1) return fail(e, ERR_SYNTAX, start);
        // From here on names are looked up as values, and a further `=` is refused.
        if (cp->assignState == 1) cp->assignState = 2;
        e.targetPending = false;
        if (e.mode == EXPR_MULTI_ASSIGN) {
            if (e.assigned) return fail(e, ERR_SYNTAX, start);
            e.assigned = true;
            // Only the opcode changes; the precedence remains that of `=`, so MASSIGN is emitted
            // last, directly ahead of its count word.
            op = OPC_MASSIGN;
        }
        break;
    case OPC_COLONOP:
    case OPC_DOT: {
        if (!insideIndex(cp)) return fail(e, ERR_OPERATORS_MUST_INSIDE_BRACKETS, start);
        if (outerStructIndex(e)) return fail(e, ERR_ILLEGAL_INDEXING_DEREFERENCED_STRUCTURE, start);
        // Refuses `::` and `:.`, since a range needs a value on both sides.
        if (e.lastOp == OPC_COLONOP) return fail(e, op == OPC_COLONOP ? ERR_SYNTAX : ERR_ILLEGAL_INDEX, start);
        if (op == OPC_COLONOP && *skipSpaces(e.p) == ']') return fail(e, ERR_OPERAND_MISSING, start);
        if (op == OPC_DOT) {
            int32_t r = pushInfix(e, op, prec, 0, start);
            e.expect = 0; // a lone `.` stands for all rows or columns
            return r;
        }
        break;
    }
    default:
        break;
    }
    if (prec == PREC_CALL && op != OPC_NOTUSED) {
        // A built-in function.
        if (e.expect == 0) {
            // `x'` followed by a function is a product as well. It is always a plain
            // multiplication; the merged XPRIMEY form is used for variables, pi, calls and
            // parentheses.
            if (e.lastOp == OPC_TRANSPOSE || e.lastOp == OPC_DTRANSPOSE) {
                int32_t r = pushInfix(e, OPC_MULT, PREC_MULT, 0, start);
                if (r != RES_OK) return r;
            } else if (!exprYieldsOperand(e.lastOp)) {
                return fail(e, ERR_OPERATOR_MISSING, start);
            }
        }
        // The marker has to lie ahead of the argument code, while the function's own word waits on
        // the stack until behind it.
        if (builtinTakesCountMarker(op) && codeEmitMarker(cp, e.code, op)) return RES_FATAL;
        int32_t r = pushRaw(e, op, prec, 0, start);
        e.expect = 1;
        return r;
    }
    // An infix operator.
    if (e.expect != 0 && !word && !exprYieldsOperand(e.lastOp)) return failFatal(e, ERR_OPERAND_MISSING, start);
    int32_t r = pushInfix(e, op, prec, 0, start);
    e.expect = 1;
    return r;
}

// Opens a fresh chain level along with the bracket, so operators inside are collected apart from a
// chain still open outside. chainDepth indexes chainCount and chainOps, so EXPR_CHAIN_DEPTHS must
// cover the deepest nesting allowed here.
int32_t openBracket(ExprCall& e, char kind) {
    CompileSession* cp = e.cp;
    if (cp->brDepth >= EXPR_BRSTACK_MAX) return fail(e, ERR_NESTING_TOO_DEEP, kind == '(' ? "( " : "[ ");
    cp->brStack[cp->brDepth++] = {kind, 0};
    ++cp->chainDepth;
    for (int32_t r = 0; r < EXPR_CHAIN_RULES; ++r) cp->chainCount[r][cp->chainDepth] = 0;
    return RES_OK;
}

// Writes out every open chain of this level before stepping back: the bracket's contents must be
// one value before an outer operator uses it. The caller pops the operators first, since a pop can
// add to a chain.
int32_t closeChains(ExprCall& e) {
    if (exprEmitChained(e.cp, e.code, 0, 0)) return RES_FATAL;
    if (e.cp->chainDepth > 0) --e.cp->chainDepth;
    return RES_OK;
}

int32_t handleOpenParen(ExprCall& e) {
    const char* start = e.p;
    if (e.expect == 0) {
        int32_t r = impliedProduct(e, start); // 63 unless after a transpose
        if (r != RES_OK) return r;
    }
    int32_t r = openBracket(e, '(');
    if (r != RES_OK) return r;
    ++e.p;
    // The entry is a barrier: pops inside the parentheses stop at its precedence of 20.
    r = pushRaw(e, OPC_LPRN, PREC_BRACKET, 0, start);
    e.expect = 1;
    return r;
}

// The name of a built-in whose argument list closes with more arguments than its fixed count
// (the surplus would stay on the stack below its result), else null. before: the last operator
// ahead of `)`.
const char* surplusArguments(const CompileSession* cp, const BracketStackEntry& list, int32_t before) {
    // Runs after the `(` entry has been removed, so a built-in that owns the list is now on top.
    if (cp->opDepth <= cp->opFloor || cp->opStack[cp->opDepth - 1].precedence != PREC_CALL) return nullptr;
    const int32_t op = cp->opStack[cp->opDepth - 1].opcode;
    const int32_t arity = builtinFixedArity(op);
    // `f(a,b)` has one comma and two arguments, `f(a,)` one comma and one argument, and `f()`
    // none.
    const int32_t args = before == OPC_LPRN ? 0 : list.commas + (before == OPC_COMMAOP ? 0 : 1);
    // A negative arity means that no fixed count applies. Too few arguments are not reported here.
    return arity >= 0 && args > arity ? opcodeNameFind(op) : nullptr;
}

int32_t handleCloseParen(ExprCall& e) {
    CompileSession* cp = e.cp;
    const char* start = e.p;
    const int32_t before = e.lastOp;
    // The pointer is still used after brDepth is lowered; the slot keeps its comma count until
    // another bracket is opened.
    const BracketStackEntry* b = innerBracket(cp);
    if (!b) return fail(e, ERR_MISSING_LEFT_PARENTHESIS, start);
    if (b->kind == '[') return fail(e, ERR_FOUND_EXPECTED, start);
    // An operator before `)` has lost its operand; `()` and a trailing comma are empty lists.
    if (e.expect == 1 && e.lastOp != OPC_LPRN && e.lastOp != OPC_COMMAOP && !exprYieldsOperand(e.lastOp))
        return failFatal(e, ERR_OPERAND_MISSING, start);
    --cp->brDepth;
    ++e.p;
    // Stops at the `(` entry, which closeChains requires: operators are popped first, then the
    // chains they joined are written, then the entry is dropped.
    if (exprPopOperators(cp, PREC_CLOSE, e.code, e.fileId, e.line)) return RES_FATAL;
    if (!topIs(cp, OPC_LPRN)) return fail(e, ERR_MISSING_LEFT_PARENTHESIS, start);
    int32_t r = closeChains(e);
    if (r != RES_OK) return r;
    --cp->opDepth;
    if (const char* name = surplusArguments(cp, *b, before)) return fail(e, ERR_PARAM_COUNT, name);
    // True only at the parenthesis this nested run began with, not at parentheses inside an
    // argument.
    if (e.mode == EXPR_ARGUMENTS && cp->brDepth == e.brBase) {
        // The list of this call is closed: its remaining operators go out now.
        while (cp->opDepth > cp->opFloor && cp->opStack[cp->opDepth - 1].precedence != PREC_ASSIGN) {
            if (exprPopOperators(cp, cp->opStack[cp->opDepth - 1].precedence, e.code, e.fileId, e.line))
                return RES_FATAL;
        }
        // Skips the end-of-expression work in exprRun, which this branch has already done for the
        // list.
        return RES_DONE;
    }
    e.expect = 0;
    // Keeps an index from following: `(a+b)[1]` is refused in handleOpenBracket.
    e.lastOp = OPC_RPRN;
    return RES_OK;
}

int32_t handleOpenBracket(ExprCall& e) {
    const char* start = e.p;
    int32_t r = openBracket(e, '[');
    if (r != RES_OK) return r;
    ++e.p;
    // Tests for 1 rather than nonzero: a structure-index run starts at its `[` with expect still 2
    // and has to pass.
    if (e.expect == 1) return failFatal(e, ERR_OPERAND_MISSING, start);
    // Only variables are indexed: not the result of a call, a parenthesis or an operator.
    if (e.lastOp != 0 && e.lastOp != OPC_RBRK) return fail(e, ERR_ILLEGAL_INDEX, start);
    if (*skipSpaces(e.p) == ',') return fail(e, ERR_FOUND_COMMA_EXPECTING_INDEX, start);
    // Marks an index on an index. `x[1][2]` is accepted up to the second `]`, where
    // handleCloseBracket finds this OPC_RBRK entry and refuses it.
    if (e.lastOp == OPC_RBRK) r = pushRaw(e, OPC_RBRK, PREC_BRACKET, 0, start); // a second index
    else r = pushRaw(e, OPC_LBRK, PREC_BRACKET, 0, start);
    e.expect = 1;
    return r;
}

int32_t handleCloseBracket(ExprCall& e) {
    CompileSession* cp = e.cp;
    const char* start = e.p;
    const BracketStackEntry* b = innerBracket(cp);
    if (!b) return fail(e, ERR_MISSING_LEFT_BRACKET, start);
    if (b->kind == '(') return fail(e, ERR_FOUND_EXPECTED_111, start);
    // Must be taken before brDepth is lowered, since the test compares against the depth inside
    // the bracket.
    bool outer = outerStructIndex(e);
    --cp->brDepth;
    ++e.p;
    if (exprPopOperators(cp, PREC_CLOSE, e.code, e.fileId, e.line)) return RES_FATAL;
    if (topIs(cp, OPC_RBRK)) return fail(e, ERR_ILLEGAL_INDEX, start);
    if (!topIs(cp, OPC_LBRK)) return fail(e, ERR_MISSING_RIGHT_INDEX_BRACKET, start);
    int32_t r = closeChains(e);
    if (r != RES_OK) return r;
    --cp->opDepth;
    if (outer) {
        // A structure index ends with its own closing word, and the run ends with it; the path
        // translator goes on from there.
        if (!emitWord(e, OPC_SIRBRK)) return RES_FATAL;
        return RES_DONE;
    }
    if (!emitWord(e, OPC_RBRK)) return RES_FATAL;
    // Can succeed only directly after the `]` word, because the fused form must end exactly at the
    // end of the code. In `x[y[i]]` the inner `]` may fuse y; elemRef is then -1, so the outer `]`
    // leaves x alone.
    compFuseElementIndex(cp, e.elemRef, *e.code);
    e.elemRef = -1;
    e.expect = 0;
    e.lastOp = OPC_RBRK;
    return RES_OK;
}

// Whether the innermost `(` of this call opens the argument list of a built-in function.
bool insideBuiltinArguments(const CompileSession* cp) {
    // Finds the nearest open `(` and looks at the entry directly below it, where a function waits
    // for its arguments.
    for (int32_t i = cp->opDepth - 1; i >= cp->opFloor; --i)
        if (cp->opStack[i].opcode == OPC_LPRN) return i > cp->opFloor && cp->opStack[i - 1].precedence == PREC_CALL;
    return false;
}

// A comma outside an index separates arguments, items or targets.
int32_t handleSeparator(ExprCall& e, bool* endItem) {
    CompileSession* cp = e.cp;
    const char* start = e.p;
    if (e.expect != 0 && !exprYieldsOperand(e.lastOp)) return failFatal(e, ERR_OPERAND_MISSING, start);
    // The comma is not consumed: the caller finds it at the cursor and separates the items itself.
    if (e.mode == EXPR_PRINT_ITEM && cp->brDepth == e.brBase) {
        *endItem = true;
        return RES_OK;
    }
    // The value side of an assignment is one expression: a comma outside a built-in's argument list
    // would leave a second value on the stack (or pop MASSIGN away from its count word).
    if ((e.mode == EXPR_ASSIGNMENT || (e.mode == EXPR_MULTI_ASSIGN && e.assigned)) && !insideBuiltinArguments(cp))
        return fail(e, ERR_SYNTAX, start);
    // Completes the argument just read, down to its `(`, or down to opFloor when no parenthesis is
    // open as in a target list.
    while (cp->opDepth > cp->opFloor && cp->opStack[cp->opDepth - 1].opcode != OPC_LPRN) {
        if (exprPopOperators(cp, cp->opStack[cp->opDepth - 1].precedence, e.code, e.fileId, e.line))
            return RES_FATAL;
    }
    if (exprEmitChained(cp, e.code, 0, 0)) return RES_FATAL;
    // surplusArguments counts by this. A run such as `,,` counts once, because the remaining
    // commas are skipped below.
    if (cp->brDepth > 0 && cp->brStack[cp->brDepth - 1].kind == '(') ++cp->brStack[cp->brDepth - 1].commas;
    e.p = skipBlanksCommas(e.p); // an empty argument is skipped
    // Before the `=`, each comma makes the next operand another target.
    if (e.mode == EXPR_MULTI_ASSIGN && cp->assignState == 1) e.targetPending = true;
    e.expect = 1;
    e.lastOp = OPC_COMMAOP;
    return RES_OK;
}

// A blank inside an index is the SPACE operator unless it stands by a separator.
int32_t handleBlank(ExprCall& e, bool* endItem) {
    CompileSession* cp = e.cp;
    const char* start = e.p;
    const char* next = skipSpaces(e.p);
    if (insideIndex(cp)) {
        // The character in front of the blank decides: in `x[1 2]` it is an operator, while in
        // `x[1, 2]` and `x[1 ,2]` it only stands next to a separator.
        char before = (cp->stmtStart && e.p > cp->stmtStart) ? e.p[-1] : 0;
        bool operatorBlank = !(before == ',' || before == '.' || before == '[') && *next != ',' &&
                             *next != ']' && *next != 0;
        e.p = next;
        if (!operatorBlank) return RES_OK;
        if (outerStructIndex(e)) return fail(e, ERR_ILLEGAL_INDEXING_DEREFERENCED_STRUCTURE, start);
        if (e.expect != 0 && !exprYieldsOperand(e.lastOp)) return failFatal(e, ERR_OPERAND_MISSING, start);
        int32_t r = pushInfix(e, OPC_SPACE, builtinEntryPrecedence(builtinLookup(" ")), 0, start);
        e.expect = 1;
        return r;
    }
    // At the outer level a blank ends a print item; inside parentheses it means nothing and is
    // skipped.
    if (e.mode == EXPR_PRINT_ITEM && cp->brDepth == e.brBase) {
        *endItem = true;
        return RES_OK;
    }
    e.p = next;
    return RES_OK;
}

// The target list of a multiple assignment holds targets only: a number, string, parenthesis or
// operator there would hand an assignment reference to an operator as its operand.
bool targetListToken(const ExprCall& e) {
    const char c = *e.p;
    // `*` passes only where a target may begin, as the start of `*name`, and `==` is a comparison
    // rather than the `=` that closes the list.
    return c == ' ' || c == ',' || c == '{' || c == '}' || c == '[' || (c == '*' && e.expect != 0) ||
           transIsIdentStart(c) || (c == '=' && e.p[1] != '=');
}

// Dispatches on the first character, with the order of tests resolving the ambiguous ones: `.5` is
// taken as a number before `.` can be an operator, and `&` and `*` are prefixes only where an
// operand is expected. What remains is read as an operator token and looked up in the table.
int32_t handleToken(ExprCall& e, bool* endItem) {
    CompileSession* cp = e.cp;
    char c = *e.p;
    // Applies only outside the brackets of a target, so the index in `y[i+1]` may be a full
    // expression.
    if (e.mode == EXPR_MULTI_ASSIGN && cp->assignState == 1 && cp->brDepth == e.brBase && !targetListToken(e))
        return fail(e, ERR_SYNTAX, e.p);
    if (c == ' ') return handleBlank(e, endItem);
    if (c == '(') return handleOpenParen(e);
    if (c == ')') return handleCloseParen(e);
    if (c == '[') return handleOpenBracket(e);
    if (c == ']') return handleCloseBracket(e);
    // Braces around a target list carry no code; the commas and the `=` mark its parts.
    if (c == '}' || (c == '{' && e.mode == EXPR_MULTI_ASSIGN)) {
        ++e.p;
        return RES_OK;
    }
    if (std::isdigit((unsigned char)c) || (c == '.' && std::isdigit((unsigned char)e.p[1])))
        return handleNumber(e);
    if (c == '"') return handleString(e);
    if (transIsIdentStart(c)) return handleName(e);
    if (c == '&' && e.expect != 0) return handleAddress(e);
    // `*~` is excluded because it is an operator of its own.
    if (c == '*' && e.expect != 0 && e.p[1] != '~' && !exprYieldsOperand(e.lastOp)) return handleDereference(e);
    if (c == ',') {
        if (!insideIndex(cp)) return handleSeparator(e, endItem);
        const char* start = e.p;
        if (*skipSpaces(e.p + 1) == ']') return fail(e, ERR_OPERAND_MISSING, start);
        if (e.expect != 0 && !exprYieldsOperand(e.lastOp)) return failFatal(e, ERR_OPERAND_MISSING, start);
        // The count tells handleString whether it is past the row part of the index.
        ++cp->brStack[cp->brDepth - 1].commas;
        ++e.p;
        int32_t op = outerStructIndex(e) ? OPC_SICOMMAOP : OPC_COMMAOP;
        int32_t r = pushInfix(e, op, builtinEntryPrecedence(builtinLookup(",")), 0, start);
        // Replaces OPC_SICOMMAOP, so later checks need to know only one comma opcode.
        e.lastOp = OPC_COMMAOP;
        e.expect = 1;
        return r;
    }
    if (c == ';' && e.mode == EXPR_PRINT_ITEM) {
        *endItem = true;
        return RES_OK;
    }
    const char* start = e.p;
    char token[TRANS_TOKEN_LEN];
    int32_t word = 0;
    if (exprReadOperatorToken(cp, &e.p, token, &word, 1, e.fileId, e.line)) return RES_ERROR;
    if (token[0] == '-' && token[1] == 0 && e.expect != 0) {
        // Looks back over blanks for the last real character. After `)` or `]` the minus is a
        // subtraction; in `3 - -2` the second one follows a `-` and becomes a negation.
        const char* b = exprBackOverBlanks(cp, start > cp->stmtStart ? start - 1 : start);
        char before = (b && b < start) ? *b : 0;
        if (before != ')' && before != ']' && !exprYieldsOperand(e.lastOp) && e.lastOp != OPC_TRANSPOSE &&
            e.lastOp != OPC_DTRANSPOSE) {
            int32_t prec = (e.lastOp == OPC_POWER || e.lastOp == OPC_DOTPOWER) && before != '('
                               ? PREC_NEGATE_EXPONENT
                               : PREC_NEGATE;
            // Pushed without popping, since the operator in front still waits for the negated
            // value as its right operand.
            int32_t r = pushRaw(e, OPC_NEGATE, prec, 0, start);
            e.expect = 1;
            return r;
        }
    }
    int32_t bi = builtinLookup(token);
    if (bi < 0 || token[0] == 0) return fail(e, ERR_SYNTAX, start);
    return handleOperator(e, bi, word, start);
}

// Translates one expression, or one argument list or structure index when nested. It raises
// opFloor to hide the caller's operators, feeds tokens to handleToken, then drains its own
// operators. opFloor is restored on every outcome. After an error the stacks may keep entries,
// which exprResetStatement clears.
int32_t exprRun(CompileSession* cp, const char** cursor, uint8_t** code, int32_t mode,
                int32_t inProc, int32_t fileId, int32_t line) {
    ExprCall e{};
    e.cp = cp;
    e.ws = cp->ws;
    e.p = *cursor;
    e.code = code;
    e.mode = mode;
    e.inProc = inProc;
    e.fileId = fileId;
    e.line = line;
    e.expect = 2;
    e.brBase = cp->brDepth;
    // Only an assignment that has not yet passed its `=` starts with a target; its value side and
    // nested calls do not.
    e.targetPending = (mode == EXPR_ASSIGNMENT || mode == EXPR_MULTI_ASSIGN) && cp->assignState == 1;
    int32_t savedFloor = cp->opFloor;
    cp->opFloor = cp->opDepth;
    ++cp->exprDepth;
    int32_t r = RES_OK;
    bool endItem = false;
    while (*e.p && !endItem) {
        r = handleToken(e, &endItem);
        if (r != RES_OK) break;
    }
    if (r == RES_OK && e.expect == 1 && !exprYieldsOperand(e.lastOp) && mode != EXPR_PRINT_ITEM) {
        // An operator with nothing after it would leave the executor short of a value.
        r = fail(e, ERR_OPERAND_MISSING, nullptr);
    }
    if (r == RES_OK) {
        // The end of the expression.
        while (cp->opDepth > cp->opFloor) {
            // Copied because the pop below lowers opDepth; popping at the entry's own precedence
            // emits at least that entry.
            const OperatorStackEntry t = cp->opStack[cp->opDepth - 1];
            if (t.opcode == OPC_LPRN || t.opcode == OPC_LBRK || t.opcode == OPC_RBRK) {
                --cp->opDepth; // an unclosed bracket, reported below
                continue;
            }
            if (exprPopOperators(cp, t.precedence, code, fileId, line)) {
                r = RES_FATAL;
                break;
            }
        }
        if (r == RES_OK && exprEmitChained(cp, code, 0, 0)) r = RES_FATAL;
        // The count stands directly behind MASSIGN, the last operator drained: `{a,b} = f(x)` ends
        // in MASSIGN, 2.
        if (r == RES_OK && mode == EXPR_MULTI_ASSIGN && codeEmitWord(cp, code, e.targets)) r = RES_FATAL;
        if (r == RES_OK) {
            // Every bracket still open is reported, innermost first, and the depth then returns to
            // its value on entry.
            for (int32_t i = cp->brDepth - 1; i >= e.brBase; --i) {
                compFail(cp, cp->brStack[i].kind == '(' ? ERR_UNCLOSED : ERR_UNCLOSED_114, nullptr, fileId, line);
                r = RES_ERROR;
            }
            cp->brDepth = e.brBase;
        }
    } else if (r == RES_DONE) {
        r = RES_OK;
    }
    cp->opFloor = savedFloor;
    *cursor = e.p;
    if (r == RES_FATAL) {
        // A failing emitter need not record a cause; lack of memory is assumed when none is set.
        if (!cp->fatal) cp->fatal = COMP_FATAL_MEMORY;
        return RES_FATAL;
    }
    --cp->exprDepth;
    return r;
}

} // namespace

// Returns 1 after a reported overflow. Bracket entries are bounded by the slots of the array
// alone, while other operators also have to keep within EXPR_OPSTACK_MAX, not counting the
// brackets open among them.
int32_t exprPushOperator(CompileSession* cp, const char* text, int32_t opcode, int32_t precedence,
                         int32_t extra, int32_t fileId, int32_t line) {
    bool bracket = opcode == OPC_LPRN || opcode == OPC_LBRK || opcode == OPC_RBRK;
    if (cp->opDepth >= EXPR_OPSTACK_SLOTS || (!bracket && cp->opDepth - cp->brDepth >= EXPR_OPSTACK_MAX)) {
        compFail(cp, ERR_COMPILER_STACK_OVERFLOW_TOO, text, fileId, line);
        return 1;
    }
    cp->opStack[cp->opDepth++] = {uint16_t(opcode), uint16_t(precedence), extra};
    return 0;
}

namespace {

// Keeps the operators of the lowest operator-stack depth: the root of a value and the operators
// of its left spine (each word as exprEmitChained placed it, the last operator word emitted).
void noteOuterOperator(CompileSession* cp, uint16_t opcode) {
    // A lower depth means that the operators kept so far were inside a larger expression, so the
    // list starts again. In `a*b+c*d` the first `*` and the `+` are popped to depth 0 and kept;
    // the second `*` leaves the `+` waiting at depth 1 and is ignored.
    if (cp->opDepth < cp->outerOpDepth) {
        cp->outerOpDepth = cp->opDepth;
        cp->outerOpCount = 0;
    }
    if (cp->opDepth != cp->outerOpDepth || cp->outerOpCount > EXPR_OUTER_OPS_MAX) return;
    // The count goes one past the maximum as a mark of overflow, and the test above then drops
    // whatever follows at this depth.
    if (cp->outerOpCount == EXPR_OUTER_OPS_MAX) {
        ++cp->outerOpCount; // full: no chain is read from this level
        return;
    }
    cp->outerOps[cp->outerOpCount] = opcode;
    cp->outerOpAt[cp->outerOpCount++] = cp->operatorAt[1];
}

} // namespace

// Emits waiting operators from the top while they bind at least as tightly as minPrec and belong
// to the current run. Each goes through exprEmitChained, which may hold it in a chain instead of
// writing it.
int32_t exprPopOperators(CompileSession* cp, int32_t minPrec, uint8_t** code, int32_t fileId,
                         int32_t line) {
    while (cp->opDepth > cp->opFloor && cp->opStack[cp->opDepth - 1].precedence >= minPrec) {
        OperatorStackEntry t = cp->opStack[--cp->opDepth];
        if (exprEmitChained(cp, code, t.opcode, t.precedence)) return 1;
        if (t.opcode != OPC_ASSIGN) noteOuterOperator(cp, t.opcode);
        // The mark follows the call word, and is written only when line tracking is on and the
        // file is known.
        if ((t.opcode == OPC_CALLPROC || t.opcode == OPC_CALLUDF) && cp->linesOn && fileId &&
            codeEmitFileMark(cp, fileId, line, code))
            return 1;
        if (t.opcode == OPC_ITERVAL && codeEmitWord(cp, code, t.extra)) return 1;
    }
    return 0;
}

// Emits an operator, or holds it when an enabled rule can join a run of them into one word with a
// count. With a rule that has `+` as a member, `a+b+c` holds two operators and later writes the
// chained opcode and 3, for three operands. Opcode 0 emits nothing itself and only flushes chains
// of at least the given precedence.
int32_t exprEmitChained(CompileSession* cp, uint8_t** code, int32_t opcode, int32_t precedence) {
    const Workspace* ws = cp->ws;
    int32_t depth = cp->chainDepth;
    if (cp->chainOps && ws) {
        for (int32_t r = 0; r < EXPR_CHAIN_RULES; ++r) {
            const ChainedOpRule& rule = ws->chainedOps[r];
            if (!rule.enabled) continue;
            // Leaves the loop rather than skipping the rule, so the table must be ordered by
            // falling precedence.
            if (rule.precedence < precedence) break;
            bool member = false;
            for (int32_t m = 0; m < rule.memberCount && m < 4; ++m)
                if (opcode != 0 && rule.members[m] == opcode) member = true;
            int32_t& count = cp->chainCount[r][depth];
            uint16_t* list = chainList(cp, r, depth);
            if (member) {
                // Held, not written. Chains of the rules before this one have already been flushed
                // by the loop, so their operands are complete.
                list[count++] = uint16_t(opcode);
                if (count == EXPR_CHAIN_MAX) {
                    // The list combines exactly the operands written so far: write it out now.
                    if (codeEmitWord(cp, code, rule.chainedOpcode) || codeEmitWord(cp, code, count + 1)) return 1;
                    // With several possible members the word alone does not say which operators
                    // were joined, so they are listed in order.
                    if (rule.memberCount > 1)
                        for (int32_t i = 0; i < count; ++i)
                            if (codeEmitWord(cp, code, list[i])) return 1;
                    // The result just produced becomes the first operand of the next run, so the
                    // rule of one operand more than operators still holds.
                    count = 0;
                }
                return 0;
            }
            // The operator is no member of this rule, so the chain ends here and is written before
            // the operator that will use its result.
            if (count > 0) {
                if (codeEmitWord(cp, code, rule.chainedOpcode) || codeEmitWord(cp, code, count + 1)) return 1;
                if (rule.memberCount > 1)
                    for (int32_t i = 0; i < count; ++i)
                        if (codeEmitWord(cp, code, list[i])) return 1;
                count = 0;
            }
        }
    }
    if (opcode != 0) {
        // Keeps the offsets of the two operator words written last; words written for a chain are
        // not recorded.
        cp->operatorAt[0] = cp->operatorAt[1];
        cp->operatorAt[1] = *code ? *code - reinterpret_cast<const uint8_t*>(cp->code) : -1;
        if (codeEmitWord(cp, code, opcode)) return 1;
    }
    return 0;
}

// Clears what an earlier statement, above all a failed one, may have left on the stacks.
void exprResetStatement(CompileSession* cp) {
    cp->opDepth = 0;
    cp->opFloor = 0;
    cp->brDepth = 0;
    cp->chainDepth = 0;
    // Depth 0 is enough: openBracket clears the counts of each deeper level when it enters it.
    for (int32_t r = 0; r < EXPR_CHAIN_RULES; ++r) cp->chainCount[r][0] = 0;
    cp->assignState = 0;
    cp->exprDepth = 0;
    cp->operatorAt[0] = cp->operatorAt[1] = -1;
    // Higher than any real depth, so the first operator popped starts the list in
    // noteOuterOperator.
    cp->outerOpDepth = EXPR_OPSTACK_SLOTS;
    cp->outerOpCount = 0;
}

void exprFreeState(CompileSession* cp) {
    free(cp->chainOps);
    // Null lets exprTranslate allocate the block again on its next use.
    cp->chainOps = nullptr;
}

// Entry point for callers: 1 on success, 0 after errors, -1 when the translation has to stop. The
// chain storage is allocated on first use and kept in the session until exprFreeState.
int32_t exprTranslate(CompileSession* cp, const char** cursor, uint8_t** code, int32_t mode,
                      int32_t inProc, int32_t fileId, int32_t line) {
    if (!cp->chainOps) {
        size_t n = size_t(EXPR_CHAIN_RULES) * EXPR_CHAIN_DEPTHS * EXPR_CHAIN_MAX;
        cp->chainOps = static_cast<uint16_t*>(calloc(n, sizeof(uint16_t)));
        if (!cp->chainOps) {
            cp->fatal = COMP_FATAL_MEMORY;
            return -1;
        }
    }
    // handleBlank and the sign test look back from the cursor as far as stmtStart. If the caller
    // has set none, this expression serves as the statement, and the pointer is cleared afterwards
    // so that it does not outlive the text.
    bool ownStart = cp->stmtStart == nullptr;
    if (ownStart) cp->stmtStart = *cursor;
    int32_t r = exprRun(cp, cursor, code, mode, inProc, fileId, line);
    if (ownStart) cp->stmtStart = nullptr;
    if (r < 0) return -1;
    if (r == 0) return 0;
    // errorCount is the session's, so a correct expression also gives 0 while earlier errors
    // stand.
    return cp->errorCount == 0 ? 1 : 0;
}
