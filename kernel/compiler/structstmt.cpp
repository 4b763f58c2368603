// The struct statement: definitions (struct NAME { members }), declarations of instances and
// pointers, the -l listing and definitions read from a library's source file.
// Not the definition tables (structtable.cpp) nor the member references in expressions.
#include "compiler/structstmt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "compiler/declare.h"
#include "compiler/libindex.h"
#include "state/program.h"
#include "compiler/stmtreader.h"
#include "values/structdef.h"
#include "core/structtable.h"
#include "core/structvalue.h"
#include "compiler/symdeclare.h"
#include "compiler/transscan.h"
#include "core/errors.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/sourcefiles.h"
#include "core/symbols.h"
#include "state/workspace.h"

namespace {

// structDefTableAdd on any table, reporting a difference through compFail: 0, or 1 after an error.
int32_t structDefDefine(CompileSession* cp, StructDefTable* table, const char* name, int32_t memberCount,
                        const StructMemberDef* members, const char* stmt, int32_t fileId, int32_t line) {
    int32_t err = structDefTableAdd(table, name, memberCount, members);
    if (err == 0) return 0;
    compFail(cp, err, stmt, fileId, line);
    return 1;
}

constexpr int32_t STRUCT_WORK_MEMBERS = STRUCT_MAX_MEMBERS + 2; // room to notice the member past the limit
constexpr uint32_t POINTER_FLAGS = VT_POSTRUCT | VF_STATIC;     // a new global pointer: no data, 0 rows

// Where errors go: the compile's reports, or only the counter.
struct StructParse {
    // With silent set or cp null nothing is reported, but errors, when given, is still counted up.
    CompileSession* cp;
    Workspace* ws;
    StructDefTable* table;
    const char* stmt;   // the text reports quote
    int32_t fileId;
    int32_t line;
    int32_t silent;
    int32_t* errors;
};

// The 0 is the failure result of structDefParseText, so it can return this call directly.
int32_t failParse(StructParse& sp, int32_t err) {
    if (sp.errors) ++*sp.errors;
    if (!sp.silent && sp.cp) compError(sp.cp, err, sp.stmt, sp.fileId, sp.line);
    return 0;
}

// Member parsing needs -1 for failure, because 0 is a valid count: `{ }` parses as no members.
int32_t memberError(StructParse& sp, int32_t err) {
    failParse(sp, err);
    return -1;
}

// A name of letters, digits and `_` into dest: 1, 0 when none starts here, -1 after error 91.
int32_t readName(StructParse& sp, const char** cursor, char* dest) {
    // dest needs room for STRUCT_NAME_LEN characters and a terminator. The cursor stays put unless
    // a whole name was read.
    const char* p = *cursor;
    if (!transIsIdentStart(*p)) return 0;
    const char* s = p;
    while (transIsIdentChar(*p)) ++p;
    if (p - s > STRUCT_NAME_LEN) {
        failParse(sp, ERR_SYMBOL_TOO_LONG);
        return -1;
    }
    memcpy(dest, s, size_t(p - s));
    dest[p - s] = 0;
    *cursor = p;
    return 1;
}

// Words are compared as prefixes of the text without regard to case, and the blank at the end
// makes `matrixx` no match.
struct KindWord {
    const char* word; // with its one blank
    int32_t type;
};
// Tried in this order: "string array " before "string ".
constexpr KindWord KIND_WORDS[] = {{"matrix ", VT_MAT},  {"sparse matrix ", VT_SPARSEMAT}, {"string array ", VT_STRARRAY},
                                   {"string ", VT_STRING}, {"array ", VT_ARRAY},             {"struct ", VT_OSTRUCT},
                                   {"scalar ", VT_SCALAR}};

// The member list after `{` up to its `}` into defs; the count, or -1 after an error.
int32_t parseMembers(StructParse& sp, const char** cursor, StructMemberDef* defs) {
    // Each round reads one member as kind word, structure name for a structure member, member
    // name, then `;` or the closing brace. The cursor moves only when the brace is reached; on
    // failure defs may be partly filled and must not be used.
    const char* p = *cursor;
    int32_t n = 0;
    for (;;) {
        p = skipSpaces(p);
        if (*p == '}') {
            *cursor = p + 1;
            return n;
        }
        int32_t type = 0;
        for (const KindWord& k : KIND_WORDS) {
            size_t len = strlen(k.word);
            if (strncasecmp(p, k.word, len) == 0) {
                type = k.type;
                p += len;
                break;
            }
        }
        if (!type) return memberError(sp, ERR_SYNTAX);
        // Members that are no structures keep 0. sameMembers compares this field for every member,
        // so a repeated definition must always get the same value here.
        int32_t structIndex = 0;
        if (type == VT_OSTRUCT) {
            char typeName[STRUCT_NAME_LEN + 1];
            p = skipSpaces(p);
            int32_t r = readName(sp, &p, typeName);
            if (r < 0) return -1;
            if (r == 0) return memberError(sp, ERR_SYNTAX);
            // An unknown member structure is looked up in the library, which may lead back into
            // this function for structures nested deeper. The inner definition therefore enters
            // the table before the one being parsed. The library call only tells success, so the
            // index takes a second search.
            structIndex = structDefFind(sp.table, typeName);
            if (structIndex < 0 &&
                structDefFromLibrary(sp.cp, sp.ws, sp.table, typeName, sp.fileId, sp.line, sp.silent, sp.errors) == 0)
                structIndex = structDefFind(sp.table, typeName);
            if (structIndex < 0) return memberError(sp, ERR_UNDEFINED_STRUCTURE);
        }
        p = skipSpaces(p);
        char name[STRUCT_NAME_LEN + 1];
        int32_t r = readName(sp, &p, name);
        if (r < 0) return -1;
        if (r == 0) return memberError(sp, ERR_SYNTAX);
        // Names differing only in case clash, so `x; X` in one structure is refused.
        for (int32_t k = 0; k < n; ++k)
            if (strcasecmp(defs[k].name, name) == 0) return memberError(sp, ERR_DUPLICATE_NAME_STRUCTURE_MEMBER);
        // Tested before the write, so defs never receives more than STRUCT_MAX_MEMBERS entries.
        if (n == STRUCT_MAX_MEMBERS) return memberError(sp, ERR_TOO_MANY_STRUCTURE_MEMBERS);
        StructMemberDef& d = defs[n++];
        // Clearing the record also supplies the terminator that the copy of the name below leaves
        // out.
        memset(&d, 0, sizeof d);
        d.type = type;
        d.structIndex = structIndex;
        memcpy(d.name, name, strlen(name));
        p = skipSpaces(p);
        if (*p == ';') {
            ++p;
            continue;
        }
        // Goes round again without consuming the brace, so the head of the loop stays the one
        // place that ends the list.
        if (*p == '}') continue; // the last member needs no `;`
        return memberError(sp, ERR_SYNTAX);
    }
}

// Whether n parsed members are the definition's members: names (without case), types and the
// definitions of structure members, in order.
bool sameMembers(const StructDef& def, int32_t n, const StructMemberDef* members) {
    // Structure members are compared by definition index, so both lists must refer to the same
    // definition table.
    if (def.memberCount != n) return false;
    for (int32_t k = 0; k < n; ++k) {
        const StructMemberDef& a = def.members[k];
        const StructMemberDef& b = members[k];
        if (a.type != b.type || a.structIndex != b.structIndex || strcasecmp(a.name, b.name) != 0) return false;
    }
    return true;
}

// The library source that the active index names for the definition of typeName; null for none.
const char* libraryDefinitionSource(Workspace* ws, const char* typeName) {
    // No active index, or one without entries, counts as no library definition.
    const auto* li = static_cast<const LibraryIndex*>(ws->libIndex);
    if (!li || !li->defs) return nullptr;
    for (int32_t k = 0; k < li->defCount; ++k) {
        const LibSymbolEntry& e = li->defs[k];
        if (e.type != LIB_STRUCT_DEF || strcasecmp(e.name, typeName) != 0) continue;
        // The first entry that fits decides. If its file number is out of range the result is
        // null, and later entries are not tried.
        return e.file >= 0 && e.file < li->fileCount ? li->files[e.file].path : nullptr;
    }
    return nullptr;
}

// Whether the statement at fileId stands in the library source of typeName's definition.
bool inDefiningLibrarySource(Workspace* ws, const char* typeName, int32_t fileId) {
    // The stored path and the registered file name must agree exactly, case included, although the
    // structure name itself is matched without case.
    const char* path = libraryDefinitionSource(ws, typeName);
    char name[LIB_PATH_LEN];
    return path && srcFileNameById(ws->sourceFiles, fileId, name, sizeof name) == 0 && strcmp(name, path) == 0;
}

// Returns null instead of throwing when memory is short, so callers must test it. The entries
// start uninitialized; parseMembers clears each one it fills.
std::unique_ptr<StructMemberDef[]> workBuffer() {
    return std::unique_ptr<StructMemberDef[]>(new (std::nothrow) StructMemberDef[STRUCT_WORK_MEMBERS]);
}

// The library tool's index line for a global structure or definition; 1, or 0 after a failed write.
int32_t indexLine(CompileSession* cp, const char* name, int32_t type, const char* structName, int32_t fileId,
                  int32_t line) {
    // Without an open index file there is nothing to write and the result is 1, so callers can
    // return it as the result of the statement.
    return cp->program->defsFile && libIndexWriteLine(cp, name, type, structName, fileId, line) ? 0 : 1;
}

// Declares one name. Inside a procedure it becomes a local whose definition index is kept in the
// local's entry; outside it becomes a global symbol whose cell holds the index. The cursor moves
// past the name as soon as it is read, even when the declaration then fails.
int32_t declare(CompileSession* cp, const char** cursor, int32_t defIndex, int32_t fileId, int32_t line,
                bool pointer) {
    const char* stmt = cp->stmtStart ? cp->stmtStart : *cursor;
    const char* p = skipSpaces(*cursor);
    char name[COMP_NAME_LEN + 1];
    if (!transIsIdentStart(*p)) return compFail(cp, ERR_SYNTAX, stmt, fileId, line);
    if (!transReadIdentifier(cp, &p, name, COMP_NAME_LEN, fileId, line)) return 0;
    *cursor = p;
    const int32_t kind = pointer ? VT_POSTRUCT : VT_OSTRUCT;
    Workspace* ws = cp->ws;
    if (cp->inProc) {
        // This lookup does not create anything; it only shows whether the procedure already has
        // the name. Any hit is an error, even with the same structure, unlike globals, where an
        // equal declaration may be repeated.
        if (compLocalLookup(cp, name, LOCAL_NO_COUNT, nullptr, nullptr, fileId, line) > 0)
            return compFail(cp, ERR_INVALID_STRUCTURE_REDEFINITION, stmt, fileId, line);
        int32_t n = compLocalLookup(cp, name, LOCAL_CREATE | LOCAL_ASSIGN, nullptr, nullptr, fileId, line);
        if (n < 0) return 0; // 84 reported, or memory
        // Local numbers start at 1, so number 1 is locals[0].
        CompLocal& l = cp->locals[n - 1];
        // The name was entered with LOCAL_ASSIGN; setting 0 leaves the declared local with no
        // assignment on record.
        l.assignments = 0;
        l.type = kind;
        l.structIndex = defIndex;
        l.pad = 1; // declared
        return 1;
    }
    const StructDef* def = &ws->structDefs.defs[defIndex];
    int64_t off = compSymbolFind(cp, name);
    if (off < 0) {
        off = compSymbolDeclare(cp, name, SYM_FIND_OR_CREATE, 0, nullptr, 0, 0, fileId, line);
        if (off < 0) return 0;
        SymbolValue* v = compSymbolValue(cp, off);
        v->kind = int16_t(kind);
        if (pointer) {
            v->cell = ValueCell{};
            v->cell.flags = POINTER_FLAGS;
            // The index is stored as bits, not as a number: for index 3 the 64 bits hold the
            // integer 3, the upper half is zero, and dblLowWord gives 3 back. Converting it to a
            // double by value would break each reader of the low word.
            v->cell.value = std::bit_cast<double>(uint64_t(uint32_t(defIndex)));
            return indexLine(cp, name, kind, def->name, fileId, line);
        }
        // Unlike a pointer, a structure gets its member block at once, built from the definition.
        if (initialize_strucdesc(ws, &v->cell, def, def->members)) return compFail(cp, ERR_NOMEM, stmt, fileId, line);
        return indexLine(cp, name, kind, def->name, fileId, line);
    }
    SymbolValue* v = compSymbolValue(cp, off);
    // The global exists already. The same kind with the same definition is accepted, so `struct p
    // x;` may be repeated; another kind or definition is refused. No second index line is written
    // for the repeat.
    if (v->kind != kind) return declRedefinitionError(cp, name, v->kind, kind, fileId, line);
    if (int32_t(dblLowWord(v->cell.value)) != defIndex)
        return compFail(cp, ERR_INVALID_STRUCTURE_REDEFINITION, stmt, fileId, line);
    // A known structure whose cell has no data yet gets its members now. A pointer without data is
    // normal and is left alone.
    if (!pointer && !v->cell.data && initialize_strucdesc(ws, &v->cell, def, def->members))
        return compFail(cp, ERR_NOMEM, stmt, fileId, line);
    return 1;
}

// The result is either a constant word or buf, so it is valid only as long as the caller's buffer.
// An out-of-range definition index gives an empty structure name.
const char* memberKindWord(const StructDefTable& t, const StructMemberDef& m, char* buf, size_t size) {
    switch (m.type) {
    case VT_MAT: return "matrix";
    case VT_STRING: return "string";
    case VT_STRARRAY: return "string array";
    case VT_SCALAR: return "scalar";
    case VT_ARRAY: return "array";
    case VT_SPARSEMAT: return "sparse matrix";
    case VT_OSTRUCT:
        snprintf(buf, size, "struct %s", m.structIndex >= 0 && m.structIndex < t.count ? t.defs[m.structIndex].name : "");
        return buf;
    default:
        snprintf(buf, size, "%d ???", m.type);
        return buf;
    }
}

} // namespace

