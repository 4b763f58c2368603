// Handlers of the date and time built-ins. Not the registration (dtregister.cpp).
#pragma once

#include <cstdint>

// Declares the handlers of the date and time built-ins, which all share one signature. The types
// are only forward-declared, which is enough because the signature passes them by pointer.
struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;

// Spells the shared signature once, so a change of parameters is made here alone. The macro is
// undefined after the last declaration, and a new handler has to be declared before that.
#define ORVEX_DATE_BUILTIN(name)                                                                              \
    int32_t name(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,     \
                 int32_t top)
ORVEX_DATE_BUILTIN(intr_date);
ORVEX_DATE_BUILTIN(intr_time);
ORVEX_DATE_BUILTIN(intr_hsec);
ORVEX_DATE_BUILTIN(intr_timeutc);
ORVEX_DATE_BUILTIN(intr_utctodtv);
ORVEX_DATE_BUILTIN(intr_dtvtoutc);
ORVEX_DATE_BUILTIN(intr_dtvnormal);
ORVEX_DATE_BUILTIN(intr_dttoposix);
ORVEX_DATE_BUILTIN(intr_timedeltadt);
ORVEX_DATE_BUILTIN(intr_timedeltaposix);
ORVEX_DATE_BUILTIN(intr_seqadt);
ORVEX_DATE_BUILTIN(intr_seqaposix);
ORVEX_DATE_BUILTIN(intr_timediffdt);
ORVEX_DATE_BUILTIN(intr_timediffposix);
ORVEX_DATE_BUILTIN(intr_posixtostrc);
ORVEX_DATE_BUILTIN(intr_dttostrc);
ORVEX_DATE_BUILTIN(intr_strctoposix);
ORVEX_DATE_BUILTIN(intr_strctodt);
ORVEX_DATE_BUILTIN(intr_dttostr);
ORVEX_DATE_BUILTIN(intr_strtodt);
ORVEX_DATE_BUILTIN(intr_strtodtd);
#undef ORVEX_DATE_BUILTIN
