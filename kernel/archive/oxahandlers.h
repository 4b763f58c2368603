// The archive built-ins' handlers and the argument reading they share. Not the kernels.
#pragma once

#include <cstdint>

#include "archive/oxaformat.h"
#include "values/builtincall.h"

struct VmContext;
struct ValueCell;

int32_t intr_oxacreate(VmContext& ctx, int32_t top);
int32_t intr_oxawrite(VmContext& ctx, int32_t top);
int32_t intr_oxaread(VmContext& ctx, int32_t top);
int32_t intr_oxareadbyindex(VmContext& ctx, int32_t top);
int32_t intr_oxareadsparse(VmContext& ctx, int32_t top);
int32_t intr_oxareadstruct(VmContext& ctx, int32_t top);
int32_t intr_oxagetstructtype(VmContext& ctx, int32_t top);
int32_t intr_oxagetindex(VmContext& ctx, int32_t top);
int32_t intr_oxagetname(VmContext& ctx, int32_t top);
int32_t intr_oxagetnames(VmContext& ctx, int32_t top);
int32_t intr_oxagettype(VmContext& ctx, int32_t top);
int32_t intr_oxagettypes(VmContext& ctx, int32_t top);
int32_t intr_oxagetorders(VmContext& ctx, int32_t top);
int32_t intr_oxaiscplx(VmContext& ctx, int32_t top);
int32_t intr_oxaupdate(VmContext& ctx, int32_t top);
int32_t intr_oxaupdateandpack(VmContext& ctx, int32_t top);
int32_t intr_oxapack(VmContext& ctx, int32_t top);
int32_t intr_oxasave(VmContext& ctx, int32_t top);
int32_t intr_oxaload(VmContext& ctx, int32_t top);
int32_t intr_oxawrite32(VmContext& ctx, int32_t top);
int32_t intr_oxareadsome(VmContext& ctx, int32_t top);
int32_t intr_oxawritesome(VmContext& ctx, int32_t top);
int32_t intr_oxaappend(VmContext& ctx, int32_t top);

// One call of an archive built-in.
struct OxaArgs : BuiltinCall {};
// The last `wanted` cells below the stack top: 0, or ERR_MISSING_ARGS when the frame holds fewer.
int32_t oxaTakeArgs(VmContext& ctx, int32_t top, int32_t wanted, OxaArgs* a);
// The writers' (file, value, name) arguments: 0, or the error number when there are fewer than
// three, the file is a reference, or the file or the name is not a string.
int32_t oxaTakeWriteArgs(VmContext& ctx, int32_t top, OxaArgs* a);
// A number argument (scalar, or a matrix's first element, an empty one's placeholder) truncated
// toward zero, what no index can be made 0; false for other kinds.
bool oxaIndexArg(const ValueCell* c, int64_t* out);
// A name argument as a terminated string of at most 79 characters; false when it is longer.
bool oxaNameArg(const ValueCell* c, char (&out)[OXA_NAME_BYTES]);
bool oxaIsString(const ValueCell* c);
// Releases every argument cell and leaves the result in the first; the new stack top.
int32_t oxaFinish(VmContext& ctx, const OxaArgs& a, int32_t top, const ValueCell* result);
// A writer's status of an archive that could not be opened, created or written counts as a failed
// write of the run, whatever the path named (a missing file, a folder, a pipe or device, a
// read-only disk): the program gets the status, kept or thrown away, and the run still failed.
// The warning that names the file (argument file) and the reason goes out then, as the run goes on.
void oxaCountWriteStatus(VmContext& ctx, const ValueCell* file, int32_t status);
// As oxaFinish with the plain number status (the writers' result), counted as above.
int32_t oxaFinishNumber(VmContext& ctx, const OxaArgs& a, int32_t top, int32_t status);
// The error exit with error number err.
int32_t oxaFail(VmContext& ctx, int32_t top, int32_t err);
// As oxaFinish with the error-code value of status.
int32_t oxaFinishStatus(VmContext& ctx, const OxaArgs& a, int32_t top, int32_t status);
