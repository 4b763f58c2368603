// deletefile, renamefile, cdir, changedir, envget and tempname: single calls of the system on
// names. Not the listings (fsyslist.cpp) nor getf (fsysgetf.cpp).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "values/blockalloc.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "base/paths.h"
#include "base/tempfiles.h"
#include "values/valuecell.h"
#include "files/dataframes/dfargs.h"
#include "files/filesystem/fsyshandlers.h"
#include "files/filesystem/fsysnames.h"
#include "state/workspace.h"

namespace {

constexpr size_t TEMPNAME_MAX = 271;      // characters of a tempname result
constexpr size_t TEMPNAME_DIGITS = 4 + 8 + 8 + 5; // the unique part, at least

// 0 or the system's error number of one deletion.
double deleteOne(const char* name) { return unlink(name) == 0 ? 0.0 : double(errno); }

// Leaves the string result in the first argument's cell, releasing the arguments.
int32_t finishString(const DfCall& call, const char* text) {
    ValueCell result{};
    // The text is copied into the cell, which the callers rely on because they pass buffers from
    // their own stack.
    if (!valSetStringDup(&result, text)) return call.fail(nullptr, ERR_NOMEM);
    valRelease(call.ws, call.arg(1));
    return call.finish(&result);
}

// A tempname argument: a string, or the number 0 for the empty text. 0 or an error number.
int32_t tempnameText(const ValueCell* c, char* dest) {
    double x;
    switch (valType(c)) {
    case VT_STRING:
        return fsysNameText(c, dest);
    case VT_SCALAR:
        x = c->value;
        break;
    case VT_MAT:
        if (valIsEmpty(c) || !c->data) return ERR_ARG_TYPE;
        x = static_cast<const double*>(c->data)[0];
        break;
    default:
        return ERR_ARG_TYPE;
    }
    // Only a matrix's first element has been looked at. A NaN is refused as well, since it differs
    // from 0.
    if (x != 0.0) return ERR_INVALID_ARG;
    dest[0] = '\0';
    return 0;
}

} // namespace

// A single string gives one scalar code, a string array a matrix of codes in the array's own
// shape. A failed deletion is not an error of the call: its errno becomes the code, and the
// remaining names are still tried.
FSYS_HANDLER(intr_deletefile) {
    DfCall call;
    int32_t exit;
    if (!dfBeginCall(&call, ws, st, stack, freed, frame, top, int32_t(OPC_DELETEFILE), 1, 1, false, &exit))
        return exit;
    ValueCell* names = call.arg(1);
    char name[FSYS_NAME_BUF];
    ValueCell result{};
    if (valType(names) == VT_STRING) {
        if (int32_t e = fsysNameText(names, name)) return call.fail(names, e);
        valSetScalar(&result, deleteOne(name));
        valRelease(ws, names);
        return call.finish(&result);
    }
    if (valType(names) != VT_STRARRAY || !names->data) return call.fail(names, ERR_TYPE_MISMATCH);
    const uint64_t n = uint64_t(names->rows) * uint64_t(names->cols);
    for (uint64_t k = 0; k < n; ++k) // every name is checked before any is deleted
        if (int32_t e = fsysElementText(names, k, name)) return call.fail(names, e);
    // An array without elements still asks for one double, so the request is never for zero bytes.
    // Allocating before the first deletion means that running out of memory cannot leave files
    // deleted with no codes to show for it.
    auto* codes = static_cast<double*>(valBlockAlloc(sizeof(double) * (n ? n : 1)));
    if (!codes) return call.fail(nullptr, ERR_NOMEM);
    for (uint64_t k = 0; k < n; ++k) {
        // The result needs no test here, because the loop above has already converted this same
        // name without an error.
        fsysElementText(names, k, name);
        codes[k] = deleteOne(name);
    }
    valSetMatrix(&result, codes, names->rows, names->cols);
    valRelease(ws, names);
    return call.finish(&result);
}

