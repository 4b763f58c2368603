// Database built-ins over queries: creating and executing them with bound values, fetching,
// fields, positions and bound values. Not the one-handle getters (dbconnect.cpp).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/dispatch.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "values/valuecell.h"
#include "files/databases/dbcall.h"
#include "files/databases/sqlgatelib.h"
#include "state/execstate.h"

namespace {

constexpr size_t QUERY_MESSAGE_MAX = 2047; // longest failure message of query creation
// A position: -1 and -2 (before the first row, after the last) are positions too.
constexpr DbStatus POSITION_STATUS = {-2, INT64_MAX, false, true, true};
// dbquerydelete answers 1 as its value.
constexpr DbStatus DELETE_STATUS = {1, 1, true, false, true};

// The texts of a string or string array argument, in row order, with its shape.
struct TextList {
    std::vector<std::string> texts;
    int64_t rows = 0;
    int64_t cols = 0;
};

// 0, 71 for a value without text, or notText for a text value that is neither kind.
int32_t readTexts(const DbCall& c, int32_t k, int32_t notText, TextList* out) {
    ValueCell* a = c.arg(k);
    std::string first;
    if (int32_t e = c.text(k, &first)) return e;
    uint32_t t = valType(a);
    if (t == VT_STRING) {
        out->texts = {first};
        out->rows = out->cols = 1;
        return 0;
    }
    if (t != VT_STRARRAY) return notText;
    out->rows = a->rows;
    out->cols = a->cols;
    uint64_t n = uint64_t(a->rows) * uint64_t(a->cols);
    for (uint64_t i = 0; i < n; ++i) {
        int32_t err = 0;
        const char* s = valElementToCStr(c.ws, a, i, &err);
        out->texts.emplace_back(s && !err ? s : "");
    }
    return 0;
}

std::vector<const char*> pointers(const std::vector<std::string>& v) {
    std::vector<const char*> p;
    for (const std::string& s : v) p.push_back(s.c_str());
    return p;
}

// dbcreatequery (execute 0), dbexecquery and dbexecqueries (execute 1).
int32_t hCreateQuery(VmContext& ctx, int32_t top) {
    bool many = ctx.opcode == OPC_DBEXECQUERIES;
    bool execute = ctx.opcode != OPC_DBCREATEQUERY;
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, execute ? 2 : 1, 3, true)) return c.exit;
    TextList sql, values;
    if (c.args >= 2) {
        if (int32_t e = readTexts(c, 2, ERR_INPUT_2_WRONG_TYPE, &sql)) return c.error(e);
        size_t n = sql.texts.size();
        if (!many && n != 1) return c.error(ERR_ARGUMENT_WRONG_SIZE);
        if (many && n > 1 && sql.cols != 1) return c.error(ERR_NOT_COLUMN);
    }
    if (c.args >= 3) {
        if (int32_t e = readTexts(c, 3, ERR_INPUT_3_WRONG_TYPE, &values)) return c.error(e);
        if (!many) { // every element is a value of the one row
            values.cols = int64_t(values.texts.size());
            values.rows = 1;
        }
        if (many && sql.texts.size() > 1 && values.rows > 1 && int64_t(sql.texts.size()) != values.rows)
            return c.error(ERR_ARGUMENTS_NOT_CONFORMABLE);
    }
    std::vector<const char*> sp = pointers(sql.texts), vp = pointers(values.texts);
    DbErrorInfo info{};
    int64_t q = sqlgate._dbCreateQuery(c.owner, c.h, execute ? 1 : 0, sp.empty() ? nullptr : sp.data(), int32_t(sp.size()),
                               vp.empty() ? nullptr : vp.data(), int32_t(values.rows), int32_t(values.cols), &info);
    if (q > 0) return c.scalar(double(q));
    if (q == SG_STUBS) return c.error(dbMapError(SG_STUBS)); // no database to quote
    const char* db = info.databaseText ? info.databaseText : "";
    const char* drv = info.driverText ? info.driverText : "";
    char text[QUERY_MESSAGE_MAX + 1];
    if (!sql.texts.empty())
        std::snprintf(text, sizeof text,
                      "Attempting to execute query:\n \t '%s' \n Database returned the following error:\n \t '%s' \n "
                      "Database driver returned the following error:\n \t '%s'",
                      sql.texts[0].c_str(), db, drv);
    else
        std::snprintf(text, sizeof text,
                      "Attempting to create query:\n Database returned the following error:\n \t '%s' \n Database "
                      "driver returned the following error:\n \t '%s'",
                      db, drv);
    dbFreeErrorTexts(&info);
    reportErrorf(c.ws, "%s", text);
    return c.error(sql.texts.empty() ? ERR_UNSPECIFIED_SQL_ERROR : ERR_DATABASE_QUERY_FAILED_EXECUTE);
}

