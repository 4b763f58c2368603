// Compiled program files (.ocg): the writer and the file and memory-image loaders of a workspace's
// symbols, values, structure definitions and program code. Not the statements that name the files.
//
// All integers little-endian, offsets from the start of the file, blocks without gaps:
//   probe      40 bytes: i32 -1 0 -1 0 -1, byte-swap flag, bit-order flag, magic 0xABCDEF05, 2, 0
//   header     88 bytes (ProgFileHeader below)
//   texts      source path text, workspace name: terminated strings
//   sources    i32 count; per id 1..count: i32 length with terminator (<= 1024), the name
//   directory  N x 48: name[32], 8 zero bytes, i64 value offset (entry k of the table at k x 56)
//   values     N x 56: i16 kind, 6 bytes, ValueCell with the data pointer as a file offset (0: none)
//   code       code size bytes of code words
//   defs       count x 56 StructDef (members pointer: file offset), then each member array (x 44)
//   data       per symbol in directory order: raw size x 8 bytes; a SparseMatrixBlock for a sparse
//              value without the empty bit; a structure value record for a structure; none for a scalar
//   record     rows x cols x members StructMember records (88) with data offsets, then the members'
//              data in record order (nested records depth first)
// When the mark at header offset 36 is 0xABCD the directory, value table and code are stored with
// each byte raised by the next byte of a 14-byte key, restarted per block. Files of version 25.0
// carry the byte sum of the plain directory and code as their checksum; from 25.1 on the header's
// two reserved words hold the file's length and the checksum is a CRC-32 of the whole file, read
// with the checksum word as zero. Every count, offset and size is checked against the file's length
// before it is used, and all code words (the program's and every procedure's) are verified before
// anything runs; loads build new tables and install them only when all went well.
#include "engine/progfile.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "archive/oxasparse.h"
#include "base/crc32.h"
#include "core/codeverify.h"
#include "values/structdef.h"
#include "core/structtable.h"
#include "core/errors.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/sourcefiles.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "core/valsparse.h"
#include "core/wsnew.h"
#include "files/io/fileio.h"
#include "files/io/probe.h"
#include "state/execstate.h"
#include "state/program.h"
#include "state/workspace.h"

struct ProgFileHeader {
    int32_t versionMajor;
    int32_t versionMinor;
    int32_t versionRevision;
    int32_t symbolCount;
    uint32_t directoryOffset;
    uint32_t valueTableOffset;
    int32_t codeSize;
    uint32_t codeOffset;
    uint32_t lengthLow;  // from 25.1: the file's length, low 32 bits (0 before)
    int32_t scrambleMark;
    int32_t structDefCount;
    uint32_t structDefOffset;
    uint32_t sourcePathOffset;
    int32_t sourcePathLength;
    uint32_t lengthHigh; // from 25.1: the file's length, high 32 bits (0 before)
    uint32_t checksum;
    uint32_t savedTime;
    uint32_t workspaceNameOffset;
    int32_t workspaceNameLength;
    uint32_t sourceListOffset;
    uint8_t zero[8];
};
static_assert(sizeof(ProgFileHeader) == 88);
static_assert(offsetof(ProgFileHeader, symbolCount) == 12);
static_assert(offsetof(ProgFileHeader, directoryOffset) == 16);
static_assert(offsetof(ProgFileHeader, valueTableOffset) == 20);
static_assert(offsetof(ProgFileHeader, codeSize) == 24);
static_assert(offsetof(ProgFileHeader, codeOffset) == 28);
static_assert(offsetof(ProgFileHeader, scrambleMark) == 36);
static_assert(offsetof(ProgFileHeader, structDefCount) == 40);
static_assert(offsetof(ProgFileHeader, structDefOffset) == 44);
static_assert(offsetof(ProgFileHeader, sourcePathOffset) == 48);
static_assert(offsetof(ProgFileHeader, sourcePathLength) == 52);
static_assert(offsetof(ProgFileHeader, checksum) == 60);
static_assert(offsetof(ProgFileHeader, savedTime) == 64);
static_assert(offsetof(ProgFileHeader, workspaceNameOffset) == 68);
static_assert(offsetof(ProgFileHeader, workspaceNameLength) == 72);
static_assert(offsetof(ProgFileHeader, sourceListOffset) == 76);
static_assert(offsetof(ProgFileHeader, zero) == 80);

// A directory entry as stored: the in-memory entry with 8 bytes before its offset.
struct ProgFileSymbol {
    char name[SYM_NAME_LEN];
    uint8_t pad[8];
    int64_t valueOffset;
};
static_assert(sizeof(ProgFileSymbol) == 48);
static_assert(offsetof(ProgFileSymbol, valueOffset) == 40);
static_assert(sizeof(SymbolValue) == 56 && offsetof(SymbolValue, cell) == 8);
static_assert(sizeof(StructDef) == 56 && sizeof(StructMemberDef) == 44 && sizeof(StructMember) == 88);

uint32_t byteSum(const void* bytes, uint64_t count) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    uint32_t sum = 0;
    for (uint64_t i = 0; i < count; ++i) sum += p[i];
    return sum;
}

