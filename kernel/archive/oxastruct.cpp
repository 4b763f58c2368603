// Stored structures. One body per direction serves both byte orders. The reader checks every
// count, definition position, name terminator and member offset against the stored tables and
// the bytes of the block before it uses them; member data go through the dense and sparse readers.
#include "archive/oxastruct.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "archive/oxaaccess.h"
#include "archive/oxablockio.h"
#include "archive/oxaformat.h"
#include "archive/oxaread.h"
#include "archive/oxasparse.h"
#include "values/structdef.h"
#include "core/structvalue.h"
#include <cstdio>

#include "core/structtable.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "values/valuecell.h"
#include "files/io/probe.h"
#include "files/matfiles/structfile.h"
#include "state/workspace.h"

namespace {

constexpr uint64_t DEF_BYTES = sizeof(StoredStructDef);
constexpr uint64_t MEMBER_DEF_BYTES = sizeof(StructMemberDef);
constexpr uint64_t RECORD_BYTES = sizeof(StoredStructMember);
constexpr uint64_t SLOT_WORDS = sizeof(StructMember) / 8;
constexpr int32_t NEST_LIMIT = 64; // nesting of structures a block may hold

uint32_t defIndexOf(const ValueCell* c) { return dblLowWord(c->value); }
void setDef(ValueCell* c, uint32_t index, uint32_t members) { c->value = std::bit_cast<double>((uint64_t(members) << 32) | index); }

bool mulOk(uint64_t a, uint64_t b, uint64_t* out) { return !__builtin_mul_overflow(a, b, out); }

bool isDataKind(int32_t t) { return t == VT_MAT || t == VT_STRING || t == VT_STRARRAY || t == VT_ARRAY; }

// A slot's cell holds the kind its type code names (a scalar slot may hold the untyped 0), with
// data where the kind has them.
bool cellFits(const StructMember& s) {
    const int32_t t = int32_t(valType(&s.cell));
    if (s.type == VT_SCALAR) return t == VT_SCALAR || t == 0;
    if (t != s.type) return false;
    return t == VT_OSTRUCT || t == VT_SPARSEMAT || (s.cell.data && s.cell.size > 0);
}

uint64_t memberDataBytes(const StructMember& s) {
    if (!cellFits(s)) return 0;
    switch (s.type) {
    case VT_MAT:
    case VT_STRING:
    case VT_STRARRAY:
    case VT_ARRAY: return s.cell.size * 8;
    case VT_SPARSEMAT: return sparseBlockSize(&s.cell);
    case VT_OSTRUCT: return oxaStructValueSize(&s.cell);
    default: return 0;
    }
}

// A name field: at most width - 1 characters of from, zero bytes behind.
void putName(char* to, size_t width, const char* from) {
    std::memset(to, 0, width);
    std::memcpy(to, from, strnlen(from, width - 1));
}

// ---- Writing ----

struct Writer {
    OxaBlockOut* out;
    uint64_t blockStart;
    int32_t status = 0;
    void* scratch = nullptr;
    uint64_t scratchBytes = 0;
    ~Writer() { std::free(scratch); }

