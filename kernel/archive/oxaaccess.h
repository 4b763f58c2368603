// The common path of every archive built-in: the file name, opening without sharing, the header
// and directory checks, look-ups by name and number, closing. Not the readers or writers.
#pragma once

#include <cstdint>
#include <vector>

#include "archive/oxaformat.h"

struct ExecState;
struct ValueCell;
struct Workspace;

// One archive, open for the length of one call; the destructor closes it.
struct OxaArchive {
    int fd = -1;
    bool swapped = false;
    ArchiveHeader header{};       // this machine's order
    ArchiveDirHeader dir{};       // this machine's order
    int64_t fileSize = 0;
    std::vector<ArchiveEntry> entries; // the directory as stored, in the archive's order

    OxaArchive() = default;
    OxaArchive(const OxaArchive&) = delete;
    OxaArchive& operator=(const OxaArchive&) = delete;
    ~OxaArchive() { oxaClose(); }
    void oxaClose();
    // Offset of the directory in the file.
    uint64_t dirPos() const { return uint64_t(dir.dataStart) + uint64_t(dir.dataSize); }
};

// The absolute path of a file-name string, every character the file system takes kept: 0,
// OXA_EMPTY_NAME, or OXA_CANNOT_OPEN for a name that does not fit the path buffer.
int32_t oxaPathOf(const ValueCell* file, char* path);
// Whether path names something that is not a regular file (a folder, a device, a pipe).
bool oxaNotAFile(const char* path);
// Opens for reading (FILEIO_READ: exclusive, never waits) or writing (FILEIO_READWRITE: the
// whole-file lock with its retries), checks the header (writers also the version) and reads the
// directory header, checked against the file length. A status.
int32_t oxaOpenArchive(const ValueCell* file, int32_t mode, OxaArchive* a);
// Whether the open descriptor fd is still the file that path names (not one renamed over).
bool oxaStillAtPath(int fd, const char* path);
// Reads the whole directory (nothing when variableCount is 0 or less): 0, a status, or -ERR_NOMEM.
int32_t oxaReadDirectory(OxaArchive* a);
// Reads the one record of 1-based position k into out, in this machine's order: 0 or a status.
int32_t oxaReadRecord(OxaArchive* a, int64_t k, ArchiveEntry* out);
// 0-based position of the first entry whose name equals name, or -1.
int64_t oxaFind(const OxaArchive* a, const char* name);
// Entry k of the read directory in this machine's order, its block checked against the data
// area: 0 or OXA_SHORT_READ.
int32_t oxaEntryAt(const OxaArchive* a, uint64_t k, ArchiveEntry* out);
int32_t oxaCheckEntry(const OxaArchive* a, const ArchiveEntry* e);
// Reads size bytes at offset: 0 or OXA_SHORT_READ.
int32_t oxaReadAt(const OxaArchive* a, uint64_t offset, void* buf, uint64_t size);
// The characters of a string cell (not necessarily terminated) and their number.
const char* oxaStringOf(const ValueCell* c, uint64_t* length);
// The progress text of a saving or loading call to the screen (when it is on) and to the run's
// output file (when one is open): 0, or -ERR_DISK_FULL when the output file fell short.
int32_t oxaMessage(Workspace* ws, ExecState* st, const char* text);
// The name of a value kind in load messages: "matrix", "string", "string array", "array", "unknown".
const char* oxaTypeName(int32_t kind);
