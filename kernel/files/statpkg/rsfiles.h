// SAS, Stata and SPSS files: the __rs built-ins and the handles of kind 4 that the query
// built-ins and close serve. Not the reading itself (rsbridge/).
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;
struct VmContext;

// A rows x cols string array over string-array data from the statistical-package layer, which the
// cell takes over; without a buffer (or with no elements) a 1 x 1 array of one empty string.
// 0, or 30 (the buffer then released).
int32_t valFromBridgeStringArray(ValueCell* c, int64_t rows, int64_t cols, void* buffer);

// Reports the first four of a failure's messages (string-array data, released here).
void rsReportMessages(Workspace* ws, void* messages, int32_t count);

// getnamef of a handle of kind 4: an n x 1 string array of the variable names; 0, 117 or 30.
int32_t rsHandleHeaders(Workspace* ws, int32_t slot, ValueCell* out);

int32_t intr_rsopen(VmContext& ctx, int32_t top);
int32_t intr_rsheaders(VmContext& ctx, int32_t top);
int32_t intr_rslookupf(VmContext& ctx, int32_t top);
int32_t intr_rslookupindicesf(VmContext& ctx, int32_t top);
int32_t intr_rsread(VmContext& ctx, int32_t top);

void filesStatpkgRegisterHandlers();