int32_t structListDefinitions(CompileSession* cp, const char** cursor, int32_t fileId, int32_t line) {
    const char* p = skipSpaces(*cursor);
    const char* stmt = cp->stmtStart ? cp->stmtStart : p;
    char name[STRUCT_NAME_LEN + 1] = "";
    const char* s = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    // The name runs to the next blank whatever its characters are, so its length must be checked
    // before the copy into the fixed buffer.
    if (p - s > STRUCT_NAME_LEN) {
        compFail(cp, ERR_SYMBOL_TOO_LONG, stmt, fileId, line);
        *cursor = s + strlen(s);
        return 1;
    }
    memcpy(name, s, size_t(p - s));
    name[p - s] = 0;
    *cursor = s + strlen(s); // the rest of the statement is skipped
    const StructDefTable& t = cp->ws->structDefs;
    if (t.count > 0) writeOutputText("\n");
    for (int32_t k = 0; k < t.count; ++k) {
        const StructDef& d = t.defs[k];
        // An empty name, from `-l` with nothing after it, lists every definition.
        if (name[0] && strcmp(d.name, name) != 0) continue; // the name's case matters here
        char text[2 * STRUCT_DEF_NAME_LEN + 32];
        snprintf(text, sizeof text, "struct %s {\n", d.name);
        writeOutputText(text);
        for (int32_t m = 0; m < d.memberCount; ++m) {
            char kind[STRUCT_DEF_NAME_LEN + 16];
            snprintf(text, sizeof text, "    %s %s;\n", memberKindWord(t, d.members[m], kind, sizeof kind),
                     d.members[m].name);
            writeOutputText(text);
        }
        writeOutputText("};\n\n");
    }
    return 1;
}

