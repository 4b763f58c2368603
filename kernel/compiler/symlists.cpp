// The sorted reference lists of compiler_trace symbol mode: one line per reference, kept in case-
// blind order without repeats. Not the report that reads them (localsreport.cpp).
#include "compiler/localsreport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "compiler/comperror.h"
#include "state/program.h"
#include "base/errortable.h"
#include "compiler/compsession.h"
#include "base/tempfiles.h"
#include "state/workspace.h"

namespace {

constexpr int32_t LIST_LINE_MAX = 128;

// Inserts line (with its newline) into the sorted file at path through a fresh file.
int32_t insertSorted(CompileSession* cp, const char* path, const char* prefix, const char* line, int32_t fileId,
                     int32_t srcLine) {
    if (!path[0] || cp->symbolTraceOff) return 0;
    char fresh[COMP_PATH_LEN];
    int fd = -1;
    if (tempFileName(fresh, sizeof fresh, cp->ws->tmpPath, prefix, &fd)) {
        compFail(cp, ERR_ERROR_WRITING_TEMPORARY_FILE, nullptr, fileId, srcLine);
        return 1;
    }
    FILE* out = fdopen(fd, "wb");
    if (!out) {
        close(fd);
        unlink(fresh);
        compFail(cp, ERR_ERROR_WRITING_TEMPORARY_FILE, nullptr, fileId, srcLine);
        return 1;
    }
    bool ok = true, written = false;
    FILE* in = fopen(path, "rb");
    if (in) {
        char buf[LIST_LINE_MAX];
        while (ok && fgets(buf, sizeof buf, in)) {
            if (!written) {
                int c = strcasecmp(buf, line);
                if (c > 0) ok = fputs(line, out) >= 0;
                written = c >= 0; // an equal line stands for the new one
            }
            ok = ok && fputs(buf, out) >= 0;
        }
        fclose(in);
    }
    if (!written) ok = ok && fputs(line, out) >= 0;
    ok = (fclose(out) == 0) && ok;
    if (!ok || rename(fresh, path) != 0) {
        unlink(fresh);
        compFail(cp, ERR_ERROR_WRITING_TEMPORARY_FILE, nullptr, fileId, srcLine);
        return 1;
    }
    return 0;
}

} // namespace

int32_t compGlobalsListAdd(CompileSession* cp, const char* name, int32_t line, int32_t fileId) {
    char text[LIST_LINE_MAX];
    snprintf(text, sizeof text, "%-*.*s %5d\n", COMP_NAME_LEN, COMP_NAME_LEN, name, line);
    return insertSorted(cp, cp->globRefFile, "glob2_", text, fileId, line);
}

int32_t compLocalsListAdd(CompileSession* cp, const char* name, int32_t line, int32_t kind, int32_t fileId) {
    char text[LIST_LINE_MAX];
    snprintf(text, sizeof text, "%-*.*s %5d %2d\n", COMP_NAME_LEN, COMP_NAME_LEN, name, line, kind);
    return insertSorted(cp, cp->locRefFile, "loc2_", text, fileId, line);
}
