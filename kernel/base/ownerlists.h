// The registration functions of the hook tables' owners above the bottom, handed down by the top.
// Not the tables themselves (dispatch, value kinds, output sinks, workspace services) nor who is in a list.
#pragma once

#include <cstddef>

// The hook tables whose owners stand above them.
enum class HookTable { Dispatch, ValueKinds, OutputSinks, WsServices, Count };

using OwnerRegistration = void (*)();

// Sets the owners' registration functions of one table, in the order they run; the list outlives the
// process (the top's start-up hands constant arrays before main).
void hookSetOwners(HookTable table, const OwnerRegistration* list, size_t count);
// Runs the owners of the table in order; the table calls this once, at its first use.
void hookRunOwners(HookTable table);
