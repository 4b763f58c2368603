// compile, run and saveall: which program files they read and write, and how a loaded or
// compiled program takes over or runs beside the running one. Not the file format (progfile.cpp).
#include "engine/progstmts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "compiler/dataloopentry.h"
#include "compiler/libindex.h"
#include "compiler/srcpaths.h"
#include "core/opcodes.h"
#include "core/dispatch.h"
#include "base/errortable.h"
#include "base/paths.h"
#include "core/errors.h"
#include "core/profrecords.h"
#include "core/progend.h"
#include "core/stackwhack.h"
#include "base/tempfiles.h"
#include "values/valuecell.h"
#include "engine/orvexhost.h"
#include "engine/progfile.h"
#include "engine/proghandle.h"
#include "engine/progrun.h"
#include "state/callframe.h"
#include "state/execstate.h"
#include "state/program.h"
#include "state/workspace.h"

namespace {

constexpr const char* OCG_EXT = ".ocg";
constexpr const char* SOURCE_EXT = ".orv";
constexpr const char* TRANSLATION_PREFIX = "trans";
constexpr size_t NAME_BUF = SRCPATH_BUF + 8; // a name with an extension appended

bool extensionIs(const char* path, const char* ext) {
    const char* dot = strrchr(path, '.');
    const char* slash = strrchr(path, '/');
    return dot && (!slash || dot > slash) && strcasecmp(dot, ext) == 0;
}

bool endsWithOcg(const char* path) {
    size_t n = strlen(path), e = strlen(OCG_EXT);
    return n >= e && strcasecmp(path + n - e, OCG_EXT) == 0;
}

// The argument as a native path of at most SRCPATH_BUF - 1 characters.
void argName(char* dest, const ValueCell* c) {
    valToCString(dest, c);
    pathToNative(dest);
}

void releaseArgs(Workspace* ws, ValueCell* stack, int32_t base, int32_t top) {
    for (int32_t i = top; i > base; --i) valRelease(ws, &stack[i]);
}

// The thread's last error, or fallback when none is recorded.
int32_t lastErrorOr(int32_t fallback) {
    int32_t e = ORVEX_GetError();
    return e > 0 ? e : fallback;
}

// The program that replaces or runs beside the running one: its source compiled (a translation
// first when the translator is on), or a compiled file loaded. Null after the error went to st
// (*err the number for the error exit, 0 when reported).
ProgramHandle* nestedProgram(VmContext& ctx, const char* name, bool compiledFile, int32_t* err) {
    *err = 0;
    if (compiledFile) {
        ProgramHandle* ph = engNestedLoadCompiled(ctx.handle, name);
        if (!ph) *err = lastErrorOr(ERR_PROGRAM_COMPILE_FAILED);
        return ph;
    }
    Workspace* ws = ctx.ws;
    char temp[TEMP_NAME_MAX] = "";
    const char* file = name;
    if (ws->translator) {
        if (tempFileName(temp, sizeof temp, ws->tmpPath, TRANSLATION_PREFIX, nullptr) != 0 ||
            dataloopTranslateFile(temp, name) != 0) {
            if (temp[0]) unlink(temp);
            *err = ERR_CANNOT_CREATE_TRANSLATOR_TEMP;
            return nullptr;
        }
        file = temp;
    }
    const int32_t ro = ctx.compiled && ctx.compiled->roExisting ? 1 : 0;
    ProgramHandle* ph = engNestedFileCompile(ctx.handle, file, ro, ro, nullptr);
    if (!ph) *err = lastErrorOr(ERR_PROGRAM_COMPILE_FAILED);
    else if (temp[0]) unlink(temp); // kept after a failure, for a look at the translation
    return ph;
}

void report(ExecState* st, int32_t err, const char* detail) { progFileReport(st, err, detail); }

} // namespace

int32_t stmt_compile(VmContext& ctx, int32_t top) {
    Workspace* ws = ctx.ws;
    ExecState* st = ctx.state;
    const uint32_t* pc = *ctx.pc;
    const bool noOutput = pc[0] != 0, roCompile = pc[1] != 0, roExisting = pc[2] != 0;
    *ctx.pc = pc + 3;
    const int32_t base = ctx.frame->top;
    const int32_t argc = top - base;
    if (argc < 1 || argc > 2) {
        StackWhack(ws, ctx.stack, ctx.freed, top);
        return vmSetProgramEnded(st);
    }
    char source[NAME_BUF], output[NAME_BUF] = "";
    argName(source, &ctx.stack[base + 1]);
    if (argc == 2) argName(output, &ctx.stack[base + 2]);
    if (!findFileOnPath(ws->srcPath, source)) {
        StackWhack(ws, ctx.stack, ctx.freed, top);
        report(st, ERR_FILE_NOT_FOUND, source);
        return VM_REPORTED;
    }
    releaseArgs(ws, ctx.stack, base, top);
    if (extensionIs(source, OCG_EXT)) {
        report(st, ERR_FILE_ALREADY_COMPILED, source);
        return VM_REPORTED;
    }
    char target[NAME_BUF];
    if (argc == 1) {
        snprintf(target, sizeof target, "%s", source);
        if (extensionIs(target, SOURCE_EXT)) *strrchr(target, '.') = '\0';
        strcat(target, OCG_EXT);
    } else {
        snprintf(target, sizeof target, "%s", output);
        if (pathMakeAbsolute(target) != 0) {
            report(st, ERR_INVALID_FILENAME, output);
            return VM_REPORTED;
        }
        if (!endsWithOcg(target)) strcat(target, OCG_EXT);
    }
    // A program that shares the workspace compiles read-only: it may create no global.
    const int32_t ro = roCompile || (ctx.compiled && ctx.compiled->roExisting) ? 1 : 0;
    ProgramHandle* ph = engNestedFileCompile(ctx.handle, source, ro, roExisting ? 1 : 0, nullptr);
    if (!ph) return vmErr(lastErrorOr(ERR_PROGRAM_COMPILE_FAILED)); // the compile never passes as a success
    int32_t rc = 0;
    if (!noOutput) {
        const CompiledProgram* made = ph->body->compiled;
        rc = progFileSave(ws, st, made->code, made->codeLength, target, source, ctx.handle->body, int32_t(OPC_COMPILE));
    }
    progHandleDiscard(ph);
    if (rc != 0) return VM_REPORTED;
    return vmSetProgramEnded(st); // compile is the last statement a run executes
}

