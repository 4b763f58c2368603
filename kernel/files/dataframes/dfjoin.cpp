// Row keys and the built-ins over them: isunique, isrowunique, isrowduplicate, outerjoin, dfappend.
// Rows are filed under a 64-bit hash of their key fields in an open-addressing table and compared
// field by field on a hash match, so that rows with equal hashes but different fields are never
// taken for equal.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "values/blockalloc.h"
#include "state/callframe.h"
#include "base/errortable.h"
#include "base/stoppoll.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "files/dataframes/dfargs.h"
#include "files/dataframes/dfhandlers.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfrecords.h"
#include "files/dataframes/dfservices.h"
#include "files/dataframes/dftext.h"
#include "hashpool/hashtables.h"
#include "state/workspace.h"

namespace {

constexpr uint64_t SPECIAL_BITS = 0x7FF0000000000000ull;
constexpr uint64_t EMPTY_JOIN_BITS = 0x7FFFFFFFFFFFFFFFull; // the result of a join without rows

bool isSpecial(double v) { return (std::bit_cast<uint64_t>(v) & SPECIAL_BITS) == SPECIAL_BITS; }

// Thrown out of a join's row loops at a stop request (their poll by rows).
struct JoinStopped {};
void pollJoin(StopPollSteps& poll) {
    if (poll()) throw JoinStopped{};
}

// The key columns of one value: each field is the label text of a text column's code when it has
// one, else the double's bits with every special value read as the missing value.
struct KeyTable {
    const double* d = nullptr;
    int64_t rows = 0, cols = 0;
    std::vector<int64_t> keys;
    std::vector<const IntStrHash*> labels; // per key, null for a number field

    struct Field {
        const char* text;
        uint64_t bits;
    };
    Field field(int64_t r, size_t k) const {
        const double v = d[r * cols + keys[k]];
        if (labels[k] && !isSpecial(v)) {
            const double t = std::trunc(v);
            if (t >= -2147483648.0 && t <= 2147483647.0)
                if (const char* s = tbbIntStrHashValue(labels[k], int32_t(t))) return {s, 0};
        }
        return {nullptr, isSpecial(v) ? std::bit_cast<uint64_t>(missingValue()) : std::bit_cast<uint64_t>(v)};
    }
    // One number key without labels: its field's bits are the whole key, kept in the slot itself.
    bool bitsAreKey() const { return keys.size() == 1 && !labels[0]; }
    uint64_t bits(int64_t r) const {
        const double v = d[r * cols + keys[0]];
        return isSpecial(v) ? std::bit_cast<uint64_t>(missingValue()) : std::bit_cast<uint64_t>(v);
    }
    // A number field is mixed in as one word, a text through the byte hash; the end avalanche
    // spreads the bits over the low ones that pick a slot.
    uint64_t key(int64_t r) const {
        uint64_t h = 0;
        for (size_t k = 0; k < keys.size(); ++k) {
            const Field f = field(r, k);
            if (f.text) {
                h = hashpoolHash64(f.text, strlen(f.text), h);
            } else {
                h = (h ^ f.bits) * 0x9e3779b97f4a7c15ull;
                h ^= h >> 29;
            }
        }
        return spread(h);
    }
    static uint64_t spread(uint64_t h) {
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 33;
        return h;
    }
};

bool sameFields(const KeyTable& a, int64_t ra, const KeyTable& b, int64_t rb) {
    for (size_t k = 0; k < a.keys.size(); ++k) {
        const KeyTable::Field x = a.field(ra, k), y = b.field(rb, k);
        if ((x.text != nullptr) != (y.text != nullptr)) return false;
        if (x.text ? strcmp(x.text, y.text) != 0 : x.bits != y.bits) return false;
    }
    return true;
}

// Groups of rows with equal key fields, in order of their first rows. An open-addressing table
// of slots under a power-of-two mask, probed linearly: one probe sequence per row finds its group
// or the free slot that files a new one. A slot holds its group and a tag: the key's bits where
// they are the whole key (no row is read to compare), else the row hash (equal hashes are then
// compared field by field with the group's first row). Rows of one group are chained.
struct RowGroups {
    struct Slot {
        uint64_t tag;
        int64_t group; // -1: free
    };
    static constexpr uint64_t MIN_SLOTS = 16; // a table never smaller, so that a probe always ends

