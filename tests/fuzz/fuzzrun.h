// Runs of fuzzed code in a compile session: which listings may run (words that compute in
// memory), and one run on a fresh state and stack with its output discarded.
// Not the compile or the loads that produce the code.
#pragma once

#include <string>
#include <vector>

struct CompSession;

// True when every record of the listing is a word whose handler stays in memory: operands,
// constants, operators, assignments, line records, markers and print, and in the libFuzzer build
// (whose executor stops every run after a bounded number of instructions) jumps and loops;
// extra names more words allowed (a procedure's return).
bool fuzzRunnable(const std::vector<std::string>& listing, const std::vector<std::string>& extra = {});

// Runs the session's program through the executor; what it prints goes nowhere.
void fuzzRun(CompSession& s);

// A session that holds the program compiled: compiled at its first use and kept, so that a target
// whose program text is the same for many inputs (its file's path is the same throughout) compiles
// it once; null when it does not compile. Only for programs that leave nothing but their own
// variables to the next input.
CompSession* fuzzCompiledOnce(const std::string& program);
