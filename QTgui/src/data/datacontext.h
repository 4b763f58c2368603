// Where the data page reads interpreter values: the command executor's debugging session over the
// main workspace. Not a lock: callers read only while the executor reports the interpreter idle.
#pragma once

#include "symbols/symboldata.h"

SymbolContext desktopSymbolContext();
// Whether the command executor reports the interpreter idle.
bool interpreterIdle();
