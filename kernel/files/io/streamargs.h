// Arguments of the stream-file built-ins: the stream handle, number arguments and the keeping of
// the runtime's error number for fstrerror. Internal to the stream built-ins.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;
struct DfCall;

// A mode of fopen: "a", "r" or "w", then at most one '+' and one 'b' in either order.
bool streamModeValid(const char* mode);

// Order of the handle tests: every test, or those of the line readers (no complex test; an empty
// value is not 1x1).
enum class StreamHandleTests { All, LineReaders };

// The runtime stream that a handle argument names: 0, or 105, 165, 436, 44, 300, 80, 122, 123, 85.
int32_t streamHandleArg(Workspace* ws, const ValueCell* c, StreamHandleTests tests, FILE** fp);

// Begins a call of `args` arguments whose first is a stream handle: true, or false with the
// error exit's value in *exit.
bool streamBeginCall(DfCall* call, Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                     CallFrame* frame, int32_t top, int32_t opcode, int32_t args, StreamHandleTests tests,
                     FILE** fp, int32_t* exit);
// Leaves the number in the handle's cell, releasing the arguments.
int32_t streamFinishNumber(const DfCall& call, double x);

// A scalar or a matrix's first element: 0, or 165, 436, and 44 for a complex matrix when asked.
int32_t streamNumberArg(const ValueCell* c, bool realOnly, double* x);

// After a write or flush of a stream that fell short (errno as it left): the data is lost, a
// failed write of the run; not so for a stream opened for reading only (EBADF), the program's
// mistake, which the result alone reports.
void streamNoteFailedWrite();
// The warning of a write to the stream of handle argument c that failed (err its errno), once a stream.
void streamWarnFailedWrite(Workspace* ws, const ValueCell* c, int32_t opcode, int err);

// Clears the runtime's error number around one call of the runtime library: a failure with a
// number keeps it as the run's last file error, anything else gets the previous number back.
class StreamErrno {
public:
    StreamErrno() : saved_(errno) { errno = 0; }
    void done(ExecState* st, bool failed);

private:
    int saved_;
};
