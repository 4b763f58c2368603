// Integer and text hash tables of the hash-table layer over std::unordered_map, the seeded 64-bit
// FNV-1a hash and the sorts. No locks: a table belongs to one caller at a time.
#include "hashpool/hashtables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int32_t HASHPOOL_NOMEM = 30;
constexpr uint64_t FNV64_OFFSET = 0xcbf29ce484222325ull;
constexpr uint64_t FNV64_PRIME = 0x100000001b3ull;

} // namespace

struct IntStrHash {
    std::unordered_map<int32_t, std::string> map;
};

struct StrIntHash {
    std::unordered_map<std::string, int32_t> map;
};

uint64_t hashpoolHash64(const void* bytes, size_t length, uint64_t seed) {
    uint64_t h = FNV64_OFFSET ^ (seed * FNV64_PRIME);
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length; ++i) {
        h ^= p[i];
        h *= FNV64_PRIME;
    }
    // Final avalanche so that short keys spread over the table's buckets.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

IntStrHash* tbbIntStrHashCreate() { return new (std::nothrow) IntStrHash(); }

IntStrHash* tbbIntStrHashCreateN(int64_t n) {
    IntStrHash* m = tbbIntStrHashCreate();
    if (!m || n <= 0) return m;
    try {
        m->map.reserve(size_t(n));
    } catch (...) {
        delete m;
        return nullptr;
    }
    return m;
}

int32_t tbbIntStrHashInsert(IntStrHash* map, int32_t code, const char* text) {
    if (!map || !text) return HASHPOOL_NOMEM;
    try {
        map->map[code] = text;
    } catch (...) {
        return HASHPOOL_NOMEM;
    }
    return 0;
}

const char* tbbIntStrHashValue(const IntStrHash* map, int32_t code) {
    if (!map) return nullptr;
    auto it = map->map.find(code);
    return it == map->map.end() ? nullptr : it->second.c_str();
}

int32_t tbbIntStrHashExists(const IntStrHash* map, int32_t code) { return map && map->map.count(code) ? 1 : 0; }

int64_t tbbIntStrHashSize(const IntStrHash* map) { return map ? int64_t(map->map.size()) : 0; }

IntStrHash* tbbIntStrHashClone(const IntStrHash* map) {
    if (!map) return nullptr;
    try {
        return new IntStrHash(*map);
    } catch (...) {
        return nullptr;
    }
}

int32_t tbbIntStrHashKeyFromValue(const IntStrHash* map, const char* text) {
    if (!map || !text) return HASHPOOL_ABSENT;
    bool found = false;
    int32_t best = 0;
    for (const auto& [code, t] : map->map)
        if (t == text && (!found || code < best)) best = code, found = true;
    return found ? best : HASHPOOL_ABSENT;
}

int32_t tbbIntStrHashPairs(const IntStrHash* map, int32_t** codes, const char*** texts, int64_t* n) {
    *codes = nullptr, *texts = nullptr, *n = 0;
    if (!map) return 0;
    const size_t k = map->map.size();
    auto* c = static_cast<int32_t*>(malloc(sizeof(int32_t) * (k ? k : 1)));
    auto* t = static_cast<const char**>(malloc(sizeof(char*) * (k ? k : 1)));
    if (!c || !t) {
        free(c), free(t);
        return HASHPOOL_NOMEM;
    }
    size_t q = 0;
    for (const auto& kv : map->map) c[q++] = kv.first;
    std::sort(c, c + k);
    for (size_t i = 0; i < k; ++i) t[i] = map->map.find(c[i])->second.c_str();
    *codes = c, *texts = t, *n = int64_t(k);
    return 0;
}

int32_t tbbIntStrHashEqual(const IntStrHash* a, const IntStrHash* b) {
    if (a == b) return 1;
    if (!a || !b) return 0;
    return a->map == b->map ? 1 : 0;
}

IntStrHash* tbbIntStrHashCopyApply(const IntStrHash* map, IntStrTransform fn, void* context) {
    if (!map || !fn) return nullptr;
    IntStrHash* out = tbbIntStrHashCreateN(int64_t(map->map.size()));
    if (!out) return nullptr;
    for (const auto& [code, text] : map->map) {
        char* t = fn(text.c_str(), context);
        const int32_t e = t ? tbbIntStrHashInsert(out, code, t) : HASHPOOL_NOMEM;
        free(t);
        if (e) {
            delete out;
            return nullptr;
        }
    }
    return out;
}

void tbbIntStrHashFree(IntStrHash* map) { delete map; }

StrIntHash* tbbGenericStrIntHashCreate() { return new (std::nothrow) StrIntHash(); }

int32_t tbbGenericStrIntHashInsert(StrIntHash* map, const char* text, int32_t value) {
    if (!map || !text) return HASHPOOL_NOMEM;
    try {
        map->map.emplace(text, value);
    } catch (...) {
        return HASHPOOL_NOMEM;
    }
    return 0;
}

int32_t tbbGenericStrIntHashValue(const StrIntHash* map, const char* text) {
    if (!map || !text) return HASHPOOL_ABSENT;
    auto it = map->map.find(text);
    return it == map->map.end() ? HASHPOOL_ABSENT : it->second;
}

int32_t tbbGenericStrIntHashExists(const StrIntHash* map, const char* text) {
    return map && text && map->map.count(text) ? 1 : 0;
}

int64_t tbbGenericStrIntHashSize(const StrIntHash* map) { return map ? int64_t(map->map.size()) : 0; }

StrIntHash* tbbIntStrHashReverseMapShallow(const IntStrHash* map) {
    StrIntHash* r = tbbGenericStrIntHashCreate();
    if (!r || !map) return r;
    try {
        r->map.reserve(map->map.size());
        for (const auto& [code, text] : map->map) {
            auto [it, added] = r->map.emplace(text, code);
            if (!added && code < it->second) it->second = code;
        }
    } catch (...) {
        delete r;
        return nullptr;
    }
    return r;
}

void tbbGenericStrIntHashFree(StrIntHash* map) { delete map; }
