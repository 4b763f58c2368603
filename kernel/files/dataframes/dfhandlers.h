// Handlers of the dataframe built-ins and of the column-name operator of indexing.
#pragma once

#include <cstdint>

// Declares entry points that share one signature, which takes these types by pointer only, so
// forward declarations are enough.
struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;

// A definition with different parameters would be a separate overload, and calls through this
// declaration would fail to link.
#define DF_HANDLER(name)                                                                                     \
    int32_t name(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,    \
                 int32_t top)

DF_HANDLER(op_dfcolumnname);
DF_HANDLER(intr_asmatrix);
DF_HANDLER(intr_hasmetadata);
DF_HANDLER(intr_getcolnames);
DF_HANDLER(intr___getcoltypes);
DF_HANDLER(intr_getcollabels);
DF_HANDLER(intr_getcollabelvalues);
DF_HANDLER(intr_getcoldateformats);
DF_HANDLER(intr_asdf);
DF_HANDLER(intr_setcolnames);
DF_HANDLER(intr_dfname);
DF_HANDLER(intr_setcoltypes);
DF_HANDLER(intr_dftype);
DF_HANDLER(intr_setcollabels);
DF_HANDLER(intr_setcoldateformats);
DF_HANDLER(intr_asdate);
DF_HANDLER(intr_setcolmetadata);
DF_HANDLER(intr_copymetadata);
DF_HANDLER(intr_normalizecollabels);
DF_HANDLER(intr_isunique);
DF_HANDLER(intr_isrowunique);
// Keys 5, 7, 5 give 1, 0, 1: repeated rows, the first included, hold the one-based number of their
// first row.
DF_HANDLER(intr_isrowduplicate);
// A left row matching three right rows yields three result rows.
DF_HANDLER(intr_outerjoin);
// Where label sets differ, the second operand's codes are translated to the first's.
DF_HANDLER(intr_dfappend);

#undef DF_HANDLER