    static constexpr int64_t PREFETCH_AHEAD = 64; // rows whose slots are fetched before they are probed

    const KeyTable* t;
    bool bitsTag; // tags are the key bits of every table probed
    bool chained; // groups keep their rows (last, count, nextRow)
    // From the value allocator, which advises large blocks for huge pages: a probe is one random
    // access, and with small pages the address translation costs more than the access.
    std::unique_ptr<Slot[], void (*)(void*)> slots{nullptr, std::free};
    uint64_t mask;
    std::vector<int64_t> first, last, count, nextRow;

    // At most half the slots are ever taken (one per group, groups <= rows), so probes stay short.
    // bitsTag: every table probed (t and those given to find) has bitsAreKey(); chained: the rows
    // of each group are wanted, not only its first.
    RowGroups(const KeyTable* table, bool bitsTag, bool chained) : t(table), bitsTag(bitsTag), chained(chained) {
        const uint64_t n = std::bit_ceil(std::max<uint64_t>(MIN_SLOTS, 2 * uint64_t(table->rows)));
        slots.reset(static_cast<Slot*>(valBlockAlloc(size_t(n) * sizeof(Slot))));
        if (!slots) throw std::bad_alloc();
        std::fill(slots.get(), slots.get() + n, Slot{0, -1});
        mask = n - 1;
        first.reserve(size_t(table->rows));
        if (!chained) return;
        nextRow.assign(size_t(table->rows), -1);
        last.reserve(size_t(table->rows));
        count.reserve(size_t(table->rows));
    }
    int64_t groups() const { return int64_t(first.size()); }
    uint64_t tag(const KeyTable& s, int64_t r) const { return bitsTag ? s.bits(r) : s.key(r); }
    uint64_t home(uint64_t tag) const { return (bitsTag ? KeyTable::spread(tag) : tag) & mask; }
    // Starts fetching the first slot of the row PREFETCH_AHEAD after r of table s (rows are probed
    // in order): a probe is a cache miss, and the key of a later row costs less than waiting.
    void prefetch(const KeyTable& s, int64_t r) const {
        if (r + PREFETCH_AHEAD < s.rows) __builtin_prefetch(&slots[size_t(home(tag(s, r + PREFETCH_AHEAD)))]);
    }
    // The slot of row r of table s: the slot of its group, or the free slot where its probe ends.
    uint64_t probe(const KeyTable& s, int64_t r, uint64_t tag) const {
        for (uint64_t i = home(tag);; i = (i + 1) & mask) {
            const Slot& slot = slots[size_t(i)];
            if (slot.group < 0) return i;
            if (slot.tag == tag && (bitsTag || sameFields(s, r, *t, first[size_t(slot.group)]))) return i;
        }
    }
    // The group of row r of table s (compared with the groups' first rows), or -1.
    int64_t find(const KeyTable& s, int64_t r) const {
        prefetch(s, r);
        return slots[size_t(probe(s, r, tag(s, r)))].group;
    }
    // Files row r; returns its group and whether the group is new.
    int64_t add(int64_t r, bool* isNew) {
        prefetch(*t, r);
        const uint64_t h = tag(*t, r);
        Slot& slot = slots[size_t(probe(*t, r, h))];
        int64_t g = slot.group;
        *isNew = g < 0;
        if (g < 0) {
            g = groups();
            slot = Slot{h, g};
            first.push_back(r);
            if (!chained) return g;
            last.push_back(r);
            count.push_back(1);
            return g;
        }
        if (!chained) return g;
        nextRow[size_t(last[size_t(g)])] = r;
        last[size_t(g)] = r;
        ++count[size_t(g)];
        return g;
    }
};

// Key columns of a value (plain matrices have no labels); 0 or the exit of the call.
bool keyTable(const DfCall& c, ValueCell* x, const std::vector<int64_t>& keys, KeyTable* t, int32_t* exit) {
    t->d = static_cast<const double*>(x->data);
    t->rows = x->rows;
    t->cols = x->cols;
    t->keys = keys;
    ColumnMetainfo* mi = dfCellMetainfo(c.ws, x);
    for (int64_t j : keys) {
        if (mi && !dfSlotRecord(c.ws, mi, j)) {
            *exit = c.failf(ERR_ARGUMENT_MUST_DATAFRAME, "column '%lld' does not contain metadata",
                            static_cast<long long>(j + 1));
            return false;
        }
        t->labels.push_back(mi ? dfRecordLabels(dfSlotRecord(c.ws, mi, j)) : nullptr);
    }
    return true;
}

// A matrix operand of the row built-ins: 0, 71, 436 or 117.
int32_t rowOperand(ValueCell* x) {
    if (valType(x) == VT_SCALAR) return valScalarToMatrix(x) ? ERR_NOMEM : 0;
    if (valType(x) != VT_MAT) return ERR_TYPE_MISMATCH;
    if (valIsEmpty(x) || !x->data) return ERR_MATRIX_EMPTY;
    if (valIsComplex(x)) return ERR_INVALID_ARG;
    return 0;
}

// Resolves a key list against x (all columns when ref is null); 0 or the exit.
bool keyColumns(const DfCall& c, ValueCell* x, ValueCell* ref, std::vector<int64_t>* keys, int32_t* exit) {
    if (!ref) {
        for (int64_t j = 0; j < x->cols; ++j) keys->push_back(j);
        return true;
    }
    int64_t n = 0;
    if (int32_t e = dfReferenceCount(ref, &n)) return *exit = c.fail(ref, e), false;
    if (n > x->cols) {
        *exit = c.failf(ERR_INVALID_ARG, "indices vector must have fewer elements than number of symbol columns");
        return false;
    }
    if (int32_t e = dfColumnIndexList(c.ws, x, ref, n, keys)) return *exit = c.fail(ref, e), false;
    return true;
}

enum class RowTest { Unique, RowUnique, RowDuplicate };

int32_t rowTest(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
                int32_t opcode, RowTest kind) {
    DfCall c;
    int32_t exit;
    if (!dfBeginCall(&c, ws, st, stack, freed, frame, top, opcode, 1, 2, true, &exit)) return exit;
    ValueCell* x = c.arg(1);
    ValueCell r{};
    if (valType(x) == VT_SCALAR) {
        valSetScalar(&r, kind == RowTest::RowDuplicate ? 0.0 : 1.0);
        valRelease(ws, x);
        return c.finish(&r);
    }
    if (int32_t e = rowOperand(x)) return c.fail(x, e);
    std::vector<int64_t> keys;
    KeyTable t;
    if (!keyColumns(c, x, c.args == 2 ? c.arg(2) : nullptr, &keys, &exit)) return exit;
    if (!keyTable(c, x, keys, &t, &exit)) return exit;
    double* out = nullptr;
    try {
        RowGroups groups(&t, t.bitsAreKey(), false);
        if (kind == RowTest::Unique) {
            double unique = 1;
            for (int64_t i = 0; i < t.rows; ++i) {
                bool isNew;
                groups.add(i, &isNew);
                if (!isNew) {
                    unique = 0;
                    break;
                }
            }
            valSetScalar(&r, unique);
        } else {
            out = static_cast<double*>(valBlockAlloc(8 * size_t(t.rows)));
            if (!out) return c.fail(nullptr, ERR_NOMEM);
            for (int64_t i = 0; i < t.rows; ++i) {
                bool isNew;
                const int64_t g = groups.add(i, &isNew);
                if (kind == RowTest::RowUnique) {
                    out[i] = isNew ? 1 : 0;
                } else {
                    const int64_t f = groups.first[size_t(g)];
                    out[i] = isNew ? 0 : double(f + 1);
                    if (!isNew) out[f] = double(f + 1);
                }
            }
            valSetMatrix(&r, out, t.rows, 1);
        }
    } catch (...) {
        free(out);
        return c.fail(nullptr, ERR_NOMEM);
    }
    valRelease(ws, x);
    return c.finish(&r);
}

// The text of a code through a label map, or the code in decimal.
std::string codeText(const IntStrHash* map, double code) {
    const int32_t k = int32_t(std::trunc(code));
    if (const char* s = tbbIntStrHashValue(map, k)) return s;
    return std::to_string(k);
}

} // namespace

