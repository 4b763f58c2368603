// The expression translator: one expression into postfix code words, with operator precedences,
// chained operators, calls, indexes and the implied product after a transpose.
// Not the statement dispatch (stmttrans.h).
#pragma once

#include <cstdint>

struct CompileSession;

// Modes.
constexpr int32_t EXPR_PLAIN = 0;
constexpr int32_t EXPR_ASSIGNMENT = 1;
constexpr int32_t EXPR_ARGUMENTS = 2;
constexpr int32_t EXPR_PRINT_ITEM = 4;
constexpr int32_t EXPR_MULTI_ASSIGN = 5;
constexpr int32_t EXPR_STRUCT_INDEX = 8;

// 1 when the compile's error count is still 0 after the expression, 0 after a reported error,
// -1 when the code buffer cannot grow.
int32_t exprTranslate(CompileSession* cp, const char** cursor, uint8_t** code, int32_t mode,
                      int32_t inProc, int32_t fileId, int32_t line);
// Pushes an entry; 1 after error 4 when the stack is full.
int32_t exprPushOperator(CompileSession* cp, const char* text, int32_t opcode, int32_t precedence,
                         int32_t extra, int32_t fileId, int32_t line);
// Pops and writes the entries of at least minPrec down to the current call's floor.
int32_t exprPopOperators(CompileSession* cp, int32_t minPrec, uint8_t** code, int32_t fileId,
                         int32_t line);
// The chain step: defers a member of an enabled chain rule, else writes deferred members and op.
int32_t exprEmitChained(CompileSession* cp, uint8_t** code, int32_t opcode, int32_t precedence);
// Empties the per-statement state (stacks, chain depth and lists, assignment state).
void exprResetStatement(CompileSession* cp);
// Frees the chain lists at the end of a compile.
void exprFreeState(CompileSession* cp);
