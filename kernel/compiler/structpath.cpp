// Member paths after a structure or structure pointer: a first pass checks every step against
// the definitions, a second writes the index expressions, the operand record and the path words.
// Not the expression translator that hands the paths over.
#include "compiler/structpath.h"

#include <cstring>
#include <new>
#include <vector>

#include "compiler/codebuf.h"
#include "compiler/compsession.h"
#include "compiler/comperror.h"
#include "compiler/exprtrans.h"
#include "compiler/nametables.h"
#include "state/program.h"
#include "values/structdef.h"
#include "core/structtable.h"
#include "compiler/symdeclare.h"
#include "compiler/transscan.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "core/pushops.h"
#include "core/symbols.h"
#include "state/workspace.h"

namespace {

// The values index the rows of PATH_KINDS, so their order and the order of the rows must stay the
// same. The two pointer starts are also what lets a path contain `->`.
enum Start { START_GLOBAL, START_LOCAL, START_GLOBAL_PTR, START_LOCAL_PTR };

// Operand kinds by start: ends at a structure, at a member, then the same with inner brackets.
constexpr int32_t PATH_KINDS[4][4] = {
    {OPC_OSTRUCT, OPC_OSTRUCTELEM, OPC_DRIXOSTRUCT, OPC_DRIXOSTRUCTELEM},
    {OPC_LOSTRUCT, OPC_LOSTRUCTELEM, OPC_LDRIXOSTRUCT, OPC_LDRIXOSTRUCTELEM},
    {OPC_PROSTRUCT, OPC_PROSTRUCTELEM, OPC_PRDRIXOSTRUCT, OPC_PRDRIXOSTRUCTELEM},
    {OPC_LPROSTRUCT, OPC_LPROSTRUCTELEM, OPC_LPRDRIXOSTRUCT, OPC_LPRDRIXOSTRUCTELEM},
};

// The first pass of translatePath collects these and the second turns them into code. open points
// into the statement text, which must stay in place and unchanged until the second pass has
// translated the index there.
struct Step {
    int32_t word;     // member index, or VM_PATH_ELEMENT for [ ]
    const char* open; // the `[` of an element step
};

struct PathCall {
    CompileSession* cp;
    const char* stmt;
    int32_t fileId;
    int32_t line;
};

// Gives the error result back, so a caller can report and leave in one return.
int32_t fail(PathCall& c, int32_t err) {
    compFail(c.cp, err, c.stmt, c.fileId, c.line);
    return SPATH_ERROR;
}

// The `]` matching the `[` at open, counting nested brackets outside double-quoted text; null when none.
const char* matchingBracket(const char* open) {
    // The opening bracket itself raises the depth to 1, so for `[a[1]]` the inner `]` brings it
    // from 2 to 1 and only the last one reaches 0.
    int32_t depth = 0;
    bool quoted = false;
    for (const char* p = open; *p; ++p) {
        if (quoted) {
            // A backslash hides the next character, so `\"` does not end the text. The test of
            // p[1] keeps the scan from stepping over the terminator.
            if (*p == '\\' && p[1]) ++p;
            else if (*p == '"') quoted = false;
            continue;
        }
        if (*p == '"') quoted = true;
        else if (*p == '[') ++depth;
        else if (*p == ']' && --depth == 0) return p;
    }
    return nullptr;
}

// The member name after `.` or `->` at p: its index in def, or an error result.
int32_t memberStep(PathCall& c, const char** cursor, const StructDef* def, Start start, int32_t* member) {
    // Works on a copy: the caller's cursor moves only after the name has been found in def.
    const char* p = *cursor;
    if (!transIsIdentStart(*p)) {
        // What follows the `.` decides between a malformed operator and a missing member.
        const char* q = p[-1] == '.' ? p - 1 : p;
        char token[TRANS_TOKEN_LEN];
        int32_t word = 0;
        // The length test rules out a lone `.`, which is an operator by itself but tells nothing
        // about what follows it.
        bool isOperator = exprReadOperatorToken(c.cp, &q, token, &word, 0, c.fileId, c.line) == 0 &&
                          strlen(token) > 1 && builtinLookup(token) >= 0;
        bool local = start == START_LOCAL || start == START_LOCAL_PTR;
        // The choice turns round with the start: a known operator is a syntax error after a local
        // and an invalid member after a global, anything else the reverse.
        return fail(c, isOperator == local ? ERR_SYNTAX : ERR_INVALID_STRUCTURE_MEMBER);
    }
    const char* s = p;
    while (transIsIdentChar(*p)) ++p;
    // Must precede the copy: name holds 32 characters and the terminator, so a 33rd would overrun
    // it.
    if (p - s > STRUCT_NAME_LEN) return fail(c, ERR_SYMBOL_TOO_LONG);
    char name[STRUCT_NAME_LEN + 1];
    memcpy(name, s, size_t(p - s));
    name[p - s] = 0;
    *member = structMemberFind(def, name);
    if (*member < 0) return fail(c, ERR_INVALID_STRUCTURE_MEMBER);
    *cursor = p;
    return SPATH_OK;
}

// For `s[2].b` the first pass collects an element step and b's index. The second writes the code
// of the index 2, the operand record, the bracket count 1, the step count 2 and then the two step
// words. All steps are checked before the first word is written, and *cursor moves only on
// success.
int32_t translatePath(CompileSession* cp, const char** cursor, uint8_t** code, const char* name, int64_t ref,
                      int32_t defIndex, Start start, int32_t target, int32_t* type, int32_t fileId, int32_t line) {
    PathCall c{cp, cp->stmtStart ? cp->stmtStart : *cursor, fileId, line};
    const StructDefTable& table = cp->ws->structDefs;
    if (defIndex < 0 || defIndex >= table.count) return fail(c, ERR_UNDEFINED_STRUCTURE);
    const bool pointer = start == START_GLOBAL_PTR || start == START_LOCAL_PTR;
    const StructDef* def = &table.defs[defIndex];
    std::vector<Step> steps;
    const char* p = *cursor;
    bool atMember = false; // the path ended at a member that is no structure
    int32_t memberType = VT_OSTRUCT;
    try {
        for (;;) {
            bool arrow = p[0] == '-' && p[1] == '>';
            // After a structure that is no pointer, `->` simply ends the path and stays in the
            // text for the caller.
            if (arrow && !pointer) break;
            if (*p == '.' || arrow) {
                if (arrow) {
                    // An arrow may only be the first step or follow one leading index, as in p->c
                    // and p[1]->c; p.a->c is refused.
                    bool first = steps.empty() || (steps.size() == 1 && steps[0].word == int32_t(VM_PATH_ELEMENT));
                    if (!first) return fail(c, ERR_INVALID_USE_PROBABLY_SHOULD);
                }
                const char* q = p + (arrow ? 2 : 1);
                int32_t member = 0;
                if (int32_t r = memberStep(c, &q, def, start, &member)) return r;
                p = q;
                steps.push_back({member, nullptr});
                const StructMemberDef& m = def->members[member];
                if (m.type == VT_OSTRUCT) {
                    // The index comes from the definition table's own data and is checked before
                    // it selects the definition that the next member name is looked up in.
                    if (m.structIndex < 0 || m.structIndex >= table.count) return fail(c, ERR_UNDEFINED_STRUCTURE);
                    def = &table.defs[m.structIndex];
                    continue;
                }
                atMember = true;
                memberType = m.type;
                break; // a final [ ] after the member is its own index
            }
            if (*p != '[') break;
            // Two indexes in a row, as in s[1][2], have no member between them to apply the second
            // to.
            if (!steps.empty() && steps.back().word == int32_t(VM_PATH_ELEMENT)) return fail(c, ERR_SYNTAX);
            const char* close = matchingBracket(p);
            if (!close) return fail(c, ERR_MISSING_RIGHT_INDEX_BRACKET);
            steps.push_back({int32_t(VM_PATH_ELEMENT), p});
            p = close + 1;
        }
        // A closing index belongs to the operand, not to the path: s.inner[3] keeps only the step
        // for inner, and s[2] alone leaves no steps at all. Since p goes back to the `[`, the
        // expression translator meets that index next.
        if (!steps.empty() && steps.back().word == int32_t(VM_PATH_ELEMENT)) {
            p = steps.back().open; // the operand's ordinary index, left for the expression translator
            steps.pop_back();
        }
    } catch (const std::bad_alloc&) {
        cp->fatal = COMP_FATAL_MEMORY;
        return SPATH_FATAL;
    }
    if (type) {
        // Callers that pass type need a matrix or string array, so a path ending at a structure
        // fails here as well, before any code is written.
        if (!atMember || (memberType != VT_MAT && memberType != VT_STRARRAY)) return fail(c, ERR_TYPE_MISMATCH);
        *type = memberType;
    }

    int32_t brackets = 0;
    for (const Step& s : steps) {
        if (s.word != int32_t(VM_PATH_ELEMENT)) continue;
        ++brackets;
        const char* q = s.open;
        // A negative result stands for a fatal failure only. An ordinary error in the index shows
        // just as a higher errorCount, hence the comparison around the call.
        const int32_t errors = cp->errorCount;
        // The index expressions are emitted from left to right and all before the operand record.
        if (exprTranslate(cp, &q, code, EXPR_STRUCT_INDEX, cp->inProc, fileId, line) < 0) return SPATH_FATAL;
        if (cp->errorCount != errors) return SPATH_ERROR;
    }
    // Picks the column: 0 for a structure, 1 for a member, and 2 more when inner brackets exist,
    // so `s[2].b` uses column 3.
    const int32_t kind = PATH_KINDS[start][(atMember ? 1 : 0) + (brackets ? 2 : 0)];
    if (codeEmitOperand(cp, code, p, name, target, ref, kind, fileId, line)) return SPATH_FATAL;
    // This word exists only for the kinds with inner brackets; whatever reads the record has to
    // tell from the kind whether it is there.
    if (brackets && codeEmitWord(cp, code, brackets)) return SPATH_FATAL;
    if (codeEmitWord(cp, code, int32_t(steps.size()))) return SPATH_FATAL;
    for (const Step& s : steps)
        if (codeEmitWord(cp, code, s.word)) return SPATH_FATAL;
    *cursor = p;
    return SPATH_OK;
}

// The low word of a global's cell value holds its definition index, for structures and pointers
// alike. A missing symbol gives -1, which translatePath reports as an undefined structure.
int32_t globalDefIndex(CompileSession* cp, int64_t ref) {
    const SymbolValue* v = compSymbolValue(cp, ref);
    return v ? int32_t(dblLowWord(v->cell.value)) : -1;
}

} // namespace