int32_t stmt_run(VmContext& ctx, int32_t top) {
    Workspace* ws = ctx.ws;
    ExecState* st = ctx.state;
    const int32_t base = ctx.frame->top;
    if (top - base != 1) return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_PARAM_COUNT);
    const bool separate = (*ctx.pc)[0] != 0;
    *ctx.pc += 1;
    char name[NAME_BUF];
    argName(name, &ctx.stack[top]);
    releaseArgs(ws, ctx.stack, base, top);
    top = base;
    char absolute[NAME_BUF];
    snprintf(absolute, sizeof absolute, "%s", name);
    if (pathMakeAbsolute(absolute) != 0) {
        report(st, ERR_INVALID_FILENAME, name);
        return VM_REPORTED;
    }
    const bool compiledFile = extensionIs(name, OCG_EXT);
    if (const char* why = pathNotFileReason(name)) {
        char text[NAME_BUF + 64];
        snprintf(text, sizeof text, "'%s': %s", name, why);
        vmReportError(st, nullptr, ERR_COULDNT_OPEN, text, 0, int32_t(st->fileId), int32_t(st->line), st->srcFile,
                      int32_t(st->srcLine), &st->errorCounter, ERR_KIND_ERROR);
        return VM_REPORTED;
    }
    if (!sourceFileExists(ws, name)) {
        report(st, ERR_FILE_NOT_FOUND, name);
        return VM_REPORTED;
    }

    if (separate) {
        int32_t err = 0;
        ProgramHandle* ph = nestedProgram(ctx, name, compiledFile, &err);
        if (!ph) return err ? vmErr(err) : VM_REPORTED;
        engOutputStateCopyOut(*st); // the child starts from the caller's output state
        // A profiled run: the whole file table again, then the child's records on the same clock.
        if (st->profileFile) writeSourceFileTable(st->profileFile, ws->sourceFiles);
        const int32_t status = engExecuteProgram(ph, st->profileFile);
        engOutputStateCopyIn(*st);
        progHandleDiscard(ph);
        const int32_t result = engRunStatusError(status);
        if (result != 0 && result != ERR_PROGRAM_TERMINATED_STOP) return vmErr(result);
        return top;
    }

    CompiledProgram* running = ctx.compiled;
    if (compiledFile) {
        if (progFileLoad(running, st, name, int32_t(st->fileId), int32_t(st->line)) != 0) return VM_REPORTED;
        if (running->codeLength == 0) return vmSetProgramEnded(st);
    } else {
        int32_t err = 0;
        ProgramHandle* ph = nestedProgram(ctx, name, false, &err);
        if (!ph) return err ? vmErr(err) : VM_REPORTED;
        const CompiledProgram* made = ph->body->compiled;
        auto* code = static_cast<uint32_t*>(malloc(size_t(made->codeSize)));
        if (!code) {
            progHandleDiscard(ph);
            return vmErr(ERR_NOMEM);
        }
        memcpy(code, made->code, size_t(made->codeLength));
        if (st->profileFile) writeSourceFileTable(st->profileFile, ws->sourceFiles);
        free(running->code);
        running->code = code;
        running->codeSize = made->codeSize;
        running->codeLength = made->codeLength;
        progHandleDiscard(ph);
    }
    // The old main code is gone: the run goes on at the first word of the new one.
    ctx.codeStart = running->code;
    ctx.codeLength = running->codeLength;
    *ctx.pc = running->code;
    return top;
}

int32_t stmt_saveall(VmContext& ctx, int32_t top) {
    Workspace* ws = ctx.ws;
    ExecState* st = ctx.state;
    const int32_t base = ctx.frame->top;
    if (top - base != 1) {
        StackWhack(ws, ctx.stack, ctx.freed, top);
        report(st, ERR_MISSING_ARGS, nullptr);
        return VM_REPORTED;
    }
    char name[NAME_BUF];
    argName(name, &ctx.stack[top]);
    char absolute[NAME_BUF];
    snprintf(absolute, sizeof absolute, "%s", name);
    if (pathMakeAbsolute(absolute) != 0 || !endsWithOcg(absolute)) strcat(name, OCG_EXT);
    releaseArgs(ws, ctx.stack, base, top);
    progFileSave(ws, st, nullptr, 0, name, nullptr, nullptr, int32_t(OPC_SAVEALL)); // reports its own errors
    return base;
}
