// What the random built-ins share: the seed-or-state argument, the global stream under rngMutex,
// saving a private stream into a state vector, status-to-error mapping and result placement.
// Not the distributions (rngdist.h) nor the generators (rngstream.h).
#pragma once

#include <cstdint>
#include <mutex>

#include "values/valuecell.h"

struct RngStream;

// Error number of a stream status (0 for success).
int32_t rngStatusToError(int32_t status);

// A seed from a number: truncated toward zero to 64 bits, the low 32 bits kept (NaN gives 0).
uint32_t rngSeedFromDouble(double x);
// The same, with a negative value meaning the clock.
uint32_t rngSeedOrClock(double x);

// The stream one call draws from: the global stream with rngMutex held, or a private stream.
struct RngDrawStream {
    RngStream* stream = nullptr;
    bool isPrivate = false;
    std::unique_lock<std::mutex> lock;
    RngDrawStream() = default;
    RngDrawStream(const RngDrawStream&) = delete;
    RngDrawStream& operator=(const RngDrawStream&) = delete;
    ~RngDrawStream();
};

// Opens the call's stream: no state argument (null) takes the global stream under rngMutex; a seed
// (scalar or 1x1) makes a private SFMT19937 stream; a column of more rows loads a state image.
// 0 or an error number.
int32_t rngOpenStateArgument(const ValueCell* state, RngDrawStream& ds);
// Releases rngMutex when the call drew from the global stream.
void rngReleaseGlobal(RngDrawStream& ds);
// Saves the private stream into a new column of doubles (malloc'd) and deletes the stream.
// 0 or an error number.
int32_t rngSaveStreamState(RngDrawStream& ds, double** vec, uint64_t* rows);
// A new image vector of stream s (not deleted); 0 or an error number.
int32_t rngImageVector(const RngStream* s, double** vec, uint64_t* rows);

// Ends a draw built-in: releases rngMutex, saves a private stream, releases the n arguments above
// the marker and leaves the rows x cols draws (an empty matrix when either is 0) and the state.
// On failure the draws are freed and the call leaves through the error exit.
int32_t rngFinishDraw(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t mark, int32_t n,
                      RngDrawStream& ds, double* draws, uint64_t rows, uint64_t cols);
// A failed draw: releases rngMutex, frees the draws, leaves through the error exit with the
// status's error.
int32_t rngDrawFailed(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, RngDrawStream& ds,
                      double* draws, int32_t status);

// Releases the n argument cells above the marker at `mark`, then leaves the draws (rows x cols,
// owned) in the marker's cell and, when state is not null, the state column after it. Returns the
// index of the last result.
int32_t rngLeaveResults(Workspace* ws, ValueCell* stack, int32_t mark, int32_t n, double* draws, int64_t rows,
                        int64_t cols, double* state, uint64_t stateRows);