namespace {

constexpr uint32_t OCG_PROBE_VERSION = 2;
constexpr int32_t OCG_VERSION_MAJOR = 25;
constexpr int32_t OCG_VERSION_MINOR = 1;       // 1: whole-file CRC-32 and the length in the header
constexpr int32_t OCG_CRC_MINOR = 1;           // the first minor version of major 25 with the CRC
constexpr uint64_t OCG_CHECKSUM_AT = PROBE_SIZE + offsetof(ProgFileHeader, checksum);
constexpr uint64_t OCG_CRC_CHUNK = 1 << 16;    // bytes read at a time for the CRC
constexpr int32_t OCG_VERSION_REVISION = 1;
constexpr int32_t OCG_OLDEST_MAJOR = 15;       // files below need a new compile
constexpr int32_t OCG_SCRAMBLED = 0xABCD;
constexpr char OCG_KEY[] = "ORVEXPROGFILE1";   // 14 bytes
constexpr uint64_t OCG_KEY_LEN = sizeof OCG_KEY - 1;
static_assert(OCG_KEY_LEN == 14);
constexpr uint64_t OCG_HEADER_END = PROBE_SIZE + sizeof(ProgFileHeader);
constexpr uint64_t OCG_OFFSET_LIMIT = uint64_t(1) << 32; // header offsets are u32
constexpr int32_t OCG_NAME_MAX = 1024;         // stored names with their terminator
constexpr int32_t OCG_NEST_LIMIT = 64;         // nesting of structures a file may hold
constexpr int32_t OCG_SPARE_SYMBOLS = 500;     // room left for new symbols after a load

} // namespace

void progFileReport(ExecState* st, int32_t err, const char* detail) {
    if (st)
        vmRaiseError(st, nullptr, err, detail, int32_t(st->fileId), int32_t(st->line), st->srcFile,
                     int32_t(st->srcLine), &st->errorCounter);
}