    void put(const void* p, uint64_t n) {
        if (!status && !out->write(p, n)) status = OXA_SHORT_WRITE;
    }
    // n words of which the first `numbers` are reversed in a swapped block, through a scratch copy.
    void putWords(const void* p, uint64_t n, uint64_t numbers) {
        if (status) return;
        if (!out->swapped || numbers == 0) return put(p, n * 8);
        if (n * 8 > scratchBytes) {
            void* q = std::realloc(scratch, size_t(n * 8));
            if (!q) {
                status = -ERR_NOMEM;
                return;
            }
            scratch = q;
            scratchBytes = n * 8;
        }
        std::memcpy(scratch, p, size_t(n * 8));
        swapElements64(scratch, numbers);
        put(scratch, n * 8);
    }
    void members(const ValueCell* c);
};

void orderRecord(StoredStructMember* r) {
    for (int32_t* f : {&r->typeCode, &r->valueType, &r->emptyFlag, &r->complexOrDef, &r->memberCount})
        *f = int32_t(swap32(uint32_t(*f)));
    swapElements64(&r->scalar, 1);
    swapElements64(&r->size, 4);
}

void Writer::members(const ValueCell* c) {
    if (status) return;
    const uint64_t n = structRecordCount(c);
    const auto* slots = static_cast<const StructMember*>(c->data);
    if (n == 0 || !slots) return;
    const int64_t tablePos = out->tell();
    auto* table = static_cast<StoredStructMember*>(std::calloc(size_t(n), RECORD_BYTES));
    if (tablePos < 0 || !table) {
        std::free(table);
        status = tablePos < 0 ? OXA_SHORT_WRITE : -ERR_NOMEM;
        return;
    }
    if (!out->seek(uint64_t(tablePos) + n * RECORD_BYTES)) status = OXA_SHORT_WRITE;
    for (uint64_t k = 0; k < n && !status; ++k) {
        const StructMember& s = slots[k];
        const ValueCell& m = s.cell;
        StoredStructMember& r = table[k];
        putName(r.name, sizeof r.name, s.name);
        r.typeCode = s.type;
        if (!cellFits(s)) continue; // a slot whose cell is not of its kind: the record only
        r.valueType = int32_t(valType(&m));
        switch (s.type) {
        case VT_SCALAR: r.scalar = m.value; break;
        case VT_OSTRUCT:
            r.emptyFlag = valIsEmpty(&m);
            r.complexOrDef = int32_t(defIndexOf(&m));
            r.memberCount = int32_t(structMemberCount(&m));
            r.size = structRecordCount(&m) * SLOT_WORDS;
            r.rows = uint64_t(m.rows);
            r.cols = uint64_t(m.cols);
            members(&m);
            break;
        case VT_MAT:
        case VT_STRING:
        case VT_STRARRAY:
        case VT_ARRAY:
        case VT_SPARSEMAT: {
            r.emptyFlag = valIsEmpty(&m);
            r.complexOrDef = valIsComplex(&m);
            r.size = m.size;
            r.rows = uint64_t(m.rows);
            r.cols = uint64_t(m.cols);
            if (s.type == VT_SPARSEMAT && (valIsEmpty(&m) || !m.data)) break;
            const int64_t at = out->tell();
            if (at < 0 || uint64_t(at) < blockStart) {
                status = OXA_SHORT_WRITE;
                break;
            }
            r.dataOffset = uint64_t(at) - blockStart;
            if (s.type == VT_SPARSEMAT) {
                const int32_t st = sparseBlockWrite(out, static_cast<const SparseMatrix*>(m.data), valIsComplex(&m));
                if (st) status = st < 0 ? st : OXA_SHORT_WRITE;
                break;
            }
            uint64_t numbers = 0; // words a swapped block reverses
            if (s.type == VT_MAT || s.type == VT_ARRAY) numbers = m.size;
            if (s.type == VT_STRARRAY) numbers = 2 * uint64_t(m.rows) * uint64_t(m.cols);
            if (numbers > m.size) numbers = m.size;
            putWords(m.data, m.size, numbers);
            break;
        }
        default: break;
        }
    }
    if (!status) {
        const int64_t end = out->tell();
        if (out->swapped)
            for (uint64_t k = 0; k < n; ++k) orderRecord(&table[k]);
        if (end < 0 || !out->seek(uint64_t(tablePos))) status = OXA_SHORT_WRITE;
        put(table, n * RECORD_BYTES);
        if (!status && !out->seek(uint64_t(end))) status = OXA_SHORT_WRITE;
    }
    std::free(table);
}

// ---- Reading ----

// The stored definition list; each record's members owned.
struct StoredDefs {
    std::vector<StructDef> defs;
    StoredDefs() = default;
    StoredDefs(const StoredDefs&) = delete;
    StoredDefs& operator=(const StoredDefs&) = delete;
    ~StoredDefs() {
        for (StructDef& d : defs) std::free(d.members);
    }
    int32_t count() const { return int32_t(defs.size()); }
};

bool terminated(const char* s, size_t width) { return std::memchr(s, 0, width) != nullptr; }

bool validMemberType(int32_t t) {
    return isDataKind(t) || t == VT_SCALAR || t == VT_OSTRUCT || t == VT_SPARSEMAT;
}

// The D definitions and their member lists: 0, OXA_SHORT_READ or -ERR_NOMEM.
int32_t readDefinitions(OxaBlockIn* in, int64_t d, StoredDefs* st) {
    if (d < 0 || uint64_t(d) > in->left() / DEF_BYTES) return OXA_SHORT_READ;
    try {
        st->defs.assign(size_t(d), StructDef{});
    } catch (const std::bad_alloc&) {
        return -ERR_NOMEM;
    }
    for (StructDef& def : st->defs) {
        StoredStructDef r;
        if (!in->read(&r, DEF_BYTES)) return OXA_SHORT_READ;
        if (in->swapped) {
            r.memberCount = int32_t(swap32(uint32_t(r.memberCount)));
            r.index = int32_t(swap32(uint32_t(r.index)));
        }
        if (r.memberCount < 0 || r.memberCount > STRUCT_MAX_MEMBERS || !terminated(r.name, sizeof r.name) ||
            std::strlen(r.name) > size_t(STRUCT_NAME_LEN))
            return OXA_SHORT_READ;
        def.memberCount = r.memberCount;
        def.index = r.index;
        std::memcpy(def.name, r.name, sizeof r.name);
    }
    for (StructDef& def : st->defs) {
        const uint64_t bytes = uint64_t(def.memberCount) * MEMBER_DEF_BYTES;
        if (bytes > in->left()) return OXA_SHORT_READ;
        def.members = static_cast<StructMemberDef*>(std::calloc(size_t(def.memberCount ? def.memberCount : 1), MEMBER_DEF_BYTES));
        if (!def.members) return -ERR_NOMEM;
        if (!in->read(def.members, bytes)) return OXA_SHORT_READ;
        for (int32_t k = 0; k < def.memberCount; ++k) {
            StructMemberDef& m = def.members[k];
            if (in->swapped) {
                m.type = int32_t(swap32(uint32_t(m.type)));
                m.structIndex = int32_t(swap32(uint32_t(m.structIndex)));
            }
            if (!validMemberType(m.type) || !terminated(m.name, sizeof m.name) ||
                (m.type == VT_OSTRUCT && (m.structIndex < 0 || m.structIndex >= int32_t(d))))
                return OXA_SHORT_READ;
        }
    }
    return 0;
}

struct Reader {
    Workspace* ws;
    const OxaArchive* a;
    const ArchiveEntry* e;
    OxaBlockIn* in;
    const StoredDefs* st;
    uint64_t blockStart;

