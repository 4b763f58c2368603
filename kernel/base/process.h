// Running other programs: the program search on PATH, the argument split of `exec`, starting a
// program with an argument vector. Not the command runner of `dos` and `ed` (core/shellcommand.h)
// nor the built-ins' argument handling (core/processbuiltins.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include <sys/types.h>

constexpr size_t PROC_PATH_MAX = 4096;      // a found program's path
constexpr size_t PROC_PATH_LIST_MAX = 4094; // characters of PATH searched
constexpr size_t PROC_TEXT_MAX = 1023;      // command texts, messages and argument texts
constexpr int32_t EXEC_MAX_ARGS = 509;      // arguments split from an argument text

// Result codes of starting a program.
constexpr int32_t EXEC_NOT_FOUND = -1;      // no such file, or no reason given
constexpr int32_t EXEC_NOT_EXECUTABLE = -2;
constexpr int32_t EXEC_NO_MEMORY = -3;
constexpr int32_t EXEC_TOO_LONG = -4;       // program and arguments exceed PROC_TEXT_MAX
constexpr int32_t EXEC_OTHER = -99;

// The path of a program: a name with a folder part as given, else the first PATH entry (split at
// ':', empty entries skipped) holding it; it must be a regular file with execute permission.
// buffer, or null when none is found.
char* findExecutableOnPath(const char* name, char* buffer, size_t size);

// Results of execSplitArguments.
constexpr int32_t EXEC_SPLIT_OK = 0;
constexpr int32_t EXEC_SPLIT_UNMATCHED = 1; // an opening double quote without its closing one
constexpr int32_t EXEC_SPLIT_SYNTAX = 2;    // a closing quote followed by neither white space nor the end

// Splits text in place into at most maxArgs arguments (argv gets maxArgs + 1 slots, the last null).
// An argument opening with a double quote runs to the next double quote not preceded by a backslash,
// which becomes a blank of the argument; any other runs to the next white space. On a syntax error
// *rest is the text after the closing quote.
int32_t execSplitArguments(char* text, char** argv, int32_t maxArgs, int32_t* argc, const char** rest);

// The exit status of a waited child: its exit code, or 128 plus the signal that ended it.
int32_t procDecodeWaitStatus(int status);

// Starts path with argv (null-terminated, argv[0] the program). wait: the exit status; else the process
// id (the child is reaped in the background). Failures give the EXEC_* codes.
int32_t procStart(const char* path, char* const* argv, bool wait);

// Reaps the child on a detached thread when it ends.
void procReapInBackground(pid_t pid);
// Waits for the child, retrying after signals; the decoded exit status, or -1 when it cannot be read.
int32_t procWaitChild(pid_t pid);
// The EXEC_* code of a posix_spawn error number.
int32_t procSpawnErrorCode(int err);