namespace {

void unscramble(void* data, uint64_t n) {
    auto* p = static_cast<unsigned char*>(data);
    for (uint64_t i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(p[i] - uint8_t(OCG_KEY[i % OCG_KEY_LEN]));
}

bool mulFits(uint64_t a, uint64_t b, uint64_t* out) { return !__builtin_mul_overflow(a, b, out); }

// The flags of a loaded symbol or member value: held by its owner (static, as every stored value
// is; a scalar held in the cell carries both ownership marks), with no mark of a live holder (a
// frame, a reference, column metadata of another process). A procedure's flags word uses those
// bits for its counts and stays as stored.
uint32_t loadedFlags(uint32_t flags) {
    const uint32_t t = flags & VF_TYPE_MASK;
    if (t == VT_PROC || t == VT_FUN || t == VT_KEYWORD || t == 0) return flags;
    const uint32_t holderMarks = VF_OWNERSHIP | VF_DEPTH_MASK | VF_REFERENCE | VF_INDEXED | VF_METADATA;
    return (flags & ~holderMarks) | (t == VT_SCALAR ? VF_OWNERSHIP : VF_STATIC);
}

uint32_t structDefIndexOf(const ValueCell* c) { return dblLowWord(c->value); }
uint32_t structMembersOf(const ValueCell* c) { return dblHighWord(c->value); }

// ---------------------------------------------------------------- writing

struct Writer {
    FILE* f;
    bool failed = false;
    int32_t error = 0;
    int why = 0; // errno at the first failure

    uint64_t pos() {
        off_t p = ftello(f);
        return p < 0 ? 0 : uint64_t(p);
    }
    void put(const void* p, uint64_t n) {
        if (failed || n == 0) return;
        if (fwrite(p, 1, n, f) != n) fail(ERR_DISK_FULL);
    }
    void fail(int32_t err) {
        if (!failed) {
            error = err;
            why = errno;
        }
        failed = true;
    }
    void seek(uint64_t at) {
        if (!failed && fseeko(f, off_t(at), SEEK_SET) != 0) fail(ERR_DISK_FULL);
    }
    uint32_t offset32(uint64_t at) {
        if (at >= OCG_OFFSET_LIMIT) fail(ERR_FILE_TOO_LARGE);
        return uint32_t(at);
    }
};

void writeData(Writer& w, ValueCell* stored, const ValueCell* cell, int32_t depth);

// A structure value record at the current position; stored's data becomes its offset.
void writeStructRecord(Writer& w, ValueCell* stored, const ValueCell* cell, int32_t depth) {
    if (depth > OCG_NEST_LIMIT) return w.fail(ERR_FILE_TOO_LARGE);
    uint64_t records = 0;
    if (!mulFits(uint64_t(cell->rows) * uint64_t(cell->cols), structMembersOf(cell), &records) ||
        records * 11 > cell->size)
        return w.fail(ERR_FILE_HAS_BEEN_TRUNCATED);
    const uint64_t at = w.pos();
    std::vector<StructMember> block(static_cast<const StructMember*>(cell->data),
                                    static_cast<const StructMember*>(cell->data) + records);
    w.put(block.data(), records * sizeof(StructMember));
    const auto* live = static_cast<const StructMember*>(cell->data);
    for (uint64_t i = 0; i < records && !w.failed; ++i) writeData(w, &block[i].cell, &live[i].cell, depth + 1);
    const uint64_t end = w.pos();
    w.seek(at);
    w.put(block.data(), records * sizeof(StructMember));
    w.seek(end);
    stored->data = reinterpret_cast<void*>(uintptr_t(at));
}

// The data block of one value at the current position; stored's data becomes its offset (0: none).
void writeData(Writer& w, ValueCell* stored, const ValueCell* cell, int32_t depth) {
    stored->data = nullptr;
    const uint32_t t = valType(cell);
    if (!cell->data || t == VT_SCALAR || t == VT_POSTRUCT) return; // a pointer's target is not stored
    const uint64_t at = w.pos();
    if (t == VT_OSTRUCT) return writeStructRecord(w, stored, cell, depth);
    if (t == VT_SPARSEMAT && !valIsEmpty(cell)) {
        uint64_t count = 0;
        if (!w.failed && sparseBlockWriteStream(w.f, static_cast<const SparseMatrix*>(cell->data), &count,
                                                valIsComplex(cell) ? 1 : 0) != 0)
            w.fail(ERR_DISK_FULL);
    } else {
        w.put(cell->data, cell->size * 8);
    }
    stored->data = reinterpret_cast<void*>(uintptr_t(at));
}

// The CRC-32 of the length bytes written, with the checksum word as zero, into that word.
void writeChecksum(Writer& w, uint64_t length) {
    if (fflush(w.f) != 0) return w.fail(ERR_DISK_FULL);
    std::vector<unsigned char> buf(OCG_CRC_CHUNK);
    uint32_t crc = CRC32_START;
    w.seek(0);
    for (uint64_t at = 0; at < length && !w.failed;) {
        const size_t n = size_t(std::min<uint64_t>(OCG_CRC_CHUNK, length - at));
        if (fread(buf.data(), 1, n, w.f) != n) return w.fail(ERR_DISK_FULL);
        for (uint64_t k = OCG_CHECKSUM_AT; k < OCG_CHECKSUM_AT + 4; ++k)
            if (k >= at && k < at + n) buf[size_t(k - at)] = 0;
        crc = crc32Update(crc, buf.data(), n);
        at += n;
    }
    w.seek(OCG_CHECKSUM_AT);
    w.put(&crc, sizeof crc);
}

int32_t writeFile(Writer& w, Workspace* ws, const uint32_t* code, int64_t codeLength, const char* extra,
                  const char* wsName) {
    unsigned char probe[PROBE_SIZE];
    byteOrderProbeFill(probe, MAGIC_PROGRAM_FILE, OCG_PROBE_VERSION);
    ProgFileHeader h{};
    h.versionMajor = OCG_VERSION_MAJOR;
    h.versionMinor = OCG_VERSION_MINOR;
    h.versionRevision = OCG_VERSION_REVISION;
    const int32_t n = ws->symbolCount > 0 ? ws->symbolCount - 1 : 0;
    h.symbolCount = n;
    w.put(probe, sizeof probe);
    w.put(&h, sizeof h);
    if (extra) {
        h.sourcePathOffset = w.offset32(w.pos());
        h.sourcePathLength = int32_t(strlen(extra) + 1);
        w.put(extra, uint64_t(h.sourcePathLength));
    }
    if (wsName && *wsName) {
        h.workspaceNameOffset = w.offset32(w.pos());
        h.workspaceNameLength = int32_t(strnlen(wsName, OCG_NAME_MAX - 1) + 1);
        w.put(wsName, uint64_t(h.workspaceNameLength - 1));
        w.put("", 1);
    }
    h.savedTime = uint32_t(uint64_t(time(nullptr)));
    std::vector<std::string> sources;
    char name[SRCFILE_NAME_BUF];
    for (int32_t id = 1; srcFileNameById(ws->sourceFiles, id, name, sizeof name) == 0; ++id) sources.emplace_back(name);
    if (!sources.empty()) {
        h.sourceListOffset = w.offset32(w.pos());
        int32_t count = int32_t(sources.size());
        w.put(&count, 4);
        for (const std::string& s : sources) {
            int32_t len = int32_t(s.size() + 1);
            w.put(&len, 4);
            w.put(s.c_str(), uint64_t(len));
        }
    }
    std::vector<ProgFileSymbol> dir(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        memcpy(dir[size_t(k)].name, ws->symbols[k + 1].name, SYM_NAME_LEN);
        dir[size_t(k)].valueOffset = ws->symbols[k + 1].valueOffset;
    }
    h.directoryOffset = w.offset32(w.pos());
    w.put(dir.data(), uint64_t(n) * sizeof(ProgFileSymbol));
    std::vector<SymbolValue> values(ws->values + 1, ws->values + 1 + n);
    h.valueTableOffset = w.offset32(w.pos());
    w.put(values.data(), uint64_t(n) * sizeof(SymbolValue));
    const uint64_t codeBytes = code && codeLength > 0 ? uint64_t(codeLength) : 0;
    if (codeBytes > uint64_t(INT32_MAX)) w.fail(ERR_FILE_TOO_LARGE);
    h.codeSize = int32_t(codeBytes);
    if (codeBytes) {
        h.codeOffset = w.offset32(w.pos());
        w.put(code, codeBytes);
    }
    h.structDefCount = ws->structDefs.count;
    h.structDefOffset = w.offset32(w.pos());
    if (ws->structDefs.count > 0) {
        std::vector<StructDef> defs(ws->structDefs.defs, ws->structDefs.defs + ws->structDefs.count);
        w.put(defs.data(), defs.size() * sizeof(StructDef));
        for (StructDef& d : defs) {
            const StructMemberDef* members = d.members;
            d.members = reinterpret_cast<StructMemberDef*>(uintptr_t(w.pos()));
            w.put(members, uint64_t(d.memberCount) * sizeof(StructMemberDef));
        }
        const uint64_t end = w.pos();
        w.seek(h.structDefOffset);
        w.put(defs.data(), defs.size() * sizeof(StructDef));
        w.seek(end);
    }
    // Data blocks in directory order.
    for (int32_t k = 0; k < n && !w.failed; ++k) {
        const uint64_t index = uint64_t(ws->symbols[k + 1].valueOffset) / SYM_VALUE_BYTES;
        if (index < 1 || index > uint64_t(n)) continue;
        writeData(w, &values[index - 1].cell, &ws->values[index].cell, 0);
    }
    const uint64_t length = w.pos();
    h.lengthLow = uint32_t(length);
    h.lengthHigh = uint32_t(length >> 32);
    w.seek(h.valueTableOffset);
    w.put(values.data(), uint64_t(n) * sizeof(SymbolValue));
    w.seek(0);
    w.put(probe, sizeof probe);
    w.put(&h, sizeof h);
    if (!w.failed) writeChecksum(w, length);
    return w.failed ? w.error : 0;
}

// ---------------------------------------------------------------- reading

// The file or image being read: every access is checked against its length.
struct Source {
    FILE* f;
    uint64_t length;

    bool inside(uint64_t at, uint64_t n) const { return at <= length && n <= length - at; }
    bool read(uint64_t at, void* dest, uint64_t n) {
        if (!inside(at, n)) return false;
        if (n == 0) return true;
        if (fseeko(f, off_t(at), SEEK_SET) != 0) return false;
        return fread(dest, 1, n, f) == n;
    }
};

void freeCellData(Workspace* ws, ValueCell* c);

void freeMembers(Workspace* ws, StructMember* m, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) freeCellData(ws, &m[i].cell);
}

void freeCellData(Workspace* ws, ValueCell* c) {
    if (!c->data) return;
    const uint32_t t = valType(c);
    if (t == VT_OSTRUCT) {
        uint64_t records = uint64_t(c->rows) * uint64_t(c->cols) * structMembersOf(c);
        freeMembers(ws, static_cast<StructMember*>(c->data), records);
        free(c->data);
    } else if (t == VT_SPARSEMAT) {
        valFreeSparse(c);
    } else {
        free(c->data);
    }
    c->data = nullptr;
}

struct Loader {
    Source src;
    ExecState* st;
    const StructDefTable* defs = nullptr;
    Workspace* ws = nullptr;

