// Indexed assignment: the dispatcher that finds the place of x[i, j] = v and the element writers
// by place type. Not plain assignment (assign.h) nor the index-list layout (indexlist.h).
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;

// Stores value into the elements of the target's place that the index list selects; returns
// top - 3 - (run-time index operands), or a negative handler result after the error exit.
int32_t vmAssignIndexed(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, ValueCell* value,
                        ValueCell* indexList, ValueCell* target, int32_t top);

// The element that y[i] = s or y[i, j] = s writes when it needs nothing but the write: a one-element
// list in its cell, a real scalar value, a plain real matrix variable whose block the store may write,
// indexes in range. Null where vmAssignIndexed must take the store.
double* vmElementStorePlace(Workspace* ws, const ExecState* exec, ValueCell* stack, const ValueCell* value,
                            const ValueCell* list, const ValueCell* target, int32_t top);

// Element writers: 0, or the result of the error exit.
int32_t vmAssignIdxMatrix(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value, ValueCell* stack,
                          FreedBlockSet** freed, int32_t top);
// staticPlace: a block it creates is marked static (globals, members), else frame-owned by depth.
int32_t vmAssignIdxScalar(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value, ValueCell* stack,
                          FreedBlockSet** freed, int32_t top, bool staticPlace, int32_t depth);
int32_t vmAssignIdxArray(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value, ValueCell* stack,
                         FreedBlockSet** freed, int32_t top);
int32_t vmAssignIdxArrayMatrix(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value,
                               ValueCell* stack, FreedBlockSet** freed, int32_t top);
int32_t vmAssignIdxArrayScalar(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value,
                               ValueCell* stack, FreedBlockSet** freed, int32_t top);
int32_t vmAssignIdxString(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value, ValueCell* stack,
                          FreedBlockSet** freed, int32_t top);
int32_t vmAssignIdxStringArray(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value,
                               ValueCell* stack, FreedBlockSet** freed, int32_t top);
int32_t vmAssignIdxSparseDense(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value,
                               ValueCell* stack, FreedBlockSet** freed, int32_t top);
int32_t vmAssignIdxSparse(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value, ValueCell* stack,
                          FreedBlockSet** freed, int32_t top);
int32_t vmAssignIdxStruct(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value, ValueCell* stack,
                          FreedBlockSet** freed, int32_t top);
// Makes a real sparse place complex; 0 or an error number.
int32_t vmSparsePlaceToComplex(ValueCell* place);
