// The guarded scalar assignment word: `x = e` where e combines plain operands with + - * /,
// compiled as a short program over doubles in front of the statement's general code. The
// executor runs the program when every operand and the target hold scalars now, else it goes
// on with the general code, which the word leaves in place. Not the general assignment.
//
//   OPC_SCALASSIGN, n (steps), then at the next 8-byte boundary:
//   head    general, after: jump offsets counted from the head's own address (the first word of
//           the general code, the word after it)
//   target  one step: SS_GLOBAL or SS_LOCAL with the target's reference
//   steps   n steps, each 16 bytes
//   general the statement's own words, moved by a multiple of 8 bytes
//
// The program keeps the top value apart (acc) and the ones under it on a small stack. A step
// reads one operand and either pushes acc and takes the operand in its place (SS_PUSH), or
// combines acc with it as the left operand; SS_STACK_* combine the value under acc with acc.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/codewords.h"

// Operands.
enum ScalarOperand : uint32_t {
    SS_GLOBAL = 0, // operand: value offset of a global
    SS_LOCAL,      // operand: index of a local from the frame's argument base
    SS_REAL,       // operand: the bits of a double
    SS_INT,        // arg: a 32-bit integer
    SS_COUNTER,    // arg: the for-loop level
    SS_OPERANDS
};
// What a step does with its operand.
enum ScalarMode : uint32_t { SS_PUSH = 0, SS_ADD, SS_SUB, SS_MUL, SS_DIV, SS_MODES };
// A step's kind: mode and operand, or a combination of the two top values.
constexpr uint32_t scalarStepKind(uint32_t mode, uint32_t operand) { return mode * uint32_t(SS_OPERANDS) + operand; }
constexpr uint32_t SS_STACK_ADD = uint32_t(SS_MODES) * uint32_t(SS_OPERANDS);
constexpr uint32_t SS_STACK_SUB = SS_STACK_ADD + 1;
constexpr uint32_t SS_STACK_MUL = SS_STACK_ADD + 2;
constexpr uint32_t SS_STACK_DIV = SS_STACK_ADD + 3;

struct ScalarStep {
    uint32_t kind;
    uint32_t arg;
    int64_t operand;
};
static_assert(sizeof(ScalarStep) == 16);

struct ScalarStmtHead {
    int64_t general;
    int64_t after;
};
static_assert(sizeof(ScalarStmtHead) == 16);

constexpr uint32_t SCALARSTMT_MAX_STEPS = 15; // operands and operators after the target
constexpr uint32_t SCALARSTMT_DEPTH = 8;      // values the program holds at once (a power of 2)

// The head of the word whose step count is at pc (the word after the opcode).
inline const ScalarStmtHead* scalarStmtHead(const uint32_t* pc) {
    return reinterpret_cast<const ScalarStmtHead*>(codeQwordAt(pc + 1));
}
inline const ScalarStep* scalarStmtSteps(const ScalarStmtHead* h) { return reinterpret_cast<const ScalarStep*>(h + 1); }
inline const uint32_t* scalarStmtGeneral(const ScalarStmtHead* h) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(h) + h->general);
}
inline const uint32_t* scalarStmtAfter(const ScalarStmtHead* h) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(h) + h->after);
}
