// Services the desktop reads through its debugger session: the exit request, the session header
// of the log, search paths and file finders, the session's copy of the library index with its
// lists, and the enumeration of workspace symbols. Not the library index reader (compiler/).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "compiler/libindex.h"
#include "compiler/srcpaths.h"
#include "core/filehelpers.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "engine/handles.h"
#include "engine/uidebugsession.h"
#include "sparselib/sparsematrix.h"
#include "state/enginelock.h"
#include "state/workspace.h"

namespace {

constexpr int32_t ARRAY_TEXT_BUF = 1024; // work buffer of an array description
constexpr int32_t ARRAY_TEXT_CUT = 5;    // characters replaced by "..." when the text grows too long

// A new heap copy of text ("" for null) in *out, the old string freed once the copy exists.
int32_t handOut(const char* text, char** out) {
    char* copy = strdup(text ? text : "");
    if (!copy) return -4;
    free(*out);
    *out = copy;
    return 0;
}

template <typename T>
int32_t makeList(int32_t n, T**& entries, int32_t& count) {
    count = n;
    entries = nullptr;
    if (n == 0) return 0;
    entries = static_cast<T**>(calloc(size_t(n), sizeof(T*)));
    return entries ? 0 : -4;
}

// The directory entry of enumerable symbol index, or null.
const SymbolValue* enumerated(Workspace* ws, int32_t index, const char** name) {
    if (!ws || !ws->symbols || index < 0 || index >= ws->symbolCount - 1) return nullptr;
    const SymbolEntry& e = ws->symbols[index + 1];
    *name = e.name;
    return symValueByOffset(ws, e.valueOffset);
}

} // namespace

extern "C" int32_t uidebugGetExitRequest(uidebugSession* s, int32_t* code) {
    Workspace* ws = uidebugWorkspace(s);
    if (!ws) return -3;
    if (!code) return -2;
    if (!ws->exitRequest) return 0;
    *code = ws->exitCode;
    return 1;
}

extern "C" int32_t uidebugLogSessionHeader(uidebugSession* s) {
    Workspace* ws = uidebugWorkspace(s);
    if (!ws) return -3;
    logSessionHeader(ws);
    return 0;
}

extern "C" int32_t uidebugGetSourcePath(uidebugSession* s, char** path) {
    Workspace* ws = uidebugWorkspace(s);
    if (!ws) return -3;
    if (!path) return -2;
    return handOut(ws->srcPath, path);
}

extern "C" int32_t uidebugGetLibraryPaths(uidebugSession* s, char* libPath, char** extraPath) {
    Workspace* ws = uidebugWorkspace(s);
    if (!ws) return -3;
    if (libPath) snprintf(libPath, UIDEBUG_PATH_LEN, "%s", ws->libPath);
    if (extraPath && ws->extraLibPath && ws->extraLibPath[0]) return handOut(ws->extraLibPath, extraPath);
    return 0;
}

extern "C" int32_t uidebugGetPackageDir(uidebugSession* s, char** path) {
    Workspace* ws = uidebugWorkspace(s);
    if (!ws) return -3;
    if (!path) return -2;
    return handOut(ws->packageDir, path);
}

extern "C" int32_t uidebugGetTempPath(uidebugSession* s, char* path) {
    Workspace* ws = uidebugWorkspace(s);
    if (!ws) return -3;
    if (path) snprintf(path, UIDEBUG_PATH_LEN, "%s", ws->tmpPath);
    return 0;
}

extern "C" int32_t uidebugResetPaths(uidebugSession* s) {
    Workspace* ws = uidebugWorkspace(s);
    if (!ws) return -3;
    if (srcPathRebuild(ws) != 0) return -4;
    return libPathRebuild(ws) != 0 ? -4 : 0;
}

extern "C" int64_t uidebugFindOnSourcePath(uidebugSession* s, char* name) {
    Workspace* ws = uidebugWorkspace(s);
    if (!ws) return -3;
    return findFileSized(ws->srcPath, name, UIDEBUG_PATH_LEN, false);
}

