// Dataframe cells as texts for the string built-ins: the column check of the search built-ins,
// each cell's text and its length. Not the rewriting of a dataframe's labels (dftext.h).
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;
struct StrText;

// The text of a date or of a code without a label is built in a buffer of this size, so such a
// text holds at most 63 characters.
constexpr int32_t STR_FRAME_TEXT = 64;

enum class StrFrameColumns { Text, NoRecord, NotText };

// Text when every column of the dataframe is of kind string, category or date; else the failure
// of the first column that is not, its 0-based index in *column.
StrFrameColumns strFrameCheckColumns(Workspace* ws, const ValueCell* df, int64_t* column);
// The text of element k (row order) into t, built in buf (STR_FRAME_TEXT bytes) where needed;
// false, with the empty text, when the cell has none.
bool strFrameText(Workspace* ws, ValueCell* df, uint64_t k, StrText* t, char* buf);
// strlen of element k: the shown text of a special value, the cell text of a text or date
// column, the character element of a number column, 0 for a column without metadata.
double strFrameLength(Workspace* ws, ValueCell* df, uint64_t k);