    // The data of a member at its offset: the block's bounds hold it, and reading goes on behind it.
    bool dataAt(uint64_t offset, uint64_t bytes) {
        if (offset > in->end - blockStart || bytes > in->end - blockStart - offset) return false;
        return in->seek(blockStart + offset);
    }
    int32_t members(ValueCell* c, int32_t depth);
    int32_t member(const StoredStructMember& r, const StructMemberDef& md, StructMember* slot, int32_t depth);
};

int32_t Reader::member(const StoredStructMember& r, const StructMemberDef& md, StructMember* slot, int32_t depth) {
    if (r.typeCode != md.type || !terminated(r.name, sizeof r.name)) return OXA_SHORT_READ;
    slot->type = r.typeCode;
    putName(slot->name, sizeof slot->name, r.name);
    ValueCell& cell = slot->cell;
    if (r.typeCode == VT_SCALAR) {
        if (r.valueType != VT_SCALAR && r.valueType != 0) return OXA_SHORT_READ;
        cell.flags = uint32_t(r.valueType) | VF_OWNERSHIP;
        cell.value = r.scalar;
        return 0;
    }
    if (r.valueType != r.typeCode || r.rows > uint64_t(INT64_MAX) || r.cols > uint64_t(INT64_MAX)) return OXA_SHORT_READ;
    if (r.typeCode == VT_OSTRUCT) {
        if (r.complexOrDef != md.structIndex || r.memberCount != st->defs[size_t(md.structIndex)].memberCount)
            return OXA_SHORT_READ;
        cell.flags = VT_OSTRUCT | VF_STATIC | (r.emptyFlag & 1 ? VF_EMPTY : 0);
        setDef(&cell, uint32_t(r.complexOrDef), uint32_t(r.memberCount));
        cell.rows = int64_t(r.rows);
        cell.cols = int64_t(r.cols);
        return members(&cell, depth + 1);
    }
    const bool complex = r.complexOrDef & 1;
    if (r.typeCode == VT_SPARSEMAT) {
        if (r.emptyFlag & 1) {
            if (int32_t s = oxaEmptySparse(&cell)) return s;
            cell.flags |= VF_STATIC;
            return 0;
        }
        if (!dataAt(r.dataOffset, 0)) return OXA_SHORT_READ;
        auto* m = static_cast<SparseMatrix*>(std::calloc(1, sizeof(SparseMatrix)));
        if (!m) return -ERR_NOMEM;
        int32_t s = sparseBlockRead(in, e->revision, m, complex);
        if (!s && (m->rows != r.rows || m->cols != r.cols)) {
            sparseFree(m);
            return OXA_SHORT_READ;
        }
        if (s) {
            std::free(m);
            return s;
        }
        cell.flags = VT_SPARSEMAT | VF_STATIC | (complex ? VF_COMPLEX : 0);
        cell.rows = int64_t(r.rows);
        cell.cols = int64_t(r.cols);
        cell.size = SPARSE_MATRIX_WORDS;
        cell.data = m;
        return 0;
    }
    // Dense members go through the readers of whole variables, as an entry of their own.
    uint64_t bytes;
    if (!mulOk(r.size, 8, &bytes) || bytes == 0 || !dataAt(r.dataOffset, bytes)) return OXA_SHORT_READ;
    ArchiveEntry me{};
    me.elementFormat = OXA_FORMAT_DOUBLE;
    me.complexFlag = complex;
    me.revision = e->revision;
    me.rows = int64_t(r.rows);
    me.columns = int64_t(r.cols);
    me.dataOffset = int64_t(in->pos - a->dir.dataStart);
    me.dataSize = int64_t(bytes);
    switch (r.typeCode) {
    case VT_MAT: me.type = OXA_MATRIX; break;
    case VT_STRING: me.type = OXA_STRING; break;
    case VT_STRARRAY: me.type = OXA_STRARRAY; break;
    default:
        me.type = OXA_ARRAY;
        if (r.rows > uint64_t(INT32_MAX)) return OXA_SHORT_READ;
        me.dimensionCount = int32_t(r.rows);
        break;
    }
    ValueCell v{};
    if (int32_t s = oxaReadValue(a, &me, &v)) return s == -ERR_INVALID_ARG ? OXA_SHORT_READ : s;
    in->pos += bytes;
    if (r.emptyFlag & 1) v.flags |= VF_EMPTY;
    v.flags |= VF_STATIC;
    if (r.typeCode == VT_ARRAY) v.cols = int64_t(r.cols);
    cell = v;
    return 0;
}

int32_t Reader::members(ValueCell* c, int32_t depth) {
    const uint32_t di = defIndexOf(c);
    if (depth > NEST_LIMIT || di >= uint32_t(st->count()) || c->rows < 0 || c->cols < 0) return OXA_SHORT_READ;
    const StructDef& def = st->defs[di];
    uint64_t n;
    if (!mulOk(uint64_t(c->rows), uint64_t(c->cols), &n) || !mulOk(n, uint64_t(def.memberCount), &n) ||
        n > in->left() / RECORD_BYTES)
        return OXA_SHORT_READ;
    c->size = n * SLOT_WORDS;
    c->data = nullptr;
    if (n == 0) return 0;
    auto* slots = static_cast<StructMember*>(std::calloc(size_t(n), sizeof(StructMember)));
    std::vector<StoredStructMember> recs;
    try {
        recs.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        std::free(slots);
        return -ERR_NOMEM;
    }
    if (!slots) return -ERR_NOMEM;
    c->data = slots;
    int32_t s = in->read(recs.data(), n * RECORD_BYTES) ? 0 : OXA_SHORT_READ;
    for (uint64_t k = 0; !s && k < n; ++k) {
        if (in->swapped) orderRecord(&recs[k]);
        s = member(recs[k], def.members[k % uint64_t(def.memberCount)], &slots[k], depth);
    }
    if (s) structValueFree(ws, c); // every slot read so far, then the block
    return s;
}

} // namespace

