// Opening a log file for appending or rewriting without following a symbolic link, and without
// taking over another user's file in a shared (sticky) folder such as the temporary folder.
// Not the log's line format: that belongs to its writer.
#pragma once

#include <cstdio>

// The open log file, or null (errno set) when the name is a link, not a regular file, or a
// file of another user in a sticky folder. truncate empties an existing file; else lines append.
FILE* logFileOpen(const char* name, bool truncate);