int32_t hPrepare(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 2, 2, false)) return c.exit;
    std::string sql;
    if (int32_t e = c.stringOnly(2, ERR_INPUT_2_WRONG_TYPE, &sql)) return c.error(e);
    return c.finish(sqlgate._dbQueryPrepare(c.owner, c.h, sql.c_str()), DB_MADE);
}

int32_t hExecPrepared(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 1, 1, false)) return c.exit;
    int32_t st = sqlgate._dbQueryExecPrepared(c.owner, c.h);
    if (st == 0) {
        DbErrorInfo info{};
        sqlgate._dbQueryGetLastError(c.owner, &info, 0);
        return c.reported(&info, true, false);
    }
    return c.finish(st, DB_COUNT);
}

// A failed bind is raised whatever the trap setting: the built-in leaves no value to carry a code.
int32_t hBindValue(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 3, 3, false)) return c.exit;
    std::string value;
    if (int32_t e = c.text(3, &value)) return c.error(e);
    uint32_t t = valType(c.arg(2));
    int32_t st;
    if (t == VT_STRING || t == VT_STRARRAY) {
        std::string name;
        if (int32_t e = c.text(2, &name)) return c.error(e);
        st = sqlgate._dbQueryBindValueByVal(c.owner, c.h, name.c_str(), value.c_str());
    } else {
        int64_t pos = 0;
        if (int32_t e = c.handle(2, &pos)) return c.error(e);
        int32_t p = pos < 0 ? 0 : pos > INT32_MAX ? INT32_MAX : int32_t(pos);
        st = sqlgate._dbQueryBindValueByPos(c.owner, c.h, p, value.c_str());
    }
    return c.finish(st, DB_DONE);
}

int32_t hGetBoundValue(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 2, 2, false)) return c.exit;
    char* text = nullptr;
    int32_t size = 0;
    int32_t pos = 0;
    int32_t st;
    if (valGetInt(c.arg(2), &pos) == 0) {
        st = sqlgate._dbQueryGetBoundValueByPos(c.owner, c.h, pos, &text, &size);
    } else {
        std::string name;
        if (int32_t e = c.stringOnly(2, ERR_INPUT_2_WRONG_TYPE, &name)) return c.error(e);
        st = sqlgate._dbQueryGetBoundValueByVal(c.owner, c.h, name.c_str(), &text, &size);
    }
    return c.textAnswer(st, 1, text);
}

int32_t hGetBoundValues(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 1, 1, false)) return c.exit;
    DbTextPair* pairs = nullptr;
    int32_t n = 0;
    int32_t st = sqlgate._dbQueryGetBoundValues(c.owner, c.h, &pairs, &n);
    std::vector<std::string> texts;
    bool copied = true;
    try {
        for (int32_t i = 0; i < n; ++i) {
            texts.emplace_back(pairs[i].placeholder ? pairs[i].placeholder : "");
            texts.emplace_back(pairs[i].value ? pairs[i].value : "");
        }
    } catch (...) {
        copied = false;
    }
    for (int32_t i = 0; i < n; ++i) {
        std::free(pairs[i].placeholder);
        std::free(pairs[i].value);
    }
    std::free(pairs);
    if (st != 1 || n == 0) return c.trap(dbMapErrorOr695(st));
    if (!copied) return c.error(ERR_NOMEM);
    return c.strings(texts, n, 2);
}

