// Evaluating text: eval compiles into a short-lived handle, keeps only its code and runs it on the
// caller's state and value stack; expression handles run as ordinary programs into a list.
// Not the compiler nor the executor.
#include "engine/evaltext.h"
#include "core/opcodes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include <pthread.h>

#include "compiler/compdriver.h"
#include "compiler/compsession.h"
#include "state/program.h"
#include "state/callframe.h"
#include "base/errortable.h"
#include "core/executor.h"
#include "values/freedblocks.h"
#include "core/messages.h"
#include "core/stackwhack.h"
#include "core/symbols.h"
#include "values/valuecell.h"
#include "core/argmarker.h"
#include "engine/engineerror.h"
#include "state/enginelog.h"
#include "state/execstate.h"
#include "base/globallocks.h"
#include "engine/handles.h"
#include "state/interrupts.h"
#include "engine/orvexhost.h"
#include "engine/proccall.h"
#include "engine/proghandle.h"
#include "engine/progrun.h"
#include "state/threadslots.h"
#include "state/workspace.h"

namespace {

constexpr uint32_t SCOPE_FLAG_BITS = 0x3fffff00u; // bits 8-29 of a procedure's value flags

// Reads an integer argument of eval: 0, or 71 for a value that is no number.
int32_t intArgument(const ValueCell* c, int32_t* out) { return valGetInt(c, out) == 0 ? 0 : ERR_TYPE_MISMATCH; }

int32_t fillExpression(ProgramHandle* ph, const void* arg, int32_t readOnly, int32_t noGlobalAssign) {
    int32_t rc = engExpressionCompile(ph, static_cast<const char*>(arg), readOnly, noGlobalAssign);
    return rc == 0 ? 0 : ORVEX_GetError();
}

} // namespace

int32_t evalProgramCreate(ProgramHandle* ph, WorkspaceHandle* wh, CompileSessionPtr* session) {
    auto* body = new (std::nothrow) ProgramBody{};
    auto* cp = static_cast<CompiledProgram*>(calloc(1, sizeof(CompiledProgram)));
    Workspace* ws = wh->body->ws;
    if (body && cp) {
        cp->ws = ws;
        session->reset(compSessionCreate(cp, ws, COMP_SESSION_EVAL));
    }
    // The memory symbols of a full compile are defined by the compiler's set-up, which an eval
    // compile does not run in this build.
    if (!*session) {
        if (cp) compFreeProgram(cp);
        free(cp);
        delete body;
        delete ph;
        engSetError(ERR_NOMEM);
        return ERR_NOMEM;
    }
    engLockInit(&ph->lock);
    ph->magic = PROG_HANDLE_MAGIC;
    ph->body = body;
    body->compiled = cp;
    body->workspaceHandle = wh;
    return 0;
}

int32_t evalProgramDestroy(ProgramHandle* ph) {
    engLockExclusive(&ph->lock);
    if (ph->magic != PROG_HANDLE_MAGIC) {
        engLockRelease(&ph->lock);
        engRecordBadHandle(ERR_PROGRAM_INACTIVE_CORRUPT);
        return ERR_PROGRAM_INACTIVE_CORRUPT;
    }
    if (CompiledProgram* cp = ph->body ? ph->body->compiled : nullptr) {
        cp->code = nullptr; // the caller's now
        compFreeProgram(cp);
        free(cp);
    }
    delete ph->body;
    ph->body = nullptr;
    ph->magic = PROG_HANDLE_FREED;
    engLockRelease(&ph->lock);
    engLockDestroy(&ph->lock);
    delete ph;
    return 0;
}

int32_t evalInheritScope(CompileSession* cs, const ExecState* st) {
    if (st->callDepth <= 0 || !st->frame || !st->procHeader) return 0;
    Workspace* ws = cs->ws;
    if (!ws || !ws->values || st->frame->symbol <= 0) return 0;
    const auto* sv = reinterpret_cast<const SymbolValue*>(reinterpret_cast<const char*>(ws->values) +
                                                          st->frame->symbol);
    if (!sv->cell.data) return 0;
    const auto* header = static_cast<const ProcHeader*>(st->procHeader);
    cs->scopeHeader = header;
    cs->scopeSymbol = sv;
    cs->inProcedure = 1;
    cs->scopeRows = sv->cell.rows;
    cs->scopeCodeSize = int64_t(sv->cell.size);
    cs->scopeFlags = (cs->scopeFlags & ~SCOPE_FLAG_BITS) | (sv->cell.flags & SCOPE_FLAG_BITS);
    cs->scopeLocals = header->locals;
    cs->scopeParams = reinterpret_cast<const char*>(header) + header->descriptorOffset;
    return 0;
}

