// SAS, Stata and SPSS files over ReadStat: the calls the interpreter makes of this layer.
// Every function returns 0 on success and nonzero on failure; on failure *messages (when the
// function has them) holds the error texts as string-array data. Buffers handed out belong to the
// caller, who releases them with free.
//
// String-array data: count pairs {offset, length with terminator} of 64-bit integers, then the
// texts; offsets count from the first text.
//
// Files are told apart by their extension: .dta (Stata), .sav and .zsav (SPSS), .por (SPSS
// portable), .sas7bdat (SAS, value labels from a .sas7bcat catalog), .xpt (SAS transport).
// Variables and rows are numbered from 1. A row range {first, last} reads rows first..last; a
// last of 0 (or past the end) reads through the last row. Missing values of any kind are the
// missing number (NaN with high word 0x7FFFFFFF, low word 0) in numeric results and empty texts
// in string results. Column type codes: 0 text, 1 number, 2 date, 3 time of day, 4 date and time
// (numbers whose display format is a date or time).
#pragma once

#include <cstdint>

// The nonzero result of rs_orvex_data_only and rs_orvex_string_data when the rows read do not fit
// in memory (a damaged or unreadable file gives 1).
constexpr int RS_NO_MEMORY = 2;

extern "C" {

struct RsContext;

// Progress of a long read: the fraction done (0 to 1) and the caller's pointer; a nonzero answer
// stops the read.
typedef int (*RsProgress)(double fraction, void* user);

int rs_orvex_headers(const char* path, const char* encoding, void** messages, int32_t* messageCount, void** names,
                     int32_t* nameCount);
int rs_orvex_context_open(const char* path, const char* catalog, const char* encoding, void** messages,
                          int32_t* messageCount, int32_t* rows, int32_t* columns, RsContext** context);
int rs_orvex_context_get_header_types_extended(RsContext* context, double** types, int32_t* typeCount);
int rs_orvex_context_get_headers(RsContext* context, void** names, int32_t* nameCount);
int rs_orvex_context_get_lookups(RsContext* context, int32_t variable, double** levels, int32_t* levelCount,
                                 void** labels, int32_t* labelCount);
int rs_orvex_context_get_lookup_idxs(RsContext* context, double** indices, int32_t* indexCount);
int rs_orvex_data_only(const char* path, const char* encoding, void** messages, int32_t* messageCount, double** data,
                       int32_t* rows, int32_t* columns, const double* rowRange, const double* columnList,
                       int32_t columnCount);
int rs_orvex_string_data(void* workspace, const char* path, const char* encoding, void** messages,
                         int32_t* messageCount, void** strings, int32_t* rows, int32_t* columns,
                         const double* rowRange, const double* columnList, int32_t columnCount);
// Rows of a file for the importer: the String columns (1-based numbers in stringList) as texts in
// *strings, the Numeric columns (numberList) as numbers in *data, each rows x its list's count.
// With both lists empty, text variables go to *strings and the others to *data. rowRange is
// {first row, one past the last row}, 1-based; a second number not above the first reads through
// the last row. A nonzero withHeader hands back every variable's name in *header. The catalog (or
// null) is checked as the file's labels are. workspace is not used: callers pass none.
int rs_orvex_data_ex(void* workspace, const char* path, const char* catalog, const char* encoding, void** messages,
                     int32_t* messageCount, double** data, int32_t* rows, int32_t* columns, void** strings,
                     int32_t* stringRows, int32_t* stringColumns, int32_t withHeader, void** header,
                     int32_t* headerCount, const double* rowRange, const double* stringList, int32_t stringCount,
                     const double* numberList, int32_t numberCount, RsProgress progress, void* user);
int rs_orvex_context_close(RsContext* context);
// The stop test asked every RS_STOP_VALUES values a read hands over (row counting included); a
// nonzero answer ends the read as failed. Null: never asked.
void rs_orvex_set_stop_test(int (*test)(void));

} // extern "C"
