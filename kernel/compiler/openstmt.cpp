// open and create: their options as the words after OPENF and CREATF, the data-set and command-file
// operands and the handle target; the file-name reader and operand writer other statements share.
// Not the data-file handlers that run these words.
#include "compiler/openstmt.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "compiler/codebuf.h"
#include "compiler/comperror.h"
#include "compiler/exprtrans.h"
#include "compiler/filenamearg.h"
#include "compiler/compsession.h"
#include "state/program.h"
#include "compiler/stmttrans.h"
#include "compiler/symdeclare.h"
#include "compiler/transscan.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "state/workspace.h"

namespace {

constexpr int32_t CREATE_PREFIX_MAX = 9; // characters of a WITH name prefix

// A file name, or a string or matrix variable holding one, as the statement names it.
struct NameOperand {
    // This default marks a literal name, for which ref is unused. A `^` variable replaces the kind
    // and sets ref, and codeEmitFileNameOperand chooses the form to write by the kind.
    int32_t kind = OPC_STRCON_ORVEX;
    int64_t ref = 0;
    char name[DATASET_NAME_BUF] = "";
};

// Tests a prefix only, so a word that must stand alone is passed with its trailing blank, as in
// "for ".
bool startsNoCase(const char* p, const char* word) { return strncasecmp(p, word, strlen(word)) == 0; }

// The handle name: 1, or 0 after 8 (and 91 for an over-long name).
int32_t readHandleName(CompileSession* cp, const char** p, char* name, int32_t fileId, int32_t line) {
    const char* at = *p;
    if (!transReadIdentifier(cp, p, name, COMP_NAME_LEN, fileId, line)) return compFail(cp, ERR_SYNTAX, at, fileId, line);
    return 1;
}

// `^` and a variable, or a file name with a default extension; 1, or 0 after a reported error.
int32_t readNameOperand(CompileSession* cp, const char** cursor, NameOperand* out, bool matrix, const char* ext,
                        int32_t fileId, int32_t line) {
    const char* p = skipSpaces(*cursor);
    if (*p == '^') {
        ++p;
        char var[COMP_NAME_LEN + 1];
        const char* at = p;
        if (!transReadIdentifier(cp, &p, var, COMP_NAME_LEN, fileId, line)) return compFail(cp, ERR_SYNTAX, at, fileId, line);
        // The `^` operand after WITH is resolved as a matrix; the data set and the USING file are
        // resolved as strings.
        out->ref = matrix ? transMatrixSymbolRef(cp, var, 0, &out->kind, fileId, line)
                          : transStringSymbolRef(cp, var, 0, &out->kind, fileId, line);
        if (out->ref < 0) return 0;
        // The variable's own name is kept because codeEmitOperand takes it together with the
        // reference.
        snprintf(out->name, sizeof out->name, "%s", var);
        *cursor = p;
        return 1;
    }
    if (!transReadFileName(cp, &p, out->name, DATASET_NAME_BUF, fileId, line)) return 0;
    // With the default ".dat", `sales` becomes "sales.dat" while `sales.txt` stays as it is. An
    // empty default leaves the name unchanged.
    if (!pathHasExtension(out->name)) {
        // The sum must stay below the buffer size so that the terminating zero still fits.
        if (strlen(out->name) + strlen(ext) >= size_t(DATASET_NAME_BUF))
            return compFail(cp, ERR_INVALID_FILENAME, out->name, fileId, line);
        strcat(out->name, ext);
    }
    *cursor = p;
    return 1;
}

// The handle variable: its reference and target kind (MAT or LMAT), or -1 after a reported error.
int64_t handleTarget(CompileSession* cp, const char* name, int32_t* kind, int32_t fileId, int32_t line) {
    // Inside a procedure a local of that name hides the global. Under `local *` the lookup may
    // also create the local, since assigning to a handle is enough to introduce the name.
    if (cp->inProc) {
        int32_t type = 0;
        int32_t flags = LOCAL_ASSIGN | (cp->localStar ? LOCAL_CREATE : 0);
        int32_t local = compLocalLookup(cp, name, flags, &type, nullptr, fileId, line);
        if (local > 0) {
            *kind = OPC_LMAT;
            return local;
        }
    }
    // Outside a procedure an unknown handle is created as a global. Inside one it is only searched
    // for, so a missing name ends in the undefined error below.
    int64_t off = compSymbolDeclare(cp, name, cp->inProc ? SYM_FIND_QUIET : SYM_FIND_OR_CREATE, 0, nullptr, 0,
                                    cp->inProc, fileId, line);
    if (off < 0) {
        if (!cp->fatal && !cp->roCompile) compFail(cp, ERR_UNDEFINED, name, fileId, line);
        return -1;
    }
    if (cp->roCompile) {
        compFail(cp, ERR_ILLEGAL_GLOBAL_ASSIGNMENT, name, fileId, line);
        return -1;
    }
    // This flag is what makes the locals report read the global reference list.
    if (cp->inProc) cp->procFlags |= PROCF_USES_GLOBALS;
    *kind = OPC_MAT;
    return off;
}

// The rest of the statement as expressions separated by commas (mode 0).
int32_t translateRest(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    // Stops at the first text that is not a comma and leaves the cursor there; the callers decide
    // whether leftover text is an error. An empty rest is accepted.
    const char* p = skipSpaces(*cursor);
    while (*p) {
        int32_t r = exprTranslate(cp, &p, code, EXPR_PLAIN, cp->inProc, fileId, line);
        // Any result other than 1 is passed on unchanged, so the caller can tell a fatal stop from
        // an ordinary error.
        if (r != 1) {
            *cursor = p;
            return r;
        }
        p = skipSpaces(p);
        if (*p != ',') break;
        p = skipSpaces(p + 1);
    }
    *cursor = p;
    return TRANS_OK;
}

// Both statements end by assigning to the handle variable: the target operand, an integer constant
// as two words, then the assignment. The emitters return nonzero on failure, which ends the
// translation.
int32_t emitTail(CompileSession* cp, uint8_t** code, const char* handle, int64_t ref, int32_t kind, int32_t fileId,
                 int32_t line) {
    if (codeEmitOperand(cp, code, nullptr, handle, 1, ref, kind, fileId, line) ||
        codeEmitWord(cp, code, OPC_INTSCAL) || codeEmitWord(cp, code, HANDLE_CLOSE_VALUE) ||
        codeEmitWord(cp, code, OPC_ASSIGN))
        return TRANS_STOP;
    return TRANS_OK;
}

// Clears the caller's code pointer too, so the buffer must not be used after this call.
int32_t outOfRoom(CompileSession* cp, uint8_t** code, int32_t fileId, int32_t line) {
    cp->fatal = COMP_FATAL_MEMORY;
    *code = nullptr;
    compFail(cp, ERR_OUT_MEMORY_PROGRAM, nullptr, fileId, line);
    return TRANS_STOP;
}

} // namespace

