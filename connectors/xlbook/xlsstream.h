// The book stream the .xls reader program (xlsread.cpp) writes to its standard output and the
// book layer (xlsproc.cpp) reads: the whole workbook as a sequence of records.
// Not the reading of either side.
//
// Integers are unsigned, in the byte order of the machine (both ends run on it); a number is an
// IEEE double. A record is a tag byte and its fields:
//
//   tag  record  fields                                          where
//   'B'  book    date1904:u8 (0 or 1)  sheets:u32                first, once
//   'S'  sheet   rows:u32  cols:u32  nameLength:u32  name        one per sheet, in order
//   'C'  cell    row:u32  col:u32  type:u8  date:u8 (0 or 1)     after its sheet
//                number:f64  textLength:u32  text
//   'Z'  end     -                                               last: the book is whole
//   'E'  error   messageLength:u32  message                      last: the load failed
//
// rows and cols are the sheet's size as the file claims it; every cell lies inside it. type is
// XLCELL_NUMBER (date tells whether it shows as a date; no text) or XLCELL_STRING (number 0,
// date 0). Texts are UTF-8, at most XLS_TEXT_BYTES_MAX bytes. The stream ends after 'Z' or 'E'.
#pragma once

#include <cstdint>

#include "bookmodel.h"

constexpr char XLS_TAG_BOOK = 'B';
constexpr char XLS_TAG_SHEET = 'S';
constexpr char XLS_TAG_CELL = 'C';
constexpr char XLS_TAG_END = 'Z';
constexpr char XLS_TAG_ERROR = 'E';

// FreeXL numbers sheets with 16 bits.
constexpr uint32_t XLS_SHEETS_MAX = 0xFFFF;
// One text: a BIFF string holds at most 65535 UTF-16 units, under 200 KB as UTF-8; anything
// longer is damage.
constexpr uint32_t XLS_TEXT_BYTES_MAX = uint32_t(1) << 20;

// Whether a sheet of this claimed size fits the sheet and cell limits (FreeXL keeps every sheet as
// a full grid, so its size is bounded as the cells are).
inline bool xlsSheetFits(uint32_t rows, uint32_t cols) {
    return rows <= uint32_t(XLBOOK_ROWS_MAX) && cols <= uint32_t(XLBOOK_COLS_MAX) &&
           int64_t(rows) * cols <= XLBOOK_CELLS_MAX;
}
constexpr const char* XLS_SHEET_TOO_LARGE = "A sheet is larger than the sheet limits";