int32_t evalCompileAndRun(const char* text, WorkspaceHandle* wh, ProgramBody* body, ExecState* st,
                          CompiledProgram* cp, ValueCell* stack, int32_t* top, int32_t global) {
    if (strnlen(text, size_t(EVAL_TEXT_MAX) + 1) > size_t(EVAL_TEXT_MAX)) {
        mtengLog(ERR_STATEMENT_TOO_LONG, text);
        engSetError(ERR_STATEMENT_TOO_LONG);
        return ERR_STATEMENT_TOO_LONG;
    }
    auto* eh = new (std::nothrow) ProgramHandle{};
    if (!eh) {
        engSetError(ERR_NOMEM);
        return ERR_NOMEM;
    }
    CompileSessionPtr session;
    if (int32_t rc = evalProgramCreate(eh, wh, &session)) return rc; // eh freed, last error set
    if (!global) evalInheritScope(session.get(), st);
    int32_t failed;
    {
        // Every compile in the process is serialised, thread tasks' evals among them.
        std::lock_guard<std::mutex> g(compileMutex);
        failed = compCompileEvalText(eh, session.get(), text);
    }
    session.reset(); // the code stays with the program
    bool interrupted = engCheckInterrupt(wh->body, eh->body, nullptr, pthread_self()) != 0;
    uint32_t* code = eh->body->compiled->code;
    int64_t codeLength = eh->body->compiled->codeLength;
    evalProgramDestroy(eh);
    if (interrupted || failed) {
        if (interrupted) engClearThreadInterrupt(pthread_self());
        free(code);
        return interrupted ? ERR_USER_INTERRUPT : ERR_PROGRAM_COMPILE_FAILED;
    }
    FreedBlockSet* freed = nullptr;
    if (int32_t rc = freedBlockSetCreate(&freed)) {
        free(code);
        engSetError(rc);
        return rc;
    }
    const uint64_t floor = stack[0].size;
    stack[0].size = 0;
    // The nested run shares the caller's state: its end marks must not end the caller's run.
    const int32_t ended = st->programEnded;
    const int32_t stopCode = engGetStopCode(st);
    int32_t status = vmExecute(wh, body, st, cp, code, codeLength, code, stack, &freed, top);
    st->programEnded = ended;
    engSetStopCode(st, stopCode);
    free(code);
    freedBlockSetDestroy(&freed);
    stack[0].size = floor;
    int32_t result = engRunStatusError(status);
    if (result != 0) engSetError(result);
    return result;
}

int32_t evalFromThreadSlots(const char* text, int32_t global) {
    EngineThreadSlots& s = engThreadSlots();
    if (!text || !s.workspace || !s.program || !s.state || !s.stack || !s.top) {
        engSetError(ERR_MISSING_ARGS); // not inside a foreign call of a run
        return ERR_MISSING_ARGS;
    }
    return evalCompileAndRun(text, s.workspace, s.program, s.state, s.compiled, s.stack, s.top, global);
}

extern "C" int32_t ORVEX_EvalFromForeign(const char* text) { return evalFromThreadSlots(text, 0); }
extern "C" int32_t ORVEX_EvalGlobalFromForeign(const char* text) { return evalFromThreadSlots(text, 1); }

