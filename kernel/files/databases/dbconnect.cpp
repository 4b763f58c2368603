// Database built-ins over connections (adding, opening, settings, transactions, tables, errors) and
// the one-handle getters of both kinds. Not query creation, fetching or binding (dbquery.cpp).
#include <cstdlib>
#include <string>
#include <vector>

#include "core/dispatch.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "values/valuecell.h"
#include "files/databases/dbcall.h"
#include "files/databases/sqlgatelib.h"
#include "state/execstate.h"

namespace {

using ConnInt = int32_t (*)(DbOwnerKey, DbConnectionHandle);
using ConnSetInt = int32_t (*)(DbOwnerKey, DbConnectionHandle, int32_t);
using ConnSetText = int32_t (*)(DbOwnerKey, DbConnectionHandle, const char*);
using ConnGetText = int32_t (*)(DbOwnerKey, DbConnectionHandle, char**, int32_t*);

template <class F> struct OpEntry {
    uint32_t opcode;
    F SqlGateApi::*fn;
};

template <class F, size_t N> F lookup(const OpEntry<F> (&table)[N], uint32_t opcode) {
    for (const OpEntry<F>& e : table)
        if (e.opcode == opcode) return sqlgate.*e.fn;
    return nullptr;
}

const OpEntry<ConnInt> INT_GETTERS[] = {
    {OPC_DBTRANSACTION, &SqlGateApi::_dbTransaction},   {OPC_DBGETPORT, &SqlGateApi::_dbGetPort},
    {OPC_DBISOPEN, &SqlGateApi::_dbIsOpen},             {OPC_DBISOPENERROR, &SqlGateApi::_dbIsOpenError},
    {OPC_DBISVALID, &SqlGateApi::_dbIsValid},           {OPC_DBGETNUMERICALPRECPOLICY, &SqlGateApi::_dbGetNumericalPrecPolicy},
    {OPC_DBQUERYSEEKFIRST, &SqlGateApi::_dbQuerySeekFirst}, {OPC_DBQUERYSEEKLAST, &SqlGateApi::_dbQuerySeekLast},
    {OPC_DBQUERYSEEKNEXT, &SqlGateApi::_dbQuerySeekNext}, {OPC_DBQUERYSEEKPREVIOUS, &SqlGateApi::_dbQuerySeekPrevious},
    {OPC_DBQUERYISACTIVE, &SqlGateApi::_dbQueryIsActive}, {OPC_DBQUERYISFORWARDONLY, &SqlGateApi::_dbQueryIsForwardOnly},
    {OPC_DBQUERYISSELECT, &SqlGateApi::_dbQueryIsSelect}, {OPC_DBQUERYISVALID, &SqlGateApi::_dbQueryIsValid},
    {OPC_DBQUERYROWS, &SqlGateApi::_dbQueryRows},       {OPC_DBQUERYCOLS, &SqlGateApi::_dbQueryCols},
};
const OpEntry<ConnSetInt> INT_SETTERS[] = {
    {OPC_DBSETPORT, &SqlGateApi::_dbSetPort},
    {OPC_DBSETNUMERICALPRECPOLICY, &SqlGateApi::_dbSetNumericalPrecPolicy},
    {OPC_DBQUERYSETFORWARDONLY, &SqlGateApi::_dbQuerySetForwardOnly},
};
const OpEntry<ConnSetText> TEXT_SETTERS[] = {
    {OPC_DBSETHOSTNAME, &SqlGateApi::_dbSetHostName},         {OPC_DBSETPASSWORD, &SqlGateApi::_dbSetPassword},
    {OPC_DBSETUSERNAME, &SqlGateApi::_dbSetUserName},         {OPC_DBSETDATABASENAME, &SqlGateApi::_dbSetDatabaseName},
    {OPC_DBSETCONNECTOPTIONS, &SqlGateApi::_dbSetConnectOptions},
};
// dbgetconnectionname and dbgetexecutedquery have no export: they end in 695.
const OpEntry<ConnGetText> TEXT_GETTERS[] = {
    {OPC_DBGETDATABASENAME, &SqlGateApi::_dbGetDatabaseName}, {OPC_DBGETDRIVERNAME, &SqlGateApi::_dbGetDriverName},
    {OPC_DBGETPASSWORD, &SqlGateApi::_dbGetPassword},         {OPC_DBGETHOSTNAME, &SqlGateApi::_dbGetHostName},
    {OPC_DBGETCONNECTOPTIONS, &SqlGateApi::_dbGetConnectOptions}, {OPC_DBGETUSERNAME, &SqlGateApi::_dbGetUserName},
    {OPC_DBQUERYGETLASTINSERTID, &SqlGateApi::_dbQueryGetLastInsertId}, {OPC_DBQUERYGETLASTQUERY, &SqlGateApi::_dbQueryGetExecutedQuery},
};

int32_t hAddDatabase(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginCall(&c, ctx, top, 1, 1, false, &c.exit)) return c.exit;
    std::string driver;
    if (int32_t e = c.stringOnly(1, ERR_INPUT_1_WRONG_TYPE, &driver)) return c.error(e);
    return c.finish(sqlgate._dbAddDatabase(c.owner, driver.c_str()), DB_MADE);
}

