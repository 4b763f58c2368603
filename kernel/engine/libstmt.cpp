// The lib statement's handler: the index file it names, its backup, and the compiles in a scratch
// workspace that write the index lines. Not the index rewriting itself (compiler/libtool.cpp).
#include "engine/libstmt.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "compiler/libflags.h"
#include "compiler/libindex.h"
#include "compiler/libtool.h"
#include "state/callframe.h"
#include "core/dispatch.h"
#include "base/errortable.h"
#include "core/filehelpers.h"
#include "core/messages.h"
#include "base/paths.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "engine/orvex.h"
#include "engine/progfile.h"
#include "engine/proghandle.h"
#include "state/execstate.h"
#include "state/workspace.h"

namespace {

constexpr const char* INDEX_EXT = ".lcg";
constexpr const char* BACKUP_EXT = ".BAK";
constexpr size_t LIB_NAME_BUF = 1024;  // library names and extra_lib_path folders

bool extensionIs(const std::string& path, const char* ext) {
    size_t dot = path.find_last_of('.'), slash = path.find_last_of('/');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
           strcasecmp(path.c_str() + dot, ext) == 0;
}

bool exists(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    fclose(f);
    return true;
}

// name made absolute with .lcg appended; false for an invalid or too long path. An absolute name
// is a file as the system spells it (a home folder below ".../a;b/" or ".../x=y/"); a relative
// one keeps to the characters of portable names.
bool indexPathOf(const std::string& name, std::string* out) {
    if (name.size() >= LIB_NAME_BUF) return false;
    char buf[LIB_NAME_BUF + 8];
    snprintf(buf, sizeof buf, "%s", name.c_str());
    if ((buf[0] == '/' ? pathMakeAbsoluteAnyName(buf) : pathMakeAbsolute(buf)) != 0) return false;
    *out = buf;
    if (!extensionIs(*out, INDEX_EXT)) *out += INDEX_EXT;
    return true;
}

struct Scratch {
    WorkspaceHandle* wh = ORVEX_CreateWorkspace("makelib");
    ~Scratch() {
        if (wh) ORVEX_FreeWorkspace(wh);
    }
};

// Compiles the source into the scratch workspace with the temporary index as its definitions file.
bool compileInto(WorkspaceHandle* scratch, const LibRewrite& rw) {
    ProgramHandle* ph = engNestedFileCompile(scratch, rw.compileName.c_str(), 0, 0, rw.tempPath.c_str());
    if (!ph) return false;
    progHandleDiscard(ph);
    return true;
}

const char* filePart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

// The index's other sources, one a line, for the scratch workspace's autoloader: a call between
// files of the library resolves whichever file is compiled first. False when memory runs out.
bool setSiblingSources(Workspace* ws, Workspace* scratch, const std::string& index, const std::string& compiled) {
    std::string list;
    for (const std::string& f : libReadFileList(ws, "", index))
        if (!f.empty() && strcasecmp(filePart(f), filePart(compiled)) != 0) list += f + "\n";
    free(scratch->libSiblingSources);
    scratch->libSiblingSources = list.empty() ? nullptr : strdup(list.c_str());
    return list.empty() || scratch->libSiblingSources;
}

// One renewal or deletion of a file's section: 0, or a failure already reported.
bool renewFile(Workspace* ws, ExecState* st, WorkspaceHandle* scratch, int32_t flags, const std::string& source,
               bool renew, bool emptyLine, const std::string& index) {
    LibRewrite rw;
    rw.indexPath = index;
    if (!libUpdateHead(ws, st, flags, source, renew, &rw)) return false;
    if (renew && !rw.compileName.empty() && !setSiblingSources(ws, scratch->body->ws, index, rw.compileName)) {
        remove(rw.tempPath.c_str());
        if (rw.created) remove(index.c_str());
        progFileReport(st, ERR_NOMEM, rw.compileName.c_str());
        return false;
    }
    if (renew && !rw.compileName.empty() && !compileInto(scratch, rw)) {
        // The old section stays: nothing of the failed compile reaches the index.
        remove(rw.tempPath.c_str());
        if (rw.created) remove(index.c_str());
        progFileReport(st, ERR_PROGRAM_COMPILE_FAILED, rw.compileName.c_str());
        return false;
    }
    return libMergeRest(ws, st, flags, emptyLine, &rw);
}

} // namespace