    int32_t readCell(ValueCell* c, int32_t depth);
    int32_t readStruct(ValueCell* c, uint64_t at, int32_t depth);
};

bool typeStorable(uint32_t t) {
    switch (t) {
    case VT_KEYWORD: case VT_MAT: case VT_PROC: case VT_FUN: case VT_STRING: case VT_STRARRAY:
    case VT_SCALAR: case VT_ARRAY: case VT_OSTRUCT: case VT_POSTRUCT: case VT_SPARSEMAT:
        return true;
    default:
        return false;
    }
}

// Checks that the shape of a plain value fits the words of its block.
bool shapeFits(const ValueCell* c) {
    if (c->rows < 0 || c->cols < 0) return false;
    const uint32_t t = valType(c);
    uint64_t cells = 0;
    if (!mulFits(uint64_t(c->rows), uint64_t(c->cols), &cells)) return false;
    if (valIsEmpty(c)) return true;
    switch (t) {
    case VT_MAT: {
        uint64_t words = 0;
        return mulFits(cells, valIsComplex(c) ? 2 : 1, &words) && words <= c->size;
    }
    case VT_STRING:
        return c->cols >= 1 && uint64_t(c->cols) <= c->size * 8;
    case VT_STRARRAY: {
        uint64_t bytes = 0;
        return mulFits(cells, STRARRAY_ENTRY_BYTES, &bytes) && bytes <= c->size * 8;
    }
    case VT_ARRAY:
        return uint64_t(c->rows) <= c->size; // the dimension count leads the block
    default:
        return true;
    }
}

// The data of a string or string array: terminators and entries inside the block.
bool textFits(const ValueCell* c) {
    if (valIsEmpty(c)) return true;
    if (valType(c) == VT_STRING) return static_cast<const char*>(c->data)[c->cols - 1] == '\0';
    if (valType(c) != VT_STRARRAY) return true;
    const uint64_t cells = uint64_t(c->rows) * uint64_t(c->cols);
    const uint64_t area = c->size * 8 - cells * STRARRAY_ENTRY_BYTES;
    const StrArrayEntry* e = valStrArrayEntries(c);
    const char* chars = valStrArrayChars(c);
    for (uint64_t i = 0; i < cells; ++i) {
        if (e[i].length < 1 || e[i].offset > area || e[i].length > area - e[i].offset) return false;
        if (chars[e[i].offset + e[i].length - 1] != '\0') return false;
    }
    return true;
}

// Replaces the stored offset in c by a block read from the source; the cell's marks are cleared.
// 0 or an error number; on failure c holds no data.
int32_t Loader::readCell(ValueCell* c, int32_t depth) {
    const uint64_t at = uint64_t(reinterpret_cast<uintptr_t>(c->data));
    c->data = nullptr;
    const uint32_t t = valType(c);
    c->flags = loadedFlags(c->flags);
    if (t == 0 && at == 0) return 0; // a name the compiler entered, never assigned
    if (!typeStorable(t)) return ERR_FILE_HAS_BEEN_TRUNCATED;
    if (t == VT_SCALAR || t == VT_POSTRUCT) {
        if (t == VT_SCALAR) c->size = 1;
        return at == 0 ? 0 : ERR_FILE_HAS_BEEN_TRUNCATED;
    }
    if (at == 0) {
        // No data: only shapes without elements may stand so.
        if ((t == VT_MAT || t == VT_STRARRAY || t == VT_ARRAY || t == VT_OSTRUCT) && c->rows != 0 && c->cols != 0)
            return ERR_FILE_HAS_BEEN_TRUNCATED;
        if (t == VT_STRING && c->cols != 0) return ERR_FILE_HAS_BEEN_TRUNCATED;
        return 0;
    }
    if (at < OCG_HEADER_END || at >= src.length) return ERR_FILE_HAS_BEEN_TRUNCATED;
    if (t == VT_OSTRUCT) return readStruct(c, at, depth);
    if (t == VT_SPARSEMAT && !valIsEmpty(c)) {
        if (c->size != SPARSE_MATRIX_WORDS || fseeko(src.f, off_t(at), SEEK_SET) != 0)
            return ERR_FILE_HAS_BEEN_TRUNCATED;
        auto* m = static_cast<SparseMatrix*>(calloc(1, sizeof(SparseMatrix)));
        if (!m) return ERR_NOMEM;
        int32_t s = sparseBlockReadStream(src.f, m, valIsComplex(c) ? 1 : 0);
        if (s != 0) {
            free(m);
            return s == -ERR_NOMEM ? ERR_NOMEM : ERR_READ_ERROR_PROGRAM_FILE;
        }
        c->data = m;
        if (int64_t(m->rows) != c->rows || int64_t(m->cols) != c->cols) {
            freeCellData(ws, c);
            return ERR_FILE_HAS_BEEN_TRUNCATED;
        }
        return 0;
    }
    if (c->size == 0 || c->size > (src.length - at) / 8 || !shapeFits(c)) return ERR_FILE_HAS_BEEN_TRUNCATED;
    void* block = malloc(c->size * 8);
    if (!block) return ERR_NOMEM;
    if (!src.read(at, block, c->size * 8)) {
        free(block);
        return ERR_READ_ERROR_PROGRAM_FILE;
    }
    c->data = block;
    if (!textFits(c)) {
        freeCellData(ws, c);
        return ERR_FILE_HAS_BEEN_TRUNCATED;
    }
    return 0;
}

// A member's cell holds its definition's type; a scalar member's plain number may carry no type.
bool memberCellFits(int32_t defType, int32_t cellType) {
    return cellType == defType || (defType == int32_t(VT_SCALAR) && cellType == 0);
}

int32_t Loader::readStruct(ValueCell* c, uint64_t at, int32_t depth) {
    if (depth > OCG_NEST_LIMIT || c->rows < 0 || c->cols < 0) return ERR_FILE_HAS_BEEN_TRUNCATED;
    const uint32_t index = structDefIndexOf(c);
    const uint32_t members = structMembersOf(c);
    if (index >= uint32_t(defs->count) || members != uint32_t(defs->defs[index].memberCount))
        return ERR_FILE_HAS_BEEN_TRUNCATED;
    uint64_t cells = 0, records = 0, words = 0;
    if (!mulFits(uint64_t(c->rows), uint64_t(c->cols), &cells) || !mulFits(cells, members, &records) ||
        !mulFits(records, 11, &words) || words > c->size || c->size > (src.length - at) / 8 || records == 0)
        return ERR_FILE_HAS_BEEN_TRUNCATED;
    auto* block = static_cast<StructMember*>(calloc(c->size, 8));
    if (!block) return ERR_NOMEM;
    if (!src.read(at, block, records * sizeof(StructMember))) {
        free(block);
        return ERR_READ_ERROR_PROGRAM_FILE;
    }
    const StructMemberDef* mdefs = defs->defs[index].members;
    int32_t err = 0;
    uint64_t done = 0;
    for (; done < records; ++done) {
        StructMember& m = block[done];
        const StructMemberDef& d = mdefs[done % members];
        m.name[STRUCT_MEMBER_NAME_LEN - 1] = '\0';
        if (m.type != d.type || !memberCellFits(d.type, int32_t(valType(&m.cell)))) {
            err = ERR_FILE_HAS_BEEN_TRUNCATED;
            break;
        }
        if (d.type == int32_t(VT_OSTRUCT) && structDefIndexOf(&m.cell) != uint32_t(d.structIndex)) {
            err = ERR_FILE_HAS_BEEN_TRUNCATED;
            break;
        }
        if (d.type == int32_t(VT_SPARSEMAT) && valIsEmpty(&m.cell)) {
            // An empty sparse member: a fresh empty marker, whatever the slot holds.
            m.cell.data = nullptr;
            if (oxaEmptySparse(&m.cell) != 0) {
                err = ERR_NOMEM;
                break;
            }
            m.cell.flags = loadedFlags(m.cell.flags);
            continue;
        }
        if ((err = readCell(&m.cell, depth + 1)) != 0) break;
    }
    if (err) {
        for (uint64_t i = done + 1; i < records; ++i) block[i].cell.data = nullptr; // unread offsets
        block[done].cell.data = nullptr;
        freeMembers(ws, block, records);
        free(block);
        return err;
    }
    c->data = block;
    return 0;
}

// What a load builds before it replaces anything.
struct LoadedTables {
    SymbolEntry* symbols = nullptr;
    SymbolValue* values = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    uint32_t* code = nullptr;
    int64_t codeSize = 0;
    int64_t codeLength = 0;
    StructDefTable defs{};
    std::vector<std::string> sources;
    Workspace* ws = nullptr;

