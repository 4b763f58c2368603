// Library snapshots through a workspace handle, and readers of their lists as plain records.
// Not the snapshot itself (compiler/libsnapshot.cpp).
#include "base/errortable.h"
#include "compiler/libsnapshot.h"
#include "engine/engineerror.h"
#include "engine/handles.h"
#include "engine/orvexhost.h"

namespace {

// The entries of a symbol list of the snapshot, with their count; null for another list.
const LibSymbolEntry* symbolList(const LibSnapshot* snap, int32_t list, int32_t* count) {
    // An unknown list leaves *count as the caller set it, which ORVEX_LibSnapshotCount relies on
    // for its -1.
    switch (list) {
    case ORVEX_LIBSNAP_SYMBOLS:
        *count = snap->lists.symbolCount;
        return snap->lists.symbols;
    case ORVEX_LIBSNAP_DEFINITIONS:
        *count = snap->lists.defCount;
        return snap->lists.defs;
    default:
        return nullptr;
    }
}

// The comparison is made in 64 bits, so a huge index is refused rather than cut down to a valid
// one. With count 3 the indices 0 to 2 pass; with count 0 none does.
bool inside(int64_t i, int32_t count) { return i >= 0 && i < count; }

LibSnapshot* snapshotCreate(WorkspaceHandle* wh, EngLockMode mode, int32_t* busy) {
    // When entering fails the workspace was not entered, so there is no matching leave.
    if (engWorkspaceEnterBusy(wh, mode, busy) != 0) return nullptr; // 495 or 217 recorded
    LibSnapshot* snap = libSnapshotCreate(wh->body->ws);
    // Left before the result is tested, so a failed creation releases the workspace too.
    engWorkspaceLeave(wh);
    if (!snap) engFail(ERR_NOMEM);
    return snap;
}

} // namespace

extern "C" LibSnapshot* ORVEX_LibSnapshotCreate(WorkspaceHandle* wh) {
    return snapshotCreate(wh, EngLockMode::Shared, nullptr);
}

extern "C" LibSnapshot* ORVEX_LibSnapshotCreateNoWait(WorkspaceHandle* wh, int32_t* busy) {
    return snapshotCreate(wh, EngLockMode::SharedNoWait, busy);
}

extern "C" void ORVEX_LibSnapshotFree(LibSnapshot* snap) { libSnapshotFree(snap); }

extern "C" int64_t ORVEX_LibSnapshotCount(const LibSnapshot* snap, int32_t list) {
    if (!snap) return -1;
    // Stays -1 when list names none of the four lists, the same answer as for a null snapshot.
    int32_t count = -1;
    if (list == ORVEX_LIBSNAP_LIBRARIES) return snap->lists.count;
    if (list == ORVEX_LIBSNAP_FILES) return snap->lists.fileCount;
    symbolList(snap, list, &count);
    return count;
}

extern "C" int32_t ORVEX_LibSnapshotLibrary(const LibSnapshot* snap, int64_t i, const char** path) {
    if (!snap || !path) return engFail(ERR_NULL_POINTER);
    // A missing path table counts as out of range, whatever its count says. On success the caller
    // gets the snapshot's own pointer, not a copy of the text, so it must not outlive the
    // snapshot.
    if (!inside(i, snap->lists.count) || !snap->lists.paths) return engFail(ERR_INDEX_RANGE);
    *path = snap->lists.paths[i];
    return 0;
}

extern "C" int32_t ORVEX_LibSnapshotFile(const LibSnapshot* snap, int64_t i, const char** path, int32_t* library) {
    if (!snap || !path || !library) return engFail(ERR_NULL_POINTER);
    // Both outputs are written only after the checks, so a failure leaves them as they were.
    if (!inside(i, snap->lists.fileCount) || !snap->lists.files) return engFail(ERR_INDEX_RANGE);
    *path = snap->lists.files[i].path;
    *library = snap->lists.files[i].library;
    return 0;
}

extern "C" int32_t ORVEX_LibSnapshotSymbol(const LibSnapshot* snap, int32_t list, int64_t i,
                                           ORVEX_LibSymbol_s* symbol) {
    if (!snap || !symbol) return engFail(ERR_NULL_POINTER);
    int32_t count = 0;
    const LibSymbolEntry* entries = symbolList(snap, list, &count);
    // Tested before the entries: an unknown list also yields null entries and would otherwise be
    // reported as a bad index. A known list without entries goes on to the range error.
    if (list != ORVEX_LIBSNAP_SYMBOLS && list != ORVEX_LIBSNAP_DEFINITIONS) return engFail(ERR_INVALID_ARG);
    if (!entries || !inside(i, count)) return engFail(ERR_INDEX_RANGE);
    const LibSymbolEntry& e = entries[i];
    *symbol = ORVEX_LibSymbol_s{e.name, e.structName, e.type, e.line, e.file};
    return 0;
}

extern "C" int32_t ORVEX_LibSnapshotDefineStruct(LibSnapshot* snap, const char* name, const char* text) {
    // The result is passed on as it comes; no error is recorded at this level.
    return libSnapshotDefineStruct(snap, name, text);
}

extern "C" int32_t ORVEX_LibSnapshotLibraryStatement(LibSnapshot* snap, const char* text) {
    return libSnapshotLibraryStatement(snap, text);
}

extern "C" char** ORVEX_LibSnapshotMemberNames(LibSnapshot* snap, const char* name) {
    return libSnapshotMemberNames(snap, name);
}

extern "C" void ORVEX_FreeStringList(char** list) { strListFree(list); }
