// The developer dumps of the second parser's tokens that sysstate prints.
#pragma once

#include <cstddef>
#include <cstdint>

struct Workspace;

// Scans and parses text and prints the dump of mode (SYS_DUMP_ in core/sysstate.h).
void srcPrintTokenDump(Workspace* ws, const char* text, size_t len, int32_t mode);
