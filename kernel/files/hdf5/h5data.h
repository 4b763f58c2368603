// HDF5 data sets: the by-name built-ins and the handles of kind 3 that the row and query
// built-ins serve. Not the table of open files.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;
struct VmContext;

// readr on an HDF5 handle: min(n, rows - position) rows from the position; 0, 125, 30 or 82.
int32_t h5ReadRows(Workspace* ws, int32_t slot, int64_t n, ValueCell* out);
// writer on an HDF5 handle: the rows of x at the position, extending the data set; 0, 719.
int32_t h5WriteRows(Workspace* ws, int32_t slot, const ValueCell* x);
// getnamef of an HDF5 handle: an n x 1 string array; 0 or an error number (messages written).
int32_t h5ColumnNames(Workspace* ws, int32_t slot, ValueCell* out);

int32_t intr_h5create(VmContext& ctx, int32_t top);
int32_t intr_h5open(VmContext& ctx, int32_t top);
int32_t intr_h5read(VmContext& ctx, int32_t top);
int32_t intr_h5write(VmContext& ctx, int32_t top);
int32_t intr_h5writeAttribute(VmContext& ctx, int32_t top);
int32_t intr_h5readAttribute(VmContext& ctx, int32_t top);
// __h5lackedfilter(fh): the filter that the last failed readr of the HDF5 handle fh needed and
// this build lacks ("lzf (filter 32000)"), or an empty string (the read did not fail for one).
int32_t intr___h5lackedfilter(VmContext& ctx, int32_t top);
// __h5rounded(fh): the values that the last readr of the HDF5 handle fh read rounded (an integer
// set wider than a double's significand), a k x 3 matrix of column, count and the first's row
// for each column that has any; 0 for none.
int32_t intr___h5rounded(VmContext& ctx, int32_t top);

void filesHdf5RegisterHandlers();