extern "C" int64_t uidebugFindFile(uidebugSession* s, char* name) {
    Workspace* ws = uidebugWorkspace(s);
    if (!ws) return -3;
    return findFileSized(ws->srcPath, name, UIDEBUG_PATH_LEN, true);
}

extern "C" void uidebugFreeLibraryIndex(uidebugSession* s) {
    if (!s) return;
    free(s->libNames);
    free(s->libFiles);
    free(s->libSymbols);
    s->libNames = nullptr;
    s->libFiles = nullptr;
    s->libSymbols = nullptr;
    s->libCount = s->libFileCount = s->libSymbolCount = 0;
}

extern "C" int32_t uidebugLoadLibraryIndex(uidebugSession* s, int32_t reserved, int32_t force) {
    Workspace* ws = uidebugWorkspace(s);
    if (!ws) return -3;
    if (reserved != 0) return -2;
    LibraryIndex* li = libIndexOf(ws);
    if (!li) return -4;
    if (!force && li->stamp == s->libStamp) return 1;
    ProgramHandle* probe = ORVEX_CompileEmpty(s->workspace, 0); // loads the active libraries' index
    if (!probe) return -4;
    s->libStamp = li->stamp; // after the compile: a first compile activates the libraries and stamps them

    uidebugFreeLibraryIndex(s);
    engLockShared(li->lock);
    const int32_t libs = li->count, files = li->fileCount, symbols = li->symbolCount + li->defCount;
    auto* names = static_cast<char(*)[UIDEBUG_PATH_LEN]>(calloc(size_t(libs) + 1, UIDEBUG_PATH_LEN));
    auto* fileRecs = static_cast<uidebugLibFile*>(calloc(size_t(files) + 1, sizeof(uidebugLibFile)));
    auto* symRecs = static_cast<uidebugLibSymbol*>(calloc(size_t(symbols) + 1, sizeof(uidebugLibSymbol)));
    int32_t result = 0;
    if (!names || !fileRecs || !symRecs) {
        free(names);
        free(fileRecs);
        free(symRecs);
        result = -4;
    } else {
        for (int32_t i = 0; i < libs; ++i) snprintf(names[i], UIDEBUG_PATH_LEN, "%s", li->paths[i]);
        for (int32_t i = 0; i < files; ++i) {
            snprintf(fileRecs[i].path, UIDEBUG_PATH_LEN, "%s", li->files[i].path);
            fileRecs[i].library = li->files[i].library;
        }
        auto copySymbol = [](uidebugLibSymbol& out, const LibSymbolEntry& e, int32_t kind) {
            snprintf(out.name, sizeof out.name, "%s", e.name);
            out.line = e.line > 0 ? e.line : 1;
            out.file = e.file;
            out.kind = kind;
        };
        for (int32_t i = 0; i < li->symbolCount; ++i) copySymbol(symRecs[i], li->symbols[i], li->symbols[i].type);
        for (int32_t i = 0; i < li->defCount; ++i) copySymbol(symRecs[li->symbolCount + i], li->defs[i], LIB_STRUCT_DEF);
        s->libNames = names;
        s->libFiles = fileRecs;
        s->libSymbols = symRecs;
        s->libCount = libs;
        s->libFileCount = files;
        s->libSymbolCount = symbols;
    }
    engLockRelease(li->lock);
    ORVEX_FreeProgram(probe);
    return result;
}

extern "C" int32_t uidebugListLibraries(uidebugSession* s, uidebugNameList* list) {
    if (!s || !list) return -3;
    if (makeList(s->libCount, list->names, list->count)) return -4;
    for (int32_t i = 0; i < s->libCount; ++i) list->names[i] = s->libNames[i];
    return 0;
}

extern "C" int32_t uidebugListLibraryFiles(uidebugSession* s, const char* library, uidebugFileList* list) {
    if (!s || !list) return -3;
    const int32_t lib = library ? uidebugLibraryIndexOf(s, library) : -1;
    if (lib < 0) return -5;
    int32_t n = 0;
    for (int32_t i = 0; i < s->libFileCount; ++i) n += s->libFiles[i].library == lib;
    if (makeList(n, list->files, list->count)) return -4;
    for (int32_t i = 0, k = 0; i < s->libFileCount; ++i)
        if (s->libFiles[i].library == lib) list->files[k++] = &s->libFiles[i];
    return 0;
}