// dbqueryclear, dbqueryfinish, dbquerydelete.
int32_t hQueryRelease(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 1, 1, false)) return c.exit;
    int32_t st = ctx.opcode == OPC_DBQUERYCLEAR    ? sqlgate._dbQueryClear(c.owner, c.h)
                 : ctx.opcode == OPC_DBQUERYFINISH ? sqlgate._dbQueryFinish(c.owner, c.h)
                                                   : sqlgate._dbQueryDelete(c.owner, c.h);
    return c.finish(st, ctx.opcode == OPC_DBQUERYDELETE ? DELETE_STATUS : DB_RELEASED);
}

void freeFetch(DbFetchResult& r, bool texts) {
    if (texts && r.data) {
        auto** t = static_cast<char**>(r.data);
        for (int64_t i = 0; i < int64_t(r.rows) * r.cols; ++i) std::free(t[i]);
    }
    std::free(r.data);
    r.data = nullptr;
}

// dbqueryfetchallm, dbqueryfetchonem, dbqueryfetchallsa, dbqueryfetchonesa.
int32_t hFetch(VmContext& ctx, int32_t top) {
    bool texts = ctx.opcode == OPC_DBQUERYFETCHALLSA || ctx.opcode == OPC_DBQUERYFETCHONESA;
    bool all = ctx.opcode == OPC_DBQUERYFETCHALLM || ctx.opcode == OPC_DBQUERYFETCHALLSA;
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 1, 2, true)) return c.exit;
    TextList names;
    if (c.args >= 2) {
        uint32_t t = valType(c.arg(2));
        if (t != VT_STRING && t != VT_STRARRAY) return c.error(ERR_INPUT_2_WRONG_TYPE);
        if (int32_t e = readTexts(c, 2, ERR_INPUT_2_WRONG_TYPE, &names)) return c.error(e);
    }
    std::vector<const char*> np = pointers(names.texts);
    np.push_back(nullptr);
    int32_t kind = texts ? SG_KIND_TEXTS : SG_KIND_DOUBLES;
    const char* const* cols = c.args >= 2 ? np.data() : nullptr;
    DbFetchResult r = all ? sqlgate._dbQueryFetchAll(c.owner, c.h, kind, cols) : sqlgate._dbQueryFetchOne(c.owner, c.h, kind, cols);
    int64_t n = int64_t(r.rows) * r.cols;
    if (r.flag && n > 0 && r.data) {
        ValueCell v{};
        if (texts) {
            std::vector<std::string> s;
            try {
                auto** t = static_cast<char**>(r.data);
                for (int64_t i = 0; i < n; ++i) s.emplace_back(t[i] ? t[i] : "");
            } catch (...) {
                freeFetch(r, true);
                return c.error(ERR_NOMEM);
            }
            freeFetch(r, true);
            return c.strings(s, r.rows, r.cols);
        }
        valSetMatrix(&v, r.data, r.rows, r.cols); // the doubles become the matrix's block
        return c.put(v);
    }
    freeFetch(r, texts);
    int32_t e = dbMapError(r.status);
    if (e == 0) return c.missing();
    return c.trap(e);
}

int32_t hGetField(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 2, 2, false)) return c.exit;
    char* text = nullptr;
    int32_t size = 0;
    double number = 0;
    int32_t st;
    uint32_t t = valType(c.arg(2));
    if (t == VT_SCALAR || t == VT_MAT) {
        int32_t err = 0;
        double x = valElementAsDouble(c.arg(2), 0, &err);
        if (err) return c.error(ERR_TYPE_MISMATCH);
        x = std::round(x);
        int32_t idx = x >= 1 && x <= INT32_MAX ? int32_t(x) : 0;
        st = sqlgate._dbQueryGetFieldByIndex(c.owner, c.h, idx, &text, &size, &number);
    } else {
        std::string name;
        if (int32_t e = c.text(2, &name)) return c.error(e);
        st = sqlgate._dbQueryGetFieldByName(c.owner, c.h, name.c_str(), &text, &size, &number);
    }
    if (st == SG_FIELD_NUMBER) return c.scalar(number);
    return c.textAnswer(st, SG_FIELD_TEXT, text);
}