// The left code of a right code under the left labels (extended when the text is new).
double dfConvertLabelCode(StrIntHash* leftCodes, IntStrHash* left, const IntStrHash* right, double code,
                          int32_t* err) {
    if (isSpecial(code)) return missingValue();
    const std::string text = codeText(right, code);
    const int32_t k = int32_t(std::trunc(code));
    if (const char* l = tbbIntStrHashValue(left, k); l ? text == l : text == std::to_string(k)) return code;
    const int32_t have = tbbGenericStrIntHashValue(leftCodes, text.c_str());
    if (have != HASHPOOL_ABSENT) return double(have);
    int32_t next = int32_t(tbbIntStrHashSize(left));
    while (tbbIntStrHashExists(left, next)) ++next;
    if (tbbIntStrHashInsert(left, next, text.c_str()) || tbbGenericStrIntHashInsert(leftCodes, text.c_str(), next))
        *err = ERR_NOMEM;
    return double(next);
}

int32_t intr_isunique(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                      int32_t top) {
    return rowTest(ws, st, stack, freed, frame, top, OPC_ISUNIQUE, RowTest::Unique);
}
int32_t intr_isrowunique(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                         int32_t top) {
    return rowTest(ws, st, stack, freed, frame, top, OPC_ISROWUNIQUE, RowTest::RowUnique);
}
int32_t intr_isrowduplicate(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                            int32_t top) {
    return rowTest(ws, st, stack, freed, frame, top, OPC_ISROWDUPLICATE, RowTest::RowDuplicate);
}