bool oxaStructStorable(const StructDefTable* t, const ValueCell* c) {
    const uint32_t di = defIndexOf(c);
    if (di >= uint32_t(t->count) || structMemberCount(c) != uint32_t(t->defs[di].memberCount) || c->rows < 0 || c->cols < 0)
        return false;
    const uint64_t n = structRecordCount(c);
    const auto* slots = static_cast<const StructMember*>(c->data);
    if (n && !slots) return false;
    const StructDef& def = t->defs[di];
    for (uint64_t k = 0; k < n; ++k) {
        const StructMemberDef& md = def.members[k % uint64_t(def.memberCount)];
        if (slots[k].type != md.type || !cellFits(slots[k])) return false;
        if (md.type == VT_OSTRUCT &&
            (defIndexOf(&slots[k].cell) != uint32_t(md.structIndex) || !oxaStructStorable(t, &slots[k].cell)))
            return false;
    }
    return true;
}

uint64_t oxaStructValueSize(const ValueCell* c) {
    const uint64_t n = structRecordCount(c);
    const auto* slots = static_cast<const StructMember*>(c->data);
    if (!slots) return 0;
    uint64_t total = n * RECORD_BYTES;
    for (uint64_t k = 0; k < n; ++k) total += memberDataBytes(slots[k]);
    return total;
}

