// Structure values: the default instance of a definition and the release of member data.
// Not the copies (structcopy.h) nor member assignment.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;
struct FreedBlockSet;
struct StructMember;
struct StructDef;
struct StructMemberDef;
struct ExecState;

// Member records of a structure cell: the member count is the high half of its value word.
uint32_t structMemberCount(const ValueCell* c);
// Member records of a structure value: member count x rows x cols (0 for no elements).
uint64_t structRecordCount(const ValueCell* c);

// Makes the cell a 1 x 1 structure of the definition with default members (scalars 0, empty strings,
// empty matrices, nested default instances); the cell keeps only its owner-depth bits. Nested
// definitions come from the workspace's live table. 0; ERR_NOMEM after an out-of-memory message, the
// cell then an uninitialised structure without data.
int32_t initialize_strucdesc(Workspace* ws, ValueCell* c, const StructDef* def, const StructMemberDef* members);

// The definition a procedure's local structure l (from 1) is declared with: its cell's when that names
// one, else the one the executing procedure records for it; -1 when neither does.
int64_t structLocalDefIndex(const Workspace* ws, const ExecState* exec, const ValueCell* c, int64_t l);
// A declared local structure without a member block gets the default instance of its definition,
// owned by the frame of that call depth: it has its value from the declaration on. 0,
// ERR_NOT_INITIALIZED when no definition is known, ERR_NOMEM.
int32_t structLocalDefault(Workspace* ws, const ExecState* exec, ValueCell* c, int64_t l, int32_t depth);

// Frees every member's data and the member block, nulls the data pointer; flags unchanged. 1 when no block.
int32_t structValueFree(Workspace* ws, ValueCell* c);
// Frees the data of count member records as structValueFree does for one element; the records stay.
// 1 for a null pointer, else 0.
int32_t structMembersFree(Workspace* ws, StructMember* members, uint64_t count);
// The same through the freed-block set, each block freed once; 0 also when the member block was freed already.
int32_t structValueFreeOnce(Workspace* ws, FreedBlockSet** setVar, FreedBlockSet* inUse, ValueCell* c);
