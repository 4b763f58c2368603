// The compile session: its set-up from the workspace, the hand-over of the code and the release.
// Not the compile loops (compdriver.cpp) nor the translators.
#include "compiler/compsession.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "compiler/autoload.h"
#include "compiler/codebuf.h"
#include "compiler/exprtrans.h"
#include "compiler/procdef.h"
#include "compiler/threadstmt.h"
#include "core/messages.h"
#include "state/workspace.h"

namespace {

// What the set-up writes when a table cannot be allocated, by kind.
struct SetupTexts {
    const char* extfiles;
    bool extfilesRequired; // else the compile goes on without the table
    const char* defArray;
    const char* undeftab;
};

const SetupTexts SETUP_TEXTS[] = {
    {"WARNING: Allocate failed for cpd->extfiles.\n", false,
     "Allocate failed for DEF_array. Notify Tarnex Systems.\n",
     "Allocate failed for undeftab. Notify Tarnex Systems.\n"},
    {"WARNING: Allocate failed for pd_->cpd->extfiles.\n", true,
     "WARNING: Allocate failed for pd_->cpd->DEF_array.\n",
     "WARNING: undeftab was not allocated for the eval compile.\n"},
};

// Takes over cp's buffer, or makes the first one.
bool takeCodeBuffer(CompileSession* cs, CompiledProgram* cp) {
    if (!cp->code) return codeBufCreate(cs) == 0;
    cs->code = cp->code;
    cs->codeSize = cp->codeSize;
    cs->codeLimit = reinterpret_cast<uint8_t*>(cs->code) + cs->codeSize - CODE_BUF_SLACK;
    cp->code = nullptr;
    return true;
}

} // namespace

CompileSession* compSessionCreate(CompiledProgram* cp, Workspace* ws, int32_t kind) {
    const SetupTexts& texts = SETUP_TEXTS[kind == COMP_SESSION_EVAL ? 1 : 0];
    CompileSessionPtr cs(new (std::nothrow) CompileSession{});
    if (!cs) return nullptr;
    cs->program = cp;
    cs->ws = ws;
    cs->extfilesCapacity = EXTFILES_CAPACITY;
    cs->linesOn = ws->lineNumbers;
    cs->make = ws->make;
    cs->marking = 1;
    cs->policy = ws->policy;
    if (!takeCodeBuffer(cs.get(), cp)) return nullptr;

    cs->extfiles = static_cast<char*>(malloc(size_t(EXTFILES_CAPACITY)));
    if (cs->extfiles) {
        cs->extfiles[0] = '\0';
    } else {
        writeOutputText(texts.extfiles);
        if (texts.extfilesRequired) return nullptr;
    }
    cs->defArray = static_cast<uint8_t*>(calloc(1, size_t(DEF_ARRAY_BYTES)));
    if (!cs->defArray) {
        writeOutputText(texts.defArray);
        return nullptr;
    }
    cs->undeftabCapacity = UNDEFTAB_CAPACITY;
    cs->undeftab = static_cast<char*>(malloc(size_t(UNDEFTAB_CAPACITY)));
    if (!cs->undeftab) {
        writeOutputText(texts.undeftab);
        return nullptr;
    }
    cs->undeftab[0] = '\0';
    return cs.release();
}

void compSessionYieldCode(CompileSession* cs, int64_t length) {
    CompiledProgram* cp = cs->program;
    if (!cp) return;
    if (cs->code) {
        free(cp->code);
        cp->code = cs->code;
        cp->codeSize = cs->codeSize;
        cs->code = nullptr;
        cs->codeSize = 0;
        cs->codeLimit = nullptr;
    }
    cp->codeLength = length;
    free(cp->textLines);
    cp->textLines = nullptr;
    cp->textLinePairs = 0;
    if (length > 0 && !cs->textLines.empty()) {
        const size_t n = cs->textLines.size();
        if (auto* t = static_cast<int32_t*>(malloc(n * sizeof(int32_t)))) {
            std::copy(cs->textLines.begin(), cs->textLines.end(), t);
            cp->textLines = t;
            cp->textLinePairs = int64_t(n / 2);
        } // without memory the records carry no line
    }
}

void compSessionDestroy(CompileSession* cs) {
    if (!cs) return;
    procAbandon(cs, nullptr); // the outer buffer comes back
    if (cs->code && cs->program) {
        free(cs->program->code);
        cs->program->code = cs->code;
        cs->program->codeSize = cs->codeSize;
    } else {
        free(cs->code);
    }
    free(cs->undeftab);
    free(cs->extfiles);
    free(cs->defArray);
    free(cs->constBuf);
    exprFreeState(cs);
    autoloadFreeState(cs);
    threadforReset(cs);
    free(cs->locals);
    free(cs->stmtBuf);
    delete cs;
}
