// Structure files. The writer goes through a temporary file renamed over the target; the reader
// maps the whole file and checks every count, definition index, type and offset against the
// stored tables and the file size before it uses them.
#include "files/matfiles/structfile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "values/structdef.h"
#include "core/structtable.h"
#include "core/structvalue.h"
#include "values/blockalloc.h"
#include "state/callframe.h"
#include "core/dispatch.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "base/paths.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "files/io/fileio.h"
#include "files/io/probe.h"
#include "state/workspace.h"

namespace {

constexpr uint32_t STRUCT_FILE_VERSION = 1;
// These sizes are both the on-disk strides and the memcpy lengths for the in-memory structs, and
// the reader indexes its copied records as a StructMember array. A change to the layout of
// ValueCell, StructDef, StructMemberDef or StructMember therefore changes the file format.
constexpr uint32_t CELL_BYTES = 48;
constexpr uint32_t DEF_BYTES = 56;
constexpr uint32_t MEMBER_DEF_BYTES = 44;
constexpr uint32_t RECORD_BYTES = 88;
constexpr int32_t NEST_LIMIT = 64;       // nesting of structures a file may hold
// The longest name that still fits a 1024-byte path buffer once extended: 1019 characters, 4 for
// ".fsr" and 1 for the terminator.
constexpr size_t NAME_MAX_CHARS = 1019;
constexpr int32_t SAVE_FAILED = 132;     // savestruct's result for a short write
// Marks cleared from a cell before it is written, because they describe ownership, references and
// metadata of the running workspace rather than the value itself.
constexpr uint32_t CELL_OWNER_BITS = VF_OWNERSHIP | VF_DEPTH_MASK | VF_REFERENCE | VF_INDEXED | VF_METADATA;
// Words of the header: the value's rows and columns, the count of definitions.
constexpr uint32_t HEADER_ROWS_WORD = 13;
// Header words are 4 bytes wide, so the reader multiplies these indexes by 4: word 14 is at byte
// 56.
constexpr uint32_t HEADER_COLS_WORD = 14;
constexpr uint32_t HEADER_DEFS_WORD = 16;

// A structure cell packs two numbers into the bits of its double: the definition index in the low
// word and the member count in the high word. Index 3 with 5 members is 0x0000000500000003.
uint32_t cellDefIndex(const ValueCell* c) { return dblLowWord(c->value); }
void setCellDef(ValueCell* c, uint32_t index, uint32_t members) {
    c->value = std::bit_cast<double>((uint64_t(members) << 32) | index);
}

// Accepts a sparse matrix as a declared type although no sparse value can be stored: the writer
// puts out the workspace's whole definition table, so a definition unrelated to the value may
// declare one.
bool memberTypeOk(int32_t t) {
    return t == VT_MAT || t == VT_STRING || t == VT_STRARRAY || t == VT_SCALAR || t == VT_ARRAY || t == VT_OSTRUCT ||
           t == VT_SPARSEMAT;
}

// ---- Writing ----

// Bytes the data of a cell takes in the file; false for a value that cannot be stored.
bool dataBytes(const ValueCell* c, uint64_t* out) {
    // Sizes are counted in 8-byte words. A structure adds 88 bytes per record and then,
    // recursively, the data of each member: two members, one a number kept in its cell and one a
    // real 3x1 matrix, take 176 + 0 + 24 = 200 bytes.
    const uint32_t t = valType(c);
    if (t == VT_SPARSEMAT) return false;
    if (t != VT_OSTRUCT) {
        *out = c->data ? c->size * 8 : 0;
        return true;
    }
    const uint64_t n = structRecordCount(c);
    uint64_t total = n * RECORD_BYTES;
    const auto* m = static_cast<const StructMember*>(c->data);
    for (uint64_t i = 0; m && i < n; ++i) {
        uint64_t b;
        if (!dataBytes(&m[i].cell, &b)) return false;
        total += b;
    }
    *out = total;
    return true;
}

// After the first failed write nothing more is sent, but `at` keeps advancing, so callers can go
// on and test `ok` once at the end.
struct Writer {
    int fd;
    bool ok = true;
    uint64_t at = 0; // bytes written: the file is written front to back, never seeked in
    void put(const void* p, uint64_t n) {
        if (ok && n) ok = fileIoWrite(fd, p, n) == int64_t(n);
        at += n;
    }
};

// The member records of a structure value at offset `at`, then their data in record order.
void writeStructData(Writer& w, const ValueCell* c, uint64_t at) {
    // Two passes over the same sizes: the first gives each record the file offset of its data, the
    // second writes the data in that order. Both must advance `next` identically or the stored
    // offsets would point at the wrong bytes.
    const uint64_t n = structRecordCount(c);
    const auto* m = static_cast<const StructMember*>(c->data);
    if (!m) return;
    uint64_t next = at + n * RECORD_BYTES;
    // The records are patched in a copy, so the caller's value keeps its real pointers and flags.
    std::vector<StructMember> recs(m, m + n);
    for (StructMember& r : recs) {
        uint64_t b = 0;
        dataBytes(&r.cell, &b);
        r.cell.flags &= ~CELL_OWNER_BITS;
        // In the file the data field holds an absolute offset, with 0 for a member without data.
        // With `at` 1000 and two records, the first member's data is at 1000 + 176 = 1176; if that
        // takes 24 bytes, the next member with data starts at 1200.
        r.cell.data = reinterpret_cast<void*>(b ? next : 0);
        next += b;
    }
    w.put(recs.data(), n * RECORD_BYTES);
    next = at + n * RECORD_BYTES;
    for (uint64_t i = 0; i < n; ++i) {
        uint64_t b = 0;
        dataBytes(&m[i].cell, &b);
        if (!b) continue;
        // A nested structure's own records begin at exactly the offset stored for it, and its
        // members' data follow before the next sibling's.
        if (valType(&m[i].cell) == VT_OSTRUCT) writeStructData(w, &m[i].cell, next);
        else w.put(m[i].cell.data, b);
        next += b;
    }
}

// ---- Reading ----

struct Image {
    const unsigned char* p;
    uint64_t size;
    // Written as a subtraction so that a huge offset or length from the file cannot wrap: with
    // size 100, offset 96 and length 8 the test is 8 <= 4, which fails.
    bool has(uint64_t off, uint64_t n) const { return off <= size && n <= size - off; }
};

// Owns the member tables that readDefinitions allocates, so they are released on every return from
// structFileRead.
struct Stored {
    std::vector<StructDef> defs;
    ~Stored() {
        for (StructDef& d : defs) std::free(d.members);
    }
};

// Checks a cell's shape against the size of its data block. The caller has already proved that
// size * 8 does not overflow and that the block holds that many bytes.
bool validData(ValueCell* c, const unsigned char* data) {
    const uint64_t bytes = c->size * 8;
    const uint32_t t = valType(c);
    const uint64_t factor = valIsComplex(c) ? 2 : 1;
    uint64_t n;
    switch (t) {
    case VT_MAT:
        if (c->rows < 0 || c->cols < 0 || __builtin_mul_overflow(uint64_t(c->rows), uint64_t(c->cols), &n)) return false;
        // A real 2x3 matrix needs size 6, a complex one 12. Testing n <= size first keeps n *
        // factor from overflowing. An empty matrix is only required to have at least one word.
        return valIsEmpty(c) ? c->size >= 1 : n <= c->size && n * factor == c->size;
    // cols counts the terminator too, so it must be at least 1: terminate writes at cols - 1.
    case VT_STRING: return c->cols >= 1 && uint64_t(c->cols) <= bytes;
    case VT_STRARRAY: {
        if (c->rows < 0 || c->cols < 0 || __builtin_mul_overflow(uint64_t(c->rows), uint64_t(c->cols), &n) ||
            n > bytes / STRARRAY_ENTRY_BYTES)
            return false;
        // The entry table comes first and the characters fill the rest; entry offsets count from
        // the start of the characters. A zero length is refused because terminate writes to the
        // last byte of each entry.
        const uint64_t chars = bytes - n * STRARRAY_ENTRY_BYTES;
        for (uint64_t i = 0; i < n; ++i) {
            StrArrayEntry e;
            std::memcpy(&e, data + i * STRARRAY_ENTRY_BYTES, sizeof e);
            if (e.length == 0 || e.offset > chars || e.length > chars - e.offset) return false;
        }
        return true;
    }
    case VT_ARRAY: {
        // For an N-d array rows is the number of dimensions, and that many orders, stored as
        // doubles, precede the elements. A real 2x3x4 array has rows 3 and size 3 + 24 = 27; a
        // complex one has size 51.
        if (c->rows < 1 || uint64_t(c->rows) > c->size) return false;
        uint64_t count = 1;
        for (int64_t k = 0; k < c->rows; ++k) {
            double o;
            std::memcpy(&o, data + 8 * k, 8);
            // The comparison is phrased so that a NaN fails it too, and the upper bound keeps the
            // conversion to an integer in range.
            if (!(o >= 0 && o < 9.0e15) || __builtin_mul_overflow(count, uint64_t(o), &count)) return false;
        }
        return !__builtin_mul_overflow(count, factor, &count) && count + uint64_t(c->rows) == c->size;
    }
    default: return false;
    }
}

// Terminators the in-memory forms rely on.
void terminate(ValueCell* c) {
    // Must run only after validData has accepted the cell, since it writes at positions taken from
    // the file.
    char* d = static_cast<char*>(c->data);
    if (valType(c) == VT_STRING) d[c->cols - 1] = '\0';
    if (valType(c) == VT_STRARRAY) {
        const uint64_t n = uint64_t(c->rows) * uint64_t(c->cols);
        char* chars = valStrArrayChars(c);
        for (uint64_t i = 0; i < n; ++i) {
            const StrArrayEntry& e = valStrArrayEntries(c)[i];
            chars[e.offset + e.length - 1] = '\0';
        }
    }
}

// Reads the records of a structure cell whose definition is stored def `di`, at *at; *at moves past
// them and their data. false on anything the tables or the file size do not back.
bool readStruct(const Image& img, const Stored& st, ValueCell* c, uint64_t* at, int32_t depth) {
    const uint32_t di = cellDefIndex(c);
    // The depth limit also ends the recursion for definitions that contain each other, which
    // readDefinitions lets through.
    if (depth > NEST_LIMIT || di >= st.defs.size() || c->rows < 0 || c->cols < 0) return false;
    const StructDef& def = st.defs[di];
    if (structMemberCount(c) != uint32_t(def.memberCount)) return false;
    uint64_t instances, n;
    // n is compared with the file size before it is multiplied by the record size, so neither that
    // product nor the allocation can exceed what the file holds.
    if (__builtin_mul_overflow(uint64_t(c->rows), uint64_t(c->cols), &instances) ||
        __builtin_mul_overflow(instances, uint64_t(def.memberCount), &n) || n > img.size / RECORD_BYTES ||
        !img.has(*at, n * RECORD_BYTES))
        return false;
    c->data = nullptr;
    // The size is derived from the record count, 11 words per record, and the stored size is
    // ignored.
    c->size = n * RECORD_BYTES / 8;
    if (n == 0) return true;
    auto* recs = static_cast<StructMember*>(valBlockAlloc(size_t(n * RECORD_BYTES)));
    if (!recs) return false;
    std::memcpy(recs, img.p + *at, size_t(n * RECORD_BYTES));
    uint64_t next = *at + n * RECORD_BYTES;
    // Until its record is checked, no member owns a block.
    std::vector<uint64_t> offsets(n);
    // Every record is neutralised before the first one is checked: a failure at record 0 leads to
    // the release of the whole block, including records not yet looked at.
    for (uint64_t i = 0; i < n; ++i) {
        offsets[i] = uint64_t(reinterpret_cast<uintptr_t>(recs[i].cell.data));
        recs[i].cell.data = nullptr;
        recs[i].cell.flags &= VF_TYPE_MASK | VF_COMPLEX | VF_EMPTY; // no mark of the file acts before its check
    }
    // From here the block hangs on the cell, so when a later check fails structFileRead can
    // release it through the root cell.
    c->data = recs;
    for (uint64_t i = 0; i < n; ++i) {
        StructMember& r = recs[i];
        // Records run instance by instance, with the members in definition order: with 3 members,
        // record 7 is member 1 of instance 2, counting from 0.
        const StructMemberDef& md = def.members[i % uint64_t(def.memberCount)];
        ValueCell& mc = r.cell;
        r.name[STRUCT_MEMBER_NAME_LEN - 1] = '\0';
        const int32_t t = int32_t(valType(&mc));
        // A member holding a plain number keeps it in the cell's value, with or without a type.
        if (r.type != md.type || (t != 0 && !memberTypeOk(t)) || (t == VT_OSTRUCT) != (md.type == VT_OSTRUCT) ||
            t == VT_SPARSEMAT)
            return false;
        // Only the type and the shape marks are taken from the file: no ownership, no metadata id.
        mc.flags = uint32_t(t) | ((t == VT_MAT || t == VT_ARRAY) ? mc.flags & (VF_COMPLEX | VF_EMPTY) : 0);
        mc.aux = 0;
        if (t == VT_OSTRUCT) {
            // md.structIndex still uses the file's numbering here, as the cell does; the change to
            // workspace indexes comes after the whole value is read. A zero offset is accepted
            // because the writer stores one for a nested structure without records.
            if (cellDefIndex(&mc) != uint32_t(md.structIndex) || (offsets[i] && offsets[i] != next)) return false;
            if (!readStruct(img, st, &mc, &next, depth + 1)) return false;
            continue;
        }
        // Only a plain number may come without data, since its value is in the cell itself.
        if (offsets[i] == 0) {
            if (t != VT_SCALAR && t != 0) return false;
            mc.size = 1;
            continue;
        }
        uint64_t bytes;
        // Data must start exactly where the previous member's ended. Blocks therefore cannot
        // overlap or be shared, and the memory copied stays bounded by the file size.
        if (t == VT_SCALAR || t == 0 || offsets[i] != next || __builtin_mul_overflow(mc.size, 8, &bytes) || !img.has(next, bytes) ||
            bytes == 0)
            return false;
        void* d = valBlockAlloc(size_t(bytes));
        if (!d) return false;
        std::memcpy(d, img.p + next, size_t(bytes));
        // Attached before validation, so a refused block is released with the rest of the value.
        mc.data = d;
        if (!validData(&mc, static_cast<const unsigned char*>(d))) return false;
        terminate(&mc);
        next += bytes;
    }
    *at = next;
    return true;
}

bool readDefinitions(const Image& img, uint32_t count, uint64_t* at, Stored* st) {
    // The subtraction cannot wrap because structFileRead has already checked that the file is
    // longer than its header. The limit also bounds the table allocated next and covers the reads
    // in the first loop.
    if (count > (img.size - STRUCTFILE_HEADER) / DEF_BYTES) return false;
    st->defs.assign(count, StructDef{});
    for (uint32_t i = 0; i < count; ++i) {
        StructDef& d = st->defs[i];
        std::memcpy(&d, img.p + *at, DEF_BYTES);
        // The copied pointer is only bytes from the file, and the destructor of Stored would pass
        // it to free if a check below failed.
        d.members = nullptr;
        d.name[STRUCT_DEF_NAME_LEN - 1] = '\0';
        // A definition's index must equal its position, because cells and member definitions use
        // that number to address this table.
        if (d.memberCount < 0 || d.memberCount > STRUCT_MAX_MEMBERS || d.index != int32_t(i)) return false;
        *at += DEF_BYTES;
    }
    // The member tables follow the complete list of definitions, in the same order, hence the
    // second pass.
    for (StructDef& d : st->defs) {
        const uint64_t bytes = uint64_t(d.memberCount) * MEMBER_DEF_BYTES;
        if (!img.has(*at, bytes)) return false;
        // At least one element is requested, so a null result means a failed allocation even for a
        // definition without members.
        d.members = static_cast<StructMemberDef*>(std::calloc(size_t(d.memberCount ? d.memberCount : 1), MEMBER_DEF_BYTES));
        if (!d.members) return false;
        std::memcpy(d.members, img.p + *at, size_t(bytes));
        *at += bytes;
        for (int32_t k = 0; k < d.memberCount; ++k) {
            StructMemberDef& m = d.members[k];
            m.name[STRUCT_MEMBER_NAME_LEN - 1] = '\0';
            if (!memberTypeOk(m.type)) return false;
            if (m.type == VT_OSTRUCT && (m.structIndex < 0 || uint32_t(m.structIndex) >= count)) return false;
        }
    }
    return true;
}

// Returns 0 when two definitions have the same name, member names (case ignored), order and types,
// nested ones included. Indexes are followed but not compared, since the two tables may number the
// same structure differently. Mutually nested definitions exceed the depth limit and count as
// different.
int32_t differ(StructDef* stored, int32_t storedCount, StructDef* sd, const StructDef* ws, int32_t wsCount,
               const StructDef* wd, int32_t depth) {
    if (depth > NEST_LIMIT || strcasecmp(sd->name, wd->name) != 0 || sd->memberCount != wd->memberCount) return 1;
    for (int32_t k = 0; k < sd->memberCount; ++k) {
        const StructMemberDef& a = sd->members[k];
        const StructMemberDef& b = wd->members[k];
        if (a.type != b.type || strcasecmp(a.name, b.name) != 0) return 1;
        if (a.type != VT_OSTRUCT) continue;
        if (a.structIndex < 0 || a.structIndex >= storedCount || b.structIndex < 0 || b.structIndex >= wsCount) return 1;
        if (differ(stored, storedCount, &stored[a.structIndex], ws, wsCount, &ws[b.structIndex], depth + 1)) return 1;
    }
    return 0;
}

} // namespace

