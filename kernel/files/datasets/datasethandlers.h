// The data-set statements and built-ins: open, create, close and closeall, the header queries and
// the row reads, writes and seeks. Not the on-disk layouts (datasetformat.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/memlimit.h"
#include "values/blockalloc.h"

struct Workspace;
struct ExecState;
struct ValueCell;
struct VmContext;
struct FileHandleRecord;
struct DfCall;

// Writes a v96 or v92 record's row count back into its header; any other record is left alone.
// A failed write (a read-only file) is only noted in the record, where it keeps a created data set
// from taking its name.
void datasetWriteRowCount(FileHandleRecord* r);

// The handle argument of the data-set built-ins: a scalar or a matrix's first element, integral,
// 1..100. 0, or 105, 165, 80, 122.
int32_t datasetHandleArg(const ValueCell* c, int32_t* slot);

// Begins a built-in call of exactly `args` arguments: true, or false with the exit in *exit.
bool datasetBeginCall(DfCall* call, VmContext& ctx, int32_t top, uint32_t opcode, int32_t args, int32_t* exit);

// A file-name operand (a string, a string array's first element, or 8 bytes of a number) into out,
// with ext appended when it has no extension after its last separator. 0, or 105, 165, 553.
int32_t datasetFileNameArg(ValueCell* c, const char* ext, char* out, size_t size);

// The names X1 .. Xn of columns without names, as an n x 1 string array: 0 or 30.
int32_t datasetDefaultColumnNames(int64_t n, ValueCell* out);

int32_t stmt_open(VmContext& ctx, int32_t top);
int32_t stmt_create(VmContext& ctx, int32_t top);
int32_t stmt_closeallHandler(VmContext& ctx, int32_t top);
int32_t intr_close(VmContext& ctx, int32_t top);
int32_t intr_colsf(VmContext& ctx, int32_t top);
int32_t intr_rowsf(VmContext& ctx, int32_t top);
int32_t intr_typef(VmContext& ctx, int32_t top);
int32_t intr_iscplxf(VmContext& ctx, int32_t top);
int32_t intr_vartypef(VmContext& ctx, int32_t top);
int32_t intr_getnamef(VmContext& ctx, int32_t top);
int32_t intr_getname(VmContext& ctx, int32_t top);
int32_t intr_readr(VmContext& ctx, int32_t top);
int32_t intr_writer(VmContext& ctx, int32_t top);
int32_t intr_seekr(VmContext& ctx, int32_t top);

// The open and create statements' end: consumes the handle's target operand and the close words
// after the statement's own words, leaving the target and the handle value for the ASSIGN that
// follows.
int32_t datasetPushHandle(VmContext& ctx, int32_t top, double handle);
// Whether the handle variable named by the target operand at *ctx.pc holds an open slot.
bool datasetHandleVariableOpen(VmContext& ctx);

// Blocks of more doubles than this are held against the memory the process may have first; a
// smaller one (a row, a short read) goes straight to the allocator, with no system call.
constexpr uint64_t DATASET_CHECKED_DOUBLES = uint64_t(1) << 27; // 1 GiB

// A block of n doubles, or null without memory; a block larger than the process may have (a size
// declared by a damaged or forged file can ask for far more) is refused before anything is asked
// of the allocator.
inline double* datasetAllocDoubles(uint64_t n) {
    if (n > DATASET_CHECKED_DOUBLES && n > memProcessMost() / 8) return nullptr;
    return static_cast<double*>(valBlockAlloc(size_t(n ? n : 1) * 8));
}

void filesDatasetsRegisterHandlers();
