// Search lists of source and library folders: file lookup along a `;`-separated list, the list
// walk, #includedir's additions and the rebuild of a workspace's working paths.
// Not path normalisation or the wildcard expansion (core/paths.h).
#pragma once

#include <cstddef>
#include <cstdint>

struct Workspace;
struct VmContext;

constexpr int32_t SRCPATH_BUF = 1024;            // every name buffer the helpers fill
constexpr int32_t SRCPATH_CANDIDATE_MAX = 1020;  // characters of a list element in a candidate
constexpr int32_t SRCPATH_DIR_MAX = 1000;        // characters of a list element in pathListNextDir
constexpr int32_t SRCPATH_ADD_MAX = 1023;        // characters of a directory #includedir adds

// The name itself, then each folder of the list: the found file's modification time (its path,
// made absolute, in name), else 0. A null list counts as empty.
int64_t findFileOnPath(const char* list, char* name);
// The same without trying the name itself.
int64_t findFileInPathList(const char* list, char* name);
int64_t findFileOnSourcePath(Workspace* ws, char* name);
// The search on a copy of name, a buffer of size bytes: with tryName the name itself first, then
// each folder of the list. The found path is written back when it fits; 0 when it does not, for an
// empty name and for one of SRCPATH_BUF characters or more.
int64_t findFileSized(const char* list, char* name, size_t size, bool tryName);
// path holds a file part; it becomes the next non-empty element, a separator and that part.
// Returns where the following element starts, or null when the list has ended.
const char* pathListNextCandidate(char* path, const char* list);
// The same over every element, empty ones included; null after the last.
const char* pathListNextDir(char* path, const char* list);
// A new list with dir (absolute against base) in front, or null when dir is empty or an element
// already begins with it.
char* pathListAddFront(const char* list, const char* dir, const char* base);
// 0, or 30 when memory runs out.
int32_t srcPathRebuild(Workspace* ws);
int32_t libPathRebuild(Workspace* ws);
// Appends a separator to a non-empty path that lacks one.
char* pathAddSeparator(char* path);
// The text after the last separator (the whole path without one).
const char* pathFilePart(const char* path);

// resetsourcepaths: forgets the #includedir folders and rebuilds the source path.
int32_t intr_resetsourcepaths(VmContext& ctx, int32_t top);

