// Paths in the system's form: native separators, absolute paths, the current folder, environment
// values and the wildcard expansion of search-path lists. Not temporary names or file copies (tempfiles.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

constexpr int32_t PATH_ABS_MAX = 1028;      // characters of a normalised path; buffers hold 1029 or more
constexpr int32_t PATH_WALK_LIMIT = 260;    // the wildcard walk's path limit, terminator included
constexpr int32_t PATH_WALK_DIR_MAX = 258;  // longest folder text the walk accepts
constexpr int32_t PATH_RESULT_START = 260;  // first capacity of a walk's result text

// Flags of dirWalkMatch and pathPatternSearch.
constexpr int32_t WALK_RECURSE = 1;
constexpr int32_t WALK_UNTYPED = 2;       // include entries without file-type bits
constexpr int32_t WALK_HIDDEN = 4;        // include names that start with "."
constexpr int32_t WALK_DIRS = 8;          // offer folders as candidates
constexpr int32_t WALK_NO_FILES = 16;     // skip regular files
constexpr int32_t PATH_LIST_EXPAND_FLAGS = WALK_RECURSE | WALK_DIRS | WALK_NO_FILES;

// A backslash is read as a separator: both become '/'. Not in the home folder or the current
// folder a path begins with: the system gave those, and a backslash is a character of their names.
void pathToNative(char* path);
void pathToNative(std::string& path);
// The home folder whose bytes paths beginning with it keep (set with the engine's home).
void pathSetHomeFolder(const char* folder);
// How many leading characters of an absolute path name the home folder or the current folder as
// a whole (0 for none): the part pathToNative leaves as it is.
size_t pathKeptLength(const char* path);
char* pathToNativeStr(char* path);
// 1 when the path names a folder part (holds a separator), else 0. No drives: ':' is ordinary.
int32_t pathHasDirectory(const char* path);

// Makes the path absolute in place, relative to base (null: the current folder), folding "."
// and ".."; 0, or 1 for an invalid path or one whose result exceeds PATH_ABS_MAX characters
// (the path is then unchanged). Never changes the process's current folder.
int32_t pathMakeAbsoluteFrom(char* path, const char* base);
int32_t pathMakeAbsolute(char* path);
// The same against the current folder for a file that is there, whatever characters its name
// holds (a program file named on the command line).
int32_t pathMakeAbsoluteAnyName(char* path);

// The current folder, as the system gives it ("" when unknown).
char* dirGetCurrent(char* buffer, size_t size);
int32_t fileClose(FILE* fp);
// The size in bytes of an open file, -1 when it cannot be read; the file position is not touched.
int64_t fileSizeOfFd(int fd);

// The variable's value without leading blanks, at most n - 1 characters; "" when unset.
char* envCopy(char* dest, size_t n, const char* name);

// Search-path lists: entries separated by ';'. An entry that holds a ';' or begins with '"' (a
// folder below a home whose name holds one) stands between double quotes, each quote of its
// own doubled; every other entry stands as written.
std::string pathListQuote(std::string_view entry);
// The entry that starts at p, its quotes taken off, into entry; where the next entry starts, or
// null when this one was the last. An empty list is one empty entry.
const char* pathListEntry(const char* p, std::string& entry);

// Expands the entries with "*" of a ";"-separated list into the matching folders under root.
// 0, 30 out of memory, or an error of pathPatternSearch.
int32_t pathListExpand(const char* root, char** list);
// Folders or files under root whose whole path matches the expression, joined with ";" (result
// null when none). 0, 1 when the expression does not compile, 30 out of memory, or the walk's code.
int32_t pathPatternSearch(const char* root, const char* pattern, int32_t flags, char** result);

struct PathWalkResult {
    char* text;
    size_t capacity;
    size_t length;
};
// Walks dir (and with WALK_RECURSE its folders agreeing with the prefix), appending every
// candidate that the expression matches whole, followed by ";". expression is an RE2*.
// 0; 2 folder text too long; 3 a listing or a status read failed; 4 out of memory.
int32_t dirWalkMatch(const char* dir, const char* prefix, size_t n, const void* expression, int32_t flags,
                     PathWalkResult* result);

// What a path that is there but is no regular file is, as a reason ("it is a folder"); null for a
// regular file and for a path that is not there.
const char* pathNotFileReason(const char* path);