extern "C" int32_t uidebugListFileSymbols(uidebugSession* s, const char* file, uidebugSymbolList* list) {
    if (!s || !list) return -3;
    const int32_t f = file ? uidebugFileIndexOf(s, file) : -1;
    if (f < 0) return -5;
    int32_t n = 0;
    for (int32_t i = 0; i < s->libSymbolCount; ++i) n += s->libSymbols[i].file == f;
    if (makeList(n, list->symbols, list->count)) return -4;
    for (int32_t i = 0, k = 0; i < s->libSymbolCount; ++i)
        if (s->libSymbols[i].file == f) list->symbols[k++] = &s->libSymbols[i];
    return 0;
}

extern "C" int32_t uidebugFreeLibraryList(uidebugNameList* list) {
    if (!list) return -2;
    if (list->names) {
        free(list->names);
        list->names = nullptr;
        list->count = 0;
    }
    return 0;
}

extern "C" int32_t uidebugFreeFileList(uidebugFileList* list) {
    if (!list) return -2;
    if (list->files) {
        free(list->files);
        list->files = nullptr;
        list->count = 0;
    }
    return 0;
}

extern "C" int32_t uidebugFreeSymbolList(uidebugSymbolList* list) {
    if (!list) return -2;
    if (list->symbols) {
        free(list->symbols);
        list->symbols = nullptr;
        list->count = 0;
    }
    return 0;
}

extern "C" int32_t uidebugLocateSymbol(uidebugSession* s, const char* name, char* library, char* file,
                                       int32_t* line) {
    if (!s) return -3;
    if (!name) return -5;
    for (int32_t i = 0; i < s->libSymbolCount; ++i) {
        const uidebugLibSymbol& e = s->libSymbols[i];
        if (strcasecmp(e.name, name) != 0) continue;
        if (line) *line = e.line;
        const bool hasFile = e.file >= 0 && e.file < s->libFileCount;
        if (file) snprintf(file, UIDEBUG_PATH_LEN, "%s", hasFile ? s->libFiles[e.file].path : "");
        if (library) {
            const int32_t lib = hasFile ? s->libFiles[e.file].library : -1;
            snprintf(library, UIDEBUG_PATH_LEN, "%s", lib >= 0 && lib < s->libCount ? s->libNames[lib] : "");
        }
        return 0;
    }
    return -5;
}

extern "C" int32_t uidebugLibraryIndexOf(uidebugSession* s, const char* library) {
    if (!s || !library) return -1;
    for (int32_t i = 0; i < s->libCount; ++i)
        if (strcasecmp(s->libNames[i], library) == 0) return i;
    return -1;
}

extern "C" int32_t uidebugFileIndexOf(uidebugSession* s, const char* file) {
    if (!s || !file) return -1;
    for (int32_t i = 0; i < s->libFileCount; ++i)
        if (strcasecmp(s->libFiles[i].path, file) == 0) return i;
    return -1;
}

extern "C" int32_t uidebugSymbolCount(uidebugSession* s) {
    Workspace* ws = uidebugWorkspace(s);
    if (!ws) return -3;
    return ws->symbols && ws->symbolCount > 1 ? ws->symbolCount - 1 : 0;
}

