// Hash tables of the grouping, set and counting built-ins: over std::unordered_map, and the set of
// texts over a few flat blocks. No locks: a table belongs to one caller at a time.
#include "hashpool/sorttables.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "hashpool/hashtables.h"
#include "hashpool/sort.h"

namespace {

constexpr int32_t HASHPOOL_NOMEM = 30;

// The bits that tell doubles apart: -0 is +0.
uint64_t keyBits(double x) { return x == 0.0 ? 0 : std::bit_cast<uint64_t>(x); }

uint64_t pairKey(int32_t a, int32_t b) { return (uint64_t(uint32_t(a)) << 32) | uint32_t(b); }

} // namespace

struct DoubleIntHash {
    std::unordered_map<uint64_t, int32_t> map;
};

struct DoubleCountedDoubleHash {
    std::unordered_map<uint64_t, int64_t> map;
};

struct IntToIntIntMapHash {
    std::unordered_map<uint64_t, int32_t> map;
};

struct StrDoubleHash {
    std::unordered_map<std::string, double> map;
};

// The distinct texts one after another, terminated, in one block, and an open-addressing table
// of their numbers (+1; 0 is a free slot) probed linearly: a few blocks, whatever the count.
struct StrHash {
    std::vector<char> chars;
    std::vector<uint64_t> offsets; // where each text starts in chars
    std::vector<uint64_t> hashes;  // each text's hash
    std::vector<uint64_t> slots;   // a power of two of them, at most 3/4 used
};

DoubleIntHash* tbbGenericDoubleIntHashCreate() { return new (std::nothrow) DoubleIntHash(); }

int32_t tbbGenericDoubleIntHashInsert(DoubleIntHash* t, double key, int32_t value) {
    try {
        t->map[keyBits(key)] = value;
    } catch (...) {
        return HASHPOOL_NOMEM;
    }
    return 0;
}

int32_t tbbGenericDoubleIntHashValue(const DoubleIntHash* t, double key) {
    auto it = t->map.find(keyBits(key));
    return it == t->map.end() ? HASHPOOL_ABSENT : it->second;
}

double* tbbGenericDoubleIntHashKeys(const DoubleIntHash* t, int64_t* count) {
    *count = int64_t(t->map.size());
    if (t->map.empty()) return nullptr;
    auto* keys = static_cast<double*>(std::malloc(t->map.size() * sizeof(double)));
    if (!keys) return nullptr;
    int64_t k = 0;
    for (const auto& [bits, value] : t->map) keys[k++] = std::bit_cast<double>(bits);
    return keys;
}

void tbbGenericDoubleIntHashFree(DoubleIntHash* t) { delete t; }

DoubleCountedDoubleHash* tbbGenericDoubleCountedDoubleHashCreate() {
    return new (std::nothrow) DoubleCountedDoubleHash();
}

void tbbGenericDoubleCountedDoubleHashClear(DoubleCountedDoubleHash* t) { t->map.clear(); }

int32_t tbbGenericDoubleCountedDoubleHashInsert(DoubleCountedDoubleHash* t, double x, double /*weight*/) {
    try {
        ++t->map[keyBits(x)];
    } catch (...) {
        return HASHPOOL_NOMEM;
    }
    return 0;
}

void tbbGenericDoubleCountedDoubleHashMode(const DoubleCountedDoubleHash* t, double* mode, int32_t* found) {
    *found = 0;
    int64_t best = 0;
    for (const auto& [bits, count] : t->map) {
        double x = std::bit_cast<double>(bits);
        // Ties go to the value first in sort order, so that the mode does not depend on hashing.
        if (!*found || count > best || (count == best && sortKeyCompare(x, *mode) < 0)) {
            *mode = x;
            best = count;
            *found = 1;
        }
    }
}

void tbbGenericDoubleCountedDoubleHashFree(DoubleCountedDoubleHash* t) { delete t; }

DoubleCountedDoubleHash* tbbDoubleCountedDoubleHashCreate() { return tbbGenericDoubleCountedDoubleHashCreate(); }
int32_t tbbDoubleCountedDoubleHashInsert(DoubleCountedDoubleHash* t, double x, double weight) {
    return tbbGenericDoubleCountedDoubleHashInsert(t, x, weight);
}
void tbbDoubleCountedDoubleHashMode(const DoubleCountedDoubleHash* t, double* mode, int32_t* found) {
    tbbGenericDoubleCountedDoubleHashMode(t, mode, found);
}
void tbbDoubleCountedDoubleHashFree(DoubleCountedDoubleHash* t) { delete t; }

IntToIntIntMapHash* tbbGenericIntToIntIntMapHashCreate() { return new (std::nothrow) IntToIntIntMapHash(); }

int32_t tbbGenericIntToIntIntMapHashIncrement(IntToIntIntMapHash* t, int32_t a, int32_t b) {
    try {
        ++t->map[pairKey(a, b)];
    } catch (...) {
        return HASHPOOL_NOMEM;
    }
    return 0;
}

int32_t tbbGenericIntToIntIntMapHashValueExists(const IntToIntIntMapHash* t, int32_t a, int32_t b) {
    return t->map.count(pairKey(a, b)) ? 1 : 0;
}

int32_t tbbGenericIntToIntIntMapHashValueDefault(const IntToIntIntMapHash* t, int32_t a, int32_t b, int32_t d) {
    auto it = t->map.find(pairKey(a, b));
    return it == t->map.end() ? d : it->second;
}

int32_t tbbGenericIntToIntIntMapHashValue(const IntToIntIntMapHash* t, int32_t a, int32_t b) {
    return tbbGenericIntToIntIntMapHashValueDefault(t, a, b, 0);
}

