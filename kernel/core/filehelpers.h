// Whole-file copy and the session header of the workspace's log file.
// Not path normalisation (paths.h) nor temporary names (tempfiles.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/errortable.h"

struct Workspace;

constexpr size_t FILE_COPY_CHUNK = size_t(1) << 20; // bytes moved per read and write

// Copies source to destination through a temporary file beside the destination, renamed over it
// once every byte has been written: 0, or -1 with the destination untouched. Sizes are 64-bit.
int32_t fileCopy(const char* destination, const char* source);

// Appends "\nSession: <ctime>\n\n" to the workspace's log file; nothing when none is set.
void logSessionHeader(Workspace* ws);