    ~LoadedTables() {
        if (values)
            for (int32_t k = 1; k < count; ++k) freeCellData(ws, &values[k].cell);
        free(symbols);
        free(values);
        free(code);
        structDefTableFree(&defs);
    }
};

int32_t checkProbe(const unsigned char* probe) {
    int32_t swapped = 0, bitOrder = 0;
    if (!checkByteOrderProbe(probe, &swapped, &bitOrder)) return ERR_INVALID_FILE_TYPE;
    if (bitOrder) return ERR_FILE_HAS_WRONG_BIT;
    if (swapped) return ERR_FILE_HAS_WRONG_BYTE;
    if (probeWord(probe, PROBE_MAGIC_OFFSET, 0) != MAGIC_PROGRAM_FILE) return ERR_INVALID_FILE_TYPE;
    return 0;
}

// Files from 25.1 on carry a CRC-32 of the whole file; older ones the byte sum of directory and code.
bool hasFileCrc(const ProgFileHeader& h) {
    return h.versionMajor > OCG_VERSION_MAJOR || (h.versionMajor == OCG_VERSION_MAJOR && h.versionMinor >= OCG_CRC_MINOR);
}

// The CRC-32 of the source's bytes, the checksum word read as zero; false on a failed read.
bool fileCrc(Source& src, uint32_t* out) {
    std::vector<unsigned char> buf(OCG_CRC_CHUNK);
    uint32_t crc = CRC32_START;
    for (uint64_t at = 0; at < src.length;) {
        const uint64_t n = std::min<uint64_t>(OCG_CRC_CHUNK, src.length - at);
        if (!src.read(at, buf.data(), n)) return false;
        for (uint64_t k = OCG_CHECKSUM_AT; k < OCG_CHECKSUM_AT + 4; ++k)
            if (k >= at && k < at + n) buf[size_t(k - at)] = 0;
        crc = crc32Update(crc, buf.data(), size_t(n));
        at += n;
    }
    *out = crc;
    return true;
}

// A file with the CRC holds exactly its stated length (an image is taken at that length) and
// the checksum of its bytes.
int32_t checkFileCrc(Source& src, const ProgFileHeader& h, bool image) {
    const uint64_t length = uint64_t(h.lengthHigh) << 32 | h.lengthLow;
    if (image) src.length = length;
    else if (length != src.length) return ERR_FILE_HAS_BEEN_TRUNCATED;
    uint32_t crc = 0;
    if (!fileCrc(src, &crc)) return ERR_END_FILE_ENCOUNTERED;
    return crc == h.checksum ? 0 : ERR_FILE_HAS_BEEN_TRUNCATED;
}

// The program's code and every procedure's body, against the loaded tables.
int32_t verifyLoadedCode(const LoadedTables& t) {
    CodeVerifyLimits lim;
    lim.globals = t.count > 1 ? t.count - 1 : 0;
    lim.structDefs = t.defs.count;
    if (t.code && !codeVerifyBlock(reinterpret_cast<const uint8_t*>(t.code), t.codeLength, lim))
        return ERR_FILE_HAS_BEEN_TRUNCATED;
    for (int32_t k = 1; k < t.count; ++k)
        if (!codeVerifyProcedure(&t.values[k].cell, lim)) return ERR_FILE_HAS_BEEN_TRUNCATED;
    return 0;
}

int32_t readTables(Source& src, ExecState* st, Workspace* ws, const ProgFileHeader& h, LoadedTables& out) {
    out.ws = ws;
    const int32_t n = h.symbolCount;
    const uint64_t dirBytes = uint64_t(n) * sizeof(ProgFileSymbol);
    const uint64_t valBytes = uint64_t(n) * sizeof(SymbolValue);
    if (n < 0 || n > INT32_MAX - OCG_SPARE_SYMBOLS - 1 || !src.inside(h.directoryOffset, dirBytes) ||
        !src.inside(h.valueTableOffset, valBytes) || h.codeSize < 0 || h.codeSize % 4 != 0 ||
        (h.codeSize > 0 && !src.inside(h.codeOffset, uint64_t(h.codeSize))) || h.structDefCount < 0 ||
        (h.structDefCount > 0 && !src.inside(h.structDefOffset, uint64_t(h.structDefCount) * sizeof(StructDef))))
        return ERR_FILE_HAS_BEEN_TRUNCATED;

    // Source-file names.
    if (h.sourceListOffset != 0) {
        int32_t count = 0;
        if (!src.read(h.sourceListOffset, &count, 4)) return ERR_END_FILE_ENCOUNTERED;
        if (count < 0 || uint64_t(count) > src.length / 5) return ERR_FILE_HAS_BEEN_TRUNCATED;
        uint64_t at = uint64_t(h.sourceListOffset) + 4;
        char name[OCG_NAME_MAX];
        for (int32_t i = 0; i < count; ++i) {
            int32_t len = 0;
            if (!src.read(at, &len, 4)) return ERR_END_FILE_ENCOUNTERED;
            if (len < 1 || len > OCG_NAME_MAX) return ERR_FILE_HAS_BEEN_TRUNCATED;
            if (!src.read(at + 4, name, uint64_t(len))) return ERR_END_FILE_ENCOUNTERED;
            if (name[len - 1] != '\0') return ERR_FILE_HAS_BEEN_TRUNCATED;
            out.sources.emplace_back(name);
            at += 4 + uint64_t(len);
        }
    }

    // Directory and value table.
    const int32_t capacity = ws->symbolCapacity - 1 >= n + 1 ? ws->symbolCapacity : n + OCG_SPARE_SYMBOLS;
    out.symbols = static_cast<SymbolEntry*>(calloc(size_t(capacity), sizeof(SymbolEntry)));
    out.values = static_cast<SymbolValue*>(calloc(size_t(capacity), sizeof(SymbolValue)));
    out.capacity = capacity;
    if (!out.symbols || !out.values) return ERR_NOMEM;
    std::vector<ProgFileSymbol> dir(static_cast<size_t>(n));
    if (!src.read(h.directoryOffset, dir.data(), dirBytes)) return ERR_END_FILE_ENCOUNTERED;
    if (!src.read(h.valueTableOffset, out.values + 1, valBytes)) return ERR_END_FILE_ENCOUNTERED;
    if (h.scrambleMark == OCG_SCRAMBLED) {
        unscramble(dir.data(), dirBytes);
        unscramble(out.values + 1, valBytes);
    }
    uint32_t checksum = byteSum(dir.data(), dirBytes);
    std::vector<bool> taken(size_t(n) + 1, false);
    for (int32_t k = 0; k < n; ++k) {
        const ProgFileSymbol& e = dir[size_t(k)];
        const int64_t off = e.valueOffset;
        const int64_t index = off / SYM_VALUE_BYTES;
        if (off % SYM_VALUE_BYTES != 0 || index < 1 || index > n || taken[size_t(index)])
            return ERR_FILE_HAS_BEEN_TRUNCATED;
        taken[size_t(index)] = true;
        memcpy(out.symbols[k + 1].name, e.name, SYM_NAME_LEN);
        out.symbols[k + 1].valueOffset = off;
        if (k > 0 && symNameCompare(out.symbols[k].name, out.symbols[k + 1].name) >= 0)
            return ERR_FILE_HAS_BEEN_TRUNCATED; // lookups need the sorted order
    }
    // Code.
    if (h.codeSize > 0) {
        const int64_t bytes = (int64_t(h.codeSize) + 1024 + CODE_BUF_STEP - 1) / CODE_BUF_STEP * CODE_BUF_STEP;
        out.code = static_cast<uint32_t*>(calloc(size_t(bytes), 1));
        if (!out.code) return ERR_NOMEM;
        out.codeSize = bytes;
        if (!src.read(h.codeOffset, out.code, uint64_t(h.codeSize))) return ERR_END_FILE_ENCOUNTERED;
        if (h.scrambleMark == OCG_SCRAMBLED) unscramble(out.code, uint64_t(h.codeSize));
        checksum += byteSum(out.code, uint64_t(h.codeSize));
        out.code[h.codeSize / 4] = OPC_AUTOSTOP; // nothing runs past the loaded code
    }
    out.codeLength = h.codeSize;
    if (!hasFileCrc(h) && checksum != h.checksum) return ERR_FILE_HAS_BEEN_TRUNCATED;

    // Structure definitions.
    if (h.structDefCount > 0) {
        out.defs.defs = static_cast<StructDef*>(calloc(size_t(h.structDefCount), sizeof(StructDef)));
        if (!out.defs.defs) return ERR_NOMEM;
        std::vector<StructDef> stored(size_t(h.structDefCount));
        if (!src.read(h.structDefOffset, stored.data(), stored.size() * sizeof(StructDef)))
            return ERR_END_FILE_ENCOUNTERED;
        for (int32_t i = 0; i < h.structDefCount; ++i) {
            StructDef d = stored[size_t(i)];
            const uint64_t at = uint64_t(reinterpret_cast<uintptr_t>(d.members));
            d.members = nullptr;
            d.name[STRUCT_DEF_NAME_LEN - 1] = '\0';
            if (d.memberCount < 1 || d.memberCount > STRUCT_MAX_MEMBERS || d.index != i ||
                !src.inside(at, uint64_t(d.memberCount) * sizeof(StructMemberDef)))
                return ERR_FILE_HAS_BEEN_TRUNCATED;
            d.members = static_cast<StructMemberDef*>(calloc(size_t(d.memberCount), sizeof(StructMemberDef)));
            if (!d.members) return ERR_NOMEM;
            out.defs.defs[i] = d;
            out.defs.count = i + 1;
            if (!src.read(at, d.members, uint64_t(d.memberCount) * sizeof(StructMemberDef)))
                return ERR_END_FILE_ENCOUNTERED;
            for (int32_t m = 0; m < d.memberCount; ++m) {
                StructMemberDef& md = d.members[m];
                md.name[STRUCT_MEMBER_NAME_LEN - 1] = '\0';
                const bool ok = md.type == int32_t(VT_MAT) || md.type == int32_t(VT_STRING) ||
                                md.type == int32_t(VT_STRARRAY) || md.type == int32_t(VT_SCALAR) ||
                                md.type == int32_t(VT_ARRAY) || md.type == int32_t(VT_SPARSEMAT) ||
                                (md.type == int32_t(VT_OSTRUCT) && md.structIndex >= 0 &&
                                 md.structIndex < h.structDefCount);
                if (!ok) return ERR_FILE_HAS_BEEN_TRUNCATED;
            }
        }
    }

    // Data blocks.
    Loader loader{src, st, &out.defs, ws};
    out.count = n + 1;
    for (int32_t k = 1; k <= n; ++k) {
        SymbolValue& v = out.values[k];
        if (int32_t err = loader.readCell(&v.cell, 0)) {
            for (int32_t j = k + 1; j <= n; ++j) out.values[j].cell.data = nullptr; // unread offsets
            return err;
        }
    }
    return 0;
}

// Replaces the workspace's symbols, definitions and (with code) the program's code by the loaded ones.
void install(CompiledProgram* cp, Workspace* ws, ExecState* st, LoadedTables& t) {
    wsCloseFiles(ws, st);
    wsReleaseSymbols(ws);
    {
        std::lock_guard<std::mutex> hold(ws->symbolsMutex);
        free(ws->symbols);
        free(ws->values);
        ws->symbols = t.symbols;
        ws->values = t.values;
        ws->symbolCapacity = t.capacity;
        ws->symbolCount = t.count;
    }
    t.symbols = nullptr;
    t.values = nullptr;
    t.count = 0;
    wsStructDefsFree(ws);
    ws->structDefs = t.defs;
    t.defs = StructDefTable{};
    for (const std::string& s : t.sources) srcFileRegister(ws->sourceFiles, s.c_str());
    if (cp) {
        if (t.code) {
            free(cp->code);
            cp->code = t.code;
            cp->codeSize = t.codeSize;
            t.code = nullptr;
        } else if (!cp->code) {
            // A program without code still runs: it ends at once.
            cp->code = static_cast<uint32_t*>(calloc(size_t(CODE_BUF_STEP), 1));
            if (cp->code) {
                cp->code[0] = OPC_AUTOSTOP;
                cp->codeSize = CODE_BUF_STEP;
            }
        }
        cp->codeLength = t.codeLength;
    }
}

int32_t loadUnguarded(Source& src, CompiledProgram* cp, ExecState* st, bool image) {
    unsigned char probe[PROBE_SIZE];
    if (!src.read(0, probe, sizeof probe)) return image ? ERR_INVALID_FILE_TYPE : ERR_READ_ERROR_PROGRAM_FILE;
    if (int32_t err = checkProbe(probe)) return err;
    ProgFileHeader h{};
    if (!src.read(PROBE_SIZE, &h, sizeof h)) return ERR_READ_ERROR_PROGRAM_FILE;
    if (!image && h.versionMajor < OCG_OLDEST_MAJOR) return ERR_MUST_RECOMPILED_UNDER_CURRENT;
    Workspace* ws = cp->ws;
    if (!ws) return ERR_WORKSPACE_INACTIVE_CORRUPT;
    LoadedTables t;
    int32_t err = hasFileCrc(h) ? checkFileCrc(src, h, image) : 0;
    if (!err) err = readTables(src, st, ws, h, t);
    if (!err) err = verifyLoadedCode(t);
    if (err == ERR_FILE_HAS_BEEN_TRUNCATED && image) err = ERR_PROGRAM_INACTIVE_CORRUPT;
    if (err) return err;
    install(cp, ws, st, t);
    return 0;
}

// A load in which no exception of the containers gets out: 30 for memory.
int32_t loadFrom(Source& src, CompiledProgram* cp, ExecState* st, bool image) {
    try {
        return loadUnguarded(src, cp, st, image);
    } catch (...) {
        return ERR_NOMEM;
    }
}

} // namespace

