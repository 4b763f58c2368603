// The autoloader: what is missing after a pass, which library file or source file comes next, and
// the report of what stayed undefined. Not the queue writers or the index reader.
#include "compiler/autoload.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <strings.h>

#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "compiler/libindex.h"
#include "compiler/srcpaths.h"
#include "compiler/symdeclare.h"
#include "compiler/undeftab.h"
#include "core/errors.h"
#include "core/messages.h"
#include "base/paths.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "state/interrupts.h"
#include "state/workspace.h"

namespace {

constexpr uint32_t MARKS_ALL = SYMF_REFERENCED | SYMF_LIBRARY_VAR | SYMF_MARK_200 | SYMF_USED_VAR;

using NameSet = std::set<std::string>;

bool procLike(int32_t kind) { return kind == VT_PROC || kind == VT_FUN || kind == VT_KEYWORD; }

bool undefinedForPasses(const SymbolValue* v) { return v->kind != VT_SCALAR && !v->cell.data; }

bool definedForNextFile(const SymbolValue* v) {
    return v->cell.rows != 0 || v->kind == VT_SCALAR || v->kind == VT_POSTRUCT;
}

std::string lower(const std::string& s) {
    std::string t = s;
    for (char& c : t) c = char(tolower((unsigned char)c));
    return t;
}

NameSet* tried(CompileSession* cp) {
    if (!cp->autoloadTried) cp->autoloadTried = new (std::nothrow) NameSet;
    return static_cast<NameSet*>(cp->autoloadTried);
}

// Whether the library index gives name as a matrix or a string.
bool libraryGivesVariable(CompileSession* cp, const char* name) {
    char sname[LIB_NAME_LEN + 1];
    int32_t t = compLibraryLookup(cp, name, nullptr, sname);
    return t == 6 || t == 13;
}

SymbolValue* valueOfEntry(Workspace* ws, int32_t i, char* name) {
    memcpy(name, ws->symbols[i].name, SYM_NAME_LEN);
    name[SYM_NAME_LEN] = 0;
    return symValueByOffset(ws, ws->symbols[i].valueOffset);
}

void setVarMarks(SymbolValue* v, uint32_t set) {
    v->cell.flags = (v->cell.flags & ~(SYMF_LIBRARY_VAR | SYMF_MARK_200)) | set;
}

// Resolves an origin "file[suffix](line)" into the report's file name and line.
void resolveOrigin(Workspace* ws, const std::string& held, std::string* file, int32_t* line) {
    *line = 0;
    file->clear();
    std::string origin = held;
    undefDecodePath(origin.data());
    size_t open = origin.rfind('(');
    std::string head = open == std::string::npos ? origin : origin.substr(0, open);
    if (open != std::string::npos) *line = atoi(origin.c_str() + open + 1);
    if (*line == 0 && head.empty()) return;
    std::string suffix;
    size_t br = head.find('[');
    if (br != std::string::npos && !head.empty() && head.back() == ']') {
        suffix = head.substr(br);
        head.resize(br);
    }
    char found[SRCPATH_BUF];
    snprintf(found, sizeof found, "%s", head.c_str());
    if (!head.empty() && findFileOnPath(ws->srcPath, found)) head = found;
    char abs[PATH_ABS_MAX + 8];
    snprintf(abs, sizeof abs, "%s", head.c_str());
    if (!head.empty() && pathMakeAbsolute(abs) == 0) head = abs;
    *file = head + suffix;
}

// The final report of a name that stayed undefined, at the place its origin text names.
// Takes the next of a lib compile's other library sources into name; false when none is left.
bool nextLibrarySibling(Workspace* ws, char* name) {
    char* list = ws->libSiblingSources;
    while (list && *list) {
        char* end = strchr(list, '\n');
        const size_t n = end ? size_t(end - list) : strlen(list);
        const std::string file = undefEncodePath(std::string(list, n).c_str());
        memmove(list, list + n + (end ? 1 : 0), strlen(list + n + (end ? 1 : 0)) + 1);
        if (file.empty() || file.size() >= size_t(UNDEF_NAME_BUF)) continue;
        memcpy(name, file.c_str(), file.size() + 1);
        return true;
    }
    return false;
}

void reportUndefined(CompileSession* cp, const std::string& sym, const std::string& origin) {
    std::string file;
    int32_t errLine = 0;
    resolveOrigin(cp->ws, origin, &file, &errLine);
    ++cp->errorCount;
    if (++cp->msgCount <= COMP_MESSAGES_MAX)
        reportMessageToFile(cp->ws->errorFile, "Undefined symbol:", sym.c_str(), file.c_str(), errLine,
                            ERR_KIND_ERROR, ERR_UNDEFINED);
}

} // namespace

int32_t compLibraryLookup(CompileSession* cp, const char* name, char* path, char* structName) {
    LibraryIndex* li = static_cast<LibraryIndex*>(cp->ws ? cp->ws->libIndex : nullptr);
    const LibSymbolEntry* e = libIndexFindSymbol(li, name);
    if (!e) return 0;
    bool fileOk = e->file >= 0 && e->file < li->fileCount;
    if (cp->make && fileOk) li->files[e->file].used = 1;
    if (path) snprintf(path, LIB_PATH_LEN, "%s", fileOk ? li->files[e->file].path : "");
    if (e->type == 19 || e->type == 23) {
        if (!structName) return -1;
        snprintf(structName, LIB_NAME_LEN + 1, "%s", e->structName);
    }
    return e->type;
}

