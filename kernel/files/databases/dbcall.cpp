// The argument readers, result setters and exits shared by the database built-ins, and the map
// from sqlgate statuses to error numbers.
#include "files/databases/dbcall.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "state/callframe.h"
#include "base/errortable.h"
#include "core/builtinargs.h"
#include "core/messages.h"
#include "core/stackwhack.h"
#include "core/trap.h"
#include "values/valuecell.h"
#include "files/databases/sqlgatelib.h"
#include "state/execstate.h"
#include "state/workspace.h"

// Carries a database built-in from its argument checks to its answer. The begin functions fill a
// DbCall and see that the connector library is loaded; when they return false, the exit value is
// already set. The readers convert arguments, and the setters release the argument slots, store
// the answer where resultIndex says and return the new top. sqlgate statuses become error numbers
// through dbMapError, and the trap flag decides whether a trap-aware exit leaves an error result
// on the stack or ends in StackWhackError.
constexpr double HANDLE_LIMIT = 9.2e18; // handles beyond an int64 are no handle at all

int32_t dbMapError(int32_t status) {
    switch (status) {
    case SG_BAD_DRIVER: return ERR_SPECIFIED_DRIVER_INVALID;
    case SG_NO_CONNECTION: return ERR_DATABASE_NOT_FOUND;
    case SG_NOT_OPEN: return ERR_DATABASE_CONNECTION_CLOSED;
    case SG_NO_TABLE: return ERR_SPECIFIED_DATABASE_TABLE_DOES;
    case SG_QUERY_INVALID: return ERR_QUERY_FAILED_QUERY_INVALID;
    case SG_QUERY_INACTIVE: return ERR_QUERY_FAILED_QUERY_INACTIVE;
    case SG_QUERY_ACTIVE: return ERR_FUNCTION_NOT_VALID_ACTIVE;
    case SG_NOT_SELECT: return ERR_QUERY_FAILED_CANNOT_PERFORM;
    case SG_MIXED_TYPES: return ERR_QUERY_FAILED_RESULTS_ARE;
    // This status gets no error of its own; a caller that must report one goes through
    // dbMapErrorOr695.
    case SG_NO_ROWS: return ERR_NONE;
    case SG_NO_COLUMN: return ERR_QUERY_FAILED_INVALID_COLUMN;
    case SG_INCOMPLETE: return ERR_QUERY_FAILED_RESULT_SET;
    case SG_NO_QUERY: return ERR_SPECIFIED_QUERY_DOES_NOT;
    case SG_BAD_FIELD: return ERR_FIELD_NOT_VALID;
    case SG_FIELD_TYPE: return ERR_FIELD_UNSUPPORTED_TYPE;
    case SG_BAD_SETTING: return ERR_SPECIFIED_DATABASE_SETTING_INVALID;
    case SG_STUBS: return ERR_LINKED_STUBS_SQLGATE_SHARED;
    case SG_NO_MEMORY: return ERR_NOMEM;
    default: return ERR_UNSPECIFIED_SQL_ERROR;
    }
}

int32_t dbMapErrorOr695(int32_t status) {
    int32_t e = dbMapError(status);
    return e ? e : ERR_UNSPECIFIED_SQL_ERROR;
}

// Rounding comes before the limit test, and the test before the cast, because converting NaN or a
// double beyond int64_t is undefined. Such input gives handle 0 and no error: 2.5 reads as 3, 1e19
// as 0.
int32_t DbCall::handle(int32_t k, int64_t* out) const {
    int32_t err = 0;
    double x = valAsDouble(arg(k), &err);
    if (err) return ERR_TYPE_MISMATCH;
    x = std::round(x); // halves away from zero
    *out = std::fabs(x) < HANDLE_LIMIT ? int64_t(x) : 0; // NaN and huge values name no handle
    return 0;
}

int32_t DbCall::text(int32_t k, std::string* out) const {
    int32_t err = 0;
    const char* s = valToCStr(ws, arg(k), &err);
    if (err || !s) return ERR_TYPE_MISMATCH;
    out->assign(s);
    return 0;
}