int32_t progFileReadHeader(const char* path, char* name) {
    if (name) name[0] = '\0';
    FILE* f = path ? fopen(path, "rb") : nullptr;
    if (!f) return ERR_FILE_NOT_FOUND;
    std::unique_ptr<FILE, int (*)(FILE*)> hold(f, fclose);
    struct stat sb{};
    if (fstat(fileno(f), &sb) != 0) return ERR_FILE_NOT_FOUND;
    Source src{f, uint64_t(sb.st_size)};
    unsigned char probe[PROBE_SIZE];
    if (!src.read(0, probe, sizeof probe)) return -1;
    int32_t swapped = 0, bitOrder = 0;
    if (!checkByteOrderProbe(probe, &swapped, &bitOrder)) return -1;
    if (bitOrder) return ERR_FILE_HAS_WRONG_BIT;
    if (swapped) return ERR_FILE_HAS_WRONG_BYTE;
    if (probeWord(probe, PROBE_MAGIC_OFFSET, 0) != MAGIC_PROGRAM_FILE) return ERR_INVALID_FILE_TYPE;
    ProgFileHeader h{};
    if (!src.read(PROBE_SIZE, &h, sizeof h)) return ERR_FILE_HAS_BEEN_TRUNCATED;
    if (h.workspaceNameOffset == 0) return 0;
    if (h.workspaceNameLength < 1 || h.workspaceNameLength > PROGFILE_NAME_LEN) return ERR_FILE_HAS_BEEN_TRUNCATED;
    char buf[PROGFILE_NAME_LEN];
    if (!src.read(h.workspaceNameOffset, buf, uint64_t(h.workspaceNameLength))) return ERR_END_FILE_ENCOUNTERED;
    buf[h.workspaceNameLength - 1] = '\0';
    if (name) memcpy(name, buf, size_t(h.workspaceNameLength));
    return 0;
}

