// Index rewriting of the library tool. Index lines: a source-file line starts in column 1; a
// definition line starts with white space (or is empty); a comment starts with `*` or `/*`.
// Every line written ends with CR LF. The work is done on a temporary file; the old index is
// replaced (whole, through fileCopy) only when everything went well.
#include "compiler/libtool.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "compiler/libflags.h"
#include "compiler/srcpaths.h"
#include "core/errors.h"
#include "base/errortable.h"
#include "core/filehelpers.h"
#include "core/messages.h"
#include "base/paths.h"
#include "base/tempfiles.h"
#include "state/execstate.h"
#include "state/workspace.h"

namespace {

constexpr const char* LIB_TEMP_PREFIX = "lib_";
constexpr size_t LIB_LINE_MAX = 1019;          // characters of a listed file name
constexpr size_t LIB_LIST_MAX = 16384;         // characters of the file list

void report(ExecState* st, int32_t err, const std::string& detail) {
    if (st)
        vmRaiseError(st, nullptr, err, detail.empty() ? nullptr : detail.c_str(), int32_t(st->fileId),
                     int32_t(st->line), st->srcFile, int32_t(st->srcLine), &st->errorCounter);
}

void say(const char* fmt, const std::string& a) {
    char text[2 * 1024 + 128];
    snprintf(text, sizeof text, fmt, a.c_str());
    writeOutputText(text);
}

bool isComment(const std::string& l) { return (!l.empty() && l[0] == '*') || l.compare(0, 2, "/*") == 0; }
bool isDefinition(const std::string& l) { return l.empty() || isspace(static_cast<unsigned char>(l[0])); }

void splitPath(const std::string& path, std::string* dir, std::string* file) {
    size_t slash = path.find_last_of('/');
    *dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    *file = slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string native(std::string s) {
    pathToNative(s);
    return s;
}

bool opens(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    fclose(f);
    return true;
}

// The file a renewed or added line names: as given, then along the source path for a bare name.
bool findSource(Workspace* ws, const std::string& name, std::string* found) {
    if (opens(name.c_str())) {
        *found = name;
        return true;
    }
    std::string dir, file;
    splitPath(name, &dir, &file);
    if (!dir.empty()) return false;
    char buf[SRCPATH_BUF];
    if (name.size() >= sizeof buf) return false;
    snprintf(buf, sizeof buf, "%s", name.c_str());
    if (!findFileOnPath(ws->srcPath, buf)) return false;
    *found = buf;
    return true;
}

bool appendLine(FILE* f, const std::string& line) {
    return fputs(line.c_str(), f) >= 0 && fputs("\r\n", f) >= 0;
}

} // namespace

bool libReadLines(const std::string& path, std::vector<std::string>* lines) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    lines->clear();
    std::string cur;
    int c;
    bool any = false;
    while ((c = fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') {
            if (!cur.empty() && cur.back() == '\r') cur.pop_back();
            lines->push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur.push_back(char(c));
        }
    }
    if (any) {
        if (!cur.empty() && cur.back() == '\r') cur.pop_back();
        lines->push_back(cur);
    }
    fclose(f);
    return true;
}

std::string libSwitchPath(Workspace* ws, ExecState* st, int32_t flags, const std::string& line) {
    std::string dir, file;
    splitPath(native(line), &dir, &file);
    if (!dir.empty() && file.empty()) {
        report(st, ERR_SYNTAX_ERROR_LIBRARY, line);
        return line;
    }
    std::string out;
    switch (flags & LIB_PATH_BITS) {
    case LIB_NOPATH: out = file; break;
    case LIB_LEAVEPATH: out = dir + file; break;
    case LIB_ADDPATH:
        if (!dir.empty()) {
            char buf[SRCPATH_BUF];
            snprintf(buf, sizeof buf, "%s", (dir + file).c_str());
            out = pathMakeAbsolute(buf) == 0 ? std::string(buf) : dir + file;
            break;
        }
        [[fallthrough]];
    default: {
        char buf[SRCPATH_BUF];
        snprintf(buf, sizeof buf, "%s", file.c_str());
        if (file.size() < sizeof buf && findFileOnPath(ws->srcPath, buf)) {
            out = buf;
        } else {
            report(st, ERR_FILE_NOT_FOUND, file);
            return line;
        }
    }
    }
    return out; // case kept: file names are case-sensitive here
}

