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

struct DbCall : DfCall {
    int64_t owner; // the workspace's owner key inside sqlgate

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
};

// Reads the argument count (least..most; with a marker when the built-in has optional ones).
bool dbBeginCall(DbCall* call, VmContext& ctx, int32_t top, int32_t least, int32_t most, bool withMarker,
                 int32_t* exit);
// Built-ins without arguments push their result: 0, or the exit of a full stack.
bool dbBeginBare(DbCall* call, VmContext& ctx, int32_t top, int32_t* exit);

// Writes the database's report to the error output: "Database returned ..." with the texts of the
// record, quoted or not; frees the texts. False when the message cannot be built (out of memory).
bool dbReportError(DbCall* call, DbErrorInfo* info, bool quoted);
// Frees the texts of an error record.
void dbFreeErrorTexts(DbErrorInfo* info);
// The result of a last-error query: its number (numbers) or its two texts as a column; the
// record's texts are freed. st is the query's status.
int32_t dbLastErrorResult(const DbCall& c, int32_t st, DbErrorInfo* info, bool numbers);

void dbConnectRegister();
void dbQueryRegister();
