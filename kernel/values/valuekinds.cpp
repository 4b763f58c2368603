// The per-kind operations table and the one release, copy and metadata path every holder of a cell uses.
// Not the kinds' own block layouts: structures and sparse objects are freed and copied by their owners.
#include "values/valuekinds.h"

#include <cstdlib>

#include "base/errortable.h"
#include "base/ownerlists.h"
#include "values/freedblocks.h"
#include "values/valuecell.h"

namespace {

constexpr uint32_t KIND_COUNT = VF_TYPE_MASK + 1;
constexpr uint64_t MAX_BLOCK_WORDS = uint64_t(1) << 58; // larger blocks cannot be allocated anyway

ValueKindOps gKinds[KIND_COUNT];

void registerAll() {
    hookRunOwners(HookTable::ValueKinds); // the kinds' owners, as the top lists them
}

inline const ValueKindOps& kindOf(const ValueCell* c) {
    valInitKinds();
    return gKinds[valType(c)];
}

inline void plainMetadata(Workspace* ws, ValueCell* c, const ValueKindOps& k, ValMeta meta) {
    if (meta == ValMeta::Keep) return;
    void (*op)(Workspace*, ValueCell*) = meta == ValMeta::Detach ? k.detachMetadata : k.releaseMetadata;
    if (op) op(ws, c);
    c->flags &= ~VF_METADATA;
}

} // namespace

void valRegisterKind(uint32_t type, const ValueKindOps& ops) {
    if (type >= KIND_COUNT) return;
    ValueKindOps& k = gKinds[type];
    if (ops.free) k.free = ops.free;
    if (ops.freeOnce) k.freeOnce = ops.freeOnce;
    if (ops.duplicate) k.duplicate = ops.duplicate;
    if (ops.detachMetadata) k.detachMetadata = ops.detachMetadata;
    if (ops.releaseMetadata) k.releaseMetadata = ops.releaseMetadata;
    if (ops.retainMetadata) k.retainMetadata = ops.retainMetadata;
    if (ops.dropMetadata) k.dropMetadata = ops.dropMetadata;
    if (ops.retainMetadataId) k.retainMetadataId = ops.retainMetadataId;
    if (ops.releaseMetadataId) k.releaseMetadataId = ops.releaseMetadataId;
    if (ops.elementText) k.elementText = ops.elementText;
    if (ops.assignIntoFrame) k.assignIntoFrame = ops.assignIntoFrame;
    if (ops.storedSize) k.storedSize = ops.storedSize;
    if (ops.makeDateColumns) k.makeDateColumns = ops.makeDateColumns;
    if (ops.vectorElementMeta) k.vectorElementMeta = ops.vectorElementMeta;
}

void valInitKinds() {
    static const bool ready = (registerAll(), true); // once per process, thread-safe
    (void)ready;
}

bool valHasBlock(const ValueCell* c) {
    const uint32_t t = valType(c);
    return t != VT_SCALAR && t != VT_POSTRUCT;
}

void valFreeBlock(Workspace* ws, ValueCell* c, ValMeta meta) {
    const ValueKindOps& k = kindOf(c);
    if (k.free) {
        k.free(ws, c);
    } else {
        if (valHasBlock(c)) free(c->data);
        plainMetadata(ws, c, k, meta);
    }
    c->data = nullptr;
}

void valFreeBlockOnce(Workspace* ws, FreedBlockSet** setVar, FreedBlockSet* inUse, ValueCell* c) {
    const ValueKindOps& k = kindOf(c);
    if (k.freeOnce) {
        k.freeOnce(ws, setVar, inUse, c);
        return;
    }
    // Only the pass that really frees the block detaches the metainfo; every alias loses its mark.
    if (valHasBlock(c) && freedBlockSetFreeOnce(ws, setVar, inUse, c->data) == 0) plainMetadata(ws, c, k, ValMeta::Detach);
    c->flags &= ~VF_METADATA;
    c->data = nullptr;
}

int32_t valDuplicateBlock(Workspace* ws, ValueCell* c) {
    const ValueKindOps& k = kindOf(c);
    if (k.duplicate) return k.duplicate(ws, c) ? ERR_NOMEM : 0;
    if (!valHasBlock(c) || !c->data) return 0;
    if (c->size > MAX_BLOCK_WORDS) return ERR_NOMEM;
    void* copy = memDup(c->data, c->size * 8);
    if (!copy) return ERR_NOMEM;
    c->data = copy;
    c->flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
    return 0;
}

void valDetachMetadata(Workspace* ws, ValueCell* c) { plainMetadata(ws, c, kindOf(c), ValMeta::Detach); }

void valRetainMetadata(Workspace* ws, ValueCell* c) {
    const ValueKindOps& k = kindOf(c);
    if (k.retainMetadata) k.retainMetadata(ws, c);
}

void valReleaseMetadata(Workspace* ws, ValueCell* c) { plainMetadata(ws, c, kindOf(c), ValMeta::Release); }

void valDropMetadata(Workspace* ws, ValueCell* c) {
    const ValueKindOps& k = kindOf(c);
    if (k.dropMetadata) k.dropMetadata(ws, c);
}

void valRetainMetadataId(Workspace* ws, uint32_t id) {
    valInitKinds();
    if (auto op = gKinds[VT_MAT].retainMetadataId) op(ws, id);
}

void valReleaseMetadataId(Workspace* ws, uint32_t id) {
    valInitKinds();
    if (auto op = gKinds[VT_MAT].releaseMetadataId) op(ws, id);
}

int32_t valAssignIntoFrame(Workspace* ws, ValueCell* place, ValueCell* value, int32_t allRows, const int64_t* cols,
                           int64_t n) {
    valInitKinds();
    const ValueKindOps& k = gKinds[VT_MAT];
    return k.assignIntoFrame ? k.assignIntoFrame(ws, place, value, allRows, cols, n) : 0;
}

int32_t valMakeDateColumns(Workspace* ws, ValueCell* c, int64_t length, const char* const* formats) {
    valInitKinds();
    const ValueKindOps& k = gKinds[VT_MAT];
    return k.makeDateColumns ? k.makeDateColumns(ws, c, length, formats) : 0;
}

int32_t valVectorElementMeta(Workspace* ws, int64_t k, ValueCell* result, const ValueCell* source) {
    valInitKinds();
    const ValueKindOps& m = gKinds[VT_MAT];
    return m.vectorElementMeta ? m.vectorElementMeta(ws, k, result, source) : 0;
}

const char* valElementText(Workspace* ws, ValueCell* c, uint64_t i) {
    const ValueKindOps& k = kindOf(c);
    return k.elementText ? k.elementText(ws, c, i) : nullptr;
}

uint64_t valStoredSize(const ValueCell* c) {
    const ValueKindOps& k = kindOf(c);
    return k.storedSize ? k.storedSize(c) : 0;
}
