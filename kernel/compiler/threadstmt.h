// The thread statements: thread blocks (threadbegin, threadend, threadstat) and the thread loop
// (threadfor ... threadendfor) with its recorded text, reference log and thread-private
// temporaries. Not the counted loop's own translation (blocks.h) nor the run side.
#pragma once

#include <cstdint>

struct CompileSession;

// Translators: the cursor stands after the keyword; results TRANS_OK, TRANS_ERROR, TRANS_STOP.
int32_t transThreadBegin(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);
int32_t transThreadEnd(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);
int32_t transThreadStat(void* context, CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId,
                        int32_t line, int32_t kind);
int32_t transThreadfor(CompileSession* cp, const char* statement, const char** cursor, uint8_t** code,
                       int32_t fileId, int32_t line);
int32_t transThreadendfor(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);

// Called by transEndfor for a thread loop after its ITERATE: THREADEND, the retyping of the
// body's references and the temporaries table. TRANS_OK, or TRANS_ERROR after a reported error.
int32_t threadforCloseBody(CompileSession* cp, uint8_t** code);

// Records a statement while a thread loop is being recorded (nothing otherwise); 0 or 30.
int32_t threadforRecordStatement(CompileSession* cp, const char* text, int32_t fileId, int32_t line);
// Enters an operand the code holds at kindPos / refPos (offsets from the code buffer's base) in
// the reference log; 0, the sticky error, or 30.
int32_t threadforLogReference(CompileSession* cp, const char* name, int64_t ref, int32_t kindWord,
                              int32_t fileId, int32_t line, int64_t kindPos, int64_t refPos);
// A guarded scalar word was put in front of the statement code at start, which moved by shift
// bytes: the logged positions behind start move along, and each step at stepAt[j] that reads or
// writes the operand the general code holds at refAt[j] (-1: none) follows that operand when it
// becomes a thread-private temporary. 0 or 30.
int32_t threadforNoteFusion(CompileSession* cp, int64_t start, int64_t shift, const int64_t* stepAt,
                            const int64_t* refAt, uint32_t count);
// 0 or an error number; see the translator.
int32_t threadforTypeReferences(CompileSession* cp);
// Frees the recorded statements, the log and the table; clears recording and the sticky error.
void threadforReset(CompileSession* cp);
