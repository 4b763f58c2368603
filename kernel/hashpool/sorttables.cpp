// Hash tables of the grouping, set and counting built-ins over std::unordered_map and
// std::unordered_set. No locks: a table belongs to one caller at a time.
#include "hashpool/sorttables.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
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

struct StrHash {
    std::unordered_set<std::string> set;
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

StrHash* tbbGenericStrHashCreateN(int64_t n) {
    StrHash* t = new (std::nothrow) StrHash();
    if (!t || n <= 0) return t;
    try {
        t->set.reserve(size_t(n));
    } catch (...) {
        delete t;
        return nullptr;
    }
    return t;
}

int32_t tbbGenericStrHashInsert(StrHash* t, const char* text) {
    try {
        t->set.emplace(text);
    } catch (...) {
        return HASHPOOL_NOMEM;
    }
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
    const size_t n = t->set.size();
    if (n == 0) return nullptr;
    std::vector<const char*> keys;
    try {
        keys.reserve(n);
    } catch (...) {
        return nullptr;
    }
    uint64_t chars = 0;
    for (const auto& s : t->set) {
        if (keyWalkStopped(stop, keys.size(), stopped)) return nullptr;
        keys.push_back(s.c_str());
        chars += s.size() + 1;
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
