// Where the data page reads interpreter values: the command executor's debugging session over the
// main workspace. Not a lock: callers read only while the executor reports the interpreter idle.
#pragma once

#include "symbols/symboldata.h"

SymbolContext desktopSymbolContext();
// A new record of path as a symbol window shows it: the global without a procedure; with one, the
// debugger's local of the selected call level while that level runs the procedure, else null.
SymbolData* openShownSymbol(const QString& path, const QString& frameProcedure);
// Whether the command executor reports the interpreter idle.
bool interpreterIdle();