extern "C" int32_t uidebugSymbolInfo(uidebugSession* s, int32_t index, char* name, int32_t* kind, uint64_t* rows,
                                     uint64_t* cols, uint64_t* nonZeros, int32_t* complex, int32_t* empty) {
    if (!s || !s->workspace) return -3;
    if (!name || !kind || !rows || !cols || !nonZeros || !complex || !empty) return -2;
    if (engWorkspaceEnter(s->workspace, EngLockMode::Shared) != 0) return -3;
    name[0] = '\0';
    *rows = *cols = 0;
    *complex = *empty = 0;
    const char* symName = nullptr;
    const SymbolValue* v = enumerated(s->workspace->body->ws, index, &symName);
    if (!v) {
        engWorkspaceLeave(s->workspace);
        return -8;
    }
    snprintf(name, SYM_NAME_BUF, "%.*s", int(SYM_NAME_LEN), symName);
    *kind = v->kind;
    const ValueCell& c = v->cell;
    switch (v->kind) {
    case VT_MAT:
    case VT_SCALAR:
        *rows = uint64_t(c.rows);
        *cols = uint64_t(c.cols);
        *complex = valIsComplex(&c);
        *empty = valIsEmpty(&c);
        break;
    case VT_PROC:
    case VT_ARRAY:
        *rows = *cols = 1;
        break;
    case VT_STRING:
        *rows = 1;
        *cols = uint64_t(c.cols);
        break;
    case VT_STRARRAY:
    case VT_OSTRUCT:
        *rows = uint64_t(c.rows);
        *cols = uint64_t(c.cols);
        break;
    case VT_SPARSEMAT:
        *rows = uint64_t(c.rows);
        *cols = uint64_t(c.cols);
        *complex = valIsComplex(&c);
        *empty = valIsEmpty(&c);
        *nonZeros = *empty || !c.data ? 0 : sparseGetProperty(static_cast<const SparseMatrix*>(c.data), SPARSE_PROP_NNZ);
        break;
    default:
        break;
    }
    engWorkspaceLeave(s->workspace);
    return 0;
}

extern "C" int32_t uidebugStructTypeName(uidebugSession* s, int32_t index, char* name, int32_t size) {
    if (!s || !s->workspace) return -3;
    if (!name || size <= 0) return -2;
    if (engWorkspaceEnter(s->workspace, EngLockMode::Shared) != 0) return -3;
    name[0] = '\0';
    Workspace* ws = s->workspace->body->ws;
    const char* symName = nullptr;
    const SymbolValue* v = enumerated(ws, index, &symName);
    int32_t r = v ? -5 : -8;
    if (v && (v->kind == VT_OSTRUCT || v->kind == VT_POSTRUCT)) {
        // The definition's index is the low word of the cell's value.
        const uint32_t def = dblLowWord(v->cell.value);
        if (def < uint32_t(ws->structDefs.count)) {
            snprintf(name, size_t(size), "%s", ws->structDefs.defs[def].name);
            r = 0;
        }
    }
    engWorkspaceLeave(s->workspace);
    return r;
}

extern "C" int32_t uidebugArrayDescription(uidebugSession* s, int32_t index, char* text, int32_t size,
                                           int32_t length) {
    Workspace* ws = uidebugWorkspace(s);
    if (!ws) return -3;
    if (!text || size <= 0) return -2;
    const char* symName = nullptr;
    const SymbolValue* v = enumerated(ws, index, &symName);
    if (!v) return -8;
    text[0] = '\0';
    switch (v->kind) {
    case VT_MAT:
    case VT_PROC:
    case VT_STRING:
    case VT_STRARRAY:
    case VT_SCALAR:
    case VT_OSTRUCT: return -6;
    case VT_ARRAY: break;
    default: return 0;
    }
    const ValueCell& c = v->cell;
    char work[ARRAY_TEXT_BUF];
    int n = snprintf(work, sizeof work, "%.*s[", int(SYM_NAME_LEN), symName);
    const double* dims = static_cast<const double*>(c.data);
    for (int64_t d = 0; dims && d < c.rows; ++d) {
        n += snprintf(work + n, sizeof work - size_t(n), d ? "x%d" : "%d", int32_t(dims[d]));
        if (n > length) {
            n = n > ARRAY_TEXT_CUT ? n - ARRAY_TEXT_CUT : 0;
            n += snprintf(work + n, sizeof work - size_t(n), "...");
            break;
        }
        if (n >= int(sizeof work) - 32) break; // room for the closing parts
    }
    snprintf(work + n, sizeof work - size_t(n), "]%s", valIsComplex(&c) ? " (complex)" : "");
    snprintf(text, size_t(size), "%s", work);
    return 0;
}