int32_t structDefsDiffer(StructDef* stored, int32_t storedCount, StructDef* storedDef, const StructDef* wsTable,
                         int32_t wsCount, const StructDef* wsDef) {
    // The full comparison comes first: a mismatch leaves the stored indexes untouched, and a match
    // proves that the indexes followed below are within both tables.
    if (differ(stored, storedCount, storedDef, wsTable, wsCount, wsDef, 0)) return 1;
    // Each stored definition reached takes its counterpart's index.
    std::vector<std::pair<StructDef*, const StructDef*>> work{{storedDef, wsDef}};
    // Marks definitions already handled, so one reached by several members is processed once and
    // the loop ends. storedDef must point into `stored`, because the slot is found by subtraction.
    std::vector<char> done(size_t(storedCount), 0);
    while (!work.empty()) {
        auto [s, w] = work.back();
        work.pop_back();
        const size_t at = size_t(s - stored);
        if (done[at]) continue;
        done[at] = 1;
        for (int32_t k = 0; k < s->memberCount; ++k)
            if (s->members[k].type == VT_OSTRUCT)
                work.push_back({&stored[s->members[k].structIndex], &wsTable[w->members[k].structIndex]});
        // Only the definition's own index changes; its members' structIndex values keep the file's
        // numbering, which readStruct still relies on. If stored definition 2 matches workspace
        // definition 5, stored[2].index becomes 5.
        s->index = w->index;
    }
    return 0;
}