uint64_t oxaStructBlockSize(const StructDefTable* t, const ValueCell* c) {
    uint64_t n = sizeof(StoredStructHeader) + oxaStructValueSize(c);
    for (int32_t i = 0; i < t->count; ++i) n += DEF_BYTES + uint64_t(t->defs[i].memberCount) * MEMBER_DEF_BYTES;
    return n;
}

int32_t oxaWriteStruct(const StructDefTable* t, OxaBlockOut* out, ArchiveEntry* e, const ValueCell* v) {
    e->type = OXA_STRUCT;
    e->elementFormat = OXA_FORMAT_DOUBLE;
    e->rows = v->rows;
    e->columns = v->cols;
    e->complexFlag = t->count;
    const int64_t start = out->tell();
    if (start < 0) return OXA_SHORT_WRITE;
    uint64_t written = 0;
    uint64_t* outer = out->count;
    out->count = &written;
    Writer w{out, uint64_t(start)};
    for (int32_t i = 0; i < t->count; ++i) {
        StoredStructDef r{};
        r.memberCount = t->defs[i].memberCount;
        r.index = t->defs[i].index;
        putName(r.name, sizeof r.name, t->defs[i].name);
        if (out->swapped) {
            r.memberCount = int32_t(swap32(uint32_t(r.memberCount)));
            r.index = int32_t(swap32(uint32_t(r.index)));
        }
        w.put(&r, DEF_BYTES);
    }
    std::vector<StructMemberDef> list;
    for (int32_t i = 0; i < t->count && !w.status; ++i) {
        const StructDef& d = t->defs[i];
        try {
            list.assign(d.members, d.members + d.memberCount);
        } catch (const std::bad_alloc&) {
            w.status = -ERR_NOMEM;
            break;
        }
        if (out->swapped)
            for (StructMemberDef& m : list) {
                m.type = int32_t(swap32(uint32_t(m.type)));
                m.structIndex = int32_t(swap32(uint32_t(m.structIndex)));
            }
        w.put(list.data(), list.size() * MEMBER_DEF_BYTES);
    }
    StoredStructHeader h{};
    h.valueType = int32_t(valType(v));
    h.emptyFlag = valIsEmpty(v);
    h.defIndex = int32_t(defIndexOf(v));
    h.memberCount = int32_t(structMemberCount(v));
    h.size = structRecordCount(v) * SLOT_WORDS;
    h.rows = uint64_t(v->rows);
    h.cols = uint64_t(v->cols);
    if (out->swapped) {
        for (int32_t* f : {&h.valueType, &h.emptyFlag, &h.defIndex, &h.memberCount}) *f = int32_t(swap32(uint32_t(*f)));
        swapElements64(&h.size, 1);
        swapElements64(&h.rows, 2);
    }
    w.put(&h, sizeof h);
    w.members(v);
    out->count = outer;
    if (outer) *outer += written;
    if (w.status) return w.status;
    e->dataSize = int64_t(written);
    e->largeFlag = written >= OXA_LARGE_BLOCK;
    return 0;
}

