// Error numbers of the printing, formatting and text-number code: the interpreter's table (ERR_...)
// and the internal codes (VM_INTERNAL_...).
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "base/errortable.h"
