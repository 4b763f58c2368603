// Handlers of the print, format, output and text-number statements and built-ins, with the
// opcodes that the opcode table has no name for. Not the registration (outregister.cpp).
#pragma once

#include <cstdint>

#include "output/outstatements.h"
#include "core/opcodes.h"
#include "output/printengine.h"
#include "output/printformat.h"


#define ORVEX_BUILTIN(name)                                                                                   \
    int32_t name(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,     \
                 int32_t top)
ORVEX_BUILTIN(intr_printfm);
ORVEX_BUILTIN(intr_cons);
ORVEX_BUILTIN(intr_con);
ORVEX_BUILTIN(intr_sprintf);
ORVEX_BUILTIN(intr___formatstr);
ORVEX_BUILTIN(intr_ftostrc);
ORVEX_BUILTIN(intr_ftos);
ORVEX_BUILTIN(intr_ftocv);
ORVEX_BUILTIN(intr_ntos);
ORVEX_BUILTIN(intr_stof);
ORVEX_BUILTIN(intr_strtof);

// One strtof element: real and imaginary part; 1 when the imaginary part is not 0 or a NaN.
int32_t strToComplex(const char* text, double* re, double* im);
#undef ORVEX_BUILTIN