// For callers that already have the definition index. It reads a single name and leaves a
// following comma in the text; only transStruct handles lists.
int32_t structDeclareInstance(CompileSession* cp, const char** cursor, int32_t defIndex, int32_t fileId,
                              int32_t line) {
    return declare(cp, cursor, defIndex, fileId, line, false);
}

int32_t structDeclarePointer(CompileSession* cp, const char** cursor, int32_t defIndex, int32_t fileId,
                             int32_t line) {
    return declare(cp, cursor, defIndex, fileId, line, true);
}

// Expects the text just after the word `struct`, adds the definition to table and returns 1, or 0
// after an error. Text after the closing brace is not looked at, so no instance is declared here.
int32_t structDefParseText(CompileSession* cp, Workspace* ws, StructDefTable* table, const char* text,
                           int32_t fileId, int32_t line, int32_t silent, int32_t* errors) {
    // Without a compile there is nowhere to report to, so a null cp forces silence and errors are
    // only counted.
    StructParse sp{cp, ws, table, text, fileId, line, silent || !cp, errors};
    const char* p = skipSpaces(text);
    char name[STRUCT_NAME_LEN + 1];
    int32_t r = readName(sp, &p, name);
    if (r < 0) return 0;
    if (r == 0) return failParse(sp, ERR_SYNTAX);
    p = skipSpaces(p);
    bool known = structDefFind(table, name) >= 0;
    // A `*` here would declare a pointer, which is no definition; the error depends on whether the
    // structure is known.
    if (*p == '*') return failParse(sp, known ? ERR_INVALID_STRUCTURE_REDEFINITION : ERR_UNDEFINED_STRUCTURE);
    if (*p != '{') return failParse(sp, ERR_SYNTAX);
    ++p;
    auto defs = workBuffer();
    if (!defs) return failParse(sp, ERR_NOMEM);
    int32_t n = parseMembers(sp, &p, defs.get());
    if (n < 0) return 0;
    if (int32_t err = structDefTableAdd(table, name, n, defs.get())) return failParse(sp, err);
    return 1;
}