int32_t undefMarkPass(CompileSession* cp, int32_t flags) {
    Workspace* ws = cp->ws;
    int32_t mode = ws->autoloadState;
    int32_t queued = 0;
    char name[SYM_NAME_BUF];
    for (int32_t i = 1; i < ws->symbolCount; ++i) {
        SymbolValue* v = valueOfEntry(ws, i, name);
        if (!v) continue;
        uint32_t& f = v->cell.flags;
        bool proc = procLike(v->kind);
        bool undefined = undefinedForPasses(v);
        switch (flags) {
        case MARK_RESET:
            if (proc) {
                f &= ~SYMF_REFERENCED;
                if (!v->cell.data) f &= ~SYMF_LIBRARY_VAR;
            } else {
                f &= ~MARKS_ALL;
            }
            break;
        case MARK_TEST_FIRST:
            if (proc && (f & SYMF_REFERENCED) && (f & SYMF_LIBRARY_VAR)) return 1;
            if (!proc && undefined && (f & SYMF_USED_VAR)) {
                if ((f & SYMF_REFERENCED) && (f & SYMF_LIBRARY_VAR)) return 1;
                if (!(f & SYMF_REFERENCED)) {
                    if (libraryGivesVariable(cp, name)) {
                        setVarMarks(v, SYMF_REFERENCED | SYMF_LIBRARY_VAR);
                        return 1;
                    }
                    setVarMarks(v, SYMF_REFERENCED);
                }
            }
            break;
        case MARK_QUEUE_FIRST:
            if (!undefined) break;
            if (proc) {
                undefAddUnresolved(cp, name, 0, 0);
                queued = 1;
            } else if (((f & SYMF_REFERENCED) && (f & SYMF_LIBRARY_VAR)) || libraryGivesVariable(cp, name)) {
                setVarMarks(v, SYMF_REFERENCED | SYMF_LIBRARY_VAR);
                undefAddUnresolved(cp, name, 0, 0);
                queued = 1;
                if (ws->declareWarn) {
                    char msg[SYM_NAME_BUF + 64];
                    snprintf(msg, sizeof msg, "WARNING: May use library definition of '%s'\n", name);
                    reportErrorToFile(ws->errorFile, ERR_KIND_INFO, "%s", msg);
                }
            } else {
                f |= SYMF_REFERENCED;
            }
            break;
        case MARK_QUEUE:
            if (!undefined) break;
            if (proc) {
                if ((f & SYMF_REFERENCED) || mode == AUTOLOAD_AND_DELETE) {
                    undefAddUnresolved(cp, name, 0, 0);
                    queued = 1;
                }
            } else if ((f & SYMF_USED_VAR) || mode == AUTOLOAD_AND_DELETE) {
                if ((f & SYMF_LIBRARY_VAR) || libraryGivesVariable(cp, name)) {
                    setVarMarks(v, SYMF_REFERENCED | SYMF_LIBRARY_VAR);
                    undefAddUnresolved(cp, name, 0, 0);
                    queued = 1;
                } else {
                    f |= SYMF_REFERENCED;
                }
            } else {
                f |= SYMF_REFERENCED;
            }
            break;
        case MARK_TEST_FAILED:
            if (!undefined) break;
            if (proc && ((f & SYMF_REFERENCED) || mode == AUTOLOAD_AND_DELETE)) return 1;
            if (!proc && (f & SYMF_USED_VAR) && ((f & SYMF_LIBRARY_VAR) || libraryGivesVariable(cp, name)))
                return 1;
            break;
        default:
            break;
        }
    }
    return queued;
}

