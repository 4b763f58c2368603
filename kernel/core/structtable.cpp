// The workspace's tables of structure definitions: the live table that compiles and file readers
// extend, and the published copy behind the definition lock. Not the definition parser.
#include "core/structtable.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "state/program.h"
#include "values/structdef.h"
#include "base/errortable.h"
#include "state/enginelock.h"
#include "state/workspace.h"

namespace {

// 0, or the redefinition error of an existing definition that differs.
int32_t structDefCompare(const StructDef* d, int32_t memberCount, const StructMemberDef* members) {
    // The count goes first so the loop cannot index past the stored members. After that the first
    // difference in member order decides, and type is tested before name: a member that differs in
    // both reports the type mismatch.
    if (d->memberCount != memberCount) return ERR_REDEFINITION_STRUCTURE_NUMBER_ELEMENTS;
    for (int32_t k = 0; k < memberCount; ++k) {
        if (d->members[k].type != members[k].type) return ERR_REDEFINITION_STRUCTURE_TYPE_MISMATCH;
        if (strncmp(d->members[k].name, members[k].name, STRUCT_MEMBER_NAME_LEN) != 0) // case matters here
            return ERR_REDEFINITION_STRUCTURE_UNRECOGNIZED_MEMBER;
    }
    return 0;
}

} // namespace

// A name already present leaves the table as it is, and the result is that of the comparison.
// Otherwise the table stores its own copy of members, so the caller keeps its array. Growth may
// move defs: no StructDef pointer may be held across a call.
int32_t structDefTableAdd(StructDefTable* table, const char* name, int32_t memberCount, const StructMemberDef* members) {
    int32_t at = structDefFind(table, name);
    if (at >= 0) return structDefCompare(&table->defs[at], memberCount, members);
    // One element at least, because malloc(0) may return null and would then look like exhausted
    // memory.
    auto* copy = static_cast<StructMemberDef*>(malloc(size_t(memberCount > 0 ? memberCount : 1) * sizeof(StructMemberDef)));
    if (!copy) return ERR_NOMEM;
    if (memberCount > 0) memcpy(copy, members, size_t(memberCount) * sizeof(StructMemberDef));
    // A failed realloc leaves the old array valid and table->defs still points to it, so only the
    // new member copy has to be freed.
    auto* grown = static_cast<StructDef*>(realloc(table->defs, size_t(table->count + 1) * sizeof(StructDef)));
    if (!grown) {
        free(copy);
        return ERR_NOMEM;
    }
    table->defs = grown;
    StructDef& d = table->defs[table->count];
    memset(&d, 0, sizeof d);
    d.memberCount = memberCount;
    // The index equals the entry's position. initStruct packs it into each structure value, so
    // entries must not be reordered while values refer to them.
    d.index = table->count;
    strncpy(d.name, name, STRUCT_NAME_LEN);
    d.members = copy;
    ++table->count;
    return 0;
}

int32_t structDefFind(const StructDefTable* table, const char* name) {
    if (!table || !table->defs) return -1;
    for (int32_t k = 0; k < table->count; ++k)
        if (strncasecmp(table->defs[k].name, name, STRUCT_DEF_NAME_LEN) == 0) return k;
    return -1;
}

int32_t structMemberFind(const StructDef* def, const char* name) {
    if (!def || !def->members) return -1;
    for (int32_t k = 0; k < def->memberCount; ++k)
        if (strncasecmp(def->members[k].name, name, STRUCT_MEMBER_NAME_LEN) == 0) return k;
    return -1;
}

int32_t structDefAdd(Workspace* ws, const char* name, int32_t memberCount, const StructMemberDef* members) {
    return structDefTableAdd(&ws->structDefs, name, memberCount, members);
}

// Member arrays go first, since their only pointers are in the array freed last. The emptied table
// can be filled again.
void structDefTableFree(StructDefTable* table) {
    if (table->defs)
        for (int32_t k = 0; k < table->count; ++k) free(table->defs[k].members);
    free(table->defs);
    table->defs = nullptr;
    table->count = 0;
}

void wsStructDefsFree(Workspace* ws) { structDefTableFree(&ws->structDefs); }

// out is emptied before source is read, so the two must be different tables. A null or empty
// source leaves out empty.
void structDefTableCopy(StructDefTable* out, const StructDefTable* source) {
    structDefTableFree(out);
    const int32_t n = source && source->defs ? source->count : 0;
    if (n > 0) out->defs = static_cast<StructDef*>(malloc(size_t(n) * sizeof(StructDef)));
    for (int32_t k = 0; k < n && out->defs; ++k) {
        const StructDef& d = source->defs[k];
        auto* m = static_cast<StructMemberDef*>(malloc(size_t(d.memberCount > 0 ? d.memberCount : 1) * sizeof(StructMemberDef)));
        if (!m) break; // the copy keeps the definitions copied so far
        if (d.memberCount > 0) memcpy(m, d.members, size_t(d.memberCount) * sizeof(StructMemberDef));
        // The assignment also copies the source's member pointer; the next line must replace it,
        // or both tables would free the same array.
        out->defs[k] = d;
        out->defs[k].members = m;
        // Counted only once the entry owns its members: if the third of 3 allocations fails, count
        // is 2 and structDefTableFree touches no unset entry.
        out->count = k + 1;
    }
}

// The lock spans both the freeing and the rebuilding, so no other holder meets a half-copied
// table. It does not cover source, which the caller must keep steady.
void structDefsPublish(Workspace* ws, const StructDefTable* source) {
    engLockExclusive(&ws->structLock);
    structDefTableCopy(&ws->publishedStructDefs, source);
    engLockRelease(&ws->structLock);
}