// Translates the definition index of a cell and, recursively, of its nested structures, keeping
// the member counts. Run it once per value, after structDefsDiffer has set the indexes: a second
// pass would look up workspace numbers in the stored table.
void structValueRemapDefs(const StructDef* stored, int32_t storedCount, ValueCell* c) {
    const uint32_t di = cellDefIndex(c);
    if (di < uint32_t(storedCount)) setCellDef(c, uint32_t(stored[di].index), structMemberCount(c));
    auto* m = static_cast<StructMember*>(c->data);
    const uint64_t n = structRecordCount(c);
    for (uint64_t i = 0; m && i < n; ++i)
        if (valType(&m[i].cell) == VT_OSTRUCT) structValueRemapDefs(stored, storedCount, &m[i].cell);
}

// Frees a malloc-type table along with its member tables, accepts null, and returns null for the
// caller to assign back to its pointer.
StructDef* structDefArrayFree(StructDef* table, int32_t count) {
    for (int32_t i = 0; table && i < count; ++i) std::free(table[i].members);
    std::free(table);
    return nullptr;
}

// Returns 0, 1 when the file cannot be created, SAVE_FAILED when writing or finishing fails, or
// ERR_ARG_TYPE for a value holding a sparse matrix.
int32_t structFileWrite(Workspace* ws, const char* path, const ValueCell* value) {
    uint64_t bytes;
    // Sizing the value first finds an unsupported member before any file is created.
    // writeStructData depends on this check, as it ignores the result of dataBytes.
    if (!dataBytes(value, &bytes)) return ERR_ARG_TYPE;
    FileIoAtomic a;
    if (fileIoAtomicBegin(&a, path) != 0) return 1;
    Writer w{a.fd};
    uint32_t h[STRUCTFILE_HEADER / 4] = {};
    byteOrderProbeFill(h, MAGIC_STRUCT_FILE, STRUCT_FILE_VERSION);
    const StructDefTable& t = ws->structDefs;
    h[10] = 1;
    h[11] = 1008;
    h[12] = 1;
    h[HEADER_ROWS_WORD] = uint32_t(value->rows);
    h[HEADER_COLS_WORD] = uint32_t(value->cols);
    h[15] = 1;
    h[HEADER_DEFS_WORD] = uint32_t(t.count);
    h[17] = STRUCTFILE_HEADER;
    w.put(h, sizeof h);
    // The whole workspace table is written, not just the definitions the value uses, so the
    // indexes in its cells stay valid as positions in the file.
    for (int32_t i = 0; i < t.count; ++i) {
        StructDef d = t.defs[i];
        d.members = nullptr; // an address means nothing in a file
        w.put(&d, DEF_BYTES);
    }
    for (int32_t i = 0; i < t.count; ++i) w.put(t.defs[i].members, uint64_t(t.defs[i].memberCount) * MEMBER_DEF_BYTES);
    // The value's own cell follows the member tables, and its records start right after it, so it
    // needs no offset and its data field is zero.
    ValueCell cell = *value;
    cell.flags &= ~CELL_OWNER_BITS;
    cell.data = nullptr;
    w.put(&cell, CELL_BYTES);
    if (w.ok) writeStructData(w, value, w.at);
    return fileIoAtomicEnd(&a, w.ok) == 0 ? 0 : SAVE_FAILED;
}

