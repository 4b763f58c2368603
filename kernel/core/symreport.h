// Reports of the symbol built-ins at the run's current position.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "state/execstate.h"

// vmRaiseError at the run's file, line, #srcfile and #srcline with the run's counter; -1.
inline int32_t symRaiseAtRun(ExecState* exec, int32_t error, const char* detail) {
    return vmRaiseError(exec, nullptr, error, detail, int32_t(exec->fileId), int32_t(exec->line), exec->srcFile,
                        int32_t(exec->srcLine), &exec->errorCounter);
}