// Returns 0 once the definition is in table, else -1. A missing index entry, unreadable file or
// absent statement is not reported here, so the caller has to do it; errors inside the definition
// go through structDefParseText.
int32_t structDefFromLibrary(CompileSession* cp, Workspace* ws, StructDefTable* table, const char* typeName,
                             int32_t fileId, int32_t line, int32_t silent, int32_t* errors) {
    (void)fileId;
    (void)line;
    const char* path = libraryDefinitionSource(ws, typeName);
    if (!path) return -1;
    char* buf = static_cast<char*>(malloc(size_t(STMT_BUF_SIZE)));
    if (!buf) return -1;
    FILE* f = fopen(path, "rb");
    if (!f) {
        free(buf);
        return -1;
    }
    // Registered so that errors within the definition carry the library file and its own line, not
    // those of the statement that needed it.
    int32_t libFileId = srcFileRegister(ws->sourceFiles, path);
    char head[STRUCT_NAME_LEN + 16];
    // The opening brace belongs to the pattern: it passes over plain declarations of the same
    // structure and keeps `point` from matching `point2`. The blanks must match one for one, the
    // letters in either case.
    snprintf(head, sizeof head, "struct %s {", typeName);
    const size_t headLen = strlen(head);
    int32_t result = -1, stmtLine = 0, currentLine = 1, eof = 0;
    while (!eof) {
        int32_t r = srcFetchStatement(buf, f, &stmtLine, &currentLine, &eof, STMT_MAX_FILE);
        if (r < 0) break;
        // Empty statements and all others are skipped; a negative result ends the search with -1.
        if (r == 0 || strncasecmp(buf, head, headLen) != 0) continue;
        // Only the word `struct` is cut off; the parser skips the blank before the name. The first
        // matching statement settles the result, even if it fails to parse.
        result = structDefParseText(cp, ws, table, buf + strlen("struct"), libFileId, stmtLine, silent, errors) ? 0 : -1;
        break;
    }
    fclose(f);
    free(buf);
    return result;
}

