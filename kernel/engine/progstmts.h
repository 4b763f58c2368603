// The statements that treat whole programs as files: compile, run and saveall.
// Not the file format (progfile.h) nor the compiler.
#pragma once

#include <cstdint>

struct VmContext;

// Each returns the new top, -1 after a report or a normal end, or a negated error number.
int32_t stmt_compile(VmContext& ctx, int32_t top);
int32_t stmt_run(VmContext& ctx, int32_t top);
int32_t stmt_saveall(VmContext& ctx, int32_t top);