int32_t intr_eval(WorkspaceHandle* wh, ProgramBody* body, ExecState* st, CompiledProgram* cp, ValueCell* stack,
                  FreedBlockSet** freed, int32_t top) {
    Workspace* ws = st->ws;
    const int32_t n = valFindArgMarker(1, 3, int32_t(OPC_EVAL), st->frame, stack, top);
    if (n < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t marker = top - n;
    int32_t raise = 1, global = 0;
    if (n >= 2 && intArgument(&stack[marker + 2], &raise)) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    if (n == 3 && intArgument(&stack[marker + 3], &global)) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);

    const ValueCell& t = stack[marker + 1];
    const char* chars = nullptr;
    uint64_t len = 0;
    if (valType(&t) == VT_STRING) {
        if (t.cols <= 1 || !t.data || uint64_t(t.cols) > t.size * 8)
            return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
        chars = static_cast<const char*>(t.data);
        len = uint64_t(t.cols);
    } else if (valType(&t) == VT_STRARRAY) {
        const uint64_t table = STRARRAY_ENTRY_BYTES * uint64_t(t.rows) * uint64_t(t.cols);
        if (t.rows < 1 || t.cols < 1 || !t.data || table > t.size * 8)
            return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
        const StrArrayEntry& e = valStrArrayEntries(&t)[0];
        const uint64_t area = t.size * 8 - table;
        if (e.offset > area || e.length > area - e.offset || e.length <= 1)
            return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
        chars = valStrArrayChars(&t) + e.offset;
        len = e.length;
    } else {
        return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    }
    char* copy = static_cast<char*>(malloc(size_t(len)));
    if (!copy) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    memcpy(copy, chars, size_t(len - 1));
    copy[len - 1] = '\0';

    const int32_t noted = top;
    int32_t status = evalCompileAndRun(copy, wh, body, st, cp, stack, &top, global);
    free(copy);
    if (status != 0) {
        if (top < 0) return -status; // the nested run's error exit released the stack already
        if (raise != 0) return StackWhackError(ws, stack, freed, top, status);
        engSetError(0);
    } else if (top != noted) {
        return StackWhackError(ws, stack, freed, top, ERR_RETURN_COUNT);
    }
    for (int32_t i = noted; i >= marker; --i) valRelease(ws, &stack[i]);
    valSetScalar(&stack[marker], double(status));
    return marker;
}

// ---- Expression handles. ----

int32_t engExpressionCompile(ProgramHandle* ph, const char* text, int32_t readOnly, int32_t noGlobalAssign) {
    const char* t = text ? text : "";
    if (strnlen(t, size_t(EVAL_TEXT_MAX) + 1) > size_t(EVAL_TEXT_MAX)) {
        mtengLog(ERR_STATEMENT_TOO_LONG, t);
        engSetError(ERR_STATEMENT_TOO_LONG);
        return ERR_STATEMENT_TOO_LONG;
    }
    char* buf = static_cast<char*>(malloc(size_t(EVAL_EXPR_BUF)));
    if (!buf) {
        mtengLog(ERR_NOMEM, t);
        engSetError(ERR_NOMEM);
        return ERR_NOMEM;
    }
    snprintf(buf, size_t(EVAL_EXPR_BUF), "expr %s", t);
    int32_t rc = engTextCompile(ph, buf, readOnly, noGlobalAssign);
    free(buf);
    if (rc != 0) {
        engSetError(rc);
        return 1;
    }
    return 0;
}

extern "C" ProgramHandle* ORVEX_CompileExpression(WorkspaceHandle* wh, const char* text, int32_t readOnly,
                                                  int32_t noGlobalAssign) {
    EngLockMode mode = readOnly ? EngLockMode::Shared : EngLockMode::Exclusive;
    return engCreateProgram(wh, mode, fillExpression, text, readOnly, noGlobalAssign);
}

ArgList_s* ExecuteExpression(ProgramHandle* ph) {
    ValueCell* stack = engRunStackCreate(ph);
    if (!stack) {
        engSetError(ERR_NOMEM);
        return nullptr;
    }
    FreedBlockSet* freed = nullptr;
    if (int32_t code = freedBlockSetCreate(&freed)) {
        engRunSetFailureNotice(code);
        free(stack);
        engSetError(code);
        return nullptr;
    }
    int32_t top = 0;
    int32_t status = engRunProgram(ph, stack, &freed, &top);
    freedBlockSetDestroy(&freed);
    Workspace* ws = ph->body->workspaceHandle->body->ws;
    int32_t mapped = engRunStatusError(status);
    ArgList_s* list = nullptr;
    if (status != VM_STATUS_DONE && mapped != status) {
        engSetError(mapped);
    } else if (!(list = ORVEX_NewArgList())) {
        engSetError(ERR_NOMEM);
        mtengLog(ERR_NOMEM, "Cannot malloc blank return ArgList in ExecuteExpression()");
        for (int32_t i = 1; i <= top; ++i) valReleaseAny(ws, &stack[i]);
    } else if (top > 0 && GetReturns(ws, list, &stack[1], uint32_t(top)) != 0) {
        engSetError(ERR_NOMEM);
        ORVEX_ReleaseArgList(list);
        list = nullptr;
    }
    free(stack);
    return list;
}

extern "C" ArgList_s* ORVEX_ExecuteExpression(ProgramHandle* ph) {
    if (engProgramEnterRun(ph, EngLockMode::Shared) != 0) return nullptr; // 496 / 495 recorded
    ArgList_s* list = nullptr;
    try {
        list = ExecuteExpression(ph);
    } catch (...) {
        engSetError(ERR_NOMEM);
    }
    engProgramLeave(ph);
    return list;
}