// Separates three forms: `-l` lists, a name without a `{` declares instances and pointers of a
// known or library structure, and a name with a member list defines it and may declare one
// instance behind the brace. The member list is parsed completely before the table is touched for
// this name.
int32_t transStruct(CompileSession* cp, const char** cursor, int32_t fileId, int32_t line) {
    const char* p = skipSpaces(*cursor);
    const char* stmt = cp->stmtStart ? cp->stmtStart : p;
    // The character after the letter must be a blank or the end, so a longer word beginning with
    // `-l` is not taken for the listing.
    if ((p[0] == '-') && (p[1] == 'l' || p[1] == 'L') && (p[2] == 0 || p[2] == ' ' || p[2] == '\t')) {
        *cursor = p + 2;
        return structListDefinitions(cp, cursor, fileId, line);
    }
    auto defs = workBuffer();
    if (!defs) return compFail(cp, ERR_NOMEM, stmt, fileId, line);
    Workspace* ws = cp->ws;
    StructParse sp{cp, ws, &ws->structDefs, stmt, fileId, line, 0, &cp->errorCount};
    char name[STRUCT_NAME_LEN + 1];
    int32_t r = readName(sp, &p, name);
    if (r < 0) return 0;
    if (r == 0) return compFail(cp, ERR_SYNTAX, stmt, fileId, line);
    // Looks through the whole rest of the statement, so a `{` anywhere makes it a definition;
    // whether it stands directly after the name is checked further down.
    const bool body = strchr(p, '{') != nullptr;
    int32_t index = structDefFind(&ws->structDefs, name);
    if (index < 0 && !body) {
        if (structDefFromLibrary(cp, ws, &ws->structDefs, name, fileId, line, 0, &cp->errorCount) != 0)
            return compFail(cp, ERR_UNDEFINED_STRUCTURE, stmt, fileId, line);
        // The library call gives no index back, so the new entry has to be searched for.
        index = structDefFind(&ws->structDefs, name);
        if (index < 0) return compFail(cp, ERR_UNDEFINED_STRUCTURE, stmt, fileId, line);
    }
    if (index >= 0 && !body) {
        // Each name has its own `*`: `struct p a, *b` declares a structure and a pointer. The loop
        // ends at the first failure or at anything other than a comma. Names declared before a
        // failure stay declared.
        for (;;) {
            p = skipSpaces(p);
            bool pointer = *p == '*';
            if (pointer) ++p;
            r = declare(cp, &p, index, fileId, line, pointer);
            const char* q = skipSpaces(p);
            if (!r || *q != ',') break;
            p = q + 1;
        }
        *cursor = p;
        return r;
    }
    p = skipSpaces(p);
    if (*p == '*') return compFail(cp, ERR_UNDEFINED_STRUCTURE, stmt, fileId, line);
    // Checked before parsing, so a definition refused inside a procedure cannot bring further
    // definitions in from a library through its members.
    if (cp->inProc) return compFail(cp, ERR_STRUCTURE_DEFINITION_INSIDE_PROCEDURE, stmt, fileId, line);
    if (*p != '{') return compFail(cp, ERR_SYNTAX, stmt, fileId, line);
    ++p;
    // Even a known name is parsed in full, since its members are needed for the comparison with
    // the existing definition.
    int32_t n = parseMembers(sp, &p, defs.get());
    if (n < 0) return 0;
    // The same definition again from its library source (compiled for the definition, then for a
    // procedure that uses it), or in a file compiled again, is no redefinition.
    if (index >= 0 &&
        !((cp->program->sameStructsAgain || inDefiningLibrarySource(ws, name, fileId)) &&
          sameMembers(ws->structDefs.defs[index], n, defs.get())))
        return compFail(cp, ERR_INVALID_STRUCTURE_REDEFINITION, stmt, fileId, line);
    // An accepted repeat adds nothing, so the definition keeps its index, on which existing
    // globals, locals and structure members depend.
    if (index < 0 && structDefDefine(cp, &ws->structDefs, name, n, defs.get(), stmt, fileId, line)) return 0;
    // Only definitions outside included files are written to the index; an accepted repeat is
    // written again.
    if (cp->includeDepth == 0 && !indexLine(cp, name, LIB_STRUCT_DEF, nullptr, fileId, line)) return 0;
    *cursor = p;
    if (!*skipSpaces(p)) return 1;
    // In `struct p { ... } x` the rest declares x. A new definition left index at -1, hence the
    // fresh search. Only one name is read here, and never as a pointer.
    r = declare(cp, &p, structDefFind(&ws->structDefs, name), fileId, line, false);
    *cursor = p;
    return r;
}