// Refuses every type but a plain string, where text takes whatever valToCStr converts. Both
// failures give the caller's own error.
int32_t DbCall::stringOnly(int32_t k, int32_t err, std::string* out) const {
    if (valType(arg(k)) != VT_STRING) return err;
    return text(k, out) ? err : 0;
}

int32_t DbCall::integer(int32_t k, int32_t err, int32_t* out) const {
    return valGetInt(arg(k), out) == 0 ? 0 : err;
}

// Without arguments the result goes into a new slot above top. Otherwise it replaces the first
// argument or, with a marker, the slot below it: a first argument in slot 9 gives 9, or 8 with a
// marker.
int32_t DbCall::resultIndex() const {
    if (args == 0) return top + 1;
    return int32_t(arg(1) - stack) - (marker ? 1 : 0);
}

int32_t DbCall::error(int32_t err) const { return builtinFail(*this, err); }

int32_t DbCall::trap(int32_t err) const {
    int32_t dest = resultIndex();
    if (!(st->trapFlags & TRAP_RETURN_CODES)) return StackWhackError(ws, stack, freed, top, err);
    // The second condition keeps the loop to argument slots; a marker slot at dest is overwritten
    // without a release.
    for (int32_t i = top; i >= dest && i > top - args; --i) valRelease(ws, &stack[i]);
    stack[dest] = ValueCell{};
    return vmTrapError(st, stack, freed, dest, &stack[dest], err, err);
}

// The arguments are released before r is stored, so r must not point into them.
int32_t DbCall::put(const ValueCell& r) const {
    int32_t dest = resultIndex();
    for (int32_t i = top; i >= dest && i > top - args; --i) valRelease(ws, &stack[i]);
    stack[dest] = r;
    return dest;
}

int32_t DbCall::scalar(double x) const {
    ValueCell r{};
    valSetScalar(&r, x);
    return put(r);
}

int32_t DbCall::missing() const { return scalar(missingValue()); }

int32_t DbCall::string(const char* s) const {
    ValueCell r{};
    if (!valSetStringDup(&r, s)) return error(ERR_NOMEM);
    return put(r);
}

// rows * cols must equal the number of strings, since valSetStringArray gets the bare pointer list
// and no separate count.
int32_t DbCall::strings(const std::vector<std::string>& s, int64_t rows, int64_t cols) const {
    std::vector<const char*> p;
    try {
        for (const std::string& t : s) p.push_back(t.c_str());
    } catch (const std::bad_alloc&) {
        return error(ERR_NOMEM);
    }
    ValueCell r{};
    if (int32_t e = valSetStringArray(&r, rows, cols, p.data()); e) return error(e);
    return put(r);
}

int32_t DbCall::none() const {
    // Leaves no result at all, so a marker slot is released as well. Without arguments below
    // equals top and the loop does nothing.
    int32_t below = resultIndex() - 1;
    for (int32_t i = top; i > below; --i) valRelease(ws, &stack[i]);
    return below;
}

int32_t DbCall::finish(int64_t st, const DbStatus& rule) const {
    // Statuses from least to most, both included, are successes, and value decides whether the
    // number itself is the answer or nothing is. The parameter st hides the member of the same
    // name here.
    if (st >= rule.least && st <= rule.most) return rule.value ? scalar(double(st)) : none();
    int32_t err = rule.or695 ? dbMapErrorOr695(int32_t(st)) : dbMapError(int32_t(st));
    return rule.trapped ? trap(err) : error(err);
}

// Takes ownership of text on both paths. string duplicates it, so it is freed only afterwards.
int32_t DbCall::textAnswer(int32_t st, int32_t good, char* text) const {
    if (st != good || !text) {
        std::free(text);
        return trap(dbMapErrorOr695(st));
    }
    int32_t r = string(text);
    std::free(text);
    return r;
}

int32_t DbCall::reported(DbErrorInfo* info, bool quoted, bool trapped) const {
    // With return codes trapped no message is printed, but the texts still have to be freed; on
    // the other path dbReportError frees them.
    if (trapped && (st->trapFlags & TRAP_RETURN_CODES)) {
        dbFreeErrorTexts(info);
        return trap(ERR_SQL_ERROR);
    }
    if (!dbReportError(this, info, quoted)) return error(ERR_NOMEM);
    return error(ERR_SQL_ERROR); // untrapped, the trap-aware exit is the plain one
}