bool libUpdateHead(Workspace* ws, ExecState* st, int32_t flags, const std::string& source, bool renew,
                   LibRewrite* rw) {
    std::string srcDir, srcFile;
    splitPath(native(source), &srcDir, &srcFile);
    if (!libReadLines(rw->indexPath, &rw->oldLines)) {
        FILE* f = fopen(rw->indexPath.c_str(), "wb");
        if (!f) {
            report(st, ERR_COULDNT_OPEN, rw->indexPath);
            return false;
        }
        say("Creating library :  %s\n", rw->indexPath);
        bool ok = appendLine(f, srcFile);
        ok = fclose(f) == 0 && ok;
        if (!ok) {
            unlink(rw->indexPath.c_str());
            report(st, ERR_WRITE_ERROR, rw->indexPath);
            return false;
        }
        rw->created = true;
        if (!libReadLines(rw->indexPath, &rw->oldLines)) return false;
    }
    auto failed = [&](int32_t err, const std::string& detail) {
        if (err) report(st, err, detail);
        if (!rw->tempPath.empty()) unlink(rw->tempPath.c_str());
        rw->tempPath.clear();
        if (rw->created) unlink(rw->indexPath.c_str());
        return false;
    };
    char temp[TEMP_NAME_MAX];
    int fd = -1;
    if (tempFileName(temp, sizeof temp, ws->tmpPath, LIB_TEMP_PREFIX, &fd) != 0)
        return failed(ERR_ERROR_CREATING_TEMPORARY_FILE, "");
    rw->tempPath = temp;
    FILE* out = fdopen(fd, "ab");
    if (!out) {
        close(fd);
        return failed(ERR_ERROR_OPENING_TEMPORARY_FILE, rw->tempPath);
    }
    bool ok = true, inSection = false, met = false;
    rw->resume = rw->oldLines.size();
    for (size_t i = 0; i < rw->oldLines.size() && ok; ++i) {
        const std::string& l = rw->oldLines[i];
        if (isComment(l) || isDefinition(l)) {
            if (inSection && isComment(l)) {
                rw->resume = i;
                break;
            }
            if (!inSection) ok = appendLine(out, l);
            continue;
        }
        if (inSection) {
            rw->resume = i;
            break;
        }
        std::string dir, file;
        splitPath(native(l), &dir, &file);
        if (!srcFile.empty() && strcasecmp(file.c_str(), srcFile.c_str()) == 0) {
            inSection = met = true;
            if (!renew) {
                say("    Deleting source file:  %s\n", l);
                continue;
            }
            std::string listed = srcDir.empty() ? l : srcDir + file;
            std::string switched = libSwitchPath(ws, st, flags, listed);
            std::string found;
            if (!findSource(ws, switched, &found) && !findSource(ws, listed, &found)) {
                fclose(out);
                return failed(ERR_FILE_NOT_FOUND, switched);
            }
            say("    Updating symbols from:  %s\n", found);
            rw->compileName = found;
            ok = appendLine(out, switched);
            continue;
        }
        ok = appendLine(out, libSwitchPath(ws, st, flags, l));
    }
    if (ok && !met && !source.empty() && renew) {
        std::string switched = (flags & LIB_PATH_BITS) == LIB_LEAVEPATH ? native(source)
                                                                          : libSwitchPath(ws, st, flags, native(source));
        std::string found;
        if (!findSource(ws, switched, &found) && !findSource(ws, native(source), &found)) {
            fclose(out);
            return failed(ERR_FILE_NOT_FOUND, source);
        }
        say("    Adding symbols from:  %s\n", found);
        rw->compileName = found;
        ok = appendLine(out, switched);
    }
    if (fclose(out) != 0) ok = false;
    if (!ok) return failed(ERR_ERROR_WRITING_TEMPORARY_FILE, rw->tempPath);
    return true;
}

bool libMergeRest(Workspace* ws, ExecState* st, int32_t flags, bool emptyLineFirst, LibRewrite* rw) {
    FILE* out = fopen(rw->tempPath.c_str(), "ab");
    auto failed = [&](int32_t err, const std::string& detail) {
        report(st, err, detail);
        unlink(rw->tempPath.c_str());
        if (rw->created) unlink(rw->indexPath.c_str());
        return false;
    };
    if (!out) return failed(ERR_ERROR_OPENING_TEMPORARY_FILE, rw->tempPath);
    bool ok = !emptyLineFirst || appendLine(out, "");
    for (size_t i = rw->resume; i < rw->oldLines.size() && ok; ++i) {
        const std::string& l = rw->oldLines[i];
        ok = appendLine(out, isComment(l) || isDefinition(l) ? l : libSwitchPath(ws, st, flags, l));
    }
    if (fclose(out) != 0) ok = false;
    if (!ok) return failed(ERR_ERROR_WRITING_TEMPORARY_FILE, rw->tempPath);
    if (fileCopy(rw->indexPath.c_str(), rw->tempPath.c_str()) != 0)
        return failed(ERR_ERROR_RENAMING_FILE, "temp file " + rw->tempPath + " to new lib file " + rw->indexPath);
    if (unlink(rw->tempPath.c_str()) != 0) report(st, ERR_ERROR_DELETING_FILE, "temp file " + rw->tempPath);
    rw->tempPath.clear();
    return true;
}

std::vector<std::string> libReadFileList(Workspace* ws, const std::string& source, const std::string& indexPath) {
    std::vector<std::string> lines, files;
    if (!libReadLines(indexPath, &lines)) return {source};
    std::string srcDir, srcFile;
    splitPath(native(source), &srcDir, &srcFile);
    size_t total = 0;
    for (std::string l : lines) {
        if (l.empty() || isspace(static_cast<unsigned char>(l[0])) || l[0] == '@' || isComment(l)) continue;
        while (!l.empty() && isspace(static_cast<unsigned char>(l.back()))) l.pop_back();
        if (l.size() > LIB_LINE_MAX) l.resize(LIB_LINE_MAX);
        std::string dir, file;
        splitPath(native(l), &dir, &file);
        if (!srcFile.empty() && !srcDir.empty() && strcasecmp(file.c_str(), srcFile.c_str()) == 0) l = source;
        total += l.size() + 1;
        if (total + 1 > LIB_LIST_MAX) {
            reportErrorf(ws, "Library buffer out of space - file list truncated.\n");
            return {source};
        }
        files.push_back(l);
    }
    return files;
}

void libPrintSwitches(int32_t flags, bool withType) {
    static const char* const paths[4] = {"NOPATH - Removing all file paths\n", "LEAVEPATH - File paths not modified\n",
                                         "ADDPATH - Adding paths to files without paths\n",
                                         "ORVEXPATH - Resetting all file paths\n"};
    writeOutputText("Path switch:  ");
    writeOutputText(paths[flags & LIB_PATH_BITS]);
    if (withType) {
        writeOutputText("Type switch:  ");
        writeOutputText(flags & LIB_WEAK_BIT ? "WEAK - symbols not typed\n" : "STRONG - All symbols explicitly typed\n");
    }
}
