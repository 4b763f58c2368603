// The desktop command line as a plan, and the remote argument fields.
// Not the executor or opener that act on them.
#include "app/runarguments.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct Walk {
    RunArgumentPlan plan;
    QStringList rest;
};

void touch(const QString& path, const QByteArray& text = "x = 1;\n")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QString stepsText(const RunArgumentPlan& plan)
{
    QStringList out;
    for (const RunStep& s : plan.steps) {
        if (s.kind == RunStep::Batch) out << "batch";
        else if (s.kind == RunStep::Expression) out << "e:" + s.text;
        else out << (s.on ? "T" : "t");
    }
    return out.join(' ');
}

} // namespace

TEST(RunArguments, PlansByTable)
{
    QTemporaryDir dir;
    const QString start = dir.path();
    touch(start + "/prog.ovs");
    touch(start + "/plot.ocg");
    const QString prog = start + "/prog.ovs";
    const RunFileResolver onPath = [](const QString& name) {
        return name == "lib.src" ? QStringLiteral("/lib/lib.src") : QString();
    };
    struct Case {
        const char* what;
        QStringList args;
        bool batch, edit, logRequested;
        QString logFile;
        QStringList files;
        QString steps;
    };
    const Case cases[] = {
        {"-b -l log prog", {"-b", "-l", "run.log", prog}, true, false, true, "run.log", {prog}, "batch"},
        {"-b prog: no log", {"-b", prog}, true, false, false, "", {prog}, "batch"},
        {"-b --edit prog: edit cancels batch", {"-b", "--edit", prog}, false, true, false, "", {prog}, "batch"},
        {"-e with two statements", {"-e", "x = 1; y = 2;"}, false, false, false, "", {}, "e:x = 1; y = 2;"},
        {"-e last takes nothing", {prog, "-e"}, false, false, false, "", {prog}, ""},
        {"-tT: the last letter wins", {"-tT"}, false, false, false, "", {}, "t T"},
        {"-le: log first, then the expression", {"-le", "a.log", "print 1;"}, false, false, true, "a.log", {},
         "e:print 1;"},
        {"-bl never takes a program file as its log", {"-bl", prog}, true, false, true, "", {prog}, "batch"},
        {"-bL never takes a compiled file", {"-bL", start + "/plot.ocg"}, true, false, true, "",
         {start + "/plot.ocg"}, "batch"},
        {"start options and --debug are skipped", {"-gles", "-develop", "--debug", "-no-scaling", prog}, false, false,
         false, "", {prog}, ""},
        {"a name under the start folder", {"prog.ovs"}, false, false, false, "", {prog}, ""},
        {"a name on the source path", {"lib.src"}, false, false, false, "", {"/lib/lib.src"}, ""},
        {"a missing name reaches the opener unchanged", {"nosuch.ovs"}, false, false, false, "", {"nosuch.ovs"}, ""},
        {"another -- argument is a file", {"--other"}, false, false, false, "", {"--other"}, ""},
    };
    for (const Case& c : cases) {
        QStringList args = c.args;
        const RunArgumentPlan plan = planRunArguments(args, start, onPath);
        EXPECT_EQ(plan.batch, c.batch) << c.what;
        EXPECT_EQ(plan.editMode, c.edit) << c.what;
        EXPECT_EQ(plan.logRequested, c.logRequested) << c.what;
        EXPECT_EQ(plan.logFile, c.logFile) << c.what;
        EXPECT_EQ(plan.files, c.files) << c.what;
        EXPECT_EQ(stepsText(plan), c.steps) << c.what;
    }
}

TEST(RunArguments, LogFileOnlyForBatchWithALogRequested)
{
    QStringList named = {"-b", "-L", "fresh.log"};
    const RunArgumentPlan withName = planRunArguments(named, QDir::tempPath(), {});
    EXPECT_TRUE(withName.emptyLog);
    EXPECT_EQ(runArgumentsLogFile(withName, "/tmp", 42), QStringLiteral("fresh.log"));
    EXPECT_EQ(named, (QStringList{"-b", "-L"})); // the taken name leaves the pending list

    QStringList bare = {"-bL"};
    const RunArgumentPlan defaulted = planRunArguments(bare, QDir::tempPath(), {});
    EXPECT_EQ(runArgumentsLogFile(defaulted, "/tmp", 4711), QStringLiteral("/tmp/orvex.log4711"));

    QStringList interactive = {"-l", "x.log"};
    EXPECT_EQ(runArgumentsLogFile(planRunArguments(interactive, QDir::tempPath(), {}), "/tmp", 1), QString());
}

TEST(RemoteArguments, FieldsAfterMarkersAndRelativeNames)
{
    const RemoteArguments remote = parseRemoteArguments("|:pwd|/work/d|:arguments|a.ovs|sub/b.src");
    EXPECT_EQ(remote.workingDirectory, QStringLiteral("/work/d"));
    EXPECT_EQ(remoteFilesAbsolute(remote, "/cwd"), (QStringList{"/work/d/a.ovs", "/work/d/sub/b.src"}));

    const RemoteArguments noPwd = parseRemoteArguments(":arguments|a.ovs|/abs/c.ovs");
    EXPECT_EQ(remoteFilesAbsolute(noPwd, "/cwd"), (QStringList{"/cwd/a.ovs", "/abs/c.ovs"}));

    const RemoteArguments none = parseRemoteArguments(QString());
    EXPECT_TRUE(none.files.isEmpty());
    EXPECT_TRUE(none.workingDirectory.isEmpty());

    // A name holding ";" or blanks stays one file name: it is never read as statements.
    const RemoteArguments odd = parseRemoteArguments(":arguments|x.ovs; quit|:other|y");
    EXPECT_EQ(odd.files, QStringList{"x.ovs; quit"});
    EXPECT_EQ(argumentsAfterMarker({"a", ":m"}, ":m"), QStringList{});
    EXPECT_EQ(argumentsAfterMarker({"a", "b"}, ":m"), QStringList{});
}