int32_t tbbGenericIntToIntIntMapHashInsert(IntToIntIntMapHash* t, int32_t a, int32_t b, int32_t v) {
    try {
        t->map[pairKey(a, b)] = v;
    } catch (...) {
        return HASHPOOL_NOMEM;
    }
    return 0;
}

void tbbGenericIntToIntIntMapHashFree(IntToIntIntMapHash* t) { delete t; }

StrDoubleHash* tbbGenericStrDoubleHashCreate() { return new (std::nothrow) StrDoubleHash(); }

int32_t tbbGenericStrDoubleHashInsert(StrDoubleHash* t, const char* text, double x) {
    try {
        t->map[text] = x;
    } catch (...) {
        return HASHPOOL_NOMEM;
    }
    return 0;
}

double tbbGenericStrDoubleHashValueDefault(const StrDoubleHash* t, const char* text, double d) {
    auto it = t->map.find(text);
    return it == t->map.end() ? d : it->second;
}

void tbbGenericStrDoubleHashFree(StrDoubleHash* t) { delete t; }

namespace {

constexpr uint64_t STRHASH_FIRST_SLOTS = 1024;
constexpr int64_t STRHASH_RESERVED_TEXTS = int64_t(1) << 16; // most texts a new table is sized for

// The slots doubled (or made) to hold `count` texts at 3/4 use, the texts placed again by their
// hashes; throws std::bad_alloc with the table unchanged.
void strHashFit(StrHash* t, uint64_t count) {
    uint64_t size = t->slots.empty() ? STRHASH_FIRST_SLOTS : t->slots.size();
    while (4 * count > 3 * size) size *= 2;
    if (size == t->slots.size()) return;
    std::vector<uint64_t> slots(size, 0);
    const uint64_t mask = size - 1;
    for (uint64_t e = 0; e < t->hashes.size(); ++e) {
        uint64_t i = t->hashes[e] & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        slots[i] = e + 1;
    }
    t->slots.swap(slots);
}

} // namespace

StrHash* tbbGenericStrHashCreateN(int64_t n) {
    StrHash* t = new (std::nothrow) StrHash();
    if (!t) return t;
    try {
        strHashFit(t, uint64_t(std::clamp<int64_t>(n, 0, STRHASH_RESERVED_TEXTS)));
    } catch (...) {
        delete t;
        return nullptr;
    }
    return t;
}

int32_t tbbGenericStrHashInsert(StrHash* t, const char* text) {
    const size_t length = std::strlen(text);
    const uint64_t h = hashpoolHash64(text, length, 0);
    const uint64_t mask = t->slots.size() - 1;
    uint64_t i = h & mask;
    for (; t->slots[i] != 0; i = (i + 1) & mask) {
        const uint64_t e = t->slots[i] - 1;
        if (t->hashes[e] == h && std::strcmp(t->chars.data() + t->offsets[e], text) == 0) return 0;
    }
    const size_t had = t->chars.size();
    try {
        const uint64_t count = t->offsets.size() + 1;
        if (4 * count > 3 * t->slots.size()) {
            strHashFit(t, count);
            const uint64_t m = t->slots.size() - 1;
            for (i = h & m; t->slots[i] != 0; i = (i + 1) & m) {}
        }
        t->chars.insert(t->chars.end(), text, text + length + 1);
        t->offsets.push_back(had);
        t->hashes.push_back(h);
    } catch (...) {
        t->chars.resize(had);
        t->offsets.resize(t->hashes.size());
        return HASHPOOL_NOMEM;
    }
    t->slots[i] = t->offsets.size();
    return 0;
}

void tbbGenericStrHashFree(StrHash* t) { delete t; }

namespace {

// The stop test asked at every SORT_STOP_COMPARES-th step of a walk over the keys; sets *stopped.
bool keyWalkStopped(SortStopTest stop, size_t step, bool* stopped) {
    if (!stop || step % SORT_STOP_COMPARES != 0 || !stop()) return false;
    if (stopped) *stopped = true;
    return true;
}

} // namespace

StrHashKeyList* tbbGenericStrHashKeys(const StrHash* t, SortStopTest stop, bool* stopped) {
    if (stopped) *stopped = false;
    const size_t n = t->offsets.size();
    if (n == 0) return nullptr;
    std::vector<const char*> keys;
    try {
        keys.reserve(n);
    } catch (...) {
        return nullptr;
    }
    const uint64_t chars = t->chars.size();
    for (uint64_t offset : t->offsets) {
        if (keyWalkStopped(stop, keys.size(), stopped)) return nullptr;
        keys.push_back(t->chars.data() + offset);
    }
    if (tbb_sort_sa_list(keys.data(), int64_t(n), stop) == SORT_STOPPED) {
        if (stopped) *stopped = true;
        return nullptr;
    }
    const uint64_t words = (16 * uint64_t(n) + chars + 7) / 8;
    auto* block = static_cast<uint64_t*>(std::calloc(size_t(words), 8));
    auto* list = static_cast<StrHashKeyList*>(std::malloc(sizeof(StrHashKeyList)));
    if (!block || !list) {
        std::free(block);
        std::free(list);
        return nullptr;
    }
    char* text = reinterpret_cast<char*>(block + 2 * n);
    uint64_t offset = 0;
    for (size_t i = 0; i < n; ++i) {
        if (keyWalkStopped(stop, i, stopped)) {
            std::free(block);
            std::free(list);
            return nullptr;
        }
        const uint64_t len = std::strlen(keys[i]) + 1;
        block[2 * i] = offset;
        block[2 * i + 1] = len;
        std::memcpy(text + offset, keys[i], len);
        offset += len;
    }
    *list = StrHashKeyList{block, int64_t(n), 1, words};
    return list;
}
