// Texts of dataframe elements: labels, date texts, the string-array conversion, and the
// conversion of strings into a column's codes. Not the column records (dfrecords.h).
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;
struct IntStrHash;
struct StrIntHash;
struct ColumnMetadata;

constexpr int32_t DF_CODE_ABSENT = -2147483648; // the code of a text that is no label

// The label of the code; without one, the code as "%d" into the buffer (null without a buffer).
// Null for a null map and for values that are not numbers.
const char* dfLabelText(const IntStrHash* map, double code, char* buffer, int32_t size);
// Text of one value through a record: labels of text records, date texts of date records
// (the fallback when there is no buffer or the value cannot be formatted); null otherwise.
const char* dfCodeToText(Workspace* ws, const ColumnMetadata* r, double value, char* buffer, int32_t size,
                         const char* fallback = nullptr);
// Text of element i of a string, string array or dataframe (row-major index); null for number columns.
const char* dfElementText(Workspace* ws, ValueCell* c, uint64_t i, int32_t mode, void* buffer, int32_t size);
// Text of element (row, column) of a dataframe without a buffer: labels only.
const char* dfElementTextRef(Workspace* ws, const ValueCell* c, int64_t row, int64_t column);

// Before a relational operator compares a dataframe with strings: the strings become codes.
// 0, 731 when the pair is not a dataframe and strings, 1 or 71 when the columns differ in kind or
// label set (nothing changed), or the error of the conversion.
int32_t dfPrepareTextComparison(Workspace* ws, ValueCell* a, ValueCell* b);
// Strings into the codes of a column of the dataframe (add: new texts become labels of a new
// metainfo the stored dataframe takes). 0, 731, 733, 117, 735 or 30.
int32_t dfStringsToCodes(Workspace* ws, ValueCell* df, int64_t column, ValueCell* strings, int32_t add);
// Adds the texts that the column's labels lack, under new codes, to a new metainfo. 0, 731, 733, 30.
int32_t dfAddLabels(Workspace* ws, ValueCell* df, int64_t column, const ValueCell* strings);
// The left code of a right code under the left labels (left map and its reverse extended when the
// text is new; *err 30 when that fails).
double dfConvertLabelCode(StrIntHash* leftCodes, IntStrHash* left, const IntStrHash* right, double code,
                          int32_t* err);
// Indexed assignment into a stored dataframe (the matrix kind's assignIntoFrame). 0 or an error.
int32_t dfAssignIntoFrame(Workspace* ws, ValueCell* place, ValueCell* value, int32_t allRows, const int64_t* cols,
                          int64_t n);
// Gives every column of a matrix a generic name, kind date and the format for the pattern length,
// or the column's own format when formats is not null.
int32_t dfMakeDateColumns(Workspace* ws, ValueCell* c, int64_t length, const char* const* formats = nullptr);
// Relabels a text dataframe: each label map becomes the transform of its texts. 0, 731, 733, 117, 30.
// The transform gets each label's text and its column (0-based); it returns a new malloc'd text, or
// null when out of memory.
using DfLabelTransform = char* (*)(const char* text, int64_t column, void* context);
int32_t dfTransformLabels(Workspace* ws, ValueCell* c, DfLabelTransform transform, void* context);
