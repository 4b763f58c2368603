// The compiled program record lives in state/program.h; this name stays for the compiler's sources
// that still include it.
#pragma once

#include "state/program.h"
