// The formatted-error record and its kinds: one error, warning or traceback line as the
// formatted-error hook hands it to a host. Not the reporters that fill it (core/errors.h).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t ERR_NAME_LEN = 1024;     // source-file name of a report
constexpr int32_t ERR_TEXT_LEN = 2048;     // message and detail of a report

// Kinds of report.
constexpr int32_t ERR_KIND_ERROR = 0;
constexpr int32_t ERR_KIND_TRACEBACK = 1;
constexpr int32_t ERR_KIND_INFO = 2;        // warnings and notes
constexpr int32_t ERR_KIND_CONTINUATION = 3;
constexpr int32_t ERR_KIND_NOTE = 4;        // indented note; only the file writer lays it out

// One error, warning or traceback line; filled with zeros before use. Front ends receive it
// through the formatted-error hook, so its layout is fixed.
struct formatted_error {
    uint32_t errnum;              // 0 for a message without number
    int32_t line;                 // source line, 0 when none
    int32_t kind;                 // ERR_KIND_*
    int32_t noQuotes;             // nonzero: detail written unchanged, else between single quotes
    char name[ERR_NAME_LEN];      // source-file name
    char message[ERR_TEXT_LEN];   // table text or message; procedure name of a traceback line
    char detail[ERR_TEXT_LEN];
};

static_assert(sizeof(formatted_error) == 16 + 1024 + 2048 + 2048, "formatted_error reaches front ends");
static_assert(offsetof(formatted_error, errnum) == 0);
static_assert(offsetof(formatted_error, line) == 4);
static_assert(offsetof(formatted_error, kind) == 8);
static_assert(offsetof(formatted_error, noQuotes) == 12);
static_assert(offsetof(formatted_error, name) == 16);
static_assert(offsetof(formatted_error, message) == 16 + 1024);
static_assert(offsetof(formatted_error, detail) == 16 + 1024 + 2048);