namespace {

// The definition list and the header of entry e's block, checked: 0, OXA_SHORT_READ or -ERR_NOMEM.
int32_t readPrelude(const OxaArchive* a, const ArchiveEntry* e, OxaBlockIn* in, StoredDefs* st, StoredStructHeader* h) {
    if (int32_t s = oxaCheckEntry(a, e)) return s;
    *in = oxaBlockInOf(a, e);
    if (int32_t s = readDefinitions(in, e->complexFlag, st)) return s;
    if (!in->read(h, sizeof *h)) return OXA_SHORT_READ;
    if (a->swapped) {
        for (int32_t* f : {&h->valueType, &h->emptyFlag, &h->defIndex, &h->memberCount}) *f = int32_t(swap32(uint32_t(*f)));
        swapElements64(&h->rows, 2);
    }
    if (h->valueType != VT_OSTRUCT || h->defIndex < 0 || h->defIndex >= st->count() ||
        h->memberCount != st->defs[size_t(h->defIndex)].memberCount || int64_t(h->rows) != e->rows ||
        int64_t(h->cols) != e->columns || e->rows < 0 || e->columns < 0)
        return OXA_SHORT_READ;
    return 0;
}

// The members behind the header into a structure of the header's shape; stored positions become
// the workspace indexes recorded in the list. 0 or the member reader's result, out then unchanged.
int32_t readValue(Workspace* ws, const OxaArchive* a, const ArchiveEntry* e, OxaBlockIn* in, const StoredDefs& st,
                  const StoredStructHeader& h, ValueCell* out) {
    ValueCell c{};
    c.flags = VT_OSTRUCT | (h.emptyFlag & 1 ? VF_EMPTY : 0);
    setDef(&c, uint32_t(h.defIndex), uint32_t(h.memberCount));
    c.rows = e->rows;
    c.cols = e->columns;
    Reader r{ws, a, e, in, &st, uint64_t(a->dir.dataStart) + uint64_t(e->dataOffset)};
    if (int32_t s = r.members(&c, 0)) return s;
    structValueRemapDefs(st.defs.data(), st.count(), &c);
    *out = c;
    return 0;
}

// The first workspace definition that stored definition si matches (its index fields then set), or -1.
int32_t matchAny(const StructDefTable& t, StoredDefs* st, int32_t si) {
    for (int32_t w = 0; w < t.count; ++w)
        if (!structDefsDiffer(st->defs.data(), st->count(), &st->defs[size_t(si)], t.defs, t.count, &t.defs[w])) return w;
    return -1;
}

constexpr int32_t RENAME_TRIES = 9; // suffixes _1 to _9

// Enters stored definition si into the workspace: its nested definitions first, each matched or
// entered in turn, so that the member list added names workspace definitions only. Records the
// workspace index in si's index field. 0, OXA_CANNOT_ENTER, or -ERR_NOMEM.
int32_t enterDefinition(Workspace* ws, StoredDefs* st, int32_t si, std::vector<char>& state, bool rename, bool report) {
    StructDef& d = st->defs[size_t(si)];
    if (state[size_t(si)] == 2) return 0;
    if (state[size_t(si)] == 1) return OXA_CANNOT_ENTER; // a definition that contains itself
    state[size_t(si)] = 1;
    std::vector<StructMemberDef> members(d.members, d.members + d.memberCount);
    for (StructMemberDef& m : members) {
        if (m.type != VT_OSTRUCT) continue;
        const int32_t nested = m.structIndex;
        if (state[size_t(nested)] != 2) {
            if (matchAny(ws->structDefs, st, nested) >= 0) state[size_t(nested)] = 2;
            else if (int32_t s = enterDefinition(ws, st, nested, state, rename, report)) return s;
        }
        m.structIndex = st->defs[size_t(nested)].index;
    }
    char name[STRUCT_DEF_NAME_LEN];
    std::memcpy(name, d.name, sizeof name);
    int32_t r = structDefAdd(ws, name, d.memberCount, members.data());
    for (int32_t k = 1; r && r != ERR_NOMEM && rename && std::strlen(d.name) <= size_t(STRUCT_NAME_LEN - 2) && k <= RENAME_TRIES; ++k) {
        std::snprintf(name, sizeof name, "%s_%d", d.name, k);
        r = structDefAdd(ws, name, d.memberCount, members.data());
        if (!r && report) {
            char text[2 * STRUCT_DEF_NAME_LEN + 40];
            std::snprintf(text, sizeof text, "Renaming structure definition %s to %s\n", d.name, name);
            writeOutputText(text);
        }
    }
    if (r == ERR_NOMEM) return -ERR_NOMEM;
    if (r) return OXA_CANNOT_ENTER;
    std::memcpy(d.name, name, sizeof name);
    d.index = structDefFind(&ws->structDefs, name);
    state[size_t(si)] = 2;
    return d.index < 0 ? OXA_CANNOT_ENTER : 0;
}

} // namespace