int32_t progFileLoad(CompiledProgram* cp, ExecState* st, const char* path, int32_t a, int32_t b) {
    (void)a, (void)b;
    FILE* f = path ? fopen(path, "rb") : nullptr;
    struct stat sb{};
    if (!f || fstat(fileno(f), &sb) != 0 || !S_ISREG(sb.st_mode)) {
        if (f) fclose(f);
        progFileReport(st, ERR_FILE_NOT_FOUND, path);
        return ERR_FILE_NOT_FOUND;
    }
    Source src{f, uint64_t(sb.st_size)};
    const int32_t err = loadFrom(src, cp, st, false);
    fclose(f);
    if (err) progFileReport(st, err, path);
    return err;
}

int32_t progImageLoad(CompiledProgram* cp, const void* image) {
    if (!image) return ERR_INVALID_FILE_TYPE;
    // The host vouches for the image's extent: its length is what the header places, read through
    // the same checked reader as a file.
    const auto* bytes = static_cast<const unsigned char*>(image);
    unsigned char probe[PROBE_SIZE];
    memcpy(probe, bytes, sizeof probe);
    if (int32_t err = checkProbe(probe)) return err;
    FILE* f = fmemopen(const_cast<void*>(image), size_t(1) << 40, "rb");
    if (!f) return ERR_NOMEM;
    Source src{f, uint64_t(1) << 40};
    const int32_t err = loadFrom(src, cp, nullptr, true);
    fclose(f);
    return err;
}