int32_t undefNextFile(ProgramHandle* ph, CompileSession* cp, char* name, int32_t fileId, int32_t line) {
    (void)ph;
    (void)fileId;
    (void)line;
    Workspace* ws = cp->ws;
    if (cp->pendingLibSymbol[0]) {
        undefAddMissing(cp, cp->pendingLibSymbol, cp->pendingLibOrigin);
        cp->pendingLibSymbol[0] = 0;
        cp->pendingLibOrigin[0] = 0;
    }
    if (!cp->undeftab || !cp->undeftab[0]) return 0;
    NameSet* done = tried(cp);
    std::string table = cp->undeftab, collection, previous;
    std::set<std::string> collected;
    cp->marking = 0;
    size_t at = 0;
    int32_t result = 0;
    bool stopAtEnd = false;
    while (at < table.size()) {
        size_t q = table.find('?', at);
        if (q == std::string::npos) q = table.size();
        std::string entry = table.substr(at, q - at);
        at = q + 1;
        if (entry.empty()) continue;
        if (entry[0] == '#') {
            size_t b1 = entry.find('|');
            size_t b2 = b1 == std::string::npos ? b1 : entry.find('|', b1 + 1);
            if (b2 == std::string::npos) continue;
            std::string sym = entry.substr(b1 + 1, b2 - b1 - 1);
            int64_t off = compSymbolFind(cp, sym.c_str());
            SymbolValue* v = off >= 0 ? compSymbolValue(cp, off) : nullptr;
            if (v && !definedForNextFile(v) && done && !done->count(lower(sym))) {
                done->insert(lower(sym));
                snprintf(name, UNDEF_NAME_BUF, "%s", entry.c_str());
                result = 1;
                stopAtEnd = true;
                break;
            }
            continue;
        }
        if (entry[0] == '@') {
            snprintf(name, UNDEF_NAME_BUF, "%s", entry.c_str() + 1);
            result = 1;
            stopAtEnd = true;
            break;
        }
        if (strcasecmp(entry.c_str(), previous.c_str()) == 0) continue;
        previous = entry;
        bool missing = entry[0] == '*';
        std::string body = missing ? entry.substr(1) : entry;
        std::string sym = body.substr(0, body.find('|'));
        int64_t off = compSymbolFind(cp, sym.c_str());
        SymbolValue* v = off >= 0 ? compSymbolValue(cp, off) : nullptr;
        if (!v || definedForNextFile(v)) continue;
        if (missing) {
            if (collected.insert(lower(body)).second) collection += entry + "?";
            continue;
        }
        // Each name is looked for once a compile; a second entry for it is dropped.
        if (!done || done->count(lower(sym))) continue;
        done->insert(lower(sym));
        snprintf(name, UNDEF_NAME_BUF, "%s", body.c_str());
        std::string rest = at < table.size() ? table.substr(at) : "";
        table = collection + rest;
        collection.clear();
        at = table.size();
        result = 1;
        break;
    }
    if (result) {
        std::string rest = stopAtEnd ? (at < table.size() ? table.substr(at) : "") + collection : table;
        free(cp->undeftab);
        cp->undeftab = nullptr;
        cp->undeftabCapacity = 0;
        cp->undeftab = static_cast<char*>(malloc(rest.size() + UNDEFTAB_GROW));
        if (!cp->undeftab) {
            cp->fatal = COMP_FATAL_STOP;
            cp->marking = 1;
            return 0;
        }
        cp->undeftabCapacity = int32_t(rest.size() + UNDEFTAB_GROW);
        memcpy(cp->undeftab, rest.c_str(), rest.size() + 1);
        cp->marking = 1;
        return 1;
    }
    // A lib compile: the library's other sources define what is still missing, in any order.
    if (!collection.empty() && nextLibrarySibling(ws, name)) {
        if (collection.size() + 1 > size_t(cp->undeftabCapacity)) {
            cp->fatal = COMP_FATAL_STOP;
            return 0;
        }
        memcpy(cp->undeftab, collection.c_str(), collection.size() + 1); // looked for again after it
        cp->marking = 1;
        return 1;
    }
    // Nothing left to load: what was searched for and is still undefined is reported.
    cp->undeftab[0] = 0;
    cp->marking = 1;
    size_t pos = 0;
    while (pos < collection.size()) {
        size_t q = collection.find('?', pos);
        std::string entry = collection.substr(pos + 1, q - pos - 1);
        pos = q + 1;
        size_t bar = entry.find('|');
        reportUndefined(cp, entry.substr(0, bar), bar == std::string::npos ? "" : entry.substr(bar + 1));
        if (engInterruptFlag() && engStopAllRequested()) break;
    }
    return 0;
}

int32_t undefReportReadBeforeAssign(CompileSession* cp, const char* name) {
    if (!cp->undeftab) return 0;
    const size_t len = strnlen(name, COMP_NAME_LEN);
    for (char* p = cp->undeftab; *p;) {
        char* end = strchr(p, '?');
        if (!end) break;
        if (*p != '#' && *p != '*' && *p != '@' && p[len] == '|' && strncasecmp(p, name, len) == 0) {
            const std::string origin(p + len + 1, end);
            memmove(p, end + 1, strlen(end + 1) + 1); // reported now: the autoloader no longer looks for it
            reportUndefined(cp, std::string(name, len), origin);
            return 1;
        }
        p = end + 1;
    }
    return 0;
}

int32_t autoloadNextPass(ProgramHandle* ph, CompileSession* cp, int32_t firstPass, int32_t textCompile, char* name) {
    Workspace* ws = cp->ws;
    if (cp->autoloadFailures || cp->fatal) return 0;
    if (ws->autoloadState == AUTOLOAD_ONLY && firstPass) {
        if (undefMarkPass(cp, MARK_TEST_FIRST) == 1) undefMarkPass(cp, MARK_QUEUE_FIRST);
    } else if ((!firstPass || textCompile) && ws->autoloadState != 0 && cp->blockErrors == 0) {
        undefMarkPass(cp, MARK_QUEUE);
    }
    return undefNextFile(ph, cp, name, 0, 0);
}

void autoloadFreeState(CompileSession* cp) {
    delete static_cast<NameSet*>(cp->autoloadTried);
    cp->autoloadTried = nullptr;
}
