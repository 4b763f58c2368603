// One call of a database built-in: its arguments, the handle and text readers, and its exits.
// Not the handlers themselves (dbconnect.cpp, dbquery.cpp) nor the SQL library behind them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/dispatch.h"
#include "files/dataframes/dfargs.h"

struct DbErrorInfo;

// The interpreter error number of a sqlgate status; 0 for "no rows".
int32_t dbMapError(int32_t status);
// dbMapError, with 695 where it gives 0.
int32_t dbMapErrorOr695(int32_t status);

// How a built-in ends on a sqlgate status: the statuses that succeed (least..most), the error of
// the others and its exit, and what success leaves.
struct DbStatus {
    int64_t least;
    int64_t most; // INT64_MAX for no bound: new handles exceed int32
    bool or695;   // a failing status that maps to no error ends in 695
    bool trapped; // the trap-aware exit, else the plain one
    bool value;   // success gives the status as a scalar, else no value
};

// A count or a flag: negative statuses fail, trap-aware.
constexpr DbStatus DB_COUNT = {0, INT64_MAX, false, true, true};
// A new handle or a done flag: statuses below 1 fail, trap-aware.
constexpr DbStatus DB_MADE = {1, INT64_MAX, true, true, true};
// A setting or release: any status but 1 fails plainly; no value.
constexpr DbStatus DB_DONE = {1, 1, true, false, false};
// A release that answers more than 1 too: statuses below 1 fail plainly; no value.
constexpr DbStatus DB_RELEASED = {1, INT64_MAX, true, false, false};

struct DbCall : DfCall {
    int64_t owner;    // the workspace's owner key inside sqlgate
    int64_t h = 0;    // the handle in argument 1, read by dbBeginOnHandle
    int32_t exit = 0; // the built-in's exit when dbBeginOnHandle fails

    // 0 or an error number: a handle (71), a text (71), a string only, an integer.
    int32_t handle(int32_t k, int64_t* out) const;
    int32_t text(int32_t k, std::string* out) const;
    int32_t stringOnly(int32_t k, int32_t err, std::string* out) const;
    int32_t integer(int32_t k, int32_t err, int32_t* out) const;

    // The plain error exit, whatever the trap setting.
    int32_t error(int32_t err) const;
    // The trap-aware exit: with trap set the result is the error-code value of err.
    int32_t trap(int32_t err) const;
    // Results: a scalar, a string, a column of strings; no value (the arguments consumed).
    int32_t scalar(double x) const;
    int32_t string(const char* s) const;
    int32_t strings(const std::vector<std::string>& s, int64_t rows, int64_t cols) const;
    int32_t missing() const;
    int32_t none() const;
    // Where the result lands: the first argument, or the marker below the arguments.
    int32_t resultIndex() const;
    // Releases every argument and leaves r at resultIndex(); the new top.
    int32_t put(const ValueCell& r) const;

    // The status epilogue: st's result under rule, or the exit with st's error.
    int32_t finish(int64_t st, const DbStatus& rule) const;
    // The end of a text answer: the string when st is good and text is there, else the trap-aware
    // exit with st's error (695 when it maps to none); frees text.
    int32_t textAnswer(int32_t st, int32_t good, char* text) const;
    // The exit after a failure the database explains: its report on the error output, then error
    // 703; trap-aware when trapped (with trap set, no report).
    int32_t reported(DbErrorInfo* info, bool quoted, bool trapped) const;
};

// Reads the argument count (least..most; with a marker when the built-in has optional ones).
bool dbBeginCall(DbCall* call, VmContext& ctx, int32_t top, int32_t least, int32_t most, bool withMarker,
                 int32_t* exit);
// dbBeginCall, then the handle in the first argument into call->h; false with call->exit set.
bool dbBeginOnHandle(DbCall* call, VmContext& ctx, int32_t top, int32_t least, int32_t most, bool withMarker);
// Built-ins without arguments push their result: 0, or the exit of a full stack.
bool dbBeginBare(DbCall* call, VmContext& ctx, int32_t top, int32_t* exit);

// Writes the database's report to the error output: "Database returned ..." with the texts of the
// record, quoted or not; frees the texts. False when the message cannot be built (out of memory).
bool dbReportError(const DbCall* call, DbErrorInfo* info, bool quoted);
// Frees the texts of an error record.
void dbFreeErrorTexts(DbErrorInfo* info);
// The result of a last-error query: its number (numbers) or its two texts as a column; the
// record's texts are freed. st is the query's status.
int32_t dbLastErrorResult(const DbCall& c, int32_t st, DbErrorInfo* info, bool numbers);

void dbConnectRegister();
void dbQueryRegister();
