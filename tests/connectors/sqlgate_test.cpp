// sqlgate against a real SQLite file: the registry per owner, the id counters, the negative
// codes, bound values, batches, fetches and the clearing of an owner.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "sqlgate.h"

namespace {

constexpr uint64_t MISSING_BITS = 0x7fffffff00000000ull;

class SqlGateFile : public ::testing::Test {
protected:
    std::string dir, file;
    DbOwnerKey owner = 1001;

    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/sqlgateXXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        dir = buf.data();
        file = dir + "/data.db";
    }
    void TearDown() override {
        _dbFreeSQLGATE(owner);
        _dbFreeSQLGATE(owner + 1);
        unlink(file.c_str());
        rmdir(dir.c_str());
    }
    DbConnectionHandle openFile(DbOwnerKey who) {
        DbConnectionHandle c = _dbAddDatabase(who, "sqlite");
        EXPECT_GT(c, 0);
        EXPECT_EQ(_dbSetDatabaseName(who, c, file.c_str()), SG_OK);
        EXPECT_EQ(_dbOpen(who, c, nullptr, nullptr), SG_OK);
        return c;
    }
    DbQueryHandle exec(DbOwnerKey who, DbConnectionHandle c, const char* sql, std::vector<const char*> values = {},
                       int32_t rows = 0, int32_t cols = 0) {
        DbErrorInfo e{};
        DbQueryHandle q = _dbCreateQuery(who, c, 1, &sql, 1, values.empty() ? nullptr : values.data(), rows, cols, &e);
        std::free(e.databaseText);
        std::free(e.driverText);
        return q;
    }
};

TEST_F(SqlGateFile, IdsComeFromProcessWideCounters) {
    DbConnectionHandle a = _dbAddDatabase(owner, "QSQLITE");
    DbConnectionHandle b = _dbAddDatabase(owner + 1, "qsqlite");
    EXPECT_GT(a, 0);
    EXPECT_EQ(b, a + 1); // one counter for every owner
    EXPECT_EQ(_dbAddDatabase(owner, "nosuchdriver"), SG_BAD_DRIVER);
    EXPECT_EQ(_dbIsDriverAvailable("sqlite"), 1);
    EXPECT_EQ(_dbIsDriverAvailable("nosuchdriver"), 0);
}

TEST_F(SqlGateFile, OwnersSeeOnlyTheirOwnConnectionsAndQueries) {
    DbConnectionHandle c = openFile(owner);
    DbQueryHandle q = exec(owner, c, "create table t(x integer)");
    ASSERT_GT(q, 0);
    EXPECT_EQ(_dbIsOpen(owner + 1, c), SG_NO_CONNECTION);
    EXPECT_EQ(_dbQueryIsActive(owner + 1, q), SG_NO_QUERY);
    _dbClearAll(owner + 1); // another owner's clear leaves these alone
    EXPECT_EQ(_dbIsOpen(owner, c), 1);
    _dbClearAll(owner);
    EXPECT_EQ(_dbIsOpen(owner, c), SG_NO_CONNECTION);
    EXPECT_EQ(_dbQueryIsActive(owner, q), SG_NO_QUERY); // the connection's queries went with it
}

TEST_F(SqlGateFile, ValuesAreBoundNeverPastedIntoTheStatement) {
    DbConnectionHandle c = openFile(owner);
    ASSERT_GT(exec(owner, c, "create table t(name text, x real)"), 0);
    const char* hostile = "x'); drop table t; --";
    ASSERT_GT(exec(owner, c, "insert into t values (?, ?)", {hostile, "2.5"}, 1, 2), 0);
    DbQueryHandle q = exec(owner, c, "select name, x from t");
    ASSERT_GT(q, 0);
    DbFetchResult r = _dbQueryFetchAll(owner, q, SG_KIND_TEXTS, nullptr);
    ASSERT_EQ(r.status, SG_OK);
    ASSERT_EQ(r.rows, 1);
    ASSERT_EQ(r.cols, 2);
    auto** t = static_cast<char**>(r.data);
    EXPECT_STREQ(t[0], hostile);
    EXPECT_STREQ(t[1], "2.5");
    for (int i = 0; i < 2; ++i) std::free(t[i]);
    std::free(t);
}

TEST_F(SqlGateFile, BatchOfRowsAndNullAsMissing) {
    DbConnectionHandle c = openFile(owner);
    ASSERT_GT(exec(owner, c, "create table t(a integer, b real)"), 0);
    ASSERT_GT(exec(owner, c, "insert into t values (?, ?)", {"1", "1.5", "2", nullptr, "3", "3.5"}, 3, 2), 0);
    DbQueryHandle q = exec(owner, c, "select a, b from t order by a");
    const char* cols[] = {"b", nullptr};
    DbFetchResult r = _dbQueryFetchAll(owner, q, SG_KIND_DOUBLES, cols);
    ASSERT_EQ(r.status, SG_OK);
    ASSERT_EQ(r.rows, 3);
    ASSERT_EQ(r.cols, 1);
    auto* d = static_cast<double*>(r.data);
    EXPECT_EQ(d[0], 1.5);
    EXPECT_EQ(std::bit_cast<uint64_t>(d[1]), MISSING_BITS);
    EXPECT_EQ(d[2], 3.5);
    std::free(d);
    // Exhausted: no rows is its own status, not a failure.
    EXPECT_EQ(_dbQueryFetchOne(owner, q, SG_KIND_DOUBLES, nullptr).status, SG_NO_ROWS);
}