// Returns 0, or 1 for every kind of failure, in which case `out` stays an empty cell. On success
// `out` holds blocks allocated here. defIndex must be a valid index into the workspace's
// definitions.
int32_t structFileRead(Workspace* ws, const char* path, int32_t defIndex, ValueCell* out) {
    *out = ValueCell{};
    int fd = fileIoOpen(path, FILEIO_READ);
    if (fd < 0) return 1;
    FileIoMapping m;
    const int32_t mapped = fileIoMapRead(fd, &m);
    fileIoClose(fd);
    if (mapped != 0) return 1;
    Image img{reinterpret_cast<const unsigned char*>(m.data), m.size};
    Stored st;
    ValueCell cell{};
    // Each later step is chained on `ok`, so no header word is read from a file too short to hold
    // the header and one cell.
    bool ok = img.has(0, STRUCTFILE_HEADER + CELL_BYTES);
    int32_t swapped = 0, bits = 0;
    // Only files in this machine's own byte order and layout go further, because the records are
    // copied directly into structs.
    ok = ok && checkByteOrderProbe(img.p, &swapped, &bits) && !swapped && !bits &&
         probeWord(img.p, PROBE_MAGIC_OFFSET, 0) == MAGIC_STRUCT_FILE;
    uint64_t at = STRUCTFILE_HEADER;
    ok = ok && readDefinitions(img, probeWord(img.p, HEADER_DEFS_WORD * 4, 0), &at, &st) && img.has(at, CELL_BYTES);
    if (ok) {
        std::memcpy(&cell, img.p + at, CELL_BYTES);
        at += CELL_BYTES;
        cell.flags &= VF_TYPE_MASK;
        cell.aux = 0;
        // Null until readStruct attaches its own block, so the failure path below releases nothing
        // that came from the file.
        cell.data = nullptr;
        const StructDefTable& t = ws->structDefs;
        const uint32_t di = cellDefIndex(&cell);
        // The value's shape is in the header and in its cell: both the same, at least one instance.
        const int64_t rows = probeWord(img.p, HEADER_ROWS_WORD * 4, 0), cols = probeWord(img.p, HEADER_COLS_WORD * 4, 0);
        // A value saved with zero rows or columns is therefore refused on loading.
        ok = cell.rows == rows && cell.cols == cols && rows >= 1 && cols >= 1;
        // The definitions are matched by content before any record is read. The range test on di
        // has to come first, as the call takes the address of that entry.
        ok = ok && valType(&cell) == VT_OSTRUCT && di < st.defs.size() &&
             structDefsDiffer(st.defs.data(), int32_t(st.defs.size()), &st.defs[di], t.defs, t.count, &t.defs[defIndex]) == 0;
        ok = ok && readStruct(img, st, &cell, &at, 0);
        if (ok) structValueRemapDefs(st.defs.data(), int32_t(st.defs.size()), &cell);
    }
    // The mapping can go now, because readStruct copied all the data into blocks of its own.
    fileIoUnmap(&m);
    if (!ok) {
        if (cell.data) structValueFree(ws, &cell);
        return 1;
    }
    *out = cell;
    return 0;
}

