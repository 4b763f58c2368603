// The SQL connector library, opened at the first database built-in of a run.
#pragma once

#include <string>

#include "sqlgate/sqlgate.h"

// The connector's exports the database built-ins call.
#define ORVEX_SQLGATE_FUNCTIONS(X)                                                                         \
    X(_dbAddDatabase) X(_dbIsDriverAvailable) X(_dbGetDrivers) X(_dbOpen) X(_dbClose)                      \
    X(_dbRemoveDatabase) X(_dbCommit) X(_dbRollback) X(_dbTransaction) X(_dbGetPort) X(_dbIsOpen)          \
    X(_dbIsOpenError) X(_dbIsValid) X(_dbGetNumericalPrecPolicy) X(_dbSetPort)                             \
    X(_dbSetNumericalPrecPolicy) X(_dbSetHostName) X(_dbSetPassword) X(_dbSetUserName)                     \
    X(_dbSetDatabaseName) X(_dbSetConnectOptions) X(_dbGetDatabaseName) X(_dbGetDriverName)                \
    X(_dbGetPassword) X(_dbGetHostName) X(_dbGetConnectOptions) X(_dbGetUserName) X(_dbGetTables)          \
    X(_dbGetTableHeaders) X(_dbGetPrimaryIndex) X(_dbHasFeature) X(_dbGetLastError)                        \
    X(_dbQueryGetLastError) X(_dbCreateQuery) X(_dbQueryPrepare) X(_dbQueryExecPrepared)                   \
    X(_dbQueryBindValueByPos) X(_dbQueryBindValueByVal) X(_dbQueryGetBoundValueByPos)                      \
    X(_dbQueryGetBoundValueByVal) X(_dbQueryGetBoundValues) X(_dbQueryClear) X(_dbQueryFinish)             \
    X(_dbQueryDelete) X(_dbQueryFetchAll) X(_dbQueryFetchOne) X(_dbQueryGetFieldByIndex)                   \
    X(_dbQueryGetFieldByName) X(_dbQueryIsNull) X(_dbQueryGetPosition) X(_dbQuerySeek)                     \
    X(_dbQuerySeekFirst) X(_dbQuerySeekLast) X(_dbQuerySeekNext) X(_dbQuerySeekPrevious)                   \
    X(_dbQueryIsActive) X(_dbQueryIsForwardOnly) X(_dbQueryIsSelect) X(_dbQueryIsValid) X(_dbQueryRows)    \
    X(_dbQueryCols) X(_dbQuerySetForwardOnly) X(_dbQueryGetLastInsertId) X(_dbQueryGetExecutedQuery)       \
    X(_dbClearAll) X(_dbFreeSQLGATE)

struct SqlGateApi {
#define ORVEX_SQLGATE_MEMBER(name) decltype(&::name) name;
    ORVEX_SQLGATE_FUNCTIONS(ORVEX_SQLGATE_MEMBER)
#undef ORVEX_SQLGATE_MEMBER
};

// Filled by sqlgateLoad; read only after it returned true.
extern SqlGateApi sqlgate;

// Opens the connector at the first call: the exports already in the process (a connector linked
// or preloaded in its place), else the library beside the program, in the build tree, then on the
// loader's search path. True when every export is there, else false with the reason in *why.
bool sqlgateLoad(std::string* why);
// True once sqlgateLoad succeeded; nothing is loaded to answer.
bool sqlgateLoaded();
