// A set of addresses: created, added to, walked, emptied and freed.
// Not a general hash table.
#pragma once

#include <cstdint>

struct AddressSet;

AddressSet* hpAddressSetCreate();
// 0, or 30 when memory runs out.
int32_t hpAddressSetAdd(AddressSet* set, void* address);
void hpAddressSetWalk(AddressSet* set, void (*visit)(void* address, void* context), void* context);
void hpAddressSetClear(AddressSet* set);
void hpAddressSetFree(AddressSet* set);
int64_t hpAddressSetSize(const AddressSet* set);