namespace {

// The connector, opened at the first database built-in; false after the trap-aware exit with
// error 432 (and, untrapped, the message saying why).
bool connectorReady(DbCall* call, int32_t* exit) {
    std::string why;
    if (sqlgateLoad(&why)) return true;
    if (!(call->st->trapFlags & TRAP_RETURN_CODES))
        reportErrorf(call->ws, "Error in '%s': cannot load the database library: %s\n", call->name(), why.c_str());
    *exit = call->trap(ERR_ERROR_OPENING_DYNAMIC_LIBRARY);
    return false;
}

} // namespace

bool dbBeginCall(DbCall* call, VmContext& ctx, int32_t top, int32_t least, int32_t most, bool withMarker,
                 int32_t* exit) {
    call->owner = ctx.ws->serial;
    // The connector is tried only after the argument checks pass, so an exit value set by
    // dfBeginCall is not overwritten.
    return dfBeginCall(call, ctx.ws, ctx.state, ctx.stack, ctx.freed, ctx.frame, top, int32_t(ctx.opcode), least,
                       most, withMarker, exit) &&
           connectorReady(call, exit);
}

bool dbBeginOnHandle(DbCall* call, VmContext& ctx, int32_t top, int32_t least, int32_t most, bool withMarker) {
    if (!dbBeginCall(call, ctx, top, least, most, withMarker, &call->exit)) return false;
    if (int32_t e = call->handle(1, &call->h)) {
        call->exit = call->error(e);
        return false;
    }
    return true;
}

bool dbBeginBare(DbCall* call, VmContext& ctx, int32_t top, int32_t* exit) {
    *static_cast<DfCall*>(call) = DfCall{builtinCallOf(ctx, top, 0), false};
    call->owner = ctx.ws->serial;
    // There is no argument slot to reuse, so the result needs slot top + 1, and room for it is
    // checked first.
    if (top + 1 >= ctx.ws->stackSize) {
        *exit = StackWhackError(ctx.ws, ctx.stack, ctx.freed, top, ERR_STACK_DEEP);
        return false;
    }
    return connectorReady(call, exit);
}

// Nulling the pointers makes a second call on the same info harmless, since free ignores null.
void dbFreeErrorTexts(DbErrorInfo* info) {
    std::free(info->databaseText);
    std::free(info->driverText);
    info->databaseText = nullptr;
    info->driverText = nullptr;
}

bool dbReportError(const DbCall* call, DbErrorInfo* info, bool quoted) {
    const char* fmt = quoted ? "Database returned the following error:\n \t '%s' \n Database driver returned the "
                               "following error:\n \t '%s'"
                             : "Database returned the following error:\n \t %s \n Database driver returned the "
                               "following error:\n \t %s";
    const char* db = info->databaseText ? info->databaseText : "";
    const char* drv = info->driverText ? info->driverText : "";
    // The first pass only measures. The finished text is then passed as an argument to "%s", so
    // percent signs in the database's words are not read as formats.
    int n = std::snprintf(nullptr, 0, fmt, db, drv);
    char* text = n >= 0 ? static_cast<char*>(std::malloc(size_t(n) + 1)) : nullptr;
    if (text) {
        std::snprintf(text, size_t(n) + 1, fmt, db, drv);
        reportErrorf(call->ws, "%s", text);
        std::free(text);
    }
    dbFreeErrorTexts(info);
    return text != nullptr;
}

int32_t dbLastErrorResult(const DbCall& c, int32_t st, DbErrorInfo* info, bool numbers) {
    std::vector<std::string> texts;
    try {
        // Copied before the originals are freed below. A failed copy leaves texts empty, which
        // matters only when the texts are the answer and is reported there as out of memory.
        texts = {info->databaseText ? info->databaseText : "", info->driverText ? info->driverText : ""};
    } catch (...) {
    }
    dbFreeErrorTexts(info);
    if (st != 1) return c.error(dbMapErrorOr695(st));
    if (numbers) return c.scalar(info->valid ? info->number : 0);
    if (texts.empty()) return c.error(ERR_NOMEM);
    return c.strings(texts, 2, 1);
}