int32_t oxaReadStructValue(Workspace* ws, const OxaArchive* a, const ArchiveEntry* e, int32_t wsDef, ValueCell* out) {
    const StructDefTable& t = ws->structDefs;
    if (wsDef < 0 || wsDef >= t.count) return -ERR_UNDEFINED_STRUCTURE;
    OxaBlockIn in;
    StoredDefs st;
    StoredStructHeader h;
    if (int32_t s = readPrelude(a, e, &in, &st, &h)) return s;
    if (structDefsDiffer(st.defs.data(), st.count(), &st.defs[size_t(h.defIndex)], t.defs, t.count, &t.defs[wsDef]))
        return OXA_MISMATCH;
    return readValue(ws, a, e, &in, st, h, out);
}

int32_t oxaLoadStructValue(Workspace* ws, const OxaArchive* a, const ArchiveEntry* e, int32_t requiredDef, bool rename,
                           bool report, ValueCell* out) {
    if (requiredDef >= ws->structDefs.count) return -ERR_UNDEFINED_STRUCTURE;
    OxaBlockIn in;
    StoredDefs st;
    StoredStructHeader h;
    if (int32_t s = readPrelude(a, e, &in, &st, &h)) return s;
    const StructDefTable& t = ws->structDefs;
    if (requiredDef >= 0) {
        if (structDefsDiffer(st.defs.data(), st.count(), &st.defs[size_t(h.defIndex)], t.defs, t.count, &t.defs[requiredDef]))
            return OXA_MISMATCH;
    } else if (matchAny(t, &st, h.defIndex) < 0) {
        std::vector<char> state(size_t(st.count()), 0);
        if (int32_t s = enterDefinition(ws, &st, h.defIndex, state, rename, report)) return s;
    }
    return readValue(ws, a, e, &in, st, h, out);
}

int32_t oxaReadStructTypeName(const OxaArchive* a, const ArchiveEntry* e, char (&name)[36]) {
    if (int32_t s = oxaCheckEntry(a, e)) return s;
    OxaBlockIn in = oxaBlockInOf(a, e);
    const int64_t d = e->complexFlag;
    if (d < 0 || uint64_t(d) > in.left() / DEF_BYTES) return OXA_SHORT_READ;
    std::vector<StoredStructDef> defs;
    try {
        defs.resize(size_t(d));
    } catch (const std::bad_alloc&) {
        return -ERR_NOMEM;
    }
    if (!in.read(defs.data(), uint64_t(d) * DEF_BYTES)) return OXA_SHORT_READ;
    uint64_t skip = 0;
    for (StoredStructDef& r : defs) {
        if (a->swapped) r.memberCount = int32_t(swap32(uint32_t(r.memberCount)));
        if (r.memberCount < 0 || r.memberCount > STRUCT_MAX_MEMBERS) return OXA_SHORT_READ;
        skip += uint64_t(r.memberCount) * MEMBER_DEF_BYTES;
    }
    StoredStructHeader h;
    if (skip > in.left() || !in.seek(in.pos + skip) || !in.read(&h, sizeof h)) return OXA_SHORT_READ;
    const int32_t di = a->swapped ? int32_t(swap32(uint32_t(h.defIndex))) : h.defIndex;
    if (di < 0 || di >= int32_t(d) || !terminated(defs[size_t(di)].name, sizeof name)) return OXA_SHORT_READ;
    std::memcpy(name, defs[size_t(di)].name, sizeof name);
    return 0;
}