int32_t transReadFileName(CompileSession* cp, const char** cursor, char* dest, int32_t size, int32_t fileId,
                          int32_t line) {
    // The stricter of the two limits applies, with one byte of the destination kept for the
    // terminating zero.
    const int32_t limit = size - 1 < FILENAME_ARG_MAX ? size - 1 : FILENAME_ARG_MAX;
    const char* p = *cursor;
    // Quotes allow blanks in a name: `"my data"` is read whole, while `my data` ends after "my". A
    // comma or an equals sign ends the name in both forms.
    const bool quoted = *p == '"';
    if (quoted) ++p;
    const char* s = p;
    while (*p && *p != ',' && *p != '=' && (quoted ? *p != '"' : *p != ' ')) ++p;
    const int64_t n = p - s;
    if (n > limit) return compFail(cp, ERR_INVALID_FILENAME, s, fileId, line);
    if (n == 0) return compFail(cp, ERR_INVALID_FILENAME, nullptr, fileId, line);
    memcpy(dest, s, size_t(n));
    dest[n] = 0;
    // Takes the closing quote or a single blank with the name. A comma or an equals sign stays for
    // the caller, which may need it as a separator.
    if ((quoted && *p == '"') || (!quoted && *p == ' ')) ++p;
    *cursor = p;
    return 1;
}