int32_t hIsNull(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 2, 2, false)) return c.exit;
    int64_t idx = 0;
    if (int32_t e = c.handle(2, &idx)) return c.error(e);
    return c.finish(sqlgate._dbQueryIsNull(c.owner, c.h, idx >= 1 && idx <= INT32_MAX ? int32_t(idx) : 0), DB_COUNT);
}

int32_t hGetPosition(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 1, 1, false)) return c.exit;
    return c.finish(sqlgate._dbQueryGetPosition(c.owner, c.h), POSITION_STATUS);
}

int32_t hSeek(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginOnHandle(&c, ctx, top, 2, 3, true)) return c.exit;
    int32_t row = 0, relative = 0;
    if (int32_t e = c.integer(2, ERR_INPUT_2_WRONG_TYPE, &row)) return c.error(e);
    if (c.args >= 3)
        if (int32_t e = c.integer(3, ERR_INPUT_3_WRONG_TYPE, &relative)) return c.error(e);
    return c.finish(sqlgate._dbQuerySeek(c.owner, c.h, row, relative), DB_COUNT);
}

// dbquerygetlasterrornum, dbquerygetlasterrortext: the owner's last query error.
int32_t hQueryLastError(VmContext& ctx, int32_t top) {
    DbCall c;
    if (!dbBeginBare(&c, ctx, top, &c.exit)) return c.exit;
    bool numbers = ctx.opcode == OPC_DBQUERYGETLASTERRORNUM;
    DbErrorInfo info{};
    int32_t st = sqlgate._dbQueryGetLastError(c.owner, &info, numbers ? 1 : 0);
    return dbLastErrorResult(c, st, &info, numbers);
}

} // namespace

void dbQueryRegister() {
    vmRegisterHandler(OPC_DBCREATEQUERY, hCreateQuery);
    vmRegisterHandler(OPC_DBEXECQUERY, hCreateQuery);
    vmRegisterHandler(OPC_DBEXECQUERIES, hCreateQuery);
    vmRegisterHandler(OPC_DBQUERYPREPARE, hPrepare);
    vmRegisterHandler(OPC_DBQUERYEXECPREPARED, hExecPrepared);
    vmRegisterHandler(OPC_DBQUERYBINDVALUE, hBindValue);
    vmRegisterHandler(OPC_DBQUERYGETBOUNDVALUE, hGetBoundValue);
    vmRegisterHandler(OPC_DBQUERYGETBOUNDVALUES, hGetBoundValues);
    vmRegisterHandler(OPC_DBQUERYCLEAR, hQueryRelease);
    vmRegisterHandler(OPC_DBQUERYFINISH, hQueryRelease);
    vmRegisterHandler(OPC_DBQUERYDELETE, hQueryRelease);
    vmRegisterHandler(OPC_DBQUERYFETCHALLM, hFetch);
    vmRegisterHandler(OPC_DBQUERYFETCHONEM, hFetch);
    vmRegisterHandler(OPC_DBQUERYFETCHALLSA, hFetch);
    vmRegisterHandler(OPC_DBQUERYFETCHONESA, hFetch);
    vmRegisterHandler(OPC_DBQUERYGETFIELD, hGetField);
    vmRegisterHandler(OPC_DBQUERYISNULL, hIsNull);
    vmRegisterHandler(OPC_DBQUERYGETPOSITION, hGetPosition);
    vmRegisterHandler(OPC_DBQUERYSEEK, hSeek);
    vmRegisterHandler(OPC_DBQUERYGETLASTERRORNUM, hQueryLastError);
    vmRegisterHandler(OPC_DBQUERYGETLASTERRORTEXT, hQueryLastError);
}
