// Character buffers and string lists handed over as string and string-array values.
// Not the buffers and lists themselves (base/kcharbuf.h, base/kstrlist.h).
#pragma once

#include <cstdint>

#include "base/kcharbuf.h"
#include "base/kstrlist.h"

struct ValueCell;

// Makes the cell an owned string value of the text; the buffer is emptied whatever the outcome.
int32_t kbufToStringValue(KCharBuf* buf, ValueCell* cell);

// A rows x (count / rows) owned string array; the list becomes empty. 100 for an empty list or
// a row count that does not divide the count; on 30 the list is unchanged.
int32_t kstrlistToStringArray(KStrList* list, ValueCell* cell, int64_t rows);
int32_t kstrlistToColumn(KStrList* list, ValueCell* cell);
// One string: a string value (on 30 the list is given up); otherwise as kstrlistToStringArray.
int32_t kstrlistToValue(KStrList* list, ValueCell* cell, int64_t rows);