int32_t stmt_lib(VmContext& ctx, int32_t top) {
    Workspace* ws = ctx.ws;
    ExecState* st = ctx.state;
    const int32_t flags = int32_t((*ctx.pc)[0]);
    *ctx.pc += 1;
    const int32_t base = ctx.frame->top;
    const int32_t argc = top - base;
    Scratch scratch;
    if (!scratch.wh) return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_NOMEM);
    scratch.wh->body->ws->libToolFlags = flags;
    if (argc < 1 || argc > 2) return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_MISSING_ARGS);
    char arg[VAL_CSTRING_MAX + 1];
    valToCString(arg, &ctx.stack[base + 1]);
    std::string name = arg;
    std::string source;
    if (argc == 2) {
        valToCString(arg, &ctx.stack[base + 2]);
        source = arg;
    }
    pathToNative(name);
    pathToNative(source);
    for (int32_t i = top; i > base; --i) valRelease(ws, &ctx.stack[i]);

    // The index: as named with a folder, else in lib_path, else the first extra_lib_path folder holding it.
    std::string index;
    const bool hasDir = pathHasDirectory(name.c_str()) != 0;
    char folder[LIB_NAME_BUF];
    libFolder(ws, folder, sizeof folder);
    if (!indexPathOf(hasDir ? name : std::string(folder) + name, &index)) {
        progFileReport(st, ERR_INVALID_FILENAME, name.c_str());
        return VM_REPORTED;
    }
    if (!hasDir && !exists(index) && ws->extraLibPath) {
        std::string dir;
        for (const char* at = ws->extraLibPath; at;) {
            at = pathListEntry(at, dir);
            if (dir.empty()) continue;
            if (dir.back() != '/') dir += '/';
            std::string candidate;
            if (!indexPathOf(dir + name, &candidate)) {
                progFileReport(st, ERR_INVALID_FILENAME, dir.c_str()); // a folder too long for the name
                return VM_REPORTED;
            }
            if (exists(candidate)) {
                index = candidate;
                break;
            }
        }
    }
    if (!source.empty()) {
        std::string check;
        if (!indexPathOf(source, &check)) {
            progFileReport(st, ERR_INVALID_FILENAME, source.c_str());
            return VM_REPORTED;
        }
        const int32_t sw = flags & LIB_PATH_BITS;
        if (pathHasDirectory(source.c_str()) && (sw == LIB_NOPATH || sw == LIB_ORVEXPATH)) {
            char text[128];
            snprintf(text, sizeof text, "Warning - %s flag specified - ignoring supplied source file path.\n",
                     sw == LIB_NOPATH ? "NOPATH" : "ORVEXPATH");
            writeOutputText(text);
        }
    }
    const int32_t op = flags & LIB_OP_BITS;
    if (op != LIB_LIST && exists(index) && fileCopy((index + BACKUP_EXT).c_str(), index.c_str()) != 0) {
        reportErrorf(ws, "LIB aborted: error creating backup file\n");
        return VM_REPORTED;
    }
    const char* word = op == LIB_BUILD ? "Build" : op == LIB_LIST ? "List" : op == LIB_DELETE ? "Revis" : "Updat";
    char text[LIB_NAME_BUF * 2];
    snprintf(text, sizeof text, "%sing library:  %s\n", word, index.c_str());
    writeOutputText(text);

    bool ok = true;
    int32_t mode = op;
    std::vector<std::string> files;
    if (mode == LIB_LIST || mode == LIB_BUILD) {
        files = libReadFileList(ws, source, index);
        if (files.size() == 1 && files[0].empty()) files.clear();
        if (files.empty() && mode == LIB_BUILD) mode = LIB_UPDATE; // how a new library starts
    }
    if (mode == LIB_LIST) {
        if (files.empty()) {
            reportErrorf(ws, "No files found in library.\n");
            return VM_REPORTED;
        }
        for (const std::string& f : files) {
            snprintf(text, sizeof text, "    %s\n", f.c_str());
            writeOutputText(text);
        }
    } else if (mode == LIB_BUILD) {
        libPrintSwitches(flags, true);
        for (const std::string& f : files) ok = renewFile(ws, st, scratch.wh, flags, f, true, true, index) && ok;
    } else {
        libPrintSwitches(flags, !source.empty());
        ok = renewFile(ws, st, scratch.wh, flags, source, mode == LIB_UPDATE, mode == LIB_UPDATE && !source.empty(),
                       index);
    }
    (void)ok; // the failures were reported where they happened; the statement goes on
    return base;
}
