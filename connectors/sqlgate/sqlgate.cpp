// sqlgate over Qt SQL: a registry of connections and queries per owner key, under one lock.
// Not the interpreter's handlers; no Qt type crosses the interface and no exception leaves it.
#include "sqlgate.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

// The pattern is a NaN (exponent bits all set, fraction not zero), so == never finds it, not even
// against itself; a test has to look at the bits or use isnan.
constexpr uint64_t MISSING_BITS = 0x7fffffff00000000ull; // the interpreter's missing value
constexpr const char* TEXT_INVALID = "Database is invalid.";
constexpr const char* TEXT_NOT_OPEN = "Database is not open. Please dbOpen() first.";

// The name is held beside the handle because removeDatabase needs it after the last QSqlDatabase
// copy is gone.
struct Connection {
    QSqlDatabase db;
    QString name; // Qt's connection name, unique in the process
};

// conn ties the query to its connection, so that closing or removing the connection can find the
// queries that depend on it.
struct Query {
    std::unique_ptr<QSqlQuery> q;
    DbConnectionHandle conn;
};

// Handles are looked up only inside their owner, so a handle passed with another owner's key is
// not found. lastQueryError lives here and not in Query because a query that fails in
// _dbCreateQuery is destroyed before anyone can ask it.
struct Owner {
    std::map<DbConnectionHandle, Connection> conns;
    std::map<DbQueryHandle, Query> queries;
    QSqlError lastQueryError;
};

// The mutex is not recursive: code that runs under it, such as the lambdas given to withConnection
// and withQuery, must not call an exported function that locks again.
std::mutex gLock; // guards gOwners and every Qt object in it
std::map<DbOwnerKey, Owner> gOwners;
// Numbering starts at 1 and is shared by all owners, so 0 is never a handle (dropQueries uses it
// for "all") and the Qt names built from it do not collide.
std::atomic<int64_t> gNextConnection{1};
std::atomic<int64_t> gNextQuery{1};

// Runs f; any exception becomes the out-of-memory status.
template <class F> auto guarded(F f) -> decltype(f()) {
    // Locks are taken inside f, so an exception has already released gLock by the time the status
    // is returned. The cast gives the status the result type of f, which is 64 bits wide for the
    // functions that return handles.
    try {
        return f();
    } catch (...) {
        return decltype(f())(SG_NO_MEMORY);
    }
}

// The caller holds gLock. find is used instead of [] so that asking for an unknown owner does not
// create one. The pointer stays good until this connection is erased, since map entries do not
// move.
Connection* findConnection(DbOwnerKey owner, DbConnectionHandle h) {
    auto o = gOwners.find(owner);
    if (o == gOwners.end()) return nullptr;
    auto c = o->second.conns.find(h);
    return c == o->second.conns.end() ? nullptr : &c->second;
}

// The same rules as findConnection: gLock is held, and the pointer ends with the query's map
// entry.
QSqlQuery* findQuery(DbOwnerKey owner, DbQueryHandle h) {
    auto o = gOwners.find(owner);
    if (o == gOwners.end()) return nullptr;
    auto q = o->second.queries.find(h);
    return q == o->second.queries.end() ? nullptr : q->second.q.get();
}

// The copy is made with malloc and passes to the caller; failure is a null pointer. A null QString
// gives an empty string, not a null pointer, so null here means only that memory ran out.
char* dupText(const QString& s) {
    QByteArray b = s.toUtf8();
    char* p = static_cast<char*>(std::malloc(size_t(b.size()) + 1));
    // The extra byte is the terminator that QByteArray keeps behind its data. One "é" is 2 bytes
    // in UTF-8, so 3 are allocated and copied.
    if (p) std::memcpy(p, b.constData(), size_t(b.size()) + 1);
    return p;
}

// The size counts the terminator: "abc" gives 4 and an empty text gives 1. When memory runs out
// neither output is written.
int32_t giveText(const QString& s, char** text, int32_t* size) {
    char* p = dupText(s);
    if (!p) return SG_NO_MEMORY;
    *text = p;
    *size = int32_t(std::strlen(p) + 1);
    return SG_OK;
}

// An empty list is a success with a null array and count 0, so the caller must go by count. The
// array and each name in it are separate allocations.
int32_t giveList(const QStringList& list, char*** names, int32_t* count) {
    *names = nullptr;
    *count = 0;
    if (list.isEmpty()) return SG_OK;
    auto** arr = static_cast<char**>(std::calloc(size_t(list.size()), sizeof(char*)));
    if (!arr) return SG_NO_MEMORY;
    for (int i = 0; i < list.size(); ++i) {
        arr[i] = dupText(list[i]);
        if (!arr[i]) {
            // All or nothing: the names made before i are released with the array, and the outputs
            // keep the null and 0 set at the start.
            for (int k = 0; k < i; ++k) std::free(arr[k]);
            std::free(arr);
            return SG_NO_MEMORY;
        }
    }
    *names = arr;
    *count = int32_t(list.size());
    return SG_OK;
}

