// Byte-order conversion of the archive records and the name comparison of archive look-ups.
#include "archive/oxaformat.h"

#include <cstring>

#include "files/io/probe.h"

namespace {

// Reverses the numeric fields of archive records in place and compares names with ASCII case
// folded. Words pass through a local copy, so a field's address needs no particular type or
// alignment.
void rev32(void* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    w = swap32(w);
    std::memcpy(p, &w, 4);
}

void rev64(void* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    w = swap64(w);
    std::memcpy(p, &w, 8);
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

} // namespace

void oxaOrderHeader(ArchiveHeader* h, bool swapped) {
    if (!swapped) return;
    rev32(&h->magic);
    rev32(&h->version);
}

void oxaOrderDirHeader(ArchiveDirHeader* d, bool swapped) {
    if (!swapped) return;
    rev32(&d->dirMarker);
    rev32(&d->reserved4);
    rev32(&d->dataStart);
    rev64(&d->variableCount);
    rev64(&d->dataSize);
    rev64(&d->reserved64);
}

void oxaOrderEntry(ArchiveEntry* e, bool swapped) {
    if (!swapped) return;
    auto* p = reinterpret_cast<unsigned char*>(e);
    // Depends on the record layout: six 4-byte fields at 0 to 20, then five 8-byte ones at 24 to
    // 56.
    for (size_t off = 0; off < offsetof(ArchiveEntry, rows); off += 4) rev32(p + off);
    for (size_t off = offsetof(ArchiveEntry, rows); off < offsetof(ArchiveEntry, name); off += 8) rev64(p + off);
}

bool oxaNameEqual(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (asciiLower(*a) != asciiLower(*b)) return false;
        // Names of different lengths already differed at the shorter one's terminator, so neither
        // is read past its end.
        if (*a == '\0') return true;
    }
}
