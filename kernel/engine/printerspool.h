// Sending a workspace's collected printer pages when it is freed: to the configured spool
// command (started without a shell), to an explicitly configured device, or nowhere.
// Not the print engine that collects the pages.
#pragma once

#include <cstdint>

struct Workspace;

// Ends a pending line with a form feed, sends the spool and removes it; 0 or an error number.
int32_t wsPrinterRelease(Workspace* ws);
