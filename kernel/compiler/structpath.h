// Member references in expressions: s.a, s[2].b, s.inner.x, p->c and p[1]->c, checked against the
// structure definitions and written as index code, an operand record and path words.
// Not the run side of the paths (core/structops.cpp).
#pragma once

#include <cstdint>

struct CompileSession;

// Results.
constexpr int32_t SPATH_OK = 0;
constexpr int32_t SPATH_ERROR = 1;  // reported through compError, counted
constexpr int32_t SPATH_FATAL = 2;  // memory for the step list or the code ran out

// Each translates the path at *cursor (just after the operand's name) and leaves the cursor after
// it; a final [ ] stays in the text as the operand's own index. name is the operand's name for the
// operand record, ref its symbol reference or local number, defIndex the definition of a local
// (globals read it from their symbol). target marks an assignment target. type (when given)
// receives the final member's type and only matrix and string-array members are accepted.
int32_t structPathGlobal(CompileSession* cp, const char** cursor, uint8_t** code, const char* name, int64_t ref,
                         int32_t target, int32_t* type, int32_t fileId, int32_t line);
int32_t structPathLocal(CompileSession* cp, const char** cursor, uint8_t** code, const char* name, int64_t ref,
                        int32_t defIndex, int32_t target, int32_t* type, int32_t fileId, int32_t line);
int32_t structPathGlobalPtr(CompileSession* cp, const char** cursor, uint8_t** code, const char* name, int64_t ref,
                            int32_t target, int32_t* type, int32_t fileId, int32_t line);
int32_t structPathLocalPtr(CompileSession* cp, const char** cursor, uint8_t** code, const char* name, int64_t ref,
                           int32_t defIndex, int32_t target, int32_t* type, int32_t fileId, int32_t line);