int32_t hIsDriverAvailable(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginCall(&c, ctx, top, 1, 1, false, &c.exit)) return c.exit;
    std::string driver;
    if (int32_t e = c.stringOnly(1, ERR_INPUT_1_WRONG_TYPE, &driver)) return c.error(e);
    return c.finish(sqlgate._dbIsDriverAvailable(driver.c_str()), DB_COUNT);
}

int32_t hOpen(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 1, 3, true)) return c.exit;
    std::string user, password;
    if (c.args >= 2)
        if (int32_t e = c.stringOnly(2, ERR_INPUT_2_WRONG_TYPE, &user)) return c.error(e);
    if (c.args >= 3)
        if (int32_t e = c.stringOnly(3, ERR_INPUT_3_WRONG_TYPE, &password)) return c.error(e);
    int32_t st = sqlgate._dbOpen(c.owner, c.h, c.args >= 2 ? user.c_str() : nullptr, c.args >= 3 ? password.c_str() : nullptr);
    password.assign(password.size(), '\0'); // the password is not kept here
    if (st < 0) return c.trap(dbMapErrorOr695(st));
    if (st == 0) {
        DbErrorInfo info{};
        sqlgate._dbGetLastError(c.owner, c.h, &info, 0);
        return c.reported(&info, false, true);
    }
    return c.scalar(1);
}

// dbclose, dbremovedatabase.
int32_t hCloseRemove(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 1, 1, false)) return c.exit;
    int32_t st = ctx.opcode == OPC_DBCLOSE ? sqlgate._dbClose(c.owner, c.h) : sqlgate._dbRemoveDatabase(c.owner, c.h);
    return c.finish(st, DB_RELEASED);
}

// dbcommit, dbrollback.
int32_t hCommitRollback(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 1, 1, false)) return c.exit;
    int32_t st = ctx.opcode == OPC_DBCOMMIT ? sqlgate._dbCommit(c.owner, c.h) : sqlgate._dbRollback(c.owner, c.h);
    if (st == 0) {
        DbErrorInfo info{};
        sqlgate._dbGetLastError(c.owner, c.h, &info, 0);
        return c.reported(&info, true, false);
    }
    return c.finish(st, DB_COUNT);
}

int32_t hIntGetter(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 1, 1, false)) return c.exit;
    auto fn = lookup(INT_GETTERS, ctx.opcode);
    return c.finish(fn ? fn(c.owner, c.h) : 0, DB_COUNT); // dbquerygetsize has no export
}

int32_t hIntSetter(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 2, 2, false)) return c.exit;
    int32_t v = 0;
    if (int32_t e = c.integer(2, ERR_INPUT_2_WRONG_TYPE, &v)) return c.error(e);
    return c.finish(lookup(INT_SETTERS, ctx.opcode)(c.owner, c.h, v), DB_DONE);
}

int32_t hTextSetter(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 2, 2, false)) return c.exit;
    std::string v;
    if (int32_t e = c.text(2, &v)) return c.error(e);
    int32_t st = lookup(TEXT_SETTERS, ctx.opcode)(c.owner, c.h, v.c_str());
    v.assign(v.size(), '\0'); // a password among them
    return c.finish(st, DB_DONE);
}

int32_t hTextGetter(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 1, 1, false)) return c.exit;
    auto fn = lookup(TEXT_GETTERS, ctx.opcode);
    if (!fn) return c.trap(ERR_UNSPECIFIED_SQL_ERROR);
    char* text = nullptr;
    int32_t size = 0;
    int32_t st = fn(c.owner, c.h, &text, &size);
    return c.textAnswer(st, 1, text);
}

// Frees an allocated list of texts after copying it.
std::vector<std::string> takeList(char** names, int32_t n) {
    std::vector<std::string> out;
    try {
        for (int32_t i = 0; i < n; ++i) out.emplace_back(names[i]);
    } catch (...) {
        out.clear();
    }
    for (int32_t i = 0; i < n; ++i) std::free(names[i]);
    std::free(names);
    return out;
}

int32_t hGetDrivers(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginBare(&c, ctx, top, &c.exit)) return c.exit;
    char** names = nullptr;
    int32_t n = 0;
    int32_t st = sqlgate._dbGetDrivers(&names, &n);
    std::vector<std::string> list = takeList(names, n);
    if (st != 1) return c.error(dbMapErrorOr695(st));
    if (list.empty()) return c.error(n > 0 ? ERR_NOMEM : ERR_NO_DATABASE_DRIVERS_AVAILABLE);
    return c.strings(list, int64_t(list.size()), 1);
}

