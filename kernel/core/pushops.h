// Stack-machine instructions: pushes of variables, constants, markers, arguments, references
// and assignment targets, the push-frame instruction and `move`. Not the operators that consume them.
#pragma once

#include <cstdint>

#include "values/valuecell.h"

struct Workspace;
struct ExecState;
struct CallFrame;
struct FreedBlockSet;

constexpr uint32_t VM_PATH_ELEMENT = 0x8000; // path entry: the element the next index operand selects

// The flags of a reference or target cell formed from its code word.
inline constexpr uint32_t vmRefFlags(uint32_t code) {
    return ((((code & 0x300u) | 0x3000u) << 3)) | (code & 0xffu);
}

// Variable pushes (view copies).
int32_t vmPushLocal(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                    const uint32_t*& pc, int32_t t);
int32_t vmPushLocalString(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                          const uint32_t*& pc, int32_t t);
int32_t vmPushGlobal(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc, int32_t t);
int32_t vmPushGlobalString(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc,
                           int32_t t);
int32_t vmPushFnArg(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                    const uint32_t*& pc, int32_t t);

// Constants.
int32_t vmPushScalarConst(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc, int32_t t);
int32_t vmPushIntConst(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t t, const uint32_t*& pc);
int32_t vmPushStrConst(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc, int32_t t);
int32_t vmPushConstValue(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc, int32_t t);
int32_t vmPushEmptySparse(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc, int32_t t);
int32_t vmPushMarker(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc, int32_t t);
int32_t vmPushConstIndexElement(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                                const uint32_t*& pc, int32_t t);

// Calls and arguments.
int32_t vmPushFrame(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc,
                    int32_t t);
int32_t vmPushVarArgs(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t t);
int32_t vmPushArgument(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc, int32_t t);
int32_t vmPushFreeableArgument(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc,
                               int32_t t);
int32_t intr_move(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, const uint32_t* pc,
                  int32_t t);

// Reference (code + 256) and target (code + 512, + 768) cells of the plain variable forms.
int32_t vmPushRefOrTarget(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc, int32_t t,
                          uint32_t code);

// Structure pushes, references and targets; base is the operand kind (19 to 37).
int32_t vmPushStruct(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                     const uint32_t*& pc, int32_t t, uint32_t code);
// The 0-based element of structure s that index list ix selects, or a negated error number.
int32_t structElementIndex(const ValueCell* s, const ValueCell* ix);

// Operand push for statements that take a variable or constant.
int32_t vmPushOperand(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                      const uint32_t*& pc, int32_t t, int32_t code);

// Enter this module's handlers in the dispatch table.
void stackopsRegister();
void structopsRegister();