namespace {

// The file name of both built-ins: ".fsr" appended unless it ends in it. 0 or an error number.
int32_t structFileName(ValueCell* arg, char* out) {
    // `out` must hold 1024 bytes. The extension test ignores case, so "a.FSR" is kept and "a.dat"
    // becomes "a.dat.fsr".
    char name[VAL_CSTRING_MAX + 1];
    valToCString(name, arg);
    const size_t n = std::strlen(name);
    if (n == 0) return ERR_NULL_STRING_ILLEGAL_HERE;
    if (n > NAME_MAX_CHARS) return ERR_INVALID_FILENAME;
    pathToNative(name);
    const bool has = n >= 4 && strcasecmp(name + n - 4, ".fsr") == 0;
    std::snprintf(out, 1024, "%s%s", name, has ? "" : ".fsr");
    return 0;
}

} // namespace

int32_t intr_savestruct(VmContext& ctx, int32_t top) {
    Workspace* ws = ctx.ws;
    // Two arguments must lie above the frame's base: the instance below, the file name on top.
    if (top - ctx.frame->top < 2) return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_MISSING_ARGS);
    ValueCell* inst = &ctx.stack[top - 1];
    ValueCell* file = &ctx.stack[top];
    if ((inst->flags | file->flags) & VF_REFERENCE) return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_MISSING_ARGS);
    if (valType(inst) != VT_OSTRUCT) return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_ARG_TYPE);
    char path[1024];
    if (int32_t e = structFileName(file, path)) return StackWhackError(ws, ctx.stack, ctx.freed, top, e);
    // Created before the write so that it covers it. A failure it sees is reported, while the
    // numeric result still comes from structFileWrite.
    const WriteFailureWatch watch;
    const int32_t rc = structFileWrite(ws, path, inst);
    if (int err; watch.failed(&err)) reportWriteFailure(ws, int32_t(ctx.opcode), path, err);
    // A value that cannot be stored stops the program with an error; the other failures are
    // returned to it as 1 or 132.
    if (rc == ERR_ARG_TYPE) return StackWhackError(ws, ctx.stack, ctx.freed, top, rc);
    // Both arguments are released before the result takes over the instance's slot, and the stack
    // shrinks by one.
    valReleaseAny(ws, file);
    valReleaseAny(ws, inst);
    valSetScalar(inst, double(rc));
    return top - 1;
}

