// Folder helpers of the engine: native separators, absolute paths, folder validation and the
// temporary folder. Not the language's search paths.
#pragma once

#include <cstdint>

constexpr int32_t ENG_PATH_LEN = 1024; // every path buffer of the engine

// Turns every backslash into the native separator '/', as pathToNative does.
char* engPathToNative(char* path);
// Makes the path absolute in place (relative to the current folder), folding "." and "..";
// 0, or 1 when the result would not fit or the current folder is unknown.
int32_t engPathMakeAbsolute(char* path);
// Appends '/' to a non-empty path that does not end in one; 1 when it would not fit.
int32_t engPathAddSeparator(char* path);
bool engIsFolder(const char* path);
// Absolute, one trailing separator removed, the current folder when it names no folder,
// then a trailing separator (a field of ENG_PATH_LEN bytes).
void engPathValidateFolder(char* path);
// TEMP, then TMPDIR, then /tmp, validated as a folder; a buffer of ENG_PATH_LEN bytes.
char* engTempDir(char* buffer);
// The user's own folder in it (or in tempDir, a folder with its separator; tempDir itself when
// it is that folder), "orvex-<user id>/", for the files of runs (logs, error files, process
// lists, scratch files): made mode 0700 where it is missing. Null (buffer "") where it cannot be
// made or is not this user's private folder (a link, another owner), which is never used then.
char* engUserTempDir(char* buffer, const char* tempDir = nullptr);
// The default folder of the files of runs: the user's own folder, else (said once on standard
// error) the temporary folder itself.
char* engRunFilesDir(char* buffer);
