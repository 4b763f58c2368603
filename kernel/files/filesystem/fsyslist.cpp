// fileinfo, filesa and files: the entries a wildcard pattern matches, with their status or their
// attribute bits. Not the pattern matching itself (fsysnames.cpp).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "values/blockalloc.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "values/valuecell.h"
#include "files/dataframes/dfargs.h"
#include "files/filesystem/fsyshandlers.h"
#include "files/filesystem/fsysnames.h"
#include "state/workspace.h"

namespace {

constexpr int64_t INFO_COLUMNS = 13; // one information row of fileinfo

// Columns of an information row, 0-based.
constexpr int32_t INFO_MODE = 2;
constexpr int32_t INFO_LINKS = 3;
constexpr int32_t INFO_SIZE = 7;
constexpr int32_t INFO_ACCESSED = 8;
constexpr int32_t INFO_MODIFIED = 9;
constexpr int32_t INFO_CREATED = 10;

// Attribute bits of files, as the mask argument names them.
constexpr uint32_t ATTR_READONLY = 0x01;  // no write permission for anyone
constexpr uint32_t ATTR_HIDDEN = 0x02;    // a name with a leading dot
constexpr uint32_t ATTR_SYSTEM = 0x04;    // never set here
constexpr uint32_t ATTR_DIRECTORY = 0x10;
constexpr uint32_t ATTR_ARCHIVE = 0x20;   // every entry that is not a folder
constexpr uint32_t ATTR_MASK_KEPT = ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY;

constexpr size_t SHORT_BASE_MAX = 8; // base name of a listed name
constexpr size_t SHORT_EXT_MAX = 4;  // extension with its dot

// The pattern argument of fileinfo and filesa: 0 or an error number.
int32_t patternCheck(const ValueCell* c) {
    switch (valType(c)) {
    case VT_STRING:
    case VT_STRARRAY:
    case VT_SCALAR:
        return 0;
    case VT_MAT:
        if (valIsEmpty(c) || !c->data) return ERR_MATRIX_EMPTY;
        return valIsComplex(c) ? ERR_NOT_REAL : 0;
    default:
        return ERR_ARG_TYPE;
    }
}

// The names as a string (one), a k x 1 string array, or the empty string (none): 0 or 30.
int32_t setNames(ValueCell* c, const std::vector<std::string>& names) {
    if (names.size() <= 1) return valSetStringDup(c, names.empty() ? "" : names[0].c_str()) ? 0 : ERR_NOMEM;
    try {
        std::vector<const char*> p;
        p.reserve(names.size());
        for (const std::string& s : names) p.push_back(s.c_str());
        return valSetStringArray(c, int64_t(p.size()), 1, p.data());
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
}

// Path of a match: the pattern itself for "." and "..", else the folder part and the name.
std::string matchPath(const char* pattern, const std::string& dir, const std::string& last,
                      const std::string& name) {
    return last == "." || last == ".." ? std::string(pattern) : dir + name;
}

// One information row from the entry's status; false when it cannot be read.
bool infoRow(const std::string& path, double* row) {
    struct statx sx{};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
    for (int64_t j = 0; j < INFO_COLUMNS; ++j) row[j] = 0.0; // no drives: column 1 stays 0
    row[INFO_MODE] = double(sx.stx_mode);
    row[INFO_LINKS] = double(sx.stx_nlink);
    row[INFO_SIZE] = double(sx.stx_size);
    row[INFO_ACCESSED] = double(sx.stx_atime.tv_sec);
    row[INFO_MODIFIED] = double(sx.stx_mtime.tv_sec);
    // Creation: the birth time where the file system keeps one, else the last status change.
    row[INFO_CREATED] = double((sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_ctime.tv_sec);
    return true;
}

int32_t listCommon(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                   int32_t top, int32_t opcode, bool withInfo) {
    DfCall call;
    int32_t exit;
    if (!dfBeginCall(&call, ws, st, stack, freed, frame, top, opcode, 1, 1, false, &exit)) return exit;
    ValueCell* pat = call.arg(1);
    if (int32_t e = patternCheck(pat)) return call.fail(pat, e);
    if (withInfo && top + 1 >= ws->stackSize) return call.fail(nullptr, ERR_STACK_DEEP);
    char pattern[FSYS_NAME_BUF];
    if (int32_t e = fsysNameText(pat, pattern)) return call.fail(pat, e);
    std::vector<std::string> names;
    if (int32_t e = fsysFindMatches(pattern, &names)) return call.fail(nullptr, e);
    double* info = nullptr;
    try {
        if (withInfo && !names.empty()) {
            std::string dir, last;
            fsysSplitPattern(pattern, &dir, &last);
            info = static_cast<double*>(valBlockAlloc(sizeof(double) * INFO_COLUMNS * names.size()));
            if (!info) return call.fail(nullptr, ERR_NOMEM);
            size_t kept = 0;
            for (const std::string& name : names)
                if (infoRow(matchPath(pattern, dir, last, name), info + INFO_COLUMNS * kept))
                    names[kept++] = name; // an entry without status is left out of both results
            names.resize(kept);
        }
    } catch (const std::bad_alloc&) {
        std::free(info);
        return call.fail(nullptr, ERR_NOMEM);
    }
    ValueCell result{};
    if (int32_t e = setNames(&result, names)) {
        std::free(info);
        return call.fail(nullptr, e);
    }
    valRelease(ws, pat);
    *pat = result;
    if (!withInfo) return top;
    ValueCell* second = pat + 1;
    if (names.empty()) {
        std::free(info);
        valSetScalar(second, 0.0);
    } else {
        valSetMatrix(second, info, int64_t(names.size()), INFO_COLUMNS);
    }
    return top + 1;
}

uint32_t entryAttributes(const std::string& path, const std::string& name) {
    struct stat sb{};
    if (stat(path.c_str(), &sb) != 0 && lstat(path.c_str(), &sb) != 0) return ATTR_ARCHIVE;
    uint32_t a = S_ISDIR(sb.st_mode) ? ATTR_DIRECTORY : ATTR_ARCHIVE;
    if (!(sb.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) a |= ATTR_READONLY;
    if (name[0] == '.' && name != "." && name != "..") a |= ATTR_HIDDEN;
    return a;
}

// Base name and extension of a name in 8.3 form; false for any other name.
bool shortNameParts(const std::string& name, std::string* base, std::string* ext) {
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot >= 1) {
        *base = name.substr(0, dot);
        *ext = name.substr(dot);
        return base->size() <= SHORT_BASE_MAX && ext->size() <= SHORT_EXT_MAX;
    }
    *base = name;
    ext->clear();
    return name.size() <= SHORT_BASE_MAX;
}

double charElement(const std::string& s) {
    char b[8] = {};
    std::memcpy(b, s.data(), s.size() < 8 ? s.size() : 8);
    double d;
    std::memcpy(&d, b, 8);
    return d;
}

} // namespace

FSYS_HANDLER(intr_fileinfo) { return listCommon(ws, st, stack, freed, frame, top, int32_t(OPC_FILEINFO), true); }

FSYS_HANDLER(intr_filesa) { return listCommon(ws, st, stack, freed, frame, top, int32_t(OPC_FILESA), false); }

FSYS_HANDLER(intr_files) {
    DfCall call;
    int32_t exit;
    if (!dfBeginCall(&call, ws, st, stack, freed, frame, top, int32_t(OPC_FILES), 2, 2, false, &exit)) return exit;
    ValueCell* pat = call.arg(1);
    ValueCell* attrs = call.arg(2);
    double m;
    const int32_t kindErr = valType(attrs) == VT_MAT ? ERR_MATRIX_EMPTY : ERR_ARG_TYPE;
    if (int32_t e = argFirstElement(attrs, kindErr, &m)) return call.fail(attrs, e);
    if (!(m >= 0.0 && m < 4294967296.0)) m = 0.0; // only the low attribute bits are read
    const uint32_t mask = (uint32_t(m) & ATTR_MASK_KEPT) | ATTR_ARCHIVE;
    char pattern[FSYS_NAME_BUF];
    if (int32_t e = fsysNameText(pat, pattern)) return call.fail(pat, e);
    std::vector<std::string> names;
    if (int32_t e = fsysFindMatches(pattern, &names)) return call.fail(nullptr, e);
    std::vector<double> rows;
    try {
        std::string dir, last, base, ext;
        fsysSplitPattern(pattern, &dir, &last);
        for (const std::string& name : names) {
            const uint32_t a = entryAttributes(matchPath(pattern, dir, last, name), name);
            if (a != 0 && !(a & mask)) continue;
            if (!shortNameParts(name, &base, &ext)) continue;
            rows.push_back(charElement(base));
            rows.push_back(charElement(ext));
        }
    } catch (const std::bad_alloc&) {
        return call.fail(nullptr, ERR_NOMEM);
    }
    ValueCell result{};
    if (rows.empty()) {
        valSetScalar(&result, 0.0);
    } else {
        auto* d = static_cast<double*>(valBlockAlloc(sizeof(double) * rows.size()));
        if (!d) return call.fail(nullptr, ERR_NOMEM);
        std::memcpy(d, rows.data(), sizeof(double) * rows.size());
        valSetMatrix(&result, d, int64_t(rows.size() / 2), 2);
    }
    valRelease(ws, pat);
    return call.finish(&result);
}
