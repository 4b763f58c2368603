// Temporary and unique file names, each created exclusively (mode 0600) and handed to the caller.
// Not the temporary folder's choice (engTempDir) nor the files' later use.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t TEMP_NAME_MAX = 1024;        // buffers that receive a temporary or unique name
constexpr int32_t UNIQUE_CREATE_ATTEMPTS = 100000; // names tried before an existing-file failure

// dir, prefix, the process id ("%04x"), the thread's identity and the time in seconds (both
// "%08x", low 32 bits), the milliseconds ("%05x"), suffix; cut to size. dir ends with '/'.
void uniqueName(char* dest, size_t size, const char* dir, const char* prefix, const char* suffix);

// Creates a file of the unique-name form that did not exist (O_EXCL, mode 0600) and keeps it.
// fdOut null: the file is closed; else the open descriptor goes to the caller. 0, or the system
// error number with dest "" and nothing created.
int32_t createUniqueFile(char* dest, size_t size, const char* dir, const char* prefix, const char* suffix,
                         int* fdOut);

// The mode bits that a file written under a temporary name and renamed over target should get:
// an existing target keeps its own; a new one gets perm less the process's umask.
uint32_t replacementFileMode(const char* target, uint32_t perm);

// A new file dir/prefixXXXXXX (mkstemp), kept; dir null, empty or not a folder: the user's own
// folder in the temporary folder (engRunFilesDir). fdOut as for createUniqueFile. 0, or 1 when
// none can be created (dest "").
int32_t tempFileName(char* dest, size_t size, const char* dir, const char* prefix, int* fdOut);

// Removes what killed processes of this user left in dir (null or empty: the temporary folder): the
// regular files (never links) named prefix, a pid and '.', whose pid no process has any longer;
// with restOk, those whose rest of the name after the pid it accepts instead ("" or ".xyz"); with
// minAgeSeconds, only those not changed for that long.
void removeEndedProcessFiles(const char* dir, const char* prefix, bool (*restOk)(const char* rest) = nullptr,
                             int64_t minAgeSeconds = 0);

// Whether the folder was swept within intervalSeconds, by the time of its stamp file dir/stamp; when
// not, the stamp is renewed (created, mode 0600) and false is returned, so that at most one sweep
// an interval reads the folder. A stamp in the future does not count.
bool sweptWithin(const char* dir, const char* stamp, int64_t intervalSeconds);