FSYS_HANDLER(intr_renamefile) {
    DfCall call;
    int32_t exit;
    if (!dfBeginCall(&call, ws, st, stack, freed, frame, top, int32_t(OPC_RENAMEFILE), 2, 2, false, &exit))
        return exit;
    char from[FSYS_NAME_BUF], to[FSYS_NAME_BUF];
    // Both types are checked before either text is converted, so a wrong second argument is
    // reported ahead of a first name that is too long.
    for (int32_t k = 1; k <= 2; ++k)
        if (valType(call.arg(k)) != VT_STRING) return call.fail(call.arg(k), ERR_TYPE_MISMATCH);
    if (int32_t e = fsysNameText(call.arg(1), from)) return call.fail(call.arg(1), e);
    if (int32_t e = fsysNameText(call.arg(2), to)) return call.fail(call.arg(2), e);
    ValueCell result{};
    // As POSIX defines rename, an existing file under the new name is replaced. A failure is
    // returned as the errno value and does not stop the program.
    valSetScalar(&result, std::rename(from, to) == 0 ? 0.0 : double(errno));
    valRelease(ws, call.arg(1));
    return call.finish(&result);
}

FSYS_HANDLER(intr_cdir) {
    DfCall call;
    int32_t exit;
    if (!dfBeginCall(&call, ws, st, stack, freed, frame, top, int32_t(OPC_CDIR), 1, 1, false, &exit)) return exit;
    char dir[FSYS_NAME_BUF];
    // The argument's value is not read; its cell only serves to take the result.
    dirGetCurrent(dir, sizeof dir);
    return finishString(call, dir);
}

FSYS_HANDLER(intr_changedir) {
    DfCall call;
    int32_t exit;
    if (!dfBeginCall(&call, ws, st, stack, freed, frame, top, int32_t(OPC_CHANGEDIR), 1, 1, false, &exit))
        return exit;
    // The path is made absolute in place, so the buffer is sized for the absolute form.
    char path[PATH_ABS_MAX + 1];
    if (int32_t e = fsysNameText(call.arg(1), path)) return call.fail(call.arg(1), e);
    char now[WS_PATH_LEN] = "";
    // Each step runs only if the one before it succeeded. An empty name or any failure leaves now
    // empty, so the caller gets the empty string and ws->currentDir keeps its old value.
    if (path[0] && pathMakeAbsolute(path) == 0 && chdir(path) == 0) {
        dirGetCurrent(now, sizeof now);
        // The whole buffer is copied, so currentDir must hold at least WS_PATH_LEN bytes.
        std::memcpy(ws->currentDir, now, sizeof now);
    }
    return finishString(call, now);
}

FSYS_HANDLER(intr_envget) {
    DfCall call;
    int32_t exit;
    if (!dfBeginCall(&call, ws, st, stack, freed, frame, top, int32_t(OPC_ENVGET), 1, 1, false, &exit)) return exit;
    char name[FSYS_NAME_BUF];
    valToCString(name, call.arg(1));
    char value[FSYS_NAME_BUF];
    envCopy(value, sizeof value, name);
    return finishString(call, value);
}

FSYS_HANDLER(intr_tempname) {
    DfCall call;
    int32_t exit;
    if (!dfBeginCall(&call, ws, st, stack, freed, frame, top, int32_t(OPC_TEMPNAME), 3, 3, false, &exit))
        return exit;
    // The extra byte is for the separator that may be appended to a folder name of full length.
    char text[3][FSYS_NAME_BUF + 1];
    for (int32_t k = 0; k < 3; ++k)
        if (int32_t e = tempnameText(call.arg(k + 1), text[k])) return call.fail(call.arg(k + 1), e);
    char* dir = text[0];
    const size_t dn = std::strlen(dir);
    // An empty folder text stays empty; adding the separator to it would turn it into the root
    // folder.
    if (dn && dir[dn - 1] != '/') std::strcpy(dir + dn, "/");
    // TEMPNAME_DIGITS is 25, so the three texts may have 271 - 25 = 246 characters together, the
    // added separator included. With "/tmp", which becomes 5 characters, 241 remain for the other
    // two.
    if (std::strlen(dir) + std::strlen(text[1]) + std::strlen(text[2]) + TEMPNAME_DIGITS > TEMPNAME_MAX)
        return call.fail(nullptr, ERR_PATH_TOO_LONG);
    char name[TEMPNAME_MAX + 1];
    const int32_t e = createUniqueFile(name, sizeof name, dir, text[1], text[2], nullptr);
    // The test above counts only the least length of the unique part, so the finished name can
    // still turn out too long; both cases give the same error.
    if (e == ENAMETOOLONG) return call.fail(nullptr, ERR_PATH_TOO_LONG);
    if (e) return call.failf(ERR_CANNOT_CREATE_TEMPORARY_FILENAME, "%s", std::strerror(e));
    return finishString(call, name);
}