TEST_F(SqlGateFile, NegativeCodes) {
    DbConnectionHandle c = openFile(owner);
    DbQueryHandle q = exec(owner, c, "create table t(a integer)");
    ASSERT_GT(q, 0);
    const char* none[] = {"nosuch", nullptr};
    DbQueryHandle s = exec(owner, c, "select a from t");
    struct Case {
        const char* what;
        int32_t got, want;
    } cases[] = {
        {"no such connection", _dbCommit(owner, 424242), SG_NO_CONNECTION},
        {"no such query", _dbQueryRows(owner, 424242), SG_NO_QUERY},
        {"table kind out of range", [&] {
             char** n = nullptr;
             int32_t k = 0;
             return _dbGetTables(owner, c, 256, &n, &k);
         }(), SG_BAD_SETTING},
        {"feature above 13", _dbHasFeature(owner, c, 14), SG_BAD_SETTING},
        {"headers of a missing table", [&] {
             char** n = nullptr;
             int32_t k = 0;
             return _dbGetTableHeaders(owner, c, "nosuch", &n, &k);
         }(), SG_NO_TABLE},
        {"seek in a non-select", _dbQuerySeekNext(owner, q), SG_NOT_SELECT},
        {"no such column", _dbQueryFetchAll(owner, s, SG_KIND_DOUBLES, none).status, SG_NO_COLUMN},
        {"bind position 0", _dbQueryBindValueByPos(owner, s, 0, "1"), SG_QUERY_INVALID},
        {"set forward-only while active", _dbQuerySetForwardOnly(owner, s, 0), SG_QUERY_ACTIVE},
        {"no insert id after a select", [&] {
             char* t = nullptr;
             int32_t n = 0;
             return _dbQueryGetLastInsertId(owner, s, &t, &n);
         }(), SG_NO_INSERT_ID},
    };
    for (const Case& k : cases) EXPECT_EQ(k.got, k.want) << k.what;
}

TEST_F(SqlGateFile, FailedStatementFillsTheRecordAndTheOwnersLastError) {
    DbConnectionHandle c = openFile(owner);
    const char* sql = "select * from nosuch";
    DbErrorInfo e{};
    EXPECT_EQ(_dbCreateQuery(owner, c, 1, &sql, 1, nullptr, 0, 0, &e), SG_QUERY_INVALID);
    ASSERT_NE(e.databaseText, nullptr);
    EXPECT_NE(std::strstr(e.databaseText, "nosuch"), nullptr);
    std::free(e.databaseText);
    std::free(e.driverText);
    DbErrorInfo last{};
    EXPECT_EQ(_dbQueryGetLastError(owner, &last, 1), SG_OK);
    EXPECT_EQ(last.valid, 1);
    EXPECT_EQ(last.databaseText, nullptr); // numbers only
    DbErrorInfo other{};
    EXPECT_EQ(_dbQueryGetLastError(owner + 1, &other, 1), SG_OK);
    EXPECT_EQ(other.valid, 0);
}

TEST_F(SqlGateFile, NotOpenAndInvalidConnectionTexts) {
    DbConnectionHandle c = _dbAddDatabase(owner, "QSQLITE");
    DbErrorInfo e{};
    EXPECT_EQ(_dbCreateQuery(owner, c, 0, nullptr, 0, nullptr, 0, 0, &e), SG_NOT_OPEN);
    EXPECT_STREQ(e.databaseText, "Database is not open. Please dbOpen() first.");
    std::free(e.databaseText);
    std::free(e.driverText);
    EXPECT_EQ(_dbCreateQuery(owner, 9999999, 0, nullptr, 0, nullptr, 0, 0, &e), SG_NO_CONNECTION);
    EXPECT_STREQ(e.databaseText, "Database is invalid.");
    std::free(e.databaseText);
    std::free(e.driverText);
}

TEST_F(SqlGateFile, UrlNamesDriverAndDatabase) {
    DbConnectionHandle c = _dbAddDatabase(owner, ("sqlite://" + file).c_str());
    ASSERT_GT(c, 0);
    char* t = nullptr;
    int32_t n = 0;
    ASSERT_EQ(_dbGetDatabaseName(owner, c, &t, &n), SG_OK);
    EXPECT_EQ(std::string(t), file);
    std::free(t);
    EXPECT_EQ(_dbOpen(owner, c, nullptr, nullptr), SG_OK);
    EXPECT_EQ(_dbAddDatabase(owner, "nosuch://host/db"), SG_BAD_DRIVER);
}

TEST_F(SqlGateFile, PasswordIsNeverHandedBack) {
    DbConnectionHandle c = _dbAddDatabase(owner, "QSQLITE");
    ASSERT_EQ(_dbSetPassword(owner, c, "s3cret"), SG_OK);
    char* t = nullptr;
    int32_t n = 0;
    ASSERT_EQ(_dbGetPassword(owner, c, &t, &n), SG_OK);
    EXPECT_STREQ(t, "");
    EXPECT_EQ(n, 1);
    std::free(t);
}

TEST_F(SqlGateFile, PositionsAndDataSurviveOnTheFile) {
    DbConnectionHandle c = openFile(owner);
    ASSERT_GT(exec(owner, c, "create table t(a integer)"), 0);
    ASSERT_GT(exec(owner, c, "insert into t values (?)", {"7", "8"}, 2, 1), 0);
    _dbFreeSQLGATE(owner); // closes the file
    c = openFile(owner);
    DbQueryHandle q = exec(owner, c, "select a from t order by a");
    EXPECT_EQ(_dbQueryGetPosition(owner, q), -1);
    EXPECT_EQ(_dbQuerySeekNext(owner, q), 1);
    EXPECT_EQ(_dbQueryGetPosition(owner, q), 1);
    EXPECT_EQ(_dbQuerySeekNext(owner, q), 1);
    EXPECT_EQ(_dbQuerySeekNext(owner, q), 0);
    EXPECT_EQ(_dbQueryGetPosition(owner, q), -2);
}

} // namespace