int32_t intr_loadstruct(VmContext& ctx, int32_t top) {
    Workspace* ws = ctx.ws;
    if (top - ctx.frame->top < 2) return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_MISSING_ARGS);
    ValueCell* file = &ctx.stack[top - 1];
    ValueCell* type = &ctx.stack[top];
    if ((file->flags | type->flags) & VF_REFERENCE) return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_MISSING_ARGS);
    if (valType(file) != VT_STRING || valType(type) != VT_STRING)
        return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_ARG_TYPE);
    char typeName[VAL_CSTRING_MAX + 1];
    valToCString(typeName, type);
    // The type must exist in the workspace before the file is opened, since the stored definition
    // is checked against it.
    const int32_t di = structDefFind(&ws->structDefs, typeName);
    if (di < 0) return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_UNDEFINED_STRUCTURE);
    char path[1024];
    if (int32_t e = structFileName(file, path)) return StackWhackError(ws, ctx.stack, ctx.freed, top, e);
    ValueCell value{};
    int32_t rc = structFileRead(ws, path, di, &value);
    // A failed load still yields an instance of the requested type, freshly initialised, next to
    // the nonzero code, so the program gets two results either way.
    if (rc != 0) {
        const StructDef& d = ws->structDefs.defs[di];
        if (initialize_strucdesc(ws, &value, &d, d.members) != 0) return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_NOMEM);
        value.flags &= ~VF_OWNERSHIP; // the result owns its instance
    }
    // The path and type name were copied to local buffers, so the arguments can be released and
    // their slots reused: the structure goes into the lower one, the code on top, and the stack
    // height stays the same.
    valReleaseAny(ws, file);
    valReleaseAny(ws, type);
    *file = value;
    valSetScalar(type, double(rc));
    return top;
}

void structFileRegister() {
    vmRegisterHandler(OPC_SAVESTRUCT, intr_savestruct);
    vmRegisterHandler(OPC_LOADSTRUCT, intr_loadstruct);
}
