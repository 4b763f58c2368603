// pgd's three requests: in-process with its fixed arguments, and pgd run as a process.
#include <spawn.h>
#include <cstring>
#include <vector>
#include <sys/wait.h>

#include "bridgefixture.h"

// POSIX leaves it to the program to declare this variable itself.
extern char** environ;

namespace {

using Pgd = BridgeTest;

// Runs pgd to its end and returns its exit status, or -1 when it could not be started or was ended
// by a signal. A null level passes no argument. The default for env is evaluated at each call, so
// it follows earlier changes to the environment.
int runPgd(const char* level, char** env = environ) {
    char exe[] = PGD_EXE;
    char* argv[] = {exe, const_cast<char*>(level), nullptr};
    if (!level) argv[1] = nullptr;
    pid_t pid = 0;
    // posix_spawn returns an error number directly, and it takes exe as a path without searching
    // PATH.
    if (posix_spawn(&pid, exe, nullptr, nullptr, argv, env) != 0) return -1;
    int status = 0;
    // Waiting also lets the callers read the files pgd wrote without racing against it.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Pgd, AnswersWithoutAViewer) {
    char message[BRG_MESSAGE_LEN];
    EXPECT_EQ(ORVEXplot("arg_homedir", "arg_macrofilename", 0, 0, message, 0), 3);
    EXPECT_STREQ(message, "ORVEXplot: Unable to open Tecplot macro file 'arg_macrofilename'");
    EXPECT_EQ(ORVEXplotOpenLayoutFile("arg_homedir", "arg_layoutfilename", "arg_datafilename", 0, 0, message, 0), 1);
    EXPECT_STREQ(message, "ORVEXplotOpenLayoutFile: Unable to open Tecplot layout file 'arg_layoutfilename'");
    // One zone of five variables, matching the five names below. Three doubles remain after the
    // two counts, too few for the zone, so the request is refused.
    const double zoneData[] = {1, 5, 9, 12, 15};
    std::vector<uint64_t> names = bridgeStringArrayBlock({"now", "the", "time", "to come to the aid", "country!"});
    EXPECT_EQ(ORVEXplotWritePGDDataFile("arg_datafilename", "arg_datasettitle", "arg_ZoneNames", zoneData, 5,
                                        names.data(), 0, message, 0), BRG_STATUS_REFUSED);
    EXPECT_STREQ(message, "WritePGDDataFile: zone 0's header reaches beyond the 5 doubles sent");
}

// The first two requests answer 3 and 1 in the test above; the process must end with the status of
// the last one. Without a level there is no report, and the refused write creates no data file.
TEST_F(Pgd, ExitStatusIsTheThirdAnswer) {
    EXPECT_EQ(runPgd(nullptr), int(BRG_STATUS_REFUSED));
    EXPECT_FALSE(exists("pgdDebugReport"));
    EXPECT_FALSE(exists("arg_datafilename"));
}

// With the home folder of the built tree named, as the README sets it, pgd finds brg there.
TEST_F(Pgd, FindsBrgInTheBuiltHomeFolder) {
    // env keeps a pointer into this string, so it has to live until pgd has been started.
    std::string home = std::string("ORVEXHOME25=") + ORVEX_BUILD_HOME;
    std::vector<char*> env{home.data()};
    // Leaves out an inherited setting so that the child sees a single value. The 12 characters
    // compared include the equals sign, so a longer variable name with the same beginning is kept.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ORVEXHOME25=", 12) != 0) env.push_back(*e);
    env.push_back(nullptr);
    EXPECT_EQ(runPgd("1", env.data()), int(BRG_STATUS_REFUSED));
    EXPECT_EQ(read("pgdDebugReport").find("ERROR: LaunchBRG"), std::string::npos);
}

TEST_F(Pgd, LevelTwoReportsTheHostTracesOfAllThree) {
    EXPECT_EQ(runPgd("2"), int(BRG_STATUS_REFUSED));
    std::string report = read("pgdDebugReport");
    // The parentheses keep the names apart: "ORVEXplot()" does not occur inside
    // "ORVEXplotOpenLayoutFile()".
    for (const char* request : {"ORVEXplot", "ORVEXplotOpenLayoutFile", "ORVEXplotWritePGDDataFile"}) {
        EXPECT_NE(report.find(std::string("   ") + request + "()\n"), std::string::npos) << request;
        EXPECT_NE(report.find(std::string("   ") + request + "() exit\n"), std::string::npos) << request;
    }
    size_t headers = 0, reads = 0;
    for (const std::string& line : reportLines(report)) {
        // Adds 1 for a matching line. The blank after "(pgd)" separates header lines from trace
        // lines, which go on with a bracket as in "(pgd)[ 2]".
        headers += line.rfind("(pgd) ", 0) == 0;
        reads += line.find("[") != std::string::npos && line.ends_with("      ReadDataStatus() exit");
    }
    EXPECT_EQ(headers, 3u);
    EXPECT_EQ(reads, 3u);
    EXPECT_NE(report.find("(pgd)[ 2]      CreatePipes()\n"), std::string::npos);
    EXPECT_NE(report.find("      WriteDataStringArray() exit\n"), std::string::npos);
}

} // namespace