int32_t intr_outerjoin(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                       int32_t top) {
    DfCall c;
    int32_t exit;
    if (!dfBeginCall(&c, ws, st, stack, freed, frame, top, OPC_OUTERJOIN, 3, 5, true, &exit)) return exit;
    ValueCell* left = c.arg(1);
    ValueCell* lref = c.arg(2);
    ValueCell* right = c.arg(3);
    ValueCell* rref = c.args >= 4 ? c.arg(4) : lref;
    if (int32_t e = rowOperand(left)) return c.fail(left, e);
    if (int32_t e = rowOperand(right)) return c.fail(right, e);
    std::vector<int64_t> lkeys, rkeys;
    if (!keyColumns(c, left, lref, &lkeys, &exit)) return exit;
    if (!keyColumns(c, right, rref, &rkeys, &exit)) return exit;
    if (lkeys.size() != rkeys.size()) return c.fail(rref, ERR_INVALID_ARG);
    enum { LEFT, FULL, INNER } mode = LEFT;
    if (c.args == 5) {
        ValueCell* m = c.arg(5);
        const char* t = valType(m) == VT_STRING ? static_cast<const char*>(m->data)
                        : valType(m) == VT_STRARRAY && m->data && m->rows * m->cols == 1 ? valStringElement(m, 0)
                                                                                          : nullptr;
        if (!t && valType(m) != VT_STRING) return c.fail(m, ERR_TYPE_MISMATCH);
        if (t && strcasecmp(t, "left") == 0) mode = LEFT;
        else if (t && strcasecmp(t, "full") == 0) mode = FULL;
        else if (t && strcasecmp(t, "inner") == 0) mode = INNER;
        else return c.fail(m, ERR_INVALID_ARG);
    }
    ColumnMetainfo* lmi = dfCellMetainfo(ws, left);
    ColumnMetainfo* rmi = dfCellMetainfo(ws, right);
    for (size_t k = 0; k < lkeys.size(); ++k) {
        ColumnMetadata* lr = lmi ? dfSlotRecord(ws, lmi, lkeys[k]) : nullptr;
        ColumnMetadata* rr = rmi ? dfSlotRecord(ws, rmi, rkeys[k]) : nullptr;
        if ((lmi && !lr) || (rmi && !rr)) {
            return c.failf(ERR_ARGUMENT_MUST_DATAFRAME, "column '%lld' does not contain metadata",
                           static_cast<long long>((lmi && !lr ? lkeys[k] : rkeys[k]) + 1));
        }
        const bool lt = lr && dfIsTextKind(lr->kind), rt = rr && dfIsTextKind(rr->kind);
        if (lt != rt)
            return c.failf(ERR_INVALID_ARG, "column '%lld', a %s, cannot merge with column '%lld', a %s.",
                           static_cast<long long>(lkeys[k] + 1), dfKindName(lr ? lr->kind : DF_KIND_NUMBER),
                           static_cast<long long>(rkeys[k] + 1), dfKindName(rr ? rr->kind : DF_KIND_NUMBER));
    }
    KeyTable lt, rt;
    if (!keyTable(c, left, lkeys, &lt, &exit) || !keyTable(c, right, rkeys, &rt, &exit)) return exit;
    std::vector<bool> rightKey(size_t(right->cols), false);
    for (int64_t j : rkeys) rightKey[size_t(j)] = true;
    std::vector<int64_t> rightRest;
    for (int64_t j = 0; j < right->cols; ++j)
        if (!rightKey[size_t(j)]) rightRest.push_back(j);
    const int64_t lc = left->cols, outCols = lc + int64_t(rightRest.size());
    const double* L = lt.d;
    const double* R = rt.d;
    // Mode full with differing label sets on a key pair: the left key column takes a clone of its
    // labels, extended by the right texts that it lacks.
    std::vector<IntStrHash*> merged(lkeys.size(), nullptr);
    std::vector<StrIntHash*> mergedCodes(lkeys.size(), nullptr);
    auto freeMerged = [&] {
        for (auto* m : merged) tbbIntStrHashFree(m);
        for (auto* m : mergedCodes) tbbGenericStrIntHashFree(m);
    };
    double* out = nullptr;
    int64_t used = 0, room = 0;
    StopPollSteps poll;
    try {
        RowGroups groups(&rt, rt.bitsAreKey() && lt.bitsAreKey(), true);
        for (int64_t i = 0; i < rt.rows; ++i) {
            pollJoin(poll);
            bool isNew;
            groups.add(i, &isNew);
        }
        std::vector<bool> matched(size_t(groups.groups()), false);
        room = left->rows + (mode == FULL ? right->rows : 0);
        out = static_cast<double*>(malloc(8 * size_t(std::max<int64_t>(room, 1)) * size_t(outCols)));
        if (!out) throw std::bad_alloc();
        auto grow = [&](int64_t need) {
            if (need <= room) return;
            int64_t next = int64_t(std::ceil(1.5 * double(need)));
            auto* p = static_cast<double*>(realloc(out, 8 * size_t(next) * size_t(outCols)));
            if (!p) throw std::bad_alloc();
            out = p;
            room = next;
        };
        for (int64_t i = 0; i < lt.rows; ++i) {
            pollJoin(poll);
            const int64_t g = groups.find(lt, i);
            if (g < 0) {
                if (mode == INNER) continue;
                grow(used + 1);
                double* o = out + used * outCols;
                memcpy(o, L + i * lc, 8 * size_t(lc));
                for (size_t q = 0; q < rightRest.size(); ++q) o[lc + int64_t(q)] = missingValue();
                ++used;
                continue;
            }
            matched[size_t(g)] = true;
            grow(used + groups.count[size_t(g)]);
            for (int64_t rr = groups.first[size_t(g)]; rr >= 0; rr = groups.nextRow[size_t(rr)]) {
                double* o = out + used * outCols;
                memcpy(o, L + i * lc, 8 * size_t(lc));
                for (size_t q = 0; q < rightRest.size(); ++q) o[lc + int64_t(q)] = R[rr * right->cols + rightRest[q]];
                ++used;
            }
        }
        if (mode == FULL) {
            for (size_t k = 0; k < lkeys.size(); ++k) {
                const IntStrHash* lm = lt.labels[k];
                const IntStrHash* rm = rt.labels[k];
                if (lm && rm && !tbbIntStrHashEqual(lm, rm)) {
                    merged[k] = tbbIntStrHashClone(lm);
                    mergedCodes[k] = merged[k] ? tbbIntStrHashReverseMapShallow(merged[k]) : nullptr;
                    if (!merged[k] || !mergedCodes[k]) throw std::bad_alloc();
                }
            }
            int32_t err = 0;
            // Unmatched right rows in right-row order.
            std::vector<int64_t> groupOf(size_t(rt.rows), -1);
            for (int64_t g = 0; g < groups.groups(); ++g)
                for (int64_t rr = groups.first[size_t(g)]; rr >= 0; rr = groups.nextRow[size_t(rr)]) groupOf[size_t(rr)] = g;
            for (int64_t rr = 0; rr < rt.rows; ++rr) {
                pollJoin(poll);
                if (matched[size_t(groupOf[size_t(rr)])]) continue;
                {
                    grow(used + 1);
                    double* o = out + used * outCols;
                    for (int64_t j = 0; j < lc; ++j) o[j] = missingValue();
                    for (size_t k = 0; k < lkeys.size(); ++k) {
                        const double v = R[rr * right->cols + rkeys[k]];
                        o[lkeys[k]] = merged[k] ? dfConvertLabelCode(mergedCodes[k], merged[k], rt.labels[k], v, &err) : v;
                    }
                    for (size_t q = 0; q < rightRest.size(); ++q) o[lc + int64_t(q)] = R[rr * right->cols + rightRest[q]];
                    ++used;
                }
            }
            if (err) throw std::bad_alloc();
        }
    } catch (const JoinStopped&) {
        free(out);
        freeMerged();
        return c.fail(nullptr, ERR_USER_INTERRUPT);
    } catch (...) {
        free(out);
        freeMerged();
        return c.fail(nullptr, ERR_NOMEM);
    }
    ValueCell r{};
    if (used == 0) {
        free(out);
        freeMerged();
        valSetScalar(&r, std::bit_cast<double>(EMPTY_JOIN_BITS));
        for (int32_t k = 1; k <= c.args; ++k) valRelease(ws, c.arg(k));
        return c.finish(&r);
    }
    if (used < room) {
        if (auto* p = static_cast<double*>(realloc(out, 8 * size_t(used) * size_t(outCols)))) out = p;
    }
    valSetMatrix(&r, out, used, outCols);
    if (lmi) {
        ColumnMetainfo* mi = dfNewMetainfo(ws, outCols);
        int32_t e = mi ? 0 : ERR_NOMEM;
        for (int64_t j = 0; j < outCols && !e; ++j) {
            if (j < lc) mi->columnIds[j] = lmi->columnIds[j];
            else mi->columnIds[j] = rmi && rightRest[size_t(j - lc)] < rmi->columnCount ? rmi->columnIds[rightRest[size_t(j - lc)]] : 0;
            e = dfRegisterOrNameColumn(ws, mi, j);
            if (e) dfDiscardMetainfo(ws, mi, j + 1), mi = nullptr;
        }
        for (size_t k = 0; k < lkeys.size() && !e; ++k) {
            if (!merged[k]) continue;
            ColumnMetadata* old = dfSlotRecord(ws, mi, lkeys[k]);
            ColumnMetadata* nr = dfNewColumnMeta(ws);
            if (!nr) {
                e = ERR_NOMEM;
                break;
            }
            nr->kind = old->kind;
            if (old->name && dfNameColumn(ws, mi, lkeys[k], nr, old->name)) e = ERR_NOMEM;
            if (!e) {
                e = dfAttachLabelSet(ws, nr, merged[k]);
                merged[k] = nullptr;
            }
            mi->columnIds[lkeys[k]] = nr->id;
            dfDropColumnMeta(ws, old);
        }
        freeMerged();
        if (e) {
            if (mi) dfFreeMetainfo(ws, mi);
            valRelease(ws, &r);
            return c.fail(nullptr, e);
        }
        r.flags |= VF_METADATA;
        r.value = double(mi->id);
    } else {
        freeMerged();
    }
    for (int32_t k = 1; k <= c.args; ++k) valRelease(ws, c.arg(k));
    return c.finish(&r);
}

