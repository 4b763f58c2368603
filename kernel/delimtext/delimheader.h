// How a header line's fields name the columns of the rows below it, for the loader and the
// import preview alike. Not the reading of the lines (delimread.h) nor the header vote.
#pragma once

#include <cstdint>

// fields[0] is the header line's field count, fields[1..n-1] those of the head rows below it in a
// text whose data lines all have want fields (the callers check that). The fields the
// header has past the rows' (negative: fewer) where its names do not fall on the columns one for
// one: -1, one field fewer (the first column holds row names without a name in the header, as R
// writes them: the names fall on the columns after it), or more than 0 (the names past the rows'
// fields are columns of their own, every cell missing). 0 where the names fall on the columns one
// for one or no rule holds: another shortfall, no row below the header, or a row below it (a
// title line) with other than want fields.
int64_t delimHeaderFit(const int64_t* fields, int64_t n, int64_t want);