int32_t structPathGlobal(CompileSession* cp, const char** cursor, uint8_t** code, const char* name, int64_t ref,
                         int32_t target, int32_t* type, int32_t fileId, int32_t line) {
    return translatePath(cp, cursor, code, name, ref, globalDefIndex(cp, ref), START_GLOBAL, target, type, fileId,
                         line);
}

// defIndex comes from the caller, as ref is a local's number here and names no symbol to read it
// from.
int32_t structPathLocal(CompileSession* cp, const char** cursor, uint8_t** code, const char* name, int64_t ref,
                        int32_t defIndex, int32_t target, int32_t* type, int32_t fileId, int32_t line) {
    return translatePath(cp, cursor, code, name, ref, defIndex, START_LOCAL, target, type, fileId, line);
}

int32_t structPathGlobalPtr(CompileSession* cp, const char** cursor, uint8_t** code, const char* name, int64_t ref,
                            int32_t target, int32_t* type, int32_t fileId, int32_t line) {
    return translatePath(cp, cursor, code, name, ref, globalDefIndex(cp, ref), START_GLOBAL_PTR, target, type,
                         fileId, line);
}

int32_t structPathLocalPtr(CompileSession* cp, const char** cursor, uint8_t** code, const char* name, int64_t ref,
                           int32_t defIndex, int32_t target, int32_t* type, int32_t fileId, int32_t line) {
    return translatePath(cp, cursor, code, name, ref, defIndex, START_LOCAL_PTR, target, type, fileId, line);
}