int32_t intr_dfappend(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                      int32_t top) {
    DfCall c;
    int32_t exit;
    if (!dfBeginCall(&c, ws, st, stack, freed, frame, top, OPC_DFAPPEND, 2, 2, false, &exit)) return exit;
    ValueCell* a = c.arg(1);
    ValueCell* b = c.arg(2);
    if (int32_t e = dfCheckDataframe(a)) return c.fail(a, e);
    if (int32_t e = dfCheckDataframe(b)) return c.fail(b, e);
    if (a->cols != b->cols) return c.fail(b, ERR_COLUMNS);
    ColumnMetainfo* ami = dfCellMetainfo(ws, a);
    ColumnMetainfo* bmi = dfCellMetainfo(ws, b);
    const int64_t cols = a->cols;
    std::vector<bool> merge(size_t(cols), false);
    bool anyMerge = false;
    for (int64_t j = 0; j < cols; ++j) {
        ColumnMetadata* ar = dfSlotRecord(ws, ami, j);
        ColumnMetadata* br = dfSlotRecord(ws, bmi, j);
        const bool at = ar && dfIsTextKind(ar->kind), bt = br && dfIsTextKind(br->kind);
        // Kinds are compared on every path: codes of one label set never land in a number column.
        if (at != bt)
            return c.failf(ERR_DATAFRAME_COLUMN_INCORRECT_TYPE,
                           "column '%lld' must be a 'string' or 'category' column to match left-dataframe column type. Found '%s' instead.",
                           static_cast<long long>(j + 1), dfKindName(br ? br->kind : DF_KIND_NUMBER));
        const IntStrHash* am = dfRecordLabels(ar);
        const IntStrHash* bm = dfRecordLabels(br);
        if (am && bm && !tbbIntStrHashEqual(am, bm)) merge[size_t(j)] = anyMerge = true;
    }
    const int64_t ra = a->rows, rb = b->rows, rows = ra + rb;
    auto* d = static_cast<double*>(valBlockAlloc(8 * size_t(rows) * size_t(cols)));
    if (!d) return c.fail(nullptr, ERR_NOMEM);
    memcpy(d, a->data, 8 * size_t(ra) * size_t(cols));
    memcpy(d + ra * cols, b->data, 8 * size_t(rb) * size_t(cols));
    ColumnMetainfo* mi = nullptr;
    if (anyMerge) {
        mi = dfCopyMetainfo(ws, a);
        int32_t e = mi ? 0 : ERR_NOMEM;
        for (int64_t j = 0; j < cols && !e; ++j) {
            if (!merge[size_t(j)]) {
                if ((e = dfRegisterOrNameColumn(ws, mi, j))) dfDiscardMetainfo(ws, mi, j + 1), mi = nullptr;
                continue;
            }
            mi->columnIds[j] = 0;
            ColumnMetadata* ar = dfSlotRecord(ws, ami, j);
            ColumnMetadata* br = dfSlotRecord(ws, bmi, j);
            ColumnMetadata* nr = ar->name ? dfNewNamedColumnMeta(ws, mi, j, ar->name) : dfNewColumnMeta(ws);
            IntStrHash* map = nr ? tbbIntStrHashClone(dfRecordLabels(ar)) : nullptr;
            StrIntHash* codes = map ? tbbIntStrHashReverseMapShallow(map) : nullptr;
            if (nr) mi->columnIds[j] = nr->id, nr->kind = ar->kind;
            if (!nr || !map || !codes) {
                tbbIntStrHashFree(map);
                e = ERR_NOMEM;
            } else {
                for (int64_t i = ra; i < rows && !e; ++i) {
                    double& v = d[i * cols + j];
                    v = dfConvertLabelCode(codes, map, dfRecordLabels(br), v, &e);
                }
                if (!e) e = dfAttachLabelSet(ws, nr, map);
                else tbbIntStrHashFree(map);
            }
            tbbGenericStrIntHashFree(codes);
            if (e) {
                for (int64_t k = j + 1; k < cols; ++k) mi->columnIds[k] = 0;
                dfFreeMetainfo(ws, mi);
                mi = nullptr;
            }
        }
        if (e) {
            free(d);
            return c.fail(nullptr, e);
        }
    }
    // a takes the rows (and the merged metainfo); its own block and unheld metainfo go.
    const double keepId = a->value;
    if (mi) {
        if (valOwnsBlock(a)) dfDetachMetainfo(ws, a), free(a->data);
    } else if (valOwnsBlock(a)) {
        free(a->data);
    }
    *a = ValueCell{};
    valSetMatrix(a, d, rows, cols);
    a->flags |= VF_METADATA;
    a->value = mi ? double(mi->id) : keepId;
    ValueCell res = *a;
    valRelease(ws, b);
    return c.finish(&res);
}
