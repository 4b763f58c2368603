// Growable vectors of owned strings, of pointers and of 32-bit integers.
// Not the string list (one pool for all strings) nor value cells.
#include "base/kvec.h"

#include <cstdlib>

#include "base/kgrow.h"
#include "base/kstring.h"

template <typename V>
static void kvecClear(V* vec) {
    vec->data = nullptr;
    vec->count = 0;
    vec->capacity = 0;
}

template <typename V>
static int32_t kvecAllocate(V* vec, uint64_t capacity) {
    if (!vec) return ERR_INTERNAL;
    kvecClear(vec);
    if (capacity == 0) capacity = 1;
    void* p = kgrowRealloc(nullptr, capacity, sizeof(*vec->data));
    if (!p) return ERR_NOMEM;
    vec->data = static_cast<decltype(vec->data)>(p);
    vec->capacity = capacity;
    return 0;
}

// Reallocates to capacity elements; on failure the vector keeps its block.
template <typename V>
static bool kvecResize(V* vec, uint64_t capacity) {
    void* p = kgrowRealloc(vec->data, capacity, sizeof(*vec->data));
    if (!p) return false;
    vec->data = static_cast<decltype(vec->data)>(p);
    vec->capacity = capacity;
    return true;
}

int32_t kstrvecInit(KStrVec* vec) { return kvecAllocate(vec, KSTRVEC_DEFAULT_CAPACITY); }

int32_t kstrvecAppend(KStrVec* vec, const char* text) {
    if (!vec || !text) return ERR_INTERNAL;
    if (!vec->data && kstrvecInit(vec) != 0) return ERR_NOMEM;
    if (vec->count == vec->capacity) {
        uint64_t cap = kgrowCapacity(vec->capacity);
        if (cap <= vec->count) cap = vec->count + 1;
        if (!kvecResize(vec, cap)) return ERR_NOMEM;
    }
    char* copy = kstrDup(text);
    if (!copy) return ERR_NOMEM;
    vec->data[vec->count++] = copy;
    return 0;
}

const char* kstrvecLast(const KStrVec* vec) {
    if (!vec || !vec->data || vec->count == 0) return nullptr;
    return vec->data[vec->count - 1];
}

void kstrvecFree(KStrVec* vec) {
    if (!vec) return;
    for (uint64_t i = 0; vec->data && i < vec->count; i++) std::free(vec->data[i]);
    kstrvecFreeArray(vec);
}

void kstrvecFreeArray(KStrVec* vec) {
    if (!vec) return;
    std::free(vec->data);
    kvecClear(vec);
}

int32_t kptrvecInit(KPtrVec* vec, uint64_t capacity) { return kvecAllocate(vec, capacity); }

int32_t kptrvecShrink(KPtrVec* vec) {
    if (vec && vec->data && vec->count > 0 && vec->count < vec->capacity) kvecResize(vec, vec->count);
    return 0;
}

int32_t kintvecInit(KIntVec* vec, uint64_t capacity) { return kvecAllocate(vec, capacity); }

int32_t kintvecInitDefault(KIntVec* vec) { return kvecAllocate(vec, KINTVEC_DEFAULT_CAPACITY); }

int32_t kintvecPush(KIntVec* vec, int32_t v) {
    if (!vec || !vec->data) return ERR_INTERNAL;
    if (vec->count + 1 > vec->capacity) {
        uint64_t cap = kgrowCapacity(vec->count + 1);
        if (cap == 0 || !kvecResize(vec, cap)) return ERR_NOMEM;
    }
    vec->data[vec->count++] = v;
    return 0;
}

int32_t* kintvecShrink(KIntVec* vec) {
    if (!vec || !vec->data || vec->count == 0) return nullptr;
    if (vec->count != vec->capacity && !kvecResize(vec, vec->count)) return nullptr;
    return vec->data;
}

template <typename V>
static void kvecRelease(V* vec) {
    if (!vec) return;
    std::free(vec->data);
    kvecClear(vec);
}

void kvecFree(KCharBuf* buf) {
    if (!buf) return;
    std::free(buf->data);
    buf->data = nullptr;
    buf->length = 0;
    buf->capacity = 0;
}
void kvecFree(KStrVec* vec) { kvecRelease(vec); }
void kvecFree(KPtrVec* vec) { kvecRelease(vec); }
void kvecFree(KIntVec* vec) { kvecRelease(vec); }
