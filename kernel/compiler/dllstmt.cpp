// The foreign-library statements. dllcall records the function name, its options and the
// variables passed (names only: each goes by address); dlibrary records the library names.
//
// dllcall code:
//   DLLCALL, -1 (cache index), [pad to 8], 0, 0 (cache stamp), name length + 1, the name, its NUL
//   and padding to 4, R flag, V flag, n, [pad to 8], then per argument from the last to the first:
//   i64 kind (LMAT 7 for a local, MAT 6 or the created type for a global), i64 reference.
// dlibrary code:
//   DLIBRARY, count, mode, then per name: its length, its characters, padding to 4.
#include "compiler/dllstmt.h"

#include <cctype>
#include <cstring>
#include <strings.h>
#include <vector>

#include "compiler/autoload.h"
#include "compiler/codebuf.h"
#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "compiler/stmttrans.h"
#include "compiler/symdeclare.h"
#include "compiler/threadstmt.h"
#include "compiler/transscan.h"
#include "compiler/undeftab.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "core/symbols.h"
#include "values/valuecell.h"
#include "state/program.h"
#include "state/workspace.h"

namespace {

// One resolved argument. The list is gathered before any descriptor is written, because the
// descriptors go out in reverse order behind a count that is known only at the closing
// parenthesis.
struct DllArg {
    char name[COMP_NAME_LEN + 1];
    // OPC_LMAT for a local, OPC_MAT for a global that already exists, or the library's type for a
    // global created here.
    int64_t kind;
    // The local's number from compLocalLookup, or the symbol offset of a global.
    int64_t ref;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Writes len bytes of text and pads to 4.
int32_t emitBytes(CompileSession* cp, uint8_t** code, const char* text, int32_t len, bool terminate) {
    // With a terminator "abc" takes 4 bytes and needs no padding; without one it takes 3 and
    // codeAlign4 adds the fourth.
    const int32_t n = len + (terminate ? 1 : 0);
    uint8_t* at = codeBufReserve(cp, *code, n + 8);
    if (!at) {
        *code = nullptr;
        // Nonzero means failure, as with codeEmitWord, so both can stand in one || chain that
        // stops at the first failure.
        return 1;
    }
    std::memcpy(at, text, size_t(len));
    if (terminate) at[len] = 0;
    *code = codeAlign4(cp, at + n);
    return 0;
}

// The kind and reference of argument name; 0 after a reported error (or -1 when a global cannot be created).
int32_t argumentOf(CompileSession* cp, const char* name, int32_t inProc, int32_t fileId, int32_t line, DllArg& a) {
    // Locals are tried first, so a local hides a global of the same name; a result of 0 or less
    // goes on to the globals.
    if (inProc) {
        int32_t type = 0;
        int32_t n = compLocalLookup(cp, name, 0, &type, nullptr, fileId, line);
        if (n > 0) {
            // Type 0 passes along with matrices and strings; other local types are refused.
            if (type != 0 && type != VT_MAT && type != VT_STRING) return compFail(cp, ERR_ARG_TYPE, name, fileId, line);
            a.kind = OPC_LMAT;
            a.ref = n;
            return 1;
        }
    }
    // The name is probed before compSymbolDeclare is called, so an unknown global takes the
    // library path below instead of failing in SYM_FIND.
    int64_t off = compSymbolFind(cp, name);
    if (off >= 0) {
        off = compSymbolDeclare(cp, name, SYM_FIND, 0, nullptr, 0, inProc, fileId, line);
        if (off < 0) return 0;
        a.kind = OPC_MAT;
        a.ref = off;
    } else {
        Workspace* ws = cp->ws;
        if (ws->autoloadState == 0) return compFail(cp, ERR_UNDEFINED, name, fileId, line);
        char path[COMP_PATH_LEN] = "";
        const int32_t type = compLibraryLookup(cp, name, path, nullptr);
        if (type == 0 && ws->autoloadState == AUTOLOAD_ONLY) {
            ++cp->autoloadFailures;
            return compFail(cp, ERR_UNDEFINED, name, fileId, line);
        }
        // A name the libraries do not know has type 0. Under AUTOLOAD_ONLY it was reported above
        // as undefined; in the other autoload states it ends here as a type mismatch.
        if (type != VT_MAT && type != VT_STRING) {
            ++cp->autoloadFailures;
            return compFail(cp, ERR_TYPE_MISMATCH, name, fileId, line);
        }
        undefAddLibrary(cp, name, path, fileId, line);
        // The descriptor needs a symbol offset now, so the global is created at once and given the
        // type the library lists for it.
        off = compSymbolDeclare(cp, name, SYM_FIND_OR_CREATE, 0, nullptr, 0, inProc, fileId, line);
        if (off < 0) return -1;
        compSymbolSetKind(cp, off, type);
        a.kind = type;
        a.ref = off;
    }
    // Reached for globals only, since a local has returned above.
    if (inProc) cp->procFlags |= PROCF_USES_GLOBALS;
    return 1;
}

} // namespace

// Emits the header first, then reads the arguments, then writes their descriptors. The count word
// goes out as 0 and is patched once the list is closed. An error after the header leaves the words
// already emitted in the buffer, and *cursor moves only on success.
int32_t transDllcall(CompileSession* cp, const char** cursor, uint8_t** code, int32_t inProc, int32_t fileId,
                     int32_t line) {
    const char* p = skipSpaces(*cursor);
    int32_t rFlag = 0, vFlag = 0;
    // Letters may be joined or separate: `-rv`, `-r -v` and `/r /v` are all accepted, in either
    // case.
    while (*p == '-' || *p == '/') {
        ++p;
        while (*p == 'r' || *p == 'R' || *p == 'v' || *p == 'V') {
            if (*p == 'r' || *p == 'R') rFlag = 1;
            else vFlag = 1;
            ++p;
        }
        // An option must end at a blank, so `-rx` is refused at the `x`.
        if (!isBlank(*p)) return compFail(cp, ERR_SYNTAX, p, fileId, line);
        p = skipSpaces(p);
    }
    char fname[COMP_NAME_LEN + 1];
    const char* at = p;
    // When the text does start like an identifier, the reader has already reported why it failed;
    // otherwise the syntax error is reported here.
    if (!transReadIdentifier(cp, &p, fname, COMP_NAME_LEN, fileId, line))
        return transIsIdentStart(*at) ? TRANS_ERROR : compFail(cp, ERR_SYNTAX, at, fileId, line);

    const int32_t nameLen = int32_t(std::strlen(fname));
    if (codeEmitWord(cp, code, OPC_DLLCALL) || codeEmitWord(cp, code, DLLCALL_UNCACHED)) return TRANS_STOP;
    *code = codeAlign8(cp, *code);
    // The length word counts the NUL: for `dgemm` it is 6, followed by six bytes and two of
    // padding.
    if (codeEmitWord(cp, code, 0) || codeEmitWord(cp, code, 0) || codeEmitWord(cp, code, nameLen + 1) ||
        emitBytes(cp, code, fname, nameLen, true) || codeEmitWord(cp, code, rFlag) || codeEmitWord(cp, code, vFlag))
        return TRANS_STOP;
    // Kept as an offset rather than a pointer, because cp->code is read again when the count is
    // patched and the buffer may have been replaced by then.
    const int64_t countPos = *code - reinterpret_cast<uint8_t*>(cp->code);
    if (codeEmitWord(cp, code, 0)) return TRANS_STOP;

    std::vector<DllArg> args;
    p = skipSpaces(p);
    // Parentheses must hold at least one name: `f()` fails at the `)`. A call without arguments is
    // written without them.
    if (*p == '(') {
        ++p;
        for (;;) {
            p = skipSpaces(p);
            DllArg a{};
            const char* w = p;
            if (!transReadIdentifier(cp, &p, a.name, COMP_NAME_LEN, fileId, line))
                return transIsIdentStart(*w) ? TRANS_ERROR : compFail(cp, ERR_SYNTAX, w, fileId, line);
            // Checked before the new argument is stored, so exactly `limit` arguments fit and the
            // next one is refused.
            const int32_t limit = vFlag ? DLLCALL_MAX_VECTOR_ARGS : DLLCALL_MAX_ARGS;
            if (int32_t(args.size()) >= limit) return compFail(cp, ERR_MISPLACED_ASSIGN, w, fileId, line);
            const int32_t r = argumentOf(cp, a.name, inProc, fileId, line, a);
            if (r <= 0) return TRANS_ERROR;
            args.push_back(a);
            p = skipSpaces(p);
            if (*p == ',') {
                ++p;
                continue;
            }
            if (*p == ')') {
                ++p;
                break;
            }
            return compFail(cp, ERR_SYNTAX, p, fileId, line);
        }
    }
    int32_t n = int32_t(args.size());
    std::memcpy(reinterpret_cast<uint8_t*>(cp->code) + countPos, &n, 4);
    *code = codeAlign8(cp, *code); // the descriptors' boundary, also behind an empty list
    // For `f(a, b, c)` the descriptors go out as c, b, a.
    for (int32_t i = n - 1; i >= 0; --i) {
        const DllArg& a = args[size_t(i)];
        const int64_t kindPos = *code - reinterpret_cast<uint8_t*>(cp->code);
        if (codeEmitQword(cp, code, a.kind) || codeEmitQword(cp, code, a.ref)) return TRANS_STOP;
        // Hands over the positions of the kind and of the reference 8 bytes behind it, so that a
        // thread loop being recorded can rewrite this operand later. Only ERR_NOMEM ends the
        // statement here.
        if (threadforLogReference(cp, a.name, a.ref, int32_t(a.kind), fileId, line, kindPos, kindPos + 8) ==
            ERR_NOMEM)
            return TRANS_STOP;
    }
    p = skipSpaces(p);
    if (*p) return compFail(cp, ERR_SYNTAX, p, fileId, line);
    *cursor = p;
    return TRANS_OK;
}

namespace {

// Blanks and commas are equal here, so `a,,b` and `a b` both give two names.
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

const char* skipSeparators(const char* p) {
    while (isSeparator(*p)) ++p;
    return p;
}

} // namespace

// Writes count 0 and the replace mode as placeholders, then patches them once the option and the
// names are known. For `dlibrary foo,barbaz` the words are count 2, mode 0, length 3 with `foo`
// and one byte of padding, then length 6 with `barbaz` and two.
int32_t transDlibrary(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    const char* p = skipSeparators(*cursor);
    if (codeEmitWord(cp, code, OPC_DLIBRARY)) return TRANS_STOP;
    const int64_t countPos = *code - reinterpret_cast<uint8_t*>(cp->code);
    if (codeEmitWord(cp, code, 0) || codeEmitWord(cp, code, DLIB_MODE_REPLACE)) return TRANS_STOP;
    // Takes an offset and adds it to the current cp->code, since emitting names may move the
    // buffer. The mode word lies 4 bytes behind the count.
    auto setWord = [&](int64_t pos, int32_t v) { std::memcpy(reinterpret_cast<uint8_t*>(cp->code) + pos, &v, 4); };
    if (!*p) {
        setWord(countPos + 4, DLIB_MODE_LIST);
        return TRANS_OK;
    }
    auto wordEnd = [](const char* w) {
        while (*w && !isSeparator(*w)) ++w;
        return w;
    };
    const char* e = wordEnd(p);
    // Only a two-character word can be an option; `-abc` or `-x` falls through and is recorded as
    // a library name.
    if (e - p == 2 && p[0] == '-') {
        if (p[1] == 'a' || p[1] == 'A') {
            setWord(countPos + 4, DLIB_MODE_ADD);
            p = skipSeparators(e);
            if (!*p) return compFail(cp, ERR_MISSING_ARGUMENT, nullptr, fileId, line);
        } else if (p[1] == 'd' || p[1] == 'D') {
            setWord(countPos + 4, DLIB_MODE_UNLOAD);
            // Skips blanks but not commas, so whatever else follows `-d` is an error.
            const char* rest = skipSpaces(e);
            if (*rest) return compFail(cp, ERR_SYNTAX, rest, fileId, line);
            *cursor = rest;
            return TRANS_OK;
        }
    }
    int32_t count = 0;
    while (*p) {
        e = wordEnd(p);
        const int32_t len = int32_t(e - p);
        // These names carry no NUL, so the length word is the only mark of where one ends.
        if (codeEmitWord(cp, code, len) || emitBytes(cp, code, p, len, false)) return TRANS_STOP;
        ++count;
        p = skipSeparators(e);
    }
    setWord(countPos, count);
    *cursor = p;
    return TRANS_OK;
}