// Null becomes a null QString, which Qt also treats as empty; passing null to one of the text
// setters therefore clears that setting.
QString fromC(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// The number is the server's own code when that is a decimal integer, else Qt's error type: "1062"
// gives 1062, while "42P01" or an empty code falls back to the type. A null info is allowed and
// nothing is written.
void fillError(DbErrorInfo* info, const QSqlError& e, int32_t numbersOnly) {
    if (!info) return;
    bool numeric = false;
    int code = e.nativeErrorCode().toInt(&numeric);
    info->number = numeric ? code : int32_t(e.type());
    info->valid = e.isValid() ? 1 : 0;
    info->type = int32_t(e.type());
    // Cleared before the numbersOnly return, so the pointers are always defined; they stay null
    // too when Qt has no text. Texts that are set are malloc copies for the caller.
    info->databaseText = nullptr;
    info->driverText = nullptr;
    if (numbersOnly) return;
    if (!e.databaseText().isEmpty()) info->databaseText = dupText(e.databaseText());
    if (!e.driverText().isEmpty()) info->driverText = dupText(e.driverText());
}

// For failures that Qt never saw, where no QSqlError exists. There is no native code, so fillError
// reports the type ConnectionError as the number and marks the error valid.
void fillText(DbErrorInfo* info, const char* databaseText) {
    fillError(info, QSqlError(QString(), QString::fromUtf8(databaseText), QSqlError::ConnectionError), 0);
}

// "sqlite" -> "QSQLITE"; "QPSQL" unchanged.
QString driverName(const QString& name) {
    // Upper case comes before the prefix test, so " qpsql " is seen to have its Q already and
    // becomes "QPSQL", not "QQPSQL".
    QString d = name.trimmed().toUpper();
    if (!d.startsWith('Q')) d.prepend('Q');
    return d;
}

// Removes the queries of one connection (all when conn is 0); Qt wants them gone before the connection.
void dropQueries(Owner& o, DbConnectionHandle conn) {
    // erase returns the next entry, so the iterator moves on only when nothing was removed;
    // stepping an erased iterator would be undefined.
    for (auto it = o.queries.begin(); it != o.queries.end();) {
        if (conn == 0 || it->second.conn == conn) it = o.queries.erase(it);
        else ++it;
    }
}

// The order matters: queries first, then close, then the map entry, then Qt's registration. Qt
// warns and leaves queries unusable if a connection is removed while something still refers to it.
// An unknown handle does nothing.
void dropConnection(Owner& o, DbConnectionHandle h) {
    auto it = o.conns.find(h);
    if (it == o.conns.end()) return;
    dropQueries(o, h);
    // A copy, because the entry that holds the name is destroyed by the erase below and the name
    // is needed after it.
    QString name = it->second.name;
    it->second.db.close();
    o.conns.erase(it); // the last QSqlDatabase copy goes before the name is removed
    QSqlDatabase::removeDatabase(name);
}

// The common path of the connection calls: lock, look up, run f on the live connection. The lock
// is held for all of f, so a slow open or commit holds up the calls of other owners as well. f
// must not erase the connection, since its argument refers into the map.
template <class F> int32_t withConnection(DbOwnerKey owner, DbConnectionHandle h, F f) {
    return guarded([&]() -> int32_t {
        std::lock_guard<std::mutex> g(gLock);
        Connection* c = findConnection(owner, h);
        if (!c) return SG_NO_CONNECTION;
        return f(c->db);
    });
}

// The counterpart for queries; f also gets the owner so that it can record lastQueryError there.
template <class F> int32_t withQuery(DbOwnerKey owner, DbQueryHandle h, F f) {
    return guarded([&]() -> int32_t {
        std::lock_guard<std::mutex> g(gLock);
        QSqlQuery* q = findQuery(owner, h);
        if (!q) return SG_NO_QUERY;
        // The [] cannot create an owner here: findQuery has just found the query inside it.
        return f(*q, gOwners[owner]);
    });
}

// A SELECT whose result is live: 1, or the status that forbids moving in it.
int32_t selectReady(const QSqlQuery& q) {
    // Activity is tested first, so a query that was never run reports SG_QUERY_INACTIVE, and
    // SG_NOT_SELECT is left for one that ran but returns no rows, such as an INSERT.
    if (!q.isActive()) return SG_QUERY_INACTIVE;
    if (!q.isSelect()) return SG_NOT_SELECT;
    return SG_OK;
}

// A forward-only query cannot move back (Qt would warn on standard error); the move just fails.
bool backwardsForwardOnly(const QSqlQuery& q, int target) {
    // target is 0-based like at(). On row 5 a target of 3 is backward, while 5 and 6 are not.
    // Before the first row nothing has been read yet, so no move counts as backward.
    return q.isForwardOnly() && q.at() != QSql::BeforeFirstRow && target < q.at();
}

double missing() { return std::bit_cast<double>(MISSING_BITS); }

// Never fails: NULL and values that are not numbers become the missing value. The text "3.5" gives
// 3.5, "abc" gives missing.
double fieldNumber(const QVariant& v) {
    if (v.isNull()) return missing();
    bool ok = false;
    double d = v.toDouble(&ok);
    return ok ? d : missing();
}

bool isNumberType(const QVariant& v) {
    switch (v.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Types whose toString form is handed out as text. A type in neither list is refused by
// fieldAnswer with SG_FIELD_TYPE instead of being turned into an empty text.
bool isTextType(const QVariant& v) {
    switch (v.userType()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return true;
    default:
        return false;
    }
}

// The result tells which output was written: number for SG_FIELD_NUMBER, text and size for
// SG_FIELD_TEXT, none otherwise. NULL is tested first, so a NULL in a text column also comes back
// as a number, the missing value.
int32_t fieldAnswer(const QVariant& v, char** text, int32_t* size, double* number) {
    if (v.isNull() || isNumberType(v)) {
        *number = fieldNumber(v);
        return SG_FIELD_NUMBER;
    }
    if (!isTextType(v)) return SG_FIELD_TYPE;
    int32_t st = giveText(v.toString(), text, size);
    return st == SG_OK ? SG_FIELD_TEXT : st;
}

// index is 1-based. The state of the query is checked before the index, because without a current
// row the index has nothing to refer to; 0 and count + 1 both give SG_BAD_FIELD.
int32_t fieldAt(QSqlQuery& q, int32_t index, char** text, int32_t* size, double* number) {
    if (!q.isActive()) return SG_QUERY_INACTIVE;
    if (!q.isValid()) return SG_QUERY_INVALID;
    if (index < 1 || index > q.record().count()) return SG_BAD_FIELD;
    return fieldAnswer(q.value(index - 1), text, size, number);
}

// Works in two steps: under the lock the cells are copied out of the query as QVariants, then,
// with the lock released, they are converted into one malloc block. Cells lie row by row: with 3
// columns, row 1 column 2 (from 0) is element 1 * 3 + 2 = 5.
DbFetchResult fetch(DbOwnerKey owner, DbQueryHandle h, int32_t kind, const char* const* columns, bool all) {
    DbFetchResult r{nullptr, 0, 0, 0, 0};
    std::vector<int> cols;
    std::vector<QVariant> cells;
    int32_t st = guarded([&]() -> int32_t {
        std::lock_guard<std::mutex> g(gLock);
        QSqlQuery* q = findQuery(owner, h);
        if (!q) return SG_NO_QUERY;
        if (int32_t s = selectReady(*q); s != SG_OK) return s;
        // Checked before the query is moved, so a wrong kind does not use up a row of a
        // forward-only result.
        if (kind != SG_KIND_DOUBLES && kind != SG_KIND_TEXTS) return SG_BAD_SETTING;
        QSqlRecord rec = q->record();
        if (columns) {
            // columns ends with a null pointer. The result follows the order asked for, and a name
            // given twice gives its column twice. One unknown name fails the whole fetch before
            // any row is read.
            for (const char* const* c = columns; *c; ++c) {
                int i = rec.indexOf(QString::fromUtf8(*c));
                if (i < 0) return SG_NO_COLUMN;
                cols.push_back(i);
            }
        } else {
            for (int i = 0; i < rec.count(); ++i) cols.push_back(i);
        }
        // A fresh query stands before its first row and is stepped onto it; one already on a row
        // starts there. After a fetch of all rows the query is past the end, so the next fetch
        // gives SG_NO_ROWS.
        if (!q->isValid() && !q->next()) return SG_NO_ROWS; // from the current row on
        do {
            // The values must be copied now: next() replaces the current row, and a forward-only
            // query cannot come back to it. When one row is asked for, next() is not called, so
            // the query stays on that row.
            for (int i : cols) cells.push_back(q->value(i));
            ++r.rows;
        } while (all && q->next());
        return SG_OK;
    });
    if (st != SG_OK) {
        // An exception in the loop can leave a partial count, which must not go out beside a null
        // data pointer.
        r.rows = 0;
        r.status = st;
        return r;
    }
    r.cols = int32_t(cols.size());
    size_t n = cells.size();
    // Happens when columns is an empty list, for example: rows still holds the number of rows
    // passed over and data stays null, though the call succeeded.
    if (n == 0) {
        r.flag = 1; // rows without any asked column
        r.status = SG_OK;
        return r;
    }
    if (kind == SG_KIND_DOUBLES) {
        auto* d = static_cast<double*>(std::malloc(n * sizeof(double)));
        // A new result instead of r, so that the row and column counts already in r are not
        // reported without data.
        if (!d) return DbFetchResult{nullptr, 0, 0, 0, SG_NO_MEMORY};
        for (size_t i = 0; i < n; ++i) d[i] = fieldNumber(cells[i]);
        r.data = d;
    } else {
        auto* t = static_cast<char**>(std::calloc(n, sizeof(char*)));
        if (!t) return DbFetchResult{nullptr, 0, 0, 0, SG_NO_MEMORY};
        for (size_t i = 0; i < n; ++i) {
            // NULL becomes an empty string, so in a text fetch it looks the same as an empty text;
            // a fetch of doubles marks it as missing.
            t[i] = dupText(cells[i].isNull() ? QString() : cells[i].toString());
            if (!t[i]) {
                for (size_t k = 0; k < i; ++k) std::free(t[k]);
                std::free(t);
                return DbFetchResult{nullptr, 0, 0, 0, SG_NO_MEMORY};
            }
        }
        r.data = t;
    }
    r.flag = 1;
    r.status = SG_OK;
    return r;
}

// Binds one row of values in placeholder order; a null pointer binds NULL.
void bindRow(QSqlQuery& q, const char* const* values, int32_t rows, int32_t cols, int32_t row) {
    // Without values nothing is bound. Past the last row the last one is used again: with 1 row of
    // values and 3 statements, each statement gets row 0.
    if (!values || rows <= 0 || cols <= 0) return;
    int32_t r = row < rows ? row : rows - 1;
    for (int32_t c = 0; c < cols; ++c) {
        const char* v = values[size_t(r) * size_t(cols) + size_t(c)];
        // Values are bound as text, whatever the column's type, and conversion is left to the
        // driver and the database. An empty string stays an empty string; only a null pointer is
        // NULL.
        q.addBindValue(v ? QVariant(QString::fromUtf8(v)) : QVariant(QVariant::String));
    }
}

// One bound list per column, for a batch of rows.
void bindColumns(QSqlQuery& q, const char* const* values, int32_t rows, int32_t cols) {
    // Turns the row order of values into lists by column, as execBatch wants them. The rows (a,
    // b), (c, d), (e, f) give the lists (a, c, e) and (b, d, f), each as long as the number of
    // rows.
    for (int32_t c = 0; c < cols; ++c) {
        QVariantList list;
        for (int32_t r = 0; r < rows; ++r) {
            const char* v = values[size_t(r) * size_t(cols) + size_t(c)];
            list << (v ? QVariant(QString::fromUtf8(v)) : QVariant(QVariant::String));
        }
        q.addBindValue(list);
    }
}

} // namespace

extern "C" {

// Registers a connection without opening it. The argument is a driver name or, when it holds
// "://", a URL whose scheme names the driver and whose parts fill the settings. The result is
// either the new handle or a status.
DbConnectionHandle _dbAddDatabase(DbOwnerKey owner, const char* driverOrUrl) {
    if (!driverOrUrl) return SG_BAD_DRIVER;
    return guarded([&]() -> int64_t {
        QString spec = QString::fromUtf8(driverOrUrl);
        QUrl url;
        QString driver = spec;
        if (spec.contains(QStringLiteral("://"))) {
            url = QUrl(spec);
            if (!url.isValid()) return SG_BAD_DRIVER;
            driver = url.scheme();
        }
        driver = driverName(driver);
        std::lock_guard<std::mutex> g(gLock);
        // Tested first because addDatabase does not fail for an unknown driver: it would register
        // a connection that is not valid.
        if (!QSqlDatabase::isDriverAvailable(driver)) return SG_BAD_DRIVER;
        int64_t id = gNextConnection.fetch_add(1);
        // Qt's names are shared by the whole process, so the name comes from the id: 7 gives
        // "sqlgate_7".
        QString name = QStringLiteral("sqlgate_%1").arg(id);
        Connection c{QSqlDatabase::addDatabase(driver, name), name};
        // For a plain driver name url is still empty, so no setting is touched. Within a URL,
        // parts that are absent are skipped too; an absent port is -1.
        if (url.isValid() && !url.isEmpty()) {
            if (!url.host().isEmpty()) c.db.setHostName(url.host());
            if (url.port() > 0) c.db.setPort(url.port());
            if (!url.userName().isEmpty()) c.db.setUserName(url.userName());
            if (!url.password().isEmpty()) c.db.setPassword(url.password());
            QString path = url.path();
            // In a URL the path starts with a slash that is no part of a server's database name:
            // "/shop" becomes "shop". For SQLite the path is a file name, and there the slash
            // makes it absolute.
            if (driver != QLatin1String("QSQLITE") && path.startsWith('/')) path.remove(0, 1);
            c.db.setDatabaseName(path);
        }
        // An owner comes into being here, with its first connection.
        gOwners[owner].conns.emplace(id, std::move(c));
        return id;
    });
}

// Takes both spellings, "sqlite" and "QSQLITE", as _dbAddDatabase does. A null name is answered
// with 0.
int32_t _dbIsDriverAvailable(const char* driver) {
    if (!driver) return 0;
    return guarded([&]() -> int32_t {
        std::lock_guard<std::mutex> g(gLock);
        return QSqlDatabase::isDriverAvailable(driverName(QString::fromUtf8(driver))) ? 1 : 0;
    });
}

int32_t _dbGetDrivers(char*** names, int32_t* count) {
    return guarded([&]() -> int32_t {
        std::lock_guard<std::mutex> g(gLock);
        QStringList list;
        // "QPSQL" is listed as "PSQL"; driverName puts the Q back when such a name is passed in
        // again.
        for (QString d : QSqlDatabase::drivers()) list << (d.startsWith('Q') ? d.mid(1) : d);
        return giveList(list, names, count);
    });
}

// Without a user the credentials stored in the connection are used, and password is ignored.
// SG_FAILED carries no reason; _dbGetLastError has it.
int32_t _dbOpen(DbOwnerKey owner, DbConnectionHandle conn, const char* user, const char* password) {
    return withConnection(owner, conn, [&](QSqlDatabase& db) -> int32_t {
        bool ok = user ? db.open(QString::fromUtf8(user), fromC(password)) : db.open();
        return ok ? SG_OK : SG_FAILED;
    });
}

// The connection and its queries stay registered, so their handles remain known and the connection
// can be opened again. The queries have lost their statements and must be prepared anew.
int32_t _dbClose(DbOwnerKey owner, DbConnectionHandle conn) {
    return withConnection(owner, conn, [&](QSqlDatabase& db) -> int32_t {
        // Its queries release their statements while the session that holds them is still open.
        for (auto& [id, query] : gOwners[owner].queries)
            if (query.conn == conn) query.q->clear();
        db.close();
        return SG_OK;
    });
}

// Also ends the handles of the connection's queries. It does not go through withConnection, whose
// reference would point into the entry that dropConnection erases.
int32_t _dbRemoveDatabase(DbOwnerKey owner, DbConnectionHandle conn) {
    return guarded([&]() -> int32_t {
        std::lock_guard<std::mutex> g(gLock);
        if (!findConnection(owner, conn)) return SG_NO_CONNECTION;
        dropConnection(gOwners[owner], conn);
        return SG_OK;
    });
}

int32_t _dbCommit(DbOwnerKey owner, DbConnectionHandle conn) {
    return withConnection(owner, conn, [](QSqlDatabase& db) -> int32_t { return db.commit() ? SG_OK : SG_FAILED; });
}

int32_t _dbRollback(DbOwnerKey owner, DbConnectionHandle conn) {
    return withConnection(owner, conn, [](QSqlDatabase& db) -> int32_t { return db.rollback() ? SG_OK : SG_FAILED; });
}

// Qt also answers false, hence SG_FAILED, when the driver has no transactions at all.
int32_t _dbTransaction(DbOwnerKey owner, DbConnectionHandle conn) {
    return withConnection(owner, conn,
                          [](QSqlDatabase& db) -> int32_t { return db.transaction() ? SG_OK : SG_FAILED; });
}

int32_t _dbGetPort(DbOwnerKey owner, DbConnectionHandle conn) {
    // Qt's -1 for a port that was not set is given as 0.
    return withConnection(owner, conn, [](QSqlDatabase& db) -> int32_t { return db.port() > 0 ? db.port() : 0; });
}

// Three kinds of answer: 1, 0, or SG_NO_CONNECTION for an unknown handle, so a caller must not
// take everything but 0 for open. The other yes-or-no calls work the same way.
int32_t _dbIsOpen(DbOwnerKey owner, DbConnectionHandle conn) {
    return withConnection(owner, conn, [](QSqlDatabase& db) -> int32_t { return db.isOpen() ? 1 : 0; });
}

int32_t _dbIsOpenError(DbOwnerKey owner, DbConnectionHandle conn) {
    return withConnection(owner, conn, [](QSqlDatabase& db) -> int32_t { return db.isOpenError() ? 1 : 0; });
}

int32_t _dbIsValid(DbOwnerKey owner, DbConnectionHandle conn) {
    return withConnection(owner, conn, [](QSqlDatabase& db) -> int32_t { return db.isValid() ? 1 : 0; });
}

int32_t _dbGetNumericalPrecPolicy(DbOwnerKey owner, DbConnectionHandle conn) {
    return withConnection(owner, conn,
                          [](QSqlDatabase& db) -> int32_t { return int32_t(db.numericalPrecisionPolicy()); });
}

// Like the other connection settings below, this counts at the next open; a session that is
// already open keeps what it was opened with.
int32_t _dbSetPort(DbOwnerKey owner, DbConnectionHandle conn, int32_t port) {
    return withConnection(owner, conn, [&](QSqlDatabase& db) -> int32_t {
        db.setPort(port);
        return SG_OK;
    });
}

int32_t _dbSetNumericalPrecPolicy(DbOwnerKey owner, DbConnectionHandle conn, int32_t policy) {
    return withConnection(owner, conn, [&](QSqlDatabase& db) -> int32_t {
        // Only the four enumerators pass. They look like bits (0, 1, 2, 4) but are not combined,
        // so 3 is refused.
        switch (policy) {
        case QSql::HighPrecision:
        case QSql::LowPrecisionInt32:
        case QSql::LowPrecisionInt64:
        case QSql::LowPrecisionDouble:
            db.setNumericalPrecisionPolicy(QSql::NumericalPrecisionPolicy(policy));
            return SG_OK;
        default:
            return SG_BAD_SETTING;
        }
    });
}

int32_t _dbSetHostName(DbOwnerKey owner, DbConnectionHandle conn, const char* text) {
    return withConnection(owner, conn, [&](QSqlDatabase& db) -> int32_t {
        db.setHostName(fromC(text));
        return SG_OK;
    });
}

int32_t _dbSetPassword(DbOwnerKey owner, DbConnectionHandle conn, const char* text) {
    return withConnection(owner, conn, [&](QSqlDatabase& db) -> int32_t {
        db.setPassword(fromC(text));
        return SG_OK;
    });
}

int32_t _dbSetUserName(DbOwnerKey owner, DbConnectionHandle conn, const char* text) {
    return withConnection(owner, conn, [&](QSqlDatabase& db) -> int32_t {
        db.setUserName(fromC(text));
        return SG_OK;
    });
}

int32_t _dbSetDatabaseName(DbOwnerKey owner, DbConnectionHandle conn, const char* text) {
    return withConnection(owner, conn, [&](QSqlDatabase& db) -> int32_t {
        db.setDatabaseName(fromC(text));
        return SG_OK;
    });
}

int32_t _dbSetConnectOptions(DbOwnerKey owner, DbConnectionHandle conn, const char* text) {
    return withConnection(owner, conn, [&](QSqlDatabase& db) -> int32_t {
        db.setConnectOptions(fromC(text));
        return SG_OK;
    });
}

int32_t _dbGetDatabaseName(DbOwnerKey owner, DbConnectionHandle conn, char** text, int32_t* size) {
    return withConnection(owner, conn, [&](QSqlDatabase& db) { return giveText(db.databaseName(), text, size); });
}

int32_t _dbGetDriverName(DbOwnerKey owner, DbConnectionHandle conn, char** text, int32_t* size) {
    return withConnection(owner, conn, [&](QSqlDatabase& db) { return giveText(db.driverName(), text, size); });
}

int32_t _dbGetPassword(DbOwnerKey owner, DbConnectionHandle conn, char** text, int32_t* size) {
    // Always an empty text: the stored password is not given out. The lookup still runs, so an
    // unknown connection gets its status.
    return withConnection(owner, conn, [&](QSqlDatabase&) { return giveText(QString(), text, size); });
}

int32_t _dbGetHostName(DbOwnerKey owner, DbConnectionHandle conn, char** text, int32_t* size) {
    return withConnection(owner, conn, [&](QSqlDatabase& db) { return giveText(db.hostName(), text, size); });
}

int32_t _dbGetConnectOptions(DbOwnerKey owner, DbConnectionHandle conn, char** text, int32_t* size) {
    return withConnection(owner, conn, [&](QSqlDatabase& db) { return giveText(db.connectOptions(), text, size); });
}

int32_t _dbGetUserName(DbOwnerKey owner, DbConnectionHandle conn, char** text, int32_t* size) {
    return withConnection(owner, conn, [&](QSqlDatabase& db) { return giveText(db.userName(), text, size); });
}

int32_t _dbGetTables(DbOwnerKey owner, DbConnectionHandle conn, int32_t kind, char*** names, int32_t* count) {
    *names = nullptr;
    *count = 0;
    return withConnection(owner, conn, [&](QSqlDatabase& db) -> int32_t {
        if (!db.isOpen()) return SG_NOT_OPEN;
        // kind holds QSql::TableType bits: 1 for tables, 2 for system tables, 4 for views, so 3
        // asks for the first two together.
        if (kind < 1 || kind > SG_ALL_TABLES) return SG_BAD_SETTING;
        QStringList t = db.tables(QSql::TableType(kind));
        // Drivers list tables in an order of their own; sorting makes it stable. The comparison is
        // by character code, so "Zoo" comes before "apple".
        t.sort();
        return giveList(t, names, count);
    });
}

int32_t _dbGetTableHeaders(DbOwnerKey owner, DbConnectionHandle conn, const char* table, char*** names,
                           int32_t* count) {
    *names = nullptr;
    *count = 0;
    return withConnection(owner, conn, [&](QSqlDatabase& db) -> int32_t {
        QSqlRecord rec = db.record(fromC(table));
        // Qt reports no error for a table it cannot find, only a record without fields.
        if (rec.isEmpty()) return SG_NO_TABLE;
        QStringList list;
        for (int i = 0; i < rec.count(); ++i) list << rec.fieldName(i);
        return giveList(list, names, count);
    });
}

// A table without a primary key is no failure: the result is SG_OK with a record whose names are
// empty strings. The record and its two names are three allocations.
int32_t _dbGetPrimaryIndex(DbOwnerKey owner, DbConnectionHandle conn, const char* table, DbPrimaryIndex** index) {
    *index = nullptr;
    return withConnection(owner, conn, [&](QSqlDatabase& db) -> int32_t {
        QSqlIndex ix = db.primaryIndex(fromC(table));
        // Zeroed memory, and free accepts null, so the cleanup below can release both names
        // whichever of them failed.
        auto* rec = static_cast<DbPrimaryIndex*>(std::calloc(1, sizeof(DbPrimaryIndex)));
        if (!rec) return SG_NO_MEMORY;
        rec->cursorName = dupText(ix.cursorName());
        rec->indexName = dupText(ix.name());
        if (!rec->cursorName || !rec->indexName) {
            std::free(rec->cursorName);
            std::free(rec->indexName);
            std::free(rec);
            return SG_NO_MEMORY;
        }
        *index = rec;
        return SG_OK;
    });
}

int32_t _dbHasFeature(DbOwnerKey owner, DbConnectionHandle conn, int32_t feature) {
    return withConnection(owner, conn, [&](QSqlDatabase& db) -> int32_t {
        // The number is cast to Qt's enumeration below, so it is kept within the known features
        // first.
        if (feature < 0 || feature > SG_FEATURE_LAST) return SG_BAD_SETTING;
        QSqlDriver* d = db.driver();
        return d && d->hasFeature(QSqlDriver::DriverFeature(feature)) ? 1 : 0;
    });
}

int32_t _dbGetLastError(DbOwnerKey owner, DbConnectionHandle conn, DbErrorInfo* info, int32_t numbersOnly) {
    int32_t st = withConnection(owner, conn, [&](QSqlDatabase& db) -> int32_t {
        fillError(info, db.lastError(), numbersOnly);
        return SG_OK;
    });
    // An unknown handle has no QSqlError to read, so a fixed text stands in and info is filled for
    // this case as well.
    if (st == SG_NO_CONNECTION) fillText(info, TEXT_INVALID);
    return st;
}

// The error belongs to the owner, not to one query: the latest failure of creating, preparing or
// executing. A later success does not clear it. An unknown owner gets an empty error with valid 0.
int32_t _dbQueryGetLastError(DbOwnerKey owner, DbErrorInfo* info, int32_t numbersOnly) {
    return guarded([&]() -> int32_t {
        std::lock_guard<std::mutex> g(gLock);
        auto o = gOwners.find(owner);
        fillError(info, o == gOwners.end() ? QSqlError() : o->second.lastQueryError, numbersOnly);
        return SG_OK;
    });
}

// Runs the statements one after another on a single QSqlQuery, so only the last one's result can
// be read through the handle. Statement i takes row i of values. With execute 0 they are only
// prepared, and without statements an empty query is registered for _dbQueryPrepare. A failure
// stops the loop and gives no handle, but statements that already ran are not undone here.
DbQueryHandle _dbCreateQuery(DbOwnerKey owner, DbConnectionHandle conn, int32_t execute,
                             const char* const* statements, int32_t statementCount, const char* const* values,
                             int32_t valueRows, int32_t valueCols, DbErrorInfo* error) {
    return guarded([&]() -> int64_t {
        std::lock_guard<std::mutex> g(gLock);
        Connection* c = findConnection(owner, conn);
        if (!c) {
            fillText(error, TEXT_INVALID);
            return SG_NO_CONNECTION;
        }
        if (!c->db.isOpen()) {
            fillText(error, TEXT_NOT_OPEN);
            return SG_NOT_OPEN;
        }
        Owner& o = gOwners[owner];
        auto q = std::make_unique<QSqlQuery>(c->db);
        // Set before anything runs, since Qt needs it before the result is made. Moves backward
        // then answer 0 until _dbQuerySetForwardOnly changes it on an inactive query.
        q->setForwardOnly(true);
        // One statement with 4 rows of values runs as a batch over all 4; two statements with 2
        // rows are no batch, and each takes its own row.
        bool batch = statementCount == 1 && valueRows > 1 && values;
        for (int32_t i = 0; statements && i < statementCount; ++i) {
            // Skipped statements still count in i, so values stay aligned: of "A", "", "C" the
            // last one takes row 2.
            if (!statements[i] || !*statements[i]) continue;
            QString sql = QString::fromUtf8(statements[i]);
            bool ok;
            if (execute && !values) { // nothing to bind: run it as it stands (some servers cannot prepare DDL)
                ok = q->exec(sql);
            } else {
                ok = q->prepare(sql);
                if (ok && batch) {
                    bindColumns(*q, values, valueRows, valueCols);
                    if (execute) ok = q->execBatch();
                } else if (ok) {
                    bindRow(*q, values, valueRows, valueCols, i);
                    if (execute) ok = q->exec();
                }
            }
            if (!ok) {
                // Copied out before the return, which destroys q and its error with it.
                o.lastQueryError = q->lastError();
                fillError(error, o.lastQueryError, 0);
                return SG_QUERY_INVALID;
            }
        }
        int64_t id = gNextQuery.fetch_add(1);
        o.queries.emplace(id, Query{std::move(q), conn});
        return id;
    });
}

// Replaces the statement of an existing query; its values have to be bound after this call, before
// _dbQueryExecPrepared.
int32_t _dbQueryPrepare(DbOwnerKey owner, DbQueryHandle query, const char* statement) {
    return withQuery(owner, query, [&](QSqlQuery& q, Owner& o) -> int32_t {
        if (q.prepare(fromC(statement))) return SG_OK;
        o.lastQueryError = q.lastError();
        return SG_FAILED;
    });
}

// On success a SELECT stands before its first row, so a seek or a fetch has to come before a field
// can be read.
int32_t _dbQueryExecPrepared(DbOwnerKey owner, DbQueryHandle query) {
    return withQuery(owner, query, [&](QSqlQuery& q, Owner& o) -> int32_t {
        if (q.exec()) return SG_OK;
        o.lastQueryError = q.lastError();
        return SG_FAILED;
    });
}

int32_t _dbQueryBindValueByPos(DbOwnerKey owner, DbQueryHandle query, int32_t position, const char* value) {
    return withQuery(owner, query, [&](QSqlQuery& q, Owner&) -> int32_t {
        // Positions count from 1 here and from 0 in Qt: position 1 binds Qt's 0.
        if (position < 1) return SG_QUERY_INVALID;
        q.bindValue(position - 1, value ? QVariant(QString::fromUtf8(value)) : QVariant(QVariant::String));
        return SG_OK;
    });
}

// The placeholder is given as it is written in the statement, colon included, as in ":id".
int32_t _dbQueryBindValueByVal(DbOwnerKey owner, DbQueryHandle query, const char* placeholder, const char* value) {
    return withQuery(owner, query, [&](QSqlQuery& q, Owner&) -> int32_t {
        q.bindValue(fromC(placeholder), value ? QVariant(QString::fromUtf8(value)) : QVariant(QVariant::String));
        return SG_OK;
    });
}

int32_t _dbQueryGetBoundValueByPos(DbOwnerKey owner, DbQueryHandle query, int32_t position, char** text,
                                   int32_t* size) {
    return withQuery(owner, query, [&](QSqlQuery& q, Owner&) -> int32_t {
        // The size of boundValues is the upper limit: with 2 values, positions 1 and 2 pass. A
        // value bound as NULL comes back as an empty text.
        if (position < 1 || position > q.boundValues().size()) return SG_QUERY_INVALID;
        return giveText(q.boundValue(position - 1).toString(), text, size);
    });
}

int32_t _dbQueryGetBoundValueByVal(DbOwnerKey owner, DbQueryHandle query, const char* placeholder, char** text,
                                   int32_t* size) {
    return withQuery(owner, query, [&](QSqlQuery& q, Owner&) -> int32_t {
        QString name = fromC(placeholder);
        // boundValue answers an unknown name with an invalid variant, which would pass for an
        // empty text; this test keeps the two apart.
        if (!q.boundValues().contains(name)) return SG_QUERY_INVALID;
        return giveText(q.boundValue(name).toString(), text, size);
    });
}

// The pairs come sorted by placeholder, the order of the QMap, not in the order of binding. A
// query without bound values is a success with count 0.
int32_t _dbQueryGetBoundValues(DbOwnerKey owner, DbQueryHandle query, DbTextPair** pairs, int32_t* count) {
    *pairs = nullptr;
    *count = 0;
    return withQuery(owner, query, [&](QSqlQuery& q, Owner&) -> int32_t {
        QMap<QString, QVariant> bound = q.boundValues();
        if (bound.isEmpty()) return SG_OK;
        auto* arr = static_cast<DbTextPair*>(std::calloc(size_t(bound.size()), sizeof(DbTextPair)));
        if (!arr) return SG_NO_MEMORY;
        int32_t n = 0;
        for (auto it = bound.cbegin(); it != bound.cend(); ++it, ++n) {
            arr[n].placeholder = dupText(it.key());
            arr[n].value = dupText(it.value().toString());
            if (!arr[n].placeholder || !arr[n].value) {
                // Runs up to n itself, because one of that pair's two texts may have been made;
                // the other is null and free ignores it.
                for (int32_t k = 0; k <= n; ++k) {
                    std::free(arr[k].placeholder);
                    std::free(arr[k].value);
                }
                std::free(arr);
                return SG_NO_MEMORY;
            }
        }
        *pairs = arr;
        *count = n;
        return SG_OK;
    });
}

// Drops the result and the statement but keeps the handle, so the query has to be prepared again
// before it can run.
int32_t _dbQueryClear(DbOwnerKey owner, DbQueryHandle query) {
    return withQuery(owner, query, [](QSqlQuery& q, Owner&) -> int32_t {
        q.clear();
        return SG_OK;
    });
}

// Lighter than _dbQueryClear: the result is released, but the prepared statement and its values
// stay, so _dbQueryExecPrepared can run it again.
int32_t _dbQueryFinish(DbOwnerKey owner, DbQueryHandle query) {
    return withQuery(owner, query, [](QSqlQuery& q, Owner&) -> int32_t {
        q.finish();
        return SG_OK;
    });
}

int32_t _dbQueryDelete(DbOwnerKey owner, DbQueryHandle query) {
    return guarded([&]() -> int32_t {
        std::lock_guard<std::mutex> g(gLock);
        if (!findQuery(owner, query)) return SG_NO_QUERY;
        gOwners[owner].queries.erase(query);
        return SG_OK;
    });
}

DbFetchResult _dbQueryFetchAll(DbOwnerKey owner, DbQueryHandle query, int32_t kind, const char* const* columns) {
    return fetch(owner, query, kind, columns, true);
}

// Does not move off the row it returns, so a second call gives the same row; _dbQuerySeekNext goes
// on to the next.
DbFetchResult _dbQueryFetchOne(DbOwnerKey owner, DbQueryHandle query, int32_t kind, const char* const* columns) {
    return fetch(owner, query, kind, columns, false);
}

int32_t _dbQueryGetFieldByIndex(DbOwnerKey owner, DbQueryHandle query, int32_t index, char** text, int32_t* size,
                                double* number) {
    return withQuery(owner, query,
                     [&](QSqlQuery& q, Owner&) { return fieldAt(q, index, text, size, number); });
}

int32_t _dbQueryGetFieldByName(DbOwnerKey owner, DbQueryHandle query, const char* name, char** text, int32_t* size,
                               double* number) {
    return withQuery(owner, query, [&](QSqlQuery& q, Owner&) -> int32_t {
        int i = q.record().indexOf(fromC(name));
        // An inactive query has an empty record, so each name would look unknown. In that case the
        // call goes on to fieldAt, which tests the state first and reports the true cause.
        if (i < 0 && q.isActive() && q.isValid()) return SG_BAD_FIELD;
        return fieldAt(q, i + 1, text, size, number);
    });
}

int32_t _dbQueryIsNull(DbOwnerKey owner, DbQueryHandle query, int32_t index) {
    return withQuery(owner, query, [&](QSqlQuery& q, Owner&) -> int32_t {
        if (!q.isActive()) return SG_QUERY_INACTIVE;
        if (!q.isValid()) return SG_QUERY_INVALID;
        if (index < 1 || index > q.record().count()) return SG_BAD_FIELD;
        return q.isNull(index - 1) ? 1 : 0;
    });
}

// Rows count from 1. The two special positions are passed on as they are, since adding 1 would
// turn "after the last" (-2) into "before the first" (-1).
int32_t _dbQueryGetPosition(DbOwnerKey owner, DbQueryHandle query) {
    return withQuery(owner, query, [](QSqlQuery& q, Owner&) -> int32_t {
        if (!q.isActive()) return SG_QUERY_INACTIVE;
        int at = q.at();
        if (at == QSql::BeforeFirstRow || at == QSql::AfterLastRow) return at; // -1 and -2
        return at + 1;
    });
}

int32_t _dbQuerySeek(DbOwnerKey owner, DbQueryHandle query, int32_t row, int32_t relative) {
    return withQuery(owner, query, [&](QSqlQuery& q, Owner&) -> int32_t {
        if (int32_t s = selectReady(q); s != SG_OK) return s;
        // The 0-based row aimed at, used only for the test below. On Qt's row 4, relative -2 gives
        // 2, and so does the absolute row 3. Before the first row at() is -1, so relative 1 gives
        // 0, the first row.
        int target = relative ? (q.at() < 0 ? -1 : q.at()) + row : row - 1;
        if (backwardsForwardOnly(q, target)) return 0;
        // Qt works out a relative move itself, so it gets the distance and not target.
        return q.seek(relative ? row : row - 1, relative != 0) ? 1 : 0;
    });
}

// 0 means no move was made: the result is empty, or a forward-only query is already past its first
// row.
int32_t _dbQuerySeekFirst(DbOwnerKey owner, DbQueryHandle query) {
    return withQuery(owner, query, [](QSqlQuery& q, Owner&) -> int32_t {
        int32_t s = selectReady(q);
        if (s == SG_OK && backwardsForwardOnly(q, 0)) return 0;
        return s != SG_OK ? s : q.first() ? 1 : 0;
    });
}

// On a forward-only query this uses up the rows in between; they cannot be read afterwards.
int32_t _dbQuerySeekLast(DbOwnerKey owner, DbQueryHandle query) {
    return withQuery(owner, query, [](QSqlQuery& q, Owner&) -> int32_t {
        int32_t s = selectReady(q);
        return s != SG_OK ? s : q.last() ? 1 : 0;
    });
}

// The first call after execution lands on the first row, so a loop can call this before each read
// and stop at 0.
int32_t _dbQuerySeekNext(DbOwnerKey owner, DbQueryHandle query) {
    return withQuery(owner, query, [](QSqlQuery& q, Owner&) -> int32_t {
        int32_t s = selectReady(q);
        return s != SG_OK ? s : q.next() ? 1 : 0;
    });
}

int32_t _dbQuerySeekPrevious(DbOwnerKey owner, DbQueryHandle query) {
    return withQuery(owner, query, [](QSqlQuery& q, Owner&) -> int32_t {
        int32_t s = selectReady(q);
        // Answered without asking Qt, which would only warn and refuse.
        if (s == SG_OK && q.isForwardOnly()) return 0;
        return s != SG_OK ? s : q.previous() ? 1 : 0;
    });
}

int32_t _dbQueryIsActive(DbOwnerKey owner, DbQueryHandle query) {
    return withQuery(owner, query, [](QSqlQuery& q, Owner&) -> int32_t { return q.isActive() ? 1 : 0; });
}

int32_t _dbQueryIsForwardOnly(DbOwnerKey owner, DbQueryHandle query) {
    return withQuery(owner, query, [](QSqlQuery& q, Owner&) -> int32_t { return q.isForwardOnly() ? 1 : 0; });
}

int32_t _dbQueryIsSelect(DbOwnerKey owner, DbQueryHandle query) {
    return withQuery(owner, query, [](QSqlQuery& q, Owner&) -> int32_t { return q.isSelect() ? 1 : 0; });
}

// Tells whether the query stands on a row, not whether the handle or the statement is good: right
// after execution it is 0.
int32_t _dbQueryIsValid(DbOwnerKey owner, DbQueryHandle query) {
    return withQuery(owner, query, [](QSqlQuery& q, Owner&) -> int32_t { return q.isValid() ? 1 : 0; });
}

// Tries the cheap answers first: affected rows for a statement that is no SELECT, then the
// driver's own count. Only a query that can move back is counted by walking to its end, after
// which its position is restored.
int32_t _dbQueryRows(DbOwnerKey owner, DbQueryHandle query) {
    return withQuery(owner, query, [](QSqlQuery& q, Owner&) -> int32_t {
        if (!q.isActive()) return SG_QUERY_INACTIVE;
        if (!q.isSelect()) return q.numRowsAffected();
        if (q.size() >= 0) return q.size();
        if (q.isForwardOnly()) return SG_INCOMPLETE; // the driver cannot count without reading
        int at = q.at();
        // last() leaves at() on the 0-based last row, so 9 means 10 rows; it fails on an empty
        // result, which counts 0.
        int n = q.last() ? q.at() + 1 : 0;
        // Back to where the caller was: a row by its number, "after the last" by one step on from
        // the last row, or before the first.
        if (at >= 0) q.seek(at);
        else if (at == QSql::AfterLastRow) q.next();
        else q.seek(QSql::BeforeFirstRow);
        return n;
    });
}

// Needs an executed query but no current row, so it can be asked before the first seek.
int32_t _dbQueryCols(DbOwnerKey owner, DbQueryHandle query) {
    return withQuery(owner, query, [](QSqlQuery& q, Owner&) -> int32_t {
        if (!q.isActive()) return SG_QUERY_INACTIVE;
        return q.record().count();
    });
}

int32_t _dbQuerySetForwardOnly(DbOwnerKey owner, DbQueryHandle query, int32_t flag) {
    return withQuery(owner, query, [&](QSqlQuery& q, Owner&) -> int32_t {
        // The driver chooses how to keep rows when the statement runs, so the mode cannot change
        // under a live result; _dbQueryFinish makes the query inactive first.
        if (q.isActive()) return SG_QUERY_ACTIVE;
        q.setForwardOnly(flag != 0);
        return q.isForwardOnly() == (flag != 0) ? 1 : 0;
    });
}

int32_t _dbQueryGetLastInsertId(DbOwnerKey owner, DbQueryHandle query, char** text, int32_t* size) {
    return withQuery(owner, query, [&](QSqlQuery& q, Owner&) -> int32_t {
        QVariant id = q.lastInsertId();
        // Qt gives an invalid variant when nothing was inserted or the driver cannot tell the id.
        // The id goes out as text because its type depends on the database.
        if (!id.isValid()) return SG_NO_INSERT_ID;
        return giveText(id.toString(), text, size);
    });
}

// Can differ from the text that was passed in, since Qt rewrites placeholders for drivers that
// lack the style used.
int32_t _dbQueryGetExecutedQuery(DbOwnerKey owner, DbQueryHandle query, char** text, int32_t* size) {
    return withQuery(owner, query, [&](QSqlQuery& q, Owner&) { return giveText(q.executedQuery(), text, size); });
}

int32_t _dbQueryGetNumRowsAffected(DbOwnerKey owner, DbQueryHandle query) {
    // Qt's -1, for a number it cannot tell, is passed on unchanged.
    return withQuery(owner, query, [](QSqlQuery& q, Owner&) -> int32_t { return q.numRowsAffected(); });
}

// Removes the owner's connections with their queries but keeps the owner and its last query error.
// Handle numbers go on counting, so an old handle never comes to mean a new connection.
void _dbClearAll(DbOwnerKey owner) {
    guarded([&]() -> int32_t {
        std::lock_guard<std::mutex> g(gLock);
        auto o = gOwners.find(owner);
        if (o == gOwners.end()) return SG_OK;
        while (!o->second.conns.empty()) dropConnection(o->second, o->second.conns.begin()->first);
        return SG_OK;
    });
}

// Ends the owner altogether, its last query error included. A key that is unknown or already freed
// does nothing, and the same key can start again with _dbAddDatabase.
void _dbFreeSQLGATE(DbOwnerKey owner) {
    guarded([&]() -> int32_t {
        std::lock_guard<std::mutex> g(gLock);
        auto o = gOwners.find(owner);
        if (o == gOwners.end()) return SG_OK;
        // All queries go before the first connection is removed, the order Qt needs.
        dropQueries(o->second, 0);
        while (!o->second.conns.empty()) dropConnection(o->second, o->second.conns.begin()->first);
        gOwners.erase(o);
        return SG_OK;
    });
}

} // extern "C"
