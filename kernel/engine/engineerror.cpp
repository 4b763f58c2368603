// Error numbers of the embedding interface: the last error per thread and the message lookup.
// Not the interpreter's reporting of run-time errors.
#include "engine/engineerror.h"

#include <cstdio>

#include "base/errortable.h"
#include "engine/orvex.h"
#include "state/threadslots.h"


int32_t engSetError(int32_t errnum) { return engSetLastError(errnum); }

const char* engErrorMessage(int32_t errnum) {
    if (errnum < 0 || errnum >= ENG_ERROR_COUNT) return "";
    return errText(errnum);
}

extern "C" char* ORVEX_ErrorText(char* buffer, int32_t errnum) {
    if (!buffer) return nullptr;
    std::snprintf(buffer, ORVEX_ERROR_TEXT_LEN, "%s", engErrorMessage(errnum)); // out of range: empty
    return buffer;
}

extern "C" int32_t ORVEX_SetError(int32_t errnum) { return engSetError(errnum); }

extern "C" int32_t ORVEX_GetError(void) { return engThreadSlots().lastError; }