// Returns 1 on success, the reverse of the code emitters it calls, which return 0.
int32_t codeEmitFileNameOperand(CompileSession* cp, uint8_t** code, int32_t kind, int64_t ref, const char* name,
                                int32_t fileId, int32_t line) {
    if (kind == OPC_STRCON_ORVEX) return codeEmitString(cp, code, name, int64_t(strlen(name))) ? 0 : 1;
    return codeEmitOperand(cp, code, nullptr, name, 0, ref, kind, fileId, line) ? 0 : 1;
}

int32_t transOpen(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    const char* p = skipSpaces(*cursor);
    char handle[COMP_NAME_LEN + 1];
    if (!readHandleName(cp, &p, handle, fileId, line)) return TRANS_ERROR;
    // Reserving may give back a different buffer, so the result has to replace the caller's
    // pointer before anything is written.
    uint8_t* room = codeBufReserve(cp, *code, 257);
    if (!room) return outOfRoom(cp, code, fileId, line);
    *code = room;
    if (!skipExpect(&p, '=')) return compFail(cp, ERR_SYNTAX, p, fileId, line);
    NameOperand data;
    if (!readNameOperand(cp, &p, &data, false, ".dat", fileId, line)) return TRANS_ERROR;
    // The handle is resolved before the options are read, so an unusable handle ends the statement
    // before a VARINDX expression writes code.
    int32_t kind = 0;
    int64_t ref = handleTarget(cp, handle, &kind, fileId, line);
    if (ref < 0) return cp->fatal ? TRANS_STOP : TRANS_ERROR;
    // Without a FOR clause the file is opened for reading. `open f1 = sales for append` gives
    // "sales.dat", the append mode, and 0 for both other words.
    int32_t mode = OPEN_MODE_READ, w32 = 0, varindx = 0;
    // The options may come in any order and repeat; the last FOR wins.
    for (p = skipSpaces(p); *p; p = skipSpaces(p)) {
        if (startsNoCase(p, "for ")) {
            p = skipSpaces(p + 4);
            if (startsNoCase(p, "read")) mode = OPEN_MODE_READ, p += 4;
            else if (startsNoCase(p, "append")) mode = OPEN_MODE_APPEND, p += 6;
            else if (startsNoCase(p, "update")) mode = OPEN_MODE_UPDATE, p += 6;
            else return compFail(cp, ERR_SYNTAX, p, fileId, line);
        } else if (startsNoCase(p, "varindx")) {
            p += 7;
            // VARINDXI, the form with a trailing i, also sets a session flag that stays set after
            // this statement.
            if (*p == 'i' || *p == 'I') {
                cp->openVarindx = 1;
                ++p;
            }
            varindx = 1;
            // Everything after VARINDX is read as expressions, so it has to be the last option.
            // Their code is written ahead of the file name.
            int32_t r = translateRest(cp, &p, code, fileId, line);
            if (r != TRANS_OK) return r;
            break;
        } else if (startsNoCase(p, "-w32")) {
            w32 = 1;
            p += 4;
        } else {
            return compFail(cp, ERR_SYNTAX, p, fileId, line);
        }
    }
    *cursor = p;
    if (!codeEmitFileNameOperand(cp, code, data.kind, data.ref, data.name, fileId, line)) return TRANS_STOP;
    // The three words after the opcode have a fixed order: mode, w32, varindx. Whatever reads the
    // code depends on it.
    if (codeEmitWord(cp, code, OPC_OPENF) || codeEmitWord(cp, code, mode) || codeEmitWord(cp, code, w32) ||
        codeEmitWord(cp, code, varindx))
        return TRANS_STOP;
    if (emitTail(cp, code, handle, ref, kind, fileId, line) != TRANS_OK) return TRANS_STOP;
    // Only text left over after the VARINDX expressions can still be here, because the loop
    // otherwise runs to the end of the statement.
    if (*p) return compFail(cp, ERR_SYNTAX, p, fileId, line);
    return TRANS_OK;
}

