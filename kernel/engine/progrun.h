// Runs of a program handle: the host's entry, the run's value stack and freed-block set, the run
// state and the process-wide output-file state carried from one run to the next. Not the executor.
#pragma once

#include <cstdint>
#include <cstdio>

#include "state/execstate.h"

struct ProgramHandle;
struct ValueCell;
struct FreedBlockSet;

constexpr int32_t RUN_STACK_EXTRA = 12;      // value-stack cells beyond the workspace's size
constexpr int32_t OUTFILE_LINE_LEN = EXEC_OUTPUT_LINE_LEN; // a line of the output width and its CR LF
constexpr int32_t OUTFILE_NAME_LEN = 1024;
constexpr int32_t OUTFILE_DEFAULT_WIDTH = 256;

// The output file's state between runs; every run copies it in at its start and back at its end.
struct OutputFileState {
    int32_t handle;
    int32_t on;        // output switched on (the output statement's on/off)
    int32_t column;
    int32_t width;
    char line[OUTFILE_LINE_LEN];
    char name[OUTFILE_NAME_LEN];
};

// A copy of the state, taken under its mutex.
OutputFileState engOutputFileStateGet();
void engOutputFileStateSet(const OutputFileState& state);
// A run's copy of the process-wide output state, taken at its start and given back at its end.
void engOutputStateCopyIn(ExecState& st);
void engOutputStateCopyOut(const ExecState& st);

// A value stack of the workspace's size (cell 0: release floor 0), or null.
ValueCell* engRunStackCreate(ProgramHandle* ph);
// Prints the freed-block-set failure on standard output, as a run that cannot start does.
void engRunSetFailureNotice(int32_t code);

// The run status of one run from the first code word; 30 or the set's code when it did not start.
// profile: the record stream of a profiled run, else null.
int32_t engExecuteProgram(ProgramHandle* ph, FILE* profile = nullptr);
// One run on a value stack the caller owns; top: in the starting top, out the final one.
int32_t engRunProgram(ProgramHandle* ph, ValueCell* stack, FreedBlockSet** freed, int32_t* top,
                      FILE* profile = nullptr);
// A run of the host's entry with its records in profile (566 for a null stream); writeMain: the
// run's own "(main)" records and a fresh clock, clear for a program that a profiled run starts.
int32_t executeProfiled(ProgramHandle* ph, FILE* profile, int32_t writeMain);
// The interface number of a run status: 0, 493, 530, 540, 539; other values unchanged.
int32_t engRunStatusError(int32_t status);
