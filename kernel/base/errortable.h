// The error-number table: the text of every error number of the system, 0..738.
// Not the reporters that write those texts (errors.h, messages.h).
#pragma once

#include <cstdint>

// Every error number of the system by name; the only place a number is given a meaning.
enum ErrorNumber : int32_t {
#define ORVEX_ERRTEXT(num, name, text) name = (num),
#include "base/errortable.def"
#undef ORVEX_ERRTEXT
    // Numbers past the table: reported by number alone.
    ERR_METADATA_RECORD_MISSING = 781, // a dataframe without its metainfo or a column record
};

constexpr int32_t ERR_TABLE_COUNT = 739; // numbers 0..738

// ERR_TABLE_COUNT texts followed by a null entry.
extern const char* const errTable[ERR_TABLE_COUNT + 1];

// The text of an error number; the empty text for a number outside the table.
const char* errText(int32_t errnum);