int32_t transCreate(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    const char* p = skipSpaces(*cursor);
    // The workspace setting is only the default; a version option in the statement overrides it.
    int32_t version = cp->ws && cp->ws->datFmtVersion == 92 ? 92 : 96;
    int32_t flags = 0, w32 = 0;
    if (startsNoCase(p, "-v92 ")) version = 92, p = skipSpaces(p + 5);
    if (startsNoCase(p, "-v96 ")) version = 96, p = skipSpaces(p + 5);
    p = skipSpaces(p);
    // The options have a fixed order, version first and then -w32. An option out of place is left
    // to be read as the handle name.
    if (startsNoCase(p, "-w32")) w32 = 1, p = skipSpaces(p + 4);
    char handle[COMP_NAME_LEN + 1];
    if (!readHandleName(cp, &p, handle, fileId, line)) return TRANS_ERROR;
    // COMPLEX is first read like a handle name, and the real handle must follow. A handle can
    // therefore not be called "complex".
    if (strcasecmp(handle, "complex") == 0) {
        flags |= CREATE_COMPLEX;
        p = skipSpaces(p);
        if (!readHandleName(cp, &p, handle, fileId, line)) return TRANS_ERROR;
    }
    if (!skipExpect(&p, '=')) return compFail(cp, ERR_SYNTAX, p, fileId, line);
    NameOperand data;
    // Remembered before reading, because the additional syntax error below is meant only for a
    // literal name, not for a `^` variable.
    const bool dataVariable = *skipSpaces(p) == '^';
    if (!readNameOperand(cp, &p, &data, false, ".dat", fileId, line)) {
        if (!dataVariable) compFail(cp, ERR_SYNTAX, p, fileId, line); // after the reader's 13
        return TRANS_ERROR;
    }
    NameOperand second;
    p = skipSpaces(p);
    if (startsNoCase(p, "using ")) {
        flags |= CREATE_USING;
        p = skipSpaces(p + 6);
        const bool variable = *p == '^';
        if (!readNameOperand(cp, &p, &second, false, ".oxd", fileId, line)) {
            if (!variable) compFail(cp, ERR_SYNTAX, p, fileId, line);
            return TRANS_ERROR;
        }
    } else if (startsNoCase(p, "with ")) {
        flags |= CREATE_WITH;
        p = skipSpaces(p + 5);
        if (*p == '^') {
            if (!readNameOperand(cp, &p, &second, true, "", fileId, line)) return TRANS_ERROR;
        } else {
            // A literal prefix must begin with a letter and is stored in capitals. Reading stops
            // after nine characters: `temperature` gives "TEMPERATU", and the remaining "re" then
            // fails as a syntax error where the comma is expected.
            if (!isalpha((unsigned char)*p)) return compFail(cp, ERR_SYNTAX, p, fileId, line);
            int32_t n = 0;
            while (n < CREATE_PREFIX_MAX && transIsIdentChar(*p)) second.name[n++] = char(toupper((unsigned char)*p++));
            second.name[n] = 0;
        }
        if (!skipExpect(&p, ',')) return compFail(cp, ERR_SYNTAX, p, fileId, line);
        // The expressions after the comma are translated at once, so their code precedes both name
        // operands.
        int32_t r = translateRest(cp, &p, code, fileId, line);
        if (r != TRANS_OK) return r;
    } else {
        // One of USING and WITH is required; there is no default for the second operand.
        return compFail(cp, ERR_MISSING_ARGUMENT, nullptr, fileId, line);
    }
    // The data set comes first and the command file, name prefix or matrix second. The flags word
    // that follows tells which of them the second one is.
    if (!codeEmitFileNameOperand(cp, code, data.kind, data.ref, data.name, fileId, line) ||
        !codeEmitFileNameOperand(cp, code, second.kind, second.ref, second.name, fileId, line))
        return outOfRoom(cp, code, fileId, line);
    if (codeEmitWord(cp, code, OPC_CREATF) || codeEmitWord(cp, code, flags) || codeEmitWord(cp, code, version) ||
        codeEmitWord(cp, code, w32))
        return TRANS_STOP;
    // Unlike in transOpen, the handle is resolved only after the words of CREATF are written, so
    // an error here leaves those words in the buffer.
    int32_t kind = 0;
    int64_t ref = handleTarget(cp, handle, &kind, fileId, line);
    if (ref < 0) return cp->fatal ? TRANS_STOP : TRANS_ERROR;
    if (emitTail(cp, code, handle, ref, kind, fileId, line) != TRANS_OK) return TRANS_STOP;
    p = skipSpaces(p);
    *cursor = p;
    // Leftover text is reported only after all code has been written, with the cursor already
    // moved to it.
    if (*p) return compFail(cp, ERR_SYNTAX, p, fileId, line);
    return TRANS_OK;
}