int32_t hGetTables(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 1, 2, true)) return c.exit;
    int32_t kind = SG_TABLES;
    if (c.args >= 2)
        if (int32_t e = c.integer(2, ERR_INPUT_2_WRONG_TYPE, &kind)) return c.error(e);
    char** names = nullptr;
    int32_t n = 0;
    int32_t st = sqlgate._dbGetTables(c.owner, c.h, kind, &names, &n);
    std::vector<std::string> list = takeList(names, n);
    if (st != 1) return c.trap(dbMapErrorOr695(st));
    if (n > 0 && list.empty()) return c.error(ERR_NOMEM);
    if (list.empty()) return c.missing();
    return c.strings(list, int64_t(list.size()), 1);
}

int32_t hGetTableHeaders(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 2, 2, false)) return c.exit;
    std::string table;
    if (int32_t e = c.stringOnly(2, ERR_INPUT_2_WRONG_TYPE, &table)) return c.error(e);
    char** names = nullptr;
    int32_t n = 0;
    int32_t st = sqlgate._dbGetTableHeaders(c.owner, c.h, table.c_str(), &names, &n);
    std::vector<std::string> list = takeList(names, n);
    if (st != 1 || list.empty()) return c.error(n > 0 && st == 1 ? ERR_NOMEM : dbMapErrorOr695(st));
    return c.strings(list, int64_t(list.size()), 1);
}

int32_t hGetPrimaryIndex(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 2, 2, false)) return c.exit;
    std::string table;
    if (int32_t e = c.stringOnly(2, ERR_INPUT_2_WRONG_TYPE, &table)) return c.error(e);
    DbPrimaryIndex* ix = nullptr;
    int32_t st = sqlgate._dbGetPrimaryIndex(c.owner, c.h, table.c_str(), &ix);
    if (st != 1 || !ix) {
        if (ix) {
            std::free(ix->cursorName);
            std::free(ix->indexName);
            std::free(ix);
        }
        return c.trap(dbMapErrorOr695(st));
    }
    std::vector<std::string> texts;
    try {
        texts = {ix->cursorName ? ix->cursorName : "", ix->indexName ? ix->indexName : ""};
    } catch (...) {
    }
    std::free(ix->cursorName);
    std::free(ix->indexName);
    std::free(ix);
    if (texts.empty()) return c.error(ERR_NOMEM);
    return c.strings(texts, 2, 1);
}

int32_t hHasFeature(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 2, 2, false)) return c.exit;
    int32_t feature = 0;
    if (int32_t e = c.integer(2, ERR_INPUT_2_WRONG_TYPE, &feature)) return c.error(e);
    return c.finish(sqlgate._dbHasFeature(c.owner, c.h, feature), DB_COUNT);
}

// dbgetlasterrornum, dbgetlasterrortext.
int32_t hLastError(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 1, 1, false)) return c.exit;
    bool numbers = ctx.opcode == OPC_DBGETLASTERRORNUM;
    DbErrorInfo info{};
    int32_t st = sqlgate._dbGetLastError(c.owner, c.h, &info, numbers ? 1 : 0);
    return dbLastErrorResult(c, st, &info, numbers);
}

} // namespace

void dbConnectRegister() {
    vmRegisterHandler(OPC_DBADDDATABASE, hAddDatabase);
    vmRegisterHandler(OPC_DBISDRIVERAVAILABLE, hIsDriverAvailable);
    vmRegisterHandler(OPC_DBOPEN, hOpen);
    vmRegisterHandler(OPC_DBCLOSE, hCloseRemove);
    vmRegisterHandler(OPC_DBREMOVEDATABASE, hCloseRemove);
    vmRegisterHandler(OPC_DBCOMMIT, hCommitRollback);
    vmRegisterHandler(OPC_DBROLLBACK, hCommitRollback);
    for (const auto& e : INT_GETTERS) vmRegisterHandler(e.opcode, hIntGetter);
    for (const auto& e : INT_SETTERS) vmRegisterHandler(e.opcode, hIntSetter);
    for (const auto& e : TEXT_SETTERS) vmRegisterHandler(e.opcode, hTextSetter);
    for (const auto& e : TEXT_GETTERS) vmRegisterHandler(e.opcode, hTextGetter);
    vmRegisterHandler(OPC_DBGETCONNECTIONNAME, hTextGetter);
    vmRegisterHandler(OPC_DBGETEXECUTEDQUERY, hTextGetter);
    vmRegisterHandler(OPC_DBQUERYGETSIZE, hIntGetter);
    vmRegisterHandler(OPC_DBGETDRIVERS, hGetDrivers);
    vmRegisterHandler(OPC_DBGETTABLES, hGetTables);
    vmRegisterHandler(OPC_DBGETTABLEHEADERS, hGetTableHeaders);
    vmRegisterHandler(OPC_DBGETPRIMARYINDEX, hGetPrimaryIndex);
    vmRegisterHandler(OPC_DBHASFEATURE, hHasFeature);
    vmRegisterHandler(OPC_DBGETLASTERRORNUM, hLastError);
    vmRegisterHandler(OPC_DBGETLASTERRORTEXT, hLastError);
}
