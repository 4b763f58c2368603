// use: only line and file records may come before it; the compiled file then replaces the
// workspace's symbols and the program's code, and the statements that follow continue that code.
#include "compiler/usestmt.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "compiler/openstmt.h"
#include "compiler/srcpaths.h"
#include "compiler/stmttrans.h"
#include "compiler/transscan.h"
#include "core/codewords.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "state/program.h"
#include "state/workspace.h"

namespace {

constexpr const char* OCG_EXT = ".ocg";
constexpr int32_t USE_NAME_BUF = SRCPATH_BUF;

// Null until compSetUseLoader runs; until then a use statement that names a findable file ends in
// ERR_NOT_IMPLEMENTED.
std::atomic<UseLoader> useLoader{nullptr};

// True when the code from base to end holds only line and source-file records.
bool onlyLineRecords(const uint32_t* pc, const uint32_t* end) {
    // Scratch space only: the record's name is thrown away, and the call matters for the position
    // it returns after the record.
    char name[8];
    while (pc < end) {
        switch (*pc) {
        // Steps count the opcode word too, so these records take two words and OPC_T_FILE three.
        // Any other opcode means real code has been written, and no code at all passes.
        case OPC_T_SRCLINE: case OPC_T_LINE: pc += 2; break;
        case OPC_T_FILE: pc += 3; break;
        case OPC_T_SRCFILE:
            pc = codeReadSrcFileRecord(pc + 1, name, sizeof name);
            if (!pc) return false;
            break;
        default:
            return false;
        }
    }
    return true;
}

// Returns TRANS_ERROR so that a caller can report, mark the compile as fatal and leave in one
// statement.
int32_t stop(CompileSession* cp, int32_t err, const char* detail, int32_t fileId, int32_t line) {
    compFail(cp, err, detail, fileId, line);
    cp->fatal = COMP_FATAL_STOP;
    return TRANS_ERROR;
}

} // namespace

void compSetUseLoader(UseLoader loader) { useLoader.store(loader); }

int32_t transUse(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    CompiledProgram* program = cp->program;
    if (!program || cp->inProc || !cp->code ||
        !onlyLineRecords(cp->code, reinterpret_cast<const uint32_t*>(*code)))
        return stop(cp, ERR_USE_MUST_BEGINNING_PROGRAM, nullptr, fileId, line);
    // The 8 spare bytes leave room for the extension that strcat may add to a name filling
    // USE_NAME_BUF.
    char name[USE_NAME_BUF + 8];
    const char* p = skipSpaces(*cursor);
    if (!transReadFileName(cp, &p, name, USE_NAME_BUF, fileId, line)) {
        cp->fatal = COMP_FATAL_STOP;
        return TRANS_ERROR;
    }
    if (!name[0]) return stop(cp, ERR_INVALID_FILENAME, nullptr, fileId, line);
    // Only the last dot counts, and case is ignored: "prog" becomes "prog.ocg", "prog.v2" becomes
    // "prog.v2.ocg", and "PROG.OCG" stays as it is.
    const char* dot = strrchr(name, '.');
    if (!dot || strcasecmp(dot, OCG_EXT) != 0) strcat(name, OCG_EXT);
    if (!findFileOnPath(cp->ws->srcPath, name)) return stop(cp, ERR_FILE_NOT_FOUND, name, fileId, line);
    UseLoader load = useLoader.load();
    if (!load) return stop(cp, ERR_NOT_IMPLEMENTED, name, fileId, line);
    if (int32_t err = load(program, name)) return stop(cp, err, name, fileId, line);
    // The session writes on in the loaded code, over its closing word.
    free(cp->code);
    // The session takes over the loaded buffer, and the program's pointer is cleared below so that
    // the block has one owner.
    cp->code = program->code;
    cp->codeSize = program->codeSize;
    // The limit lies CODE_BUF_SLACK bytes before the buffer's real end and must be recomputed
    // because the buffer has changed.
    cp->codeLimit = reinterpret_cast<uint8_t*>(cp->code) + cp->codeSize - CODE_BUF_SLACK;
    program->code = nullptr;
    program->codeSize = 0;
    cp->lastLineMark = 0;
    // Lengths are in bytes and the closing word takes four: a loaded length of 400 continues at
    // offset 396, and one below 4 starts at 0.
    const int64_t keep = program->codeLength >= 4 ? program->codeLength - 4 : 0;
    *code = reinterpret_cast<uint8_t*>(cp->code) + keep;
    // Text left after the file name is found only once the load has replaced the code, so this
    // error also has to be fatal.
    p = skipSpaces(p);
    if (*p) return stop(cp, ERR_SYNTAX, p, fileId, line);
    *cursor = p;
    return TRANS_OK;
}
