// The body of a console form's call: the executor's context and the stack top it was entered with.
// Not the forms' interface (consoleapi.h).
#pragma once

#include <cstdint>

#include "core/dispatch.h"

struct ConsoleCall {
    VmContext& ctx;
    int32_t top;
};
