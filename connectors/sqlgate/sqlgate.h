// sqlgate: SQL databases behind a C function interface, for the interpreter's database built-ins.
// Not the built-ins (kernel/files/db*); connections and queries are known to callers by id only.
#pragma once

#include <cstdint>

#if defined(SQLGATE_BUILD)
#define SQLGATE_API __attribute__((visibility("default")))
#else
#define SQLGATE_API
#endif

extern "C" {

typedef int64_t DbOwnerKey;         // one per workspace
typedef int64_t DbConnectionHandle; // process-wide counter from 1
typedef int64_t DbQueryHandle;      // a second process-wide counter from 1

// Statuses: 1 (or a positive id) for success; these negative codes otherwise.
enum SqlGateStatus : int32_t {
    SG_OK = 1,
    SG_FAILED = 0,              // the database refused; the connection or query keeps the error
    SG_BAD_DRIVER = -1,
    SG_NO_CONNECTION = -2,
    SG_NOT_OPEN = -3,
    SG_NO_TABLE = -4,
    SG_QUERY_INVALID = -5,      // also: no current row, position out of range
    SG_QUERY_INACTIVE = -6,
    SG_QUERY_ACTIVE = -7,
    SG_NOT_SELECT = -8,
    SG_MIXED_TYPES = -9,
    SG_NO_ROWS = -10,
    SG_NO_COLUMN = -11,
    SG_INCOMPLETE = -12,
    SG_NO_QUERY = -13,
    SG_BAD_FIELD = -14,
    SG_FIELD_TYPE = -15,
    SG_NO_INSERT_ID = -16,
    SG_BAD_SETTING = -18,
    SG_STUBS = -19,
    SG_NO_MEMORY = -20,
};

// Fetch kinds, and the answers of the field getters (a number or a text).
constexpr int32_t SG_KIND_DOUBLES = 6;
constexpr int32_t SG_KIND_TEXTS = 15;
constexpr int32_t SG_FIELD_NUMBER = 6;
constexpr int32_t SG_FIELD_TEXT = 13;

// Table kinds of _dbGetTables.
constexpr int32_t SG_TABLES = 1;
constexpr int32_t SG_SYSTEM_TABLES = 2;
constexpr int32_t SG_VIEWS = 4;
constexpr int32_t SG_ALL_TABLES = 255;

constexpr int32_t SG_FEATURE_LAST = 13; // multiple result sets

// Every text and list handed back is allocated with malloc; the caller frees it.
struct DbErrorInfo {
    int32_t number;      // the driver's native error code when numeric, else the error type
    int32_t valid;       // 1 when there is an error
    char* databaseText;  // or null
    char* driverText;    // or null
    int32_t type;        // 0 none, 1 connection, 2 statement, 3 transaction, 4 unknown
};

struct DbFetchResult {
    void* data;      // rows x cols doubles in row order, or rows x cols texts
    int32_t rows;
    int32_t cols;
    int32_t flag;    // non-zero when data is present
    int32_t status;  // an SqlGateStatus
};

struct DbTextPair {
    char* placeholder;
    char* value;
};

struct DbPrimaryIndex {
    char* cursorName;
    char* indexName;
};

SQLGATE_API DbConnectionHandle _dbAddDatabase(DbOwnerKey owner, const char* driverOrUrl);
SQLGATE_API int32_t _dbIsDriverAvailable(const char* driver);
SQLGATE_API int32_t _dbGetDrivers(char*** names, int32_t* count);
SQLGATE_API int32_t _dbOpen(DbOwnerKey owner, DbConnectionHandle conn, const char* user, const char* password);
SQLGATE_API int32_t _dbClose(DbOwnerKey owner, DbConnectionHandle conn);
SQLGATE_API int32_t _dbRemoveDatabase(DbOwnerKey owner, DbConnectionHandle conn);
SQLGATE_API int32_t _dbCommit(DbOwnerKey owner, DbConnectionHandle conn);
SQLGATE_API int32_t _dbRollback(DbOwnerKey owner, DbConnectionHandle conn);
SQLGATE_API int32_t _dbTransaction(DbOwnerKey owner, DbConnectionHandle conn);
SQLGATE_API int32_t _dbGetPort(DbOwnerKey owner, DbConnectionHandle conn);
SQLGATE_API int32_t _dbIsOpen(DbOwnerKey owner, DbConnectionHandle conn);
SQLGATE_API int32_t _dbIsOpenError(DbOwnerKey owner, DbConnectionHandle conn);
SQLGATE_API int32_t _dbIsValid(DbOwnerKey owner, DbConnectionHandle conn);
SQLGATE_API int32_t _dbGetNumericalPrecPolicy(DbOwnerKey owner, DbConnectionHandle conn);
SQLGATE_API int32_t _dbSetPort(DbOwnerKey owner, DbConnectionHandle conn, int32_t port);
SQLGATE_API int32_t _dbSetNumericalPrecPolicy(DbOwnerKey owner, DbConnectionHandle conn, int32_t policy);
SQLGATE_API int32_t _dbSetHostName(DbOwnerKey owner, DbConnectionHandle conn, const char* text);
// Kept only to open the connection; never handed back or logged.
SQLGATE_API int32_t _dbSetPassword(DbOwnerKey owner, DbConnectionHandle conn, const char* text);
SQLGATE_API int32_t _dbSetUserName(DbOwnerKey owner, DbConnectionHandle conn, const char* text);
SQLGATE_API int32_t _dbSetDatabaseName(DbOwnerKey owner, DbConnectionHandle conn, const char* text);
SQLGATE_API int32_t _dbSetConnectOptions(DbOwnerKey owner, DbConnectionHandle conn, const char* text);
// Text getters: on 1, *text is an allocated copy and *size its length plus the terminator.
SQLGATE_API int32_t _dbGetDatabaseName(DbOwnerKey owner, DbConnectionHandle conn, char** text, int32_t* size);
SQLGATE_API int32_t _dbGetDriverName(DbOwnerKey owner, DbConnectionHandle conn, char** text, int32_t* size);
// Always the empty text: a stored password never leaves the library.
SQLGATE_API int32_t _dbGetPassword(DbOwnerKey owner, DbConnectionHandle conn, char** text, int32_t* size);
SQLGATE_API int32_t _dbGetHostName(DbOwnerKey owner, DbConnectionHandle conn, char** text, int32_t* size);
SQLGATE_API int32_t _dbGetConnectOptions(DbOwnerKey owner, DbConnectionHandle conn, char** text, int32_t* size);
SQLGATE_API int32_t _dbGetUserName(DbOwnerKey owner, DbConnectionHandle conn, char** text, int32_t* size);
SQLGATE_API int32_t _dbGetTables(DbOwnerKey owner, DbConnectionHandle conn, int32_t kind, char*** names,
                                 int32_t* count);
SQLGATE_API int32_t _dbGetTableHeaders(DbOwnerKey owner, DbConnectionHandle conn, const char* table, char*** names,
                                       int32_t* count);
SQLGATE_API int32_t _dbGetPrimaryIndex(DbOwnerKey owner, DbConnectionHandle conn, const char* table,
                                       DbPrimaryIndex** index);
SQLGATE_API int32_t _dbHasFeature(DbOwnerKey owner, DbConnectionHandle conn, int32_t feature);
SQLGATE_API int32_t _dbGetLastError(DbOwnerKey owner, DbConnectionHandle conn, DbErrorInfo* info,
                                    int32_t numbersOnly);
SQLGATE_API int32_t _dbQueryGetLastError(DbOwnerKey owner, DbErrorInfo* info, int32_t numbersOnly);

// Values are bound to the statements' placeholders, never pasted into their text.
SQLGATE_API DbQueryHandle _dbCreateQuery(DbOwnerKey owner, DbConnectionHandle conn, int32_t execute,
                                         const char* const* statements, int32_t statementCount,
                                         const char* const* values, int32_t valueRows, int32_t valueCols,
                                         DbErrorInfo* error);
SQLGATE_API int32_t _dbQueryPrepare(DbOwnerKey owner, DbQueryHandle query, const char* statement);
SQLGATE_API int32_t _dbQueryExecPrepared(DbOwnerKey owner, DbQueryHandle query);
SQLGATE_API int32_t _dbQueryBindValueByPos(DbOwnerKey owner, DbQueryHandle query, int32_t position,
                                           const char* value);
SQLGATE_API int32_t _dbQueryBindValueByVal(DbOwnerKey owner, DbQueryHandle query, const char* placeholder,
                                           const char* value);
SQLGATE_API int32_t _dbQueryGetBoundValueByPos(DbOwnerKey owner, DbQueryHandle query, int32_t position, char** text,
                                               int32_t* size);
SQLGATE_API int32_t _dbQueryGetBoundValueByVal(DbOwnerKey owner, DbQueryHandle query, const char* placeholder,
                                               char** text, int32_t* size);
SQLGATE_API int32_t _dbQueryGetBoundValues(DbOwnerKey owner, DbQueryHandle query, DbTextPair** pairs,
                                           int32_t* count);
SQLGATE_API int32_t _dbQueryClear(DbOwnerKey owner, DbQueryHandle query);
SQLGATE_API int32_t _dbQueryFinish(DbOwnerKey owner, DbQueryHandle query);
SQLGATE_API int32_t _dbQueryDelete(DbOwnerKey owner, DbQueryHandle query);
SQLGATE_API DbFetchResult _dbQueryFetchAll(DbOwnerKey owner, DbQueryHandle query, int32_t kind,
                                           const char* const* columns);
SQLGATE_API DbFetchResult _dbQueryFetchOne(DbOwnerKey owner, DbQueryHandle query, int32_t kind,
                                           const char* const* columns);
// 6 with *number, 13 with an allocated *text and *size, or a negative status.
SQLGATE_API int32_t _dbQueryGetFieldByIndex(DbOwnerKey owner, DbQueryHandle query, int32_t index, char** text,
                                            int32_t* size, double* number);
SQLGATE_API int32_t _dbQueryGetFieldByName(DbOwnerKey owner, DbQueryHandle query, const char* name, char** text,
                                           int32_t* size, double* number);
SQLGATE_API int32_t _dbQueryIsNull(DbOwnerKey owner, DbQueryHandle query, int32_t index);
SQLGATE_API int32_t _dbQueryGetPosition(DbOwnerKey owner, DbQueryHandle query);
SQLGATE_API int32_t _dbQuerySeek(DbOwnerKey owner, DbQueryHandle query, int32_t row, int32_t relative);
SQLGATE_API int32_t _dbQuerySeekFirst(DbOwnerKey owner, DbQueryHandle query);
SQLGATE_API int32_t _dbQuerySeekLast(DbOwnerKey owner, DbQueryHandle query);
SQLGATE_API int32_t _dbQuerySeekNext(DbOwnerKey owner, DbQueryHandle query);
SQLGATE_API int32_t _dbQuerySeekPrevious(DbOwnerKey owner, DbQueryHandle query);
SQLGATE_API int32_t _dbQueryIsActive(DbOwnerKey owner, DbQueryHandle query);
SQLGATE_API int32_t _dbQueryIsForwardOnly(DbOwnerKey owner, DbQueryHandle query);
SQLGATE_API int32_t _dbQueryIsSelect(DbOwnerKey owner, DbQueryHandle query);
SQLGATE_API int32_t _dbQueryIsValid(DbOwnerKey owner, DbQueryHandle query);
SQLGATE_API int32_t _dbQueryRows(DbOwnerKey owner, DbQueryHandle query);
SQLGATE_API int32_t _dbQueryCols(DbOwnerKey owner, DbQueryHandle query);
SQLGATE_API int32_t _dbQuerySetForwardOnly(DbOwnerKey owner, DbQueryHandle query, int32_t flag);
SQLGATE_API int32_t _dbQueryGetLastInsertId(DbOwnerKey owner, DbQueryHandle query, char** text, int32_t* size);
SQLGATE_API int32_t _dbQueryGetExecutedQuery(DbOwnerKey owner, DbQueryHandle query, char** text, int32_t* size);
SQLGATE_API int32_t _dbQueryGetNumRowsAffected(DbOwnerKey owner, DbQueryHandle query);
SQLGATE_API void _dbClearAll(DbOwnerKey owner);
SQLGATE_API void _dbFreeSQLGATE(DbOwnerKey owner);

} // extern "C"
