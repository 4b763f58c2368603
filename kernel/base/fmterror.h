// The formatted-error record and its kinds: one error, warning or traceback line as the
// formatted-error hook hands it to a host, in C as in C++. Not the reporters that fill it
// (core/errors.h).
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    ERR_NAME_LEN = 1024, // source-file name of a report
    ERR_TEXT_LEN = 2048  // message and detail of a report
};

// Kinds of report.
enum {
    ERR_KIND_ERROR = 0,
    ERR_KIND_TRACEBACK = 1,
    ERR_KIND_INFO = 2, // warnings and notes
    ERR_KIND_CONTINUATION = 3,
    ERR_KIND_NOTE = 4  // indented note; only the file writer lays it out
};

// One error, warning or traceback line; filled with zeros before use. Front ends receive it
// through the formatted-error hook, so its layout is fixed.
typedef struct formatted_error {
    uint32_t errnum;              // 0 for a message without number
    int32_t line;                 // source line, 0 when none
    int32_t kind;                 // ERR_KIND_*
    int32_t noQuotes;             // nonzero: detail written unchanged, else between single quotes
    char name[ERR_NAME_LEN];      // source-file name
    char message[ERR_TEXT_LEN];   // table text or message; procedure name of a traceback line
    char detail[ERR_TEXT_LEN];
} formatted_error;

#ifdef __cplusplus
static_assert(sizeof(formatted_error) == 16 + 1024 + 2048 + 2048, "formatted_error reaches front ends");
static_assert(offsetof(formatted_error, errnum) == 0);
static_assert(offsetof(formatted_error, line) == 4);
static_assert(offsetof(formatted_error, kind) == 8);
static_assert(offsetof(formatted_error, noQuotes) == 12);
static_assert(offsetof(formatted_error, name) == 16);
static_assert(offsetof(formatted_error, message) == 16 + 1024);
static_assert(offsetof(formatted_error, detail) == 16 + 1024 + 2048);
#endif
