// sqlgate_stubs: the sqlgate exports for installations without databases.
// Every status answers "linked to stubs"; nothing is opened, allocated or kept.
#include "sqlgate.h"

namespace {
// Answers database calls with the SG_STUBS code, so a program that uses these names links and gets
// a defined result. Most parameters are unnamed because owner keys, handles and texts are never
// looked at. Calls that hand back a list or an index also clear their outputs, error records are
// blanked through noTexts, and both fetches return this constant, which carries the code in its
// last field. No state is kept between calls, so they need no order and no earlier open or create.
constexpr DbFetchResult STUB_FETCH{nullptr, 0, 0, 0, SG_STUBS};
// Overwrites the whole record, so nothing from an earlier call stays in it; texts it pointed to
// are dropped, not freed. A null info is skipped, so the record is optional for the calls that
// pass it here.
void noTexts(DbErrorInfo* info) {
    if (info) *info = DbErrorInfo{0, 0, nullptr, nullptr, 0};
}
} // namespace

extern "C" {

// The code comes back in the handle's place, so a caller has to compare the result with SG_STUBS
// before using it as a connection.
DbConnectionHandle _dbAddDatabase(DbOwnerKey, const char*) { return SG_STUBS; }
int32_t _dbIsDriverAvailable(const char*) { return SG_STUBS; }
// A null list with count 0 lets a loop over the names run zero times even if the status is
// ignored. Both pointers are written without a test, so neither may be null.
int32_t _dbGetDrivers(char*** names, int32_t* count) {
    *names = nullptr;
    *count = 0;
    return SG_STUBS;
}
int32_t _dbOpen(DbOwnerKey, DbConnectionHandle, const char*, const char*) { return SG_STUBS; }
int32_t _dbClose(DbOwnerKey, DbConnectionHandle) { return SG_STUBS; }
int32_t _dbRemoveDatabase(DbOwnerKey, DbConnectionHandle) { return SG_STUBS; }
int32_t _dbCommit(DbOwnerKey, DbConnectionHandle) { return SG_STUBS; }
int32_t _dbRollback(DbOwnerKey, DbConnectionHandle) { return SG_STUBS; }
int32_t _dbTransaction(DbOwnerKey, DbConnectionHandle) { return SG_STUBS; }
// The port and the status share one return value, so only a comparison with SG_STUBS tells them
// apart.
int32_t _dbGetPort(DbOwnerKey, DbConnectionHandle) { return SG_STUBS; }
// This and the other yes-or-no calls return the status code too, so the result must not be read as
// a plain truth value.
int32_t _dbIsOpen(DbOwnerKey, DbConnectionHandle) { return SG_STUBS; }
int32_t _dbIsOpenError(DbOwnerKey, DbConnectionHandle) { return SG_STUBS; }
int32_t _dbIsValid(DbOwnerKey, DbConnectionHandle) { return SG_STUBS; }
int32_t _dbGetNumericalPrecPolicy(DbOwnerKey, DbConnectionHandle) { return SG_STUBS; }
int32_t _dbSetPort(DbOwnerKey, DbConnectionHandle, int32_t) { return SG_STUBS; }
int32_t _dbSetNumericalPrecPolicy(DbOwnerKey, DbConnectionHandle, int32_t) { return SG_STUBS; }
int32_t _dbSetHostName(DbOwnerKey, DbConnectionHandle, const char*) { return SG_STUBS; }
int32_t _dbSetPassword(DbOwnerKey, DbConnectionHandle, const char*) { return SG_STUBS; }
int32_t _dbSetUserName(DbOwnerKey, DbConnectionHandle, const char*) { return SG_STUBS; }
int32_t _dbSetDatabaseName(DbOwnerKey, DbConnectionHandle, const char*) { return SG_STUBS; }
int32_t _dbSetConnectOptions(DbOwnerKey, DbConnectionHandle, const char*) { return SG_STUBS; }
// The text getters from here to _dbGetUserName leave both outputs as the caller had them, unlike
// the list calls, so text and length mean something only once the status has been checked.
int32_t _dbGetDatabaseName(DbOwnerKey, DbConnectionHandle, char**, int32_t*) { return SG_STUBS; }
int32_t _dbGetDriverName(DbOwnerKey, DbConnectionHandle, char**, int32_t*) { return SG_STUBS; }
int32_t _dbGetPassword(DbOwnerKey, DbConnectionHandle, char**, int32_t*) { return SG_STUBS; }
int32_t _dbGetHostName(DbOwnerKey, DbConnectionHandle, char**, int32_t*) { return SG_STUBS; }
int32_t _dbGetConnectOptions(DbOwnerKey, DbConnectionHandle, char**, int32_t*) { return SG_STUBS; }
int32_t _dbGetUserName(DbOwnerKey, DbConnectionHandle, char**, int32_t*) { return SG_STUBS; }
int32_t _dbGetTables(DbOwnerKey, DbConnectionHandle, int32_t, char*** names, int32_t* count) {
    *names = nullptr;
    *count = 0;
    return SG_STUBS;
}
int32_t _dbGetTableHeaders(DbOwnerKey, DbConnectionHandle, const char*, char*** names, int32_t* count) {
    *names = nullptr;
    *count = 0;
    return SG_STUBS;
}
// Only the pointer is cleared, as no count goes with it: null stands for no index, and index
// itself must not be null.
int32_t _dbGetPrimaryIndex(DbOwnerKey, DbConnectionHandle, const char*, DbPrimaryIndex** index) {
    *index = nullptr;
    return SG_STUBS;
}
int32_t _dbHasFeature(DbOwnerKey, DbConnectionHandle, int32_t) { return SG_STUBS; }
// The record is blanked, its codes included, so the stub status is found in the return value and
// not in info.
int32_t _dbGetLastError(DbOwnerKey, DbConnectionHandle, DbErrorInfo* info, int32_t) {
    noTexts(info);
    return SG_STUBS;
}
int32_t _dbQueryGetLastError(DbOwnerKey, DbErrorInfo* info, int32_t) {
    noTexts(info);
    return SG_STUBS;
}
DbQueryHandle _dbCreateQuery(DbOwnerKey, DbConnectionHandle, int32_t, const char* const*, int32_t, const char* const*,
                             int32_t, int32_t, DbErrorInfo* error) {
    // Clears the caller's record although no query was made; the reason travels only in the
    // returned handle value.
    noTexts(error);
    return SG_STUBS;
}
int32_t _dbQueryPrepare(DbOwnerKey, DbQueryHandle, const char*) { return SG_STUBS; }
int32_t _dbQueryExecPrepared(DbOwnerKey, DbQueryHandle) { return SG_STUBS; }
int32_t _dbQueryBindValueByPos(DbOwnerKey, DbQueryHandle, int32_t, const char*) { return SG_STUBS; }
int32_t _dbQueryBindValueByVal(DbOwnerKey, DbQueryHandle, const char*, const char*) { return SG_STUBS; }
int32_t _dbQueryGetBoundValueByPos(DbOwnerKey, DbQueryHandle, int32_t, char**, int32_t*) { return SG_STUBS; }
int32_t _dbQueryGetBoundValueByVal(DbOwnerKey, DbQueryHandle, const char*, char**, int32_t*) { return SG_STUBS; }
// Same contract as the name lists: an empty array with count 0, both written unchecked.
int32_t _dbQueryGetBoundValues(DbOwnerKey, DbQueryHandle, DbTextPair** pairs, int32_t* count) {
    *pairs = nullptr;
    *count = 0;
    return SG_STUBS;
}
int32_t _dbQueryClear(DbOwnerKey, DbQueryHandle) { return SG_STUBS; }
int32_t _dbQueryFinish(DbOwnerKey, DbQueryHandle) { return SG_STUBS; }
int32_t _dbQueryDelete(DbOwnerKey, DbQueryHandle) { return SG_STUBS; }
// Returned by value, so each caller gets its own copy with a null pointer and zero numbers; there
// is nothing in it to free.
DbFetchResult _dbQueryFetchAll(DbOwnerKey, DbQueryHandle, int32_t, const char* const*) { return STUB_FETCH; }
DbFetchResult _dbQueryFetchOne(DbOwnerKey, DbQueryHandle, int32_t, const char* const*) { return STUB_FETCH; }
// None of the three outputs is written, so a caller that needs a default must set it beforehand.
int32_t _dbQueryGetFieldByIndex(DbOwnerKey, DbQueryHandle, int32_t, char**, int32_t*, double*) { return SG_STUBS; }
int32_t _dbQueryGetFieldByName(DbOwnerKey, DbQueryHandle, const char*, char**, int32_t*, double*) { return SG_STUBS; }
int32_t _dbQueryIsNull(DbOwnerKey, DbQueryHandle, int32_t) { return SG_STUBS; }
int32_t _dbQueryGetPosition(DbOwnerKey, DbQueryHandle) { return SG_STUBS; }
int32_t _dbQuerySeek(DbOwnerKey, DbQueryHandle, int32_t, int32_t) { return SG_STUBS; }
int32_t _dbQuerySeekFirst(DbOwnerKey, DbQueryHandle) { return SG_STUBS; }
int32_t _dbQuerySeekLast(DbOwnerKey, DbQueryHandle) { return SG_STUBS; }
int32_t _dbQuerySeekNext(DbOwnerKey, DbQueryHandle) { return SG_STUBS; }
int32_t _dbQuerySeekPrevious(DbOwnerKey, DbQueryHandle) { return SG_STUBS; }
int32_t _dbQueryIsActive(DbOwnerKey, DbQueryHandle) { return SG_STUBS; }
int32_t _dbQueryIsForwardOnly(DbOwnerKey, DbQueryHandle) { return SG_STUBS; }
int32_t _dbQueryIsSelect(DbOwnerKey, DbQueryHandle) { return SG_STUBS; }
int32_t _dbQueryIsValid(DbOwnerKey, DbQueryHandle) { return SG_STUBS; }
// A row count and the status share the return value, as for columns and position, so test for
// SG_STUBS before using it as a loop bound.
int32_t _dbQueryRows(DbOwnerKey, DbQueryHandle) { return SG_STUBS; }
int32_t _dbQueryCols(DbOwnerKey, DbQueryHandle) { return SG_STUBS; }
int32_t _dbQuerySetForwardOnly(DbOwnerKey, DbQueryHandle, int32_t) { return SG_STUBS; }
int32_t _dbQueryGetLastInsertId(DbOwnerKey, DbQueryHandle, char**, int32_t*) { return SG_STUBS; }
int32_t _dbQueryGetExecutedQuery(DbOwnerKey, DbQueryHandle, char**, int32_t*) { return SG_STUBS; }
int32_t _dbQueryGetNumRowsAffected(DbOwnerKey, DbQueryHandle) { return SG_STUBS; }
// Nothing was ever stored for an owner, so there is nothing to release, and repeated calls change
// nothing.
void _dbClearAll(DbOwnerKey) {}
void _dbFreeSQLGATE(DbOwnerKey) {}

} // extern "C"