int32_t progFileSave(Workspace* ws, ExecState* st, const uint32_t* code, int64_t codeLength, const char* path,
                     const char* extra, WorkspaceBody* body, int32_t opcode) {
    if (!ws || !path || !*path || strlen(path) >= PROGFILE_NAME_LEN - 8) {
        progFileReport(st, ERR_INVALID_FILENAME, path);
        return ERR_INVALID_FILENAME;
    }
    // Written whole or not at all through the shared replace path: a link's target replaced, owner
    // and mode kept, a hard-linked file refused, no temporary file left by a failure or a kill.
    FileIoAtomic a;
    if (fileIoAtomicBegin(&a, path) != 0) { // a failed write of the run, as a failed end is
        progFileReport(st, ERR_CANT_OPEN_OUTPUT_FILE, path);
        return ERR_CANT_OPEN_OUTPUT_FILE;
    }
    const int fd = dup(a.fd); // the stream's own descriptor: the replace path closes its own
    FILE* f = fd >= 0 ? fdopen(fd, "w+b") : nullptr;
    if (!f) {
        if (fd >= 0) close(fd);
        fileIoAtomicEnd(&a, false);
        fileIoNoteFailedWrite();
        progFileReport(st, ERR_CANT_OPEN_OUTPUT_FILE, path);
        return ERR_CANT_OPEN_OUTPUT_FILE;
    }
    Writer w{f};
    int32_t err;
    errno = 0;
    try {
        err = writeFile(w, ws, code, codeLength, extra, body ? body->name : nullptr);
    } catch (...) {
        err = ERR_NOMEM;
    }
    int why = w.why;
    const auto failed = [&](bool ok) {
        if (!ok && !err) {
            err = ERR_DISK_FULL;
            why = errno;
        }
    };
    failed(fflush(f) == 0);
    failed(fclose(f) == 0);
    failed(fileIoAtomicEnd(&a, err == 0) == 0);
    if (err) {
        fileIoNoteFailedWrite(); // the run goes on, but it lost the file
        if (st && opcode && err == ERR_DISK_FULL) reportWriteFailure(ws, opcode, path, why);
        progFileReport(st, err, path);
    }
    return err;
}
