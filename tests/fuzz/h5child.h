// The HDF5 reader's code in forked children of a fuzz target: the interpreter starts each file's
// reader as a fork of a small server that the target made of itself before main, instead of an
// exec of the reader program, so that the reader's request handling runs several times as often,
// under the target's sanitizers and in its coverage (the children's counters are added to the
// target's after each input). A child's death is told apart: one whose stacks all end in the HDF5 library is the
// library's (counted and skipped, as the product's reader process contains it), any other
// (a sanitizer's report in our code, a buffer of ours the library overran) is a crash of the
// target.
// Not the reader's code (connectors/h5read), nor the interpreter's side of it.
#pragma once

#include <string>

// Makes the interpreter run its HDF5 readers in forked children of this process (from the first
// call on; later calls do nothing).
void fuzzH5ChildrenInstall();

// After each input: the coverage the input's readers reached, added to this process's; then every
// ended reader's report judged, aborting (a crash of the target) on one that is ours.
void fuzzH5ChildrenCheck();

// Whether a sanitizer or fuzzer report of a reader's death is the library's: the first frame of
// every stack in it that lies in the library or in our code lies in the library; *where the
// library's function where it died. A report of no such frame, or of undefined behaviour (only
// our code is instrumented for it), is ours.
bool fuzzH5CrashIsLibrarys(const std::string& report, std::string* where);

// A reader's report with each frame that its reader left unsymbolized ("#2 0x7f12 (module+0x1a)")
// symbolized by this process, where the module lies here at the same address; in a build
// without the sanitizers, the report as it is.
std::string fuzzH5SymbolizedReport(const std::string& report);
