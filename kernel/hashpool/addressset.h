// Address sets of the hash-table layer: sets of pointers keyed by address, safe to share between threads.
// Not the string, integer or double tables, nor the task pool; only insert, lookup, iterate, clear and free.
#pragma once

#include <cstdint>

struct AddressSet;

// Visits one key; the set's lock is not held while it runs.
using AddressSetVisitor = void (*)(const void* key, void* context);

// A new empty set, or null when out of memory.
AddressSet* tbbAddressHashCreate();
// 1 when key is in the set, else 0 (also for a null set).
int32_t tbbAddressHashExists(AddressSet* set, const void* key);
// 1 when key was added, 0 when it was there already, -1 when out of memory (set unchanged) or the set is null.
int32_t tbbAddressHashInsert(AddressSet* set, const void* key);
// Calls visit for every key present when the call starts; the visitor may change the set.
void tbbAddressHashIterate(AddressSet* set, AddressSetVisitor visit, void* context);
// Removes every key.
void tbbAddressHashClear(AddressSet* set);
// Frees the set; a null set is ignored.
void tbbAddressHashFree(AddressSet* set);
