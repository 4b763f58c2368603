// The database built-ins run from programs on an in-memory SQLite database: trapped failures as
// error-code values, plain failures as error numbers, the owner key of each workspace, and the
// stub answers when sqlgate_stubs stands in for sqlgate.
#include <gtest/gtest.h>

#include <string>

#include "complisting.h"
#include "core/executor.h"
#include "values/valuecell.h"
#include "files/databases/dbconnections.h"
#include "sqlgate/sqlgate.h"

namespace {

constexpr const char* OPEN_MEMORY = "c = dbadddatabase(\"QSQLITE\"); dbsetdatabasename(c, \":memory:\"); "
                                    "o = dbopen(c); ";

bool stubsLinked() { return _dbIsDriverAvailable("QSQLITE") == SG_STUBS; }

// The error-code value's code in global r, or -1 when r is not one.
int32_t trappedCode(const CompSession& s) {
    const ValueCell* r = s.global("r");
    if (!r || valType(r) != VT_SCALAR || !isNanCoded(r->value)) return -1;
    return int32_t(dblLowWord(r->value));
}

// Runs text; true when it completed.
bool runs(CompSession& s, const std::string& text) {
    if (s.compileText(text.c_str()) != 0) return false;
    return s.run() == VM_STATUS_DONE;
}

struct Case {
    const char* name;
    const char* program; // after OPEN_MEMORY
    int32_t error;
};

class DbBuiltins : public ::testing::Test {
protected:
    void SetUp() override {
        if (stubsLinked()) GTEST_SKIP() << "sqlgate_stubs stands in for sqlgate";
    }
};

TEST_F(DbBuiltins, TrappedFailuresGiveErrorCodes) {
    const Case cases[] = {
        {"unavailable driver", "r = dbadddatabase(\"nosuchdriver\");", 696},
        {"open fails", "d = dbadddatabase(\"QSQLITE\"); dbsetdatabasename(d, \"/nonexistent/dir/x.db\"); r = dbopen(d);",
         703},
        {"no such connection", "r = dbisopen(123456789);", 697},
        {"table kind outside 1..255", "r = dbgettables(c, 256);", 702},
        {"feature above 13", "r = dbhasfeature(c, 14);", 702},
        {"no such query", "r = dbqueryrows(123456789);", 701},
        {"seek in a non-select", "q = dbexecquery(c, \"create table t(a)\"); r = dbqueryseeknext(q);", 690},
        {"fetch of an unknown column",
         "q = dbexecquery(c, \"create table t(a)\"); q = dbexecquery(c, \"select a from t\"); "
         "r = dbqueryfetchallm(q, \"b\");",
         687},
        {"field without a current row", "q = dbexecquery(c, \"select 1\"); r = dbquerygetfield(q, 1);", 688},
        {"field index past the row", "q = dbexecquery(c, \"select 1\"); z = dbqueryseeknext(q); r = dbquerygetfield(q, 5);",
         693},
        {"prepare refused", "q = dbcreatequery(c); r = dbqueryprepare(q, \"select from nowhere (\");", 695},
        {"no insert id", "q = dbexecquery(c, \"select 1\"); r = dbquerygetlastinsertid(q);", 695},
        {"name that no export answers", "r = dbgetconnectionname(c);", 695},
    };
    for (const Case& k : cases) {
        CompSession s;
        ASSERT_TRUE(runs(s, std::string("trap 1; ") + OPEN_MEMORY + k.program)) << k.name << s.output;
        EXPECT_EQ(trappedCode(s), k.error) << k.name << s.output;
        EXPECT_EQ(s.output, "") << k.name; // a trapped failed open prints nothing either
    }
}

TEST_F(DbBuiltins, PlainFailuresEndTheProgramWhateverTheTrap) {
    const Case cases[] = {
        {"driver name not a string", "c = dbadddatabase(1);", 644},
        {"user name not a string", "r = dbopen(c, 1);", 643},
        {"password not a string", "r = dbopen(c, \"u\", 1);", 642},
        {"handle not a scalar", "r = dbisopen(1~2);", 71},
        {"dbexecquery with a 2x1 array", "q = dbexecquery(c, \"select 1\" $| \"select 2\");", 446},
        {"dbexecqueries with a 1x2 array", "q = dbexecqueries(c, \"select 1\" $~ \"select 2\");", 167},
        {"3 statements against 2 value rows",
         "q = dbexecqueries(c, \"select ?\" $| \"select ?\" $| \"select ?\", (\"1\"$~\"2\"$~\"3\"$~\"4\") $| "
         "(\"5\"$~\"6\"$~\"7\"$~\"8\"));",
         520},
        {"statement fails", "q = dbexecquery(c, \"select * from nosuch\");", 686},
        {"query on a closed connection", "dbclose(c); q = dbcreatequery(c);", 695},
        {"close of no connection", "dbclose(123456789);", 697},
        {"headers of no table", "r = dbgettableheaders(c, \"nosuch\");", 700},
        {"setting on no connection", "dbsetport(123456789, 5);", 697},
        {"precision policy outside the codes", "dbsetnumericalprecpolicy(c, 3);", 702},
        {"bind on no query", "dbquerybindvalue(123456789, 1, \"x\");", 701},
        {"bind at position 0", "q = dbcreatequery(c, \"select ?\"); dbquerybindvalue(q, 0, \"x\");", 688},
        {"commit without a transaction", "r = dbcommit(c);", 703},
    };
    for (const Case& k : cases) {
        for (const char* trap : {"trap 0; ", "trap 1; "}) {
            CompSession s;
            EXPECT_FALSE(runs(s, std::string(trap) + OPEN_MEMORY + k.program + " ok = 1;")) << k.name;
            std::string want = "V0" + std::to_string(k.error);
            if (k.error < 100) want = "V00" + std::to_string(k.error);
            EXPECT_NE(s.output.find(want), std::string::npos) << k.name << " " << trap << s.output;
        }
    }
}

TEST_F(DbBuiltins, FailedStatementQuotesItAndTheDatabase) {
    CompSession s;
    EXPECT_FALSE(runs(s, std::string(OPEN_MEMORY) + "q = dbexecquery(c, \"select * from nosuch\");"));
    EXPECT_NE(s.output.find("Attempting to execute query:\n \t 'select * from nosuch' \n Database returned the "
                            "following error:\n \t 'no such table: nosuch' \n"),
              std::string::npos)
        << s.output;
}

TEST_F(DbBuiltins, OwnersLastQueryErrorWhicheverQueryCausedIt) {
    CompSession s;
    ASSERT_TRUE(runs(s, std::string("trap 1; ") + OPEN_MEMORY +
                            "a = dbcreatequery(c); b = dbcreatequery(c); r0 = dbquerygetlasterrornum(); "
                            "x = dbqueryprepare(b, \"select from (\"); r1 = dbquerygetlasterrornum(); "
                            "t = dbquerygetlasterrortext();"))
        << s.output;
    EXPECT_EQ(s.globalScalar("r0"), 0);
    EXPECT_EQ(s.globalScalar("r1"), 1); // SQLite's code of an SQL error
    const ValueCell* t = s.global("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(valType(t), VT_STRARRAY);
    EXPECT_EQ(t->rows, 2);
}

TEST_F(DbBuiltins, WorkspacesKeepTheirConnectionsApart) {
    CompSession a, b;
    ASSERT_TRUE(runs(a, OPEN_MEMORY)) << a.output;
    double c = a.globalScalar("c");
    ASSERT_GT(c, 0);
    std::string use = "trap 1; r = dbisopen(" + std::to_string(int64_t(c)) + ");";
    ASSERT_TRUE(runs(b, use)) << b.output;
    EXPECT_EQ(trappedCode(b), 697); // not b's connection
    ASSERT_TRUE(runs(b, OPEN_MEMORY)) << b.output;
    EXPECT_GT(b.globalScalar("c"), c); // one counter for both
    dbClearWorkspace(b.ws);
    ASSERT_TRUE(runs(a, "r = dbisopen(c);")) << a.output;
    EXPECT_EQ(a.globalScalar("r"), 1); // b's clear left a's connection open
    dbClearWorkspace(a.ws);
    ASSERT_TRUE(runs(a, use)) << a.output;
    EXPECT_EQ(trappedCode(a), 697);
}

// With sqlgate_stubs preloaded in place of sqlgate, every database built-in ends with 706.
TEST(DbBuiltinsStubs, EveryBuiltinAnswersLinkedToStubs) {
    if (!stubsLinked()) GTEST_SKIP() << "runs with sqlgate_stubs preloaded";
    const char* calls[] = {
        "r = dbadddatabase(\"QSQLITE\");", "r = dbisdriveravailable(\"QSQLITE\");", "r = dbopen(1);",
        "r = dbopen(1, \"u\", \"p\");", "dbclose(1);", "dbremovedatabase(1);", "r = dbcommit(1);",
        "r = dbrollback(1);", "r = dbtransaction(1);", "r = dbgetport(1);", "r = dbisopen(1);",
        "r = dbisopenerror(1);", "r = dbisvalid(1);", "r = dbgetnumericalprecpolicy(1);", "dbsetport(1, 5);",
        "dbsetnumericalprecpolicy(1, 0);", "dbsethostname(1, \"h\");", "dbsetpassword(1, \"p\");",
        "dbsetusername(1, \"u\");", "dbsetdatabasename(1, \"d\");", "dbsetconnectoptions(1, \"o\");",
        "r = dbgetdatabasename(1);", "r = dbgetdrivername(1);", "r = dbgetpassword(1);", "r = dbgethostname(1);",
        "r = dbgetconnectoptions(1);", "r = dbgetusername(1);", "r = dbgetdrivers();", "r = dbgettables(1);",
        "r = dbgettableheaders(1, \"t\");", "r = dbgetprimaryindex(1, \"t\");", "r = dbhasfeature(1, 0);",
        "r = dbgetlasterrornum(1);", "r = dbgetlasterrortext(1);", "r = dbcreatequery(1);",
        "r = dbcreatequery(1, \"select 1\");", "r = dbexecquery(1, \"select 1\");",
        "r = dbexecqueries(1, \"select 1\");", "r = dbqueryprepare(1, \"select 1\");", "r = dbqueryexecprepared(1);",
        "dbquerybindvalue(1, 1, \"x\");", "r = dbquerygetboundvalue(1, 1);", "r = dbquerygetboundvalues(1);",
        "dbqueryclear(1);", "dbqueryfinish(1);", "r = dbquerydelete(1);", "r = dbqueryfetchallm(1);",
        "r = dbqueryfetchonem(1);", "r = dbqueryfetchallsa(1);", "r = dbqueryfetchonesa(1);",
        "r = dbquerygetfield(1, 1);", "r = dbqueryisnull(1, 1);", "r = dbquerygetposition(1);",
        "r = dbqueryseek(1, 1);", "r = dbqueryseekfirst(1);", "r = dbqueryseeklast(1);", "r = dbqueryseeknext(1);",
        "r = dbqueryseekprevious(1);", "r = dbqueryisactive(1);", "r = dbqueryisforwardonly(1);",
        "r = dbqueryisselect(1);", "r = dbqueryisvalid(1);", "r = dbqueryrows(1);", "r = dbquerycols(1);",
        "dbquerysetforwardonly(1, 1);", "r = dbquerygetlastinsertid(1);", "r = dbquerygetlastquery(1);",
        "r = dbquerygetlasterrornum();", "r = dbquerygetlasterrortext();",
    };
    for (const char* call : calls) {
        CompSession s;
        bool done = runs(s, std::string("trap 1; ") + call);
        if (done) EXPECT_EQ(trappedCode(s), 706) << call << s.output;
        else EXPECT_NE(s.output.find("V0706"), std::string::npos) << call << s.output;
    }
}

} // namespace
