// The owners' lists of the hook tables, as the top's start-up hands them down.
// Not the order of the owners: the top's list is that order.
#include "base/ownerlists.h"

namespace {

struct OwnerList {
    const OwnerRegistration* list = nullptr;
    size_t count = 0;
};

OwnerList gOwners[size_t(HookTable::Count)];

} // namespace

void hookSetOwners(HookTable table, const OwnerRegistration* list, size_t count) {
    if (table >= HookTable::Count) return;
    gOwners[size_t(table)] = {list, count};
}

void hookRunOwners(HookTable table) {
    if (table >= HookTable::Count) return;
    const OwnerList& o = gOwners[size_t(table)];
    for (size_t i = 0; i < o.count; ++i) o.list[i]();
}
