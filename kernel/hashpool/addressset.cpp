// A set of addresses over an unordered set.
#include "hashpool/addressset.h"

#include <new>
#include <unordered_set>

struct AddressSet {
    std::unordered_set<void*> items;
};

AddressSet* hpAddressSetCreate() { return new (std::nothrow) AddressSet(); }

int32_t hpAddressSetAdd(AddressSet* set, void* address) {
    try {
        set->items.insert(address);
    } catch (const std::bad_alloc&) {
        return 30;
    }
    return 0;
}

void hpAddressSetWalk(AddressSet* set, void (*visit)(void*, void*), void* context) {
    for (void* a : set->items) visit(a, context);
}

void hpAddressSetClear(AddressSet* set) { set->items.clear(); }

void hpAddressSetFree(AddressSet* set) { delete set; }

int64_t hpAddressSetSize(const AddressSet* set) { return int64_t(set->items.size()); }
