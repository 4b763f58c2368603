// The program orvex itself, started on the virtual X display with a test home, settings, data and
// temporary folder: a batch run of a file with its log, the diagnostic log, and the window settings
// written on close and restored by the next start, the editor's open files and the breakpoints.
// Not the window's inner workings (mainwindow_test).
#include "common/appconstants.h"

#include "engine/exitstatus.h"
#include "engine/orvexrelease.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDataStream>
#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr int RUN_MS = 120000; // a whole start, run and shutdown on a loaded machine
const char* const MEMORY_FOLDER = "/dev/shm"; // each close syncs settings and the help index to disk
constexpr int EDITED_LINES = 300; // more than a window shows, so a view can stand further down
constexpr int SCROLLED_LINE = 40;

std::string at(const QString& file, int line) { return (file + ':' + QString::number(line)).toStdString(); }

// A scratch folder in memory where the system has one: a busy disk makes every sync of the
// program's files take its time, start after start.
QString scratchTemplate()
{
    const QFileInfo memory{QString::fromLatin1(MEMORY_FOLDER)};
    const QString base = memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    return base + QStringLiteral("/orvexprogram-XXXXXX");
}

// The editor's stored session, one "file:first visible line" each.
std::vector<std::string> openFiles(QSettings& settings)
{
    std::vector<std::string> files;
    for (const QVariant& item : settings.value("25/x64/Editor/OpenFileList").toList()) {
        const DocumentState state = item.value<DocumentState>();
        files.push_back(at(state.file, state.line));
    }
    return files;
}

// The debugger's stored breakpoints, one "file:line xcycles" each, sorted.
// The normal geometry in a QWidget::saveGeometry record (after its magic number and version).
QRect normalGeometry(const QByteArray& record)
{
    QDataStream stream(record);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    QRect frame, normal;
    stream >> magic >> major >> minor >> frame >> normal;
    return normal;
}

std::vector<std::string> storedBreakpoints(QSettings& settings)
{
    std::vector<std::string> kept;
    const int count = settings.beginReadArray("25/x64/breakpoints");
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        kept.push_back(at(settings.value("bkpt-file").toString(), settings.value("bkpt-line").toInt()) + " x"
                       + std::to_string(settings.value("bkpt-cycles").toInt()));
    }
    settings.endArray();
    std::sort(kept.begin(), kept.end());
    return kept;
}

class OrvexProgram : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath("tmp"));
    }

    // Runs orvex in the test folder; its exit code, -1 when it did not end in time. Standard output
    // and error are kept when asked for, else error is forwarded.
    int run(const QStringList& arguments, qint64* pid = nullptr, QByteArray* out = nullptr, QByteArray* err = nullptr)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        if (withoutDisplay)
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                env.remove(name);
        env.insert("XDG_CONFIG_HOME", folder.filePath("config"));
        env.insert("XDG_DATA_HOME", folder.filePath("data")); // the help page's copy of the help
        env.insert("TMPDIR", tempFolder.isEmpty() ? folder.filePath("tmp") : tempFolder);
        env.remove("TEMP"); // TEMP would come first

        if (withoutHome)
            env.remove("ORVEXHOME25");
        else
            env.insert("ORVEXHOME25", homeFolder.isEmpty() ? QString(ORVEX_TEST_HOME) : homeFolder);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder.path());
        process.setProcessChannelMode(err ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        if (addressSpaceKb > 0) // the limit on orvex alone, not on the display
            process.start("/bin/sh", QStringList{"-c", QStringLiteral("ulimit -v %1 && exec \"$0\" \"$@\"").arg(addressSpaceKb), ORVEX_PROGRAM} + arguments);
        else
            process.start(ORVEX_PROGRAM, arguments);
        const QString command = arguments.join(QLatin1Char(' '));
        if (!process.waitForStarted(RUN_MS)) {
            ADD_FAILURE() << "orvex " << command.toStdString() << " did not start: " << process.errorString().toStdString();
            return -1;
        }
        if (pid)
            *pid = process.processId();
        const bool ended = process.waitForFinished(RUN_MS);
        if (!ended) {
            ADD_FAILURE() << "orvex " << command.toStdString() << " did not end within " << RUN_MS << " ms";
            process.kill();
            process.waitForFinished();
        }
        if (out)
            *out = process.readAllStandardOutput();
        if (err)
            *err = process.readAllStandardError();
        if (!ended)
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Fills home with links to the build tree's home entries, less those named in leftOut; the
    // home folder of the runs from then on.
    void linkHome(const QTemporaryDir& home, const QStringList& leftOut = {})
    {
        ASSERT_TRUE(home.isValid());
        QDir source(ORVEX_TEST_HOME);
        for (const QString& entry : source.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (!leftOut.contains(entry)) {
                ASSERT_TRUE(QFile::link(source.filePath(entry), home.filePath(entry)));
            }
        homeFolder = home.path() + '/';
    }

    QString write(const QString& name, const QByteArray& text)
    {
        QFile file(folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return file.fileName();
    }

    QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<QSettings> store()
    {
        qRegisterMetaTypeStreamOperators<DocumentState>("DocumentState"); // the desktop's stored editor session
        return std::make_unique<QSettings>(folder.filePath("config/Tarnex Systems/ORVEX.conf"), QSettings::IniFormat);
    }

    // The user's own folder of the files of runs in the temporary folder.
    QString runFiles(const QString& name) const
    {
        return folder.filePath(QStringLiteral("tmp/orvex-%1/").arg(geteuid()) + name);
    }

    QTemporaryDir folder{scratchTemplate()};
    QString homeFolder; // the home folder when not the build tree's
    QString tempFolder; // TMPDIR when not the test folder's "tmp"
    bool withoutDisplay = false; // neither a display nor a platform named
    qint64 addressSpaceKb = 0; // the runs' limit of virtual memory when not 0
    bool withoutHome = false; // no ORVEXHOME25: the home is the program's folder, which lacks the companion library
};

// The file runs after the start-up file, the log is "orvex.log" and the process id in the user's
// own folder of the temporary folder, and the program ends after the last queued command. Without "--debug" there are no diagnostic lines,
// neither on standard error nor in a diagnostic log.
TEST_F(OrvexProgram, BatchRunOfAFileWithTheDefaultLog)
{
    write("prog.src", "output file = ran.txt reset;\nprint \"yes\";\noutput off;\n");
    qint64 pid = 0;
    QByteArray out, err;
    ASSERT_EQ(run({"prog.src", "-bL"}, &pid, &out, &err), 0);
    EXPECT_TRUE(read(folder.filePath("ran.txt")).contains("yes"));
    const QByteArray log = read(runFiles("orvex.log") + QString::number(pid));
    EXPECT_TRUE(log.contains("Starting system logging")) << log.constData();
    EXPECT_FALSE(QFile::exists(runFiles("orvex.log")));
    EXPECT_EQ(QDir(folder.filePath("tmp")).entryList(QDir::Files), QStringList()) << "a run file beside the own folder";
    for (const char* diagnostic : {"orvex.execution", "BreakpadQt"}) {
        EXPECT_FALSE(err.contains(diagnostic)) << err.constData();
        EXPECT_FALSE(log.contains(diagnostic)) << log.constData();
    }
}

// What the program prints goes to standard output, as a console batch run's does.
TEST_F(OrvexProgram, ABatchRunPrintsTheProgramsOutputOnStandardOutput)
{
    write("show.ovs", "print \"first\" 1+1;\nprint \"second\";\n");
    QByteArray out, err;
    ASSERT_EQ(run({"-b", "show.ovs"}, nullptr, &out, &err), 0) << err.constData();
    const int first = int(out.indexOf("first"));
    EXPECT_GE(first, 0) << out.constData();
    EXPECT_LT(first, out.indexOf("second")) << out.constData();
    EXPECT_TRUE(out.contains("2")) << out.constData();
}

// A temporary folder whose path is too long for a socket name leaves the graphics viewer
// unreachable, with a warning; the program still runs and ends.
TEST_F(OrvexProgram, ATemporaryFolderTooLongForASocketStillLetsTheProgramRun)
{
    tempFolder = folder.filePath("tmp/" + QString(120, QLatin1Char('t')));
    ASSERT_TRUE(QDir().mkpath(tempFolder));
    write("show.ovs", "print \"ran\";\n");
    QByteArray out, err;
    ASSERT_EQ(run({"-b", "show.ovs"}, nullptr, &out, &err), 0) << err.constData();
    EXPECT_TRUE(out.contains("ran")) << out.constData();
    EXPECT_TRUE(err.contains("Warning: the graphics viewer cannot be reached")) << err.constData();
}

// A file the program left open and the output file are flushed and closed when the program ends.
TEST_F(OrvexProgram, ABatchRunLeavesItsOpenFilesWhole)
{
    write("leave.ovs", "big = zeros(1e6, 1); f = fopen(\"left.txt\", \"wb\"); call fputs(f, \"all of it\");\n"
                       "output file = out.txt reset; print \"in the output file\";\n");
    QByteArray out, err;
    ASSERT_EQ(run({"-b", "leave.ovs"}, nullptr, &out, &err), 0) << err.constData();
    EXPECT_EQ(read(folder.filePath("left.txt")), QByteArray("all of it"));
    const QByteArray output = read(folder.filePath("out.txt"));
    EXPECT_TRUE(output.contains("in the output file")) << output.constData();
}

struct BatchFailure {
    const char* name;
    QStringList arguments;
    int status;
    const char* logged; // in the log and on standard error
    const char* located; // in the log
};

// A failing batch run says why in its log and on standard error, and ends with the status a
// console batch run with exit codes gives.
TEST_F(OrvexProgram, AFailingBatchRunReportsItsErrorAndEndsWithAFailureStatus)
{
    write("bad3.ovs", "a = ones(2,3);\nb = a*a;\n");
    write("syntax.ovs", "x = (1;\n");
    const BatchFailure cases[] = {
        {"run error", {"-b", "-l", "b3.log", "bad3.ovs"}, EXIT_RUN_FAILED, "Matrices are not conformable",
         "bad3.ovs, line 2"},
        {"compile error", {"-b", "-l", "b3.log", "syntax.ovs"}, EXIT_COMPILE_FAILED, "syntax.ovs", "error V"},
        {"missing file", {"-b", "-l", "b3.log", "nosuch.ovs"}, EXIT_COMPILE_FAILED, "nosuch.ovs", "error V"},
        // a graph file is no program: refused, and the batch ends after the programs before and after it
        {"graph file", {"-b", "-l", "b3.log", "g.plot"}, EXIT_COMPILE_FAILED, "g.plot is not a program", "g.plot"},
        {"graph file among programs", {"-b", "-l", "b3.log", "show.ovs", "g.plot", "show.ovs"}, EXIT_COMPILE_FAILED,
         "g.plot is not a program", "g.plot"},
    };
    write("g.plot", R"({"graphs": [], "version": 1})");
    write("show.ovs", "print \"ran\";\n");
    for (const BatchFailure& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(folder.filePath("b3.log"));
        QByteArray out, err;
        EXPECT_EQ(run(c.arguments, nullptr, &out, &err), c.status);
        const QByteArray log = read(folder.filePath("b3.log"));
        EXPECT_TRUE(log.contains(c.logged)) << log.constData();
        EXPECT_TRUE(log.contains(c.located)) << log.constData();
        EXPECT_TRUE(err.contains(c.logged)) << err.constData();
    }
}

// A text box of millions of characters and line symbols of 20000 pixels end in a batch run within
// the memory and time given, the text cut with a word.
TEST_F(OrvexProgram, HugeTextBoxesAndSymbolsEndInABatchRunWithinItsLimits)
{
    write("huge.ovs", "__plotxy(1|2, 1|2); s = \"gdp rose \"; do while strlen(s) < 5200000; s = s $+ s; endo;\n"
                      "plotaddtextbox(s, 1, 1); plotsave(\"text.svg\", 640|480, 3);\n"
                      "struct plotControl p; p = plotGetDefaults(\"xy\"); p.symbol = 1; p.symbolSize = 20000;\n"
                      "__plotxy(p, seqa(1,1,20), seqa(1,1,20)); plotsave(\"symbols.png\", 640|480, 3); print \"ran\";\n");
#ifndef __SANITIZE_ADDRESS__ // whose shadow memory cannot be reserved under the limit
    addressSpaceKb = 8000000; // the web view reserves gigabytes of address space at its start
#endif
    QByteArray out, err;
    ASSERT_EQ(run({"-b", "huge.ovs"}, nullptr, &out, &err), 0) << err.constData();
    EXPECT_TRUE(out.contains("ran")) << out.constData();
    EXPECT_TRUE(out.contains("is cut to its first 10000") || err.contains("is cut to its first 10000")) << out.constData();
    EXPECT_TRUE(read(folder.filePath("text.svg")).contains("gdp rose"));
    EXPECT_FALSE(read(folder.filePath("symbols.png")).isEmpty());
}

// Without a display a batch run goes offscreen; the window says in one line that it needs one.
TEST_F(OrvexProgram, WithoutADisplayABatchRunRunsAndTheWindowSaysItNeedsOne)
{
    withoutDisplay = true;
    write("show.ovs", "print \"ran\" 1+1;\n");
    QByteArray out, err;
    ASSERT_EQ(run({"-b", "show.ovs"}, nullptr, &out, &err), 0) << err.constData();
    EXPECT_TRUE(out.contains("ran")) << out.constData();
    EXPECT_EQ(run({"show.ovs"}, nullptr, &out, &err), EXIT_NO_DISPLAY) << err.constData();
    EXPECT_EQ(err.count('\n'), 1) << err.constData();
    EXPECT_TRUE(err.contains("display")) << err.constData();
}

// A batch run whose interpreter cannot start (no ORVEXHOME25, the program's folder no home) says
// why on standard error and ends with a failure, on a display or offscreen: no box waits for a click.
TEST_F(OrvexProgram, ABatchRunThatCannotStartSaysWhyAndEnds)
{
    withoutHome = true;
    write("show.ovs", "print \"ran\" 1+1;\n");
    for (bool display : {true, false}) {
        SCOPED_TRACE(display ? "display" : "no display");
        withoutDisplay = !display;
        QByteArray out, err;
        const int status = run({"-b", "show.ovs"}, nullptr, &out, &err);
        EXPECT_GT(status, 0) << err.constData();
        EXPECT_FALSE(out.contains("ran")) << out.constData();
        EXPECT_TRUE(err.contains("Cannot stat file") && err.contains("orvex.so")) << err.constData();
    }
}

// Thread tasks that each draw and save a graph in a batch run, on the display and without one: the
// graphs are drawn one after another, every file holds its own task's graph, and the program ends well.
TEST_F(OrvexProgram, GraphsOfThreadTasksAreDrawnAndSavedOneAfterAnother)
{
    write("tasks.ovs", "threadfor i (1, 8, 1); x = seqa(1, 1, 100); __plotxy(x, sin(x/(10*i)));\n"
                       "n = ftos(i, \"%*.*lf\", 1, 0); plotaddtextbox(\"graph of task \" $+ n, 5, 0);\n"
                       "plotsave(\"t\" $+ n $+ \".svg\", 400|300, 3); threadendfor; print \"ran\";\n");
    for (bool display : {true, false}) {
        SCOPED_TRACE(display ? "display" : "no display");
        withoutDisplay = !display;
        for (int i = 1; i <= 8; ++i)
            QFile::remove(folder.filePath(QStringLiteral("t%1.svg").arg(i)));
        QByteArray out, err;
        ASSERT_EQ(run({"-b", "tasks.ovs"}, nullptr, &out, &err), 0) << err.constData();
        EXPECT_TRUE(out.contains("ran")) << out.constData();
        for (int i = 1; i <= 8; ++i) {
            const QByteArray svg = read(folder.filePath(QStringLiteral("t%1.svg").arg(i)));
            EXPECT_TRUE(svg.contains("graph of task " + QByteArray::number(i) + "<")) << "t" << i << ".svg";
            EXPECT_EQ(svg.count("graph of task"), 1) << "t" << i << ".svg";
        }
    }
}

// The tasks of thread tasks (a procedure's thread loop and thread blocks, called from a thread
// loop) take their turns too: the run ends, and each file holds its own task's graph alone.
TEST_F(OrvexProgram, GraphsOfTheTasksOfThreadTasksAreDrawnAndSavedOneAfterAnother)
{
    write("nested.ovs", "proc (0) = drawn(s); local x; x = seqa(1, 1, 100); __plotxy(x, sin(x/10));\n"
                        "plotaddtextbox(\"graph of task \" $+ s, 5, 0); plotsave(\"t\" $+ s $+ \".svg\", 400|300, 3); endp;\n"
                        "proc (0) = inner(i); threadfor j (1, 3, 1); call drawn(ftos(10*i + j, \"%*.*lf\", 1, 0)); threadendfor;\n"
                        "threadbegin; call drawn(ftos(100 + i, \"%*.*lf\", 1, 0)); threadend; threadjoin; endp;\n"
                        "threadfor i (1, 3, 1); call inner(i); threadendfor; print \"ran\";\n");
    QStringList names;
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j)
            names << QString::number(10 * i + j);
        names << QString::number(100 + i);
    }
    for (bool display : {true, false}) {
        SCOPED_TRACE(display ? "display" : "no display");
        withoutDisplay = !display;
        for (const QString& n : names)
            QFile::remove(folder.filePath(QStringLiteral("t%1.svg").arg(n)));
        QByteArray out, err;
        ASSERT_EQ(run({"-b", "nested.ovs"}, nullptr, &out, &err), 0) << err.constData();
        EXPECT_TRUE(out.contains("ran")) << out.constData();
        for (const QString& n : names) {
            const QByteArray svg = read(folder.filePath(QStringLiteral("t%1.svg").arg(n)));
            EXPECT_TRUE(svg.contains("graph of task " + n.toUtf8() + "<")) << "t" << n.toStdString() << ".svg";
            EXPECT_EQ(svg.count("graph of task"), 1) << "t" << n.toStdString() << ".svg";
        }
    }
}

// A batch run never waits on a message box: without the help files, on a display or offscreen, it
// says so on standard error and runs the program to its own output and status.
TEST_F(OrvexProgram, ABatchRunWithoutTheHelpFilesReportsThemAndRunsTheProgram)
{
    QTemporaryDir home(scratchTemplate());
    linkHome(home, {"help"});
    write("show.ovs", "print \"ran\" 1+1;\n");
    write("bad.ovs", "print \"before\";\nb = ones(2,3)*ones(2,3);\n");
    const struct {
        const char* name;
        bool offscreen; // neither a display nor a platform named
        const char* file;
        int status;
        const char* printed;
    } cases[] = {
        {"on a display", false, "show.ovs", 0, "ran"},
        {"offscreen", true, "show.ovs", 0, "ran"},
        {"a failing program", false, "bad.ovs", EXIT_RUN_FAILED, "before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        withoutDisplay = c.offscreen;
        QByteArray out, err;
        EXPECT_EQ(run({"-b", c.file}, nullptr, &out, &err), c.status) << err.constData();
        EXPECT_TRUE(out.contains(c.printed)) << out.constData();
        EXPECT_TRUE(err.contains("Could not load help files from location: ")) << err.constData();
    }
}

// --version and --help print and end without a window.
TEST_F(OrvexProgram, VersionAndHelpPrintAndEnd)
{
    const QByteArray version = QByteArray("ORVEX ") + QByteArray::number(ORVEX_RELEASE_MAJOR) + '.';
    QByteArray out, err;
    ASSERT_EQ(run({"--version"}, nullptr, &out, &err), 0);
    EXPECT_TRUE(out.startsWith(version)) << out.constData();
    EXPECT_FALSE(out.contains("-b "));
    ASSERT_EQ(run({"--help"}, nullptr, &out, &err), 0);
    EXPECT_TRUE(out.startsWith(version)) << out.constData();
    for (const char* option : {"-b ", "-l logfile", "-e expression", "--edit", "--debug", "--version"})
        EXPECT_TRUE(out.contains(option)) << option;
}

// With gui_working_dir "cwd" the working folder is the folder orvex was started in.
TEST_F(OrvexProgram, TheWorkingFolderIsTheLaunchFolderWhenTheConfigurationSaysCwd)
{
    QTemporaryDir home(scratchTemplate());
    linkHome(home, {"orvex.cfg"});
    QFile config(QDir(ORVEX_TEST_HOME).filePath("orvex.cfg"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    write("home.cfg", config.readAll() + "\ngui_working_dir cwd\n");
    ASSERT_TRUE(QFile::copy(folder.filePath("home.cfg"), home.filePath("orvex.cfg")));
    ASSERT_EQ(run({"-b", "-e", "x = 1;"}), 0);
    homeFolder.clear();
    const QString stored = store()->value("25/x64/Main/CurrentWorkDir").toString(); // written on close
    EXPECT_EQ(QDir(stored).canonicalPath(), QDir(folder.path()).canonicalPath()) << stored.toStdString();
}

TEST_F(OrvexProgram, DebugWritesTheDiagnosticLog)
{
    ASSERT_EQ(run({"--debug", "-b", "-e", "x = 1;"}), 0);
    const QByteArray log = read(runFiles("orvex.log"));
    EXPECT_TRUE(log.contains("In MainWindow::closeEvent. Proceeding with shutdown.")) << log.constData();
    EXPECT_TRUE(log.contains("All pages closed during shutdown"));
}

// A symbolic link in the user's own folder never receives the diagnostic log.
TEST_F(OrvexProgram, DebugLogNeverFollowsALink)
{
    const QString target = write("target.txt", "kept\n");
    ASSERT_TRUE(QDir().mkpath(runFiles(QString())));
    ASSERT_TRUE(QFile::setPermissions(runFiles(QString()), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QFile::link(target, runFiles("orvex.log")));
    ASSERT_EQ(run({"--debug", "-b", "-e", "x = 1;"}), 0);
    EXPECT_EQ(read(target), QByteArray("kept\n"));
}

// Each write of the settings file syncs it to disk: a start and a close write it once each at most,
// however many pages keep keys there. The file is replaced whole (written beside it, then renamed).
TEST_F(OrvexProgram, AStartAndACloseWriteTheSettingsFileOnceEach)
{
    const QString settingsFolder = folder.filePath("config/Tarnex Systems");
    ASSERT_TRUE(QDir().mkpath(settingsFolder));
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(settingsFolder).constData(), IN_MOVED_TO), 0);
    ASSERT_EQ(run({"-b", "-e", "x = 1;"}), 0);
    int replaced = 0;
    alignas(inotify_event) char events[1 << 16];
    for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;)
        for (char* at = events; at < events + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len && std::string(event->name) == "ORVEX.conf")
                replaced += (event->mask & IN_MOVED_TO) != 0;
            at += sizeof(inotify_event) + event->len;
        }
    ::close(watch);
    EXPECT_GE(replaced, 1);
    EXPECT_LE(replaced, 2);
    EXPECT_TRUE(store()->contains("25/x64/commandwindow/PageState"));
}

// The tests that start the program twice, the second start reading what the first left.
class OrvexRestart : public OrvexProgram
{
};

TEST_F(OrvexRestart, SettingsWrittenOnCloseAreRestoredByTheNextStart)
{
    ASSERT_EQ(run({"-b", "-e", "x = 1;"}), 0);
    {
        auto settings = store();
        EXPECT_FALSE(settings->value("25/x64/Main/Geometry").toByteArray().isEmpty());
        EXPECT_FALSE(settings->value("25/x64/Main/NavId").toString().isEmpty());
        EXPECT_TRUE(settings->contains("25/x64/commandwindow/PageState"));
        EXPECT_TRUE(settings->contains("25/x64/graphicswindow/PageState"));
        settings->setValue("25/x64/Main/NavId", "Graphics");
        settings->setValue("25/x64/Main/WindowState", true);
        settings->setValue("25/x64/Main/RecentFileList", QStringList{"b.src", "a.src", "b.src"});
    }
    ASSERT_EQ(run({"-b", "-e", "x = 1;"}), 0);
    auto settings = store();
    EXPECT_EQ(settings->value("25/x64/Main/NavId").toString(), QStringLiteral("Graphics"));
    EXPECT_TRUE(settings->value("25/x64/Main/WindowState").toBool());
    EXPECT_EQ(settings->value("25/x64/Main/RecentFileList").toStringList(), (QStringList{"b.src", "a.src"}));
}

// The main window and the undocked Graphics Window come back where they were, start after start
// (nothing of a frame counted in); one kept wholly or partly off the screen comes back on it.
TEST_F(OrvexRestart, WindowsComeBackWhereTheyWereAndOffTheScreenOntoIt)
{
    const QString main = "25/x64/Main/Placement", graphics = "25/x64/graphicswindow/page-placement";
    ASSERT_EQ(run({"-b", "-e", "x = 1;"}), 0);
    const QRect mainAt(120, 140, 900, 600), graphicsAt(300, 200, 700, 500);
    {
        auto settings = store();
        settings->setValue(main, mainAt);
        settings->setValue("25/x64/graphicswindow/page-isdocked", false);
        settings->setValue(graphics, graphicsAt);
    }
    for (int start = 1; start <= 2; ++start) {
        ASSERT_EQ(run({"-b", "-e", "x = 1;"}), 0);
        auto settings = store();
        EXPECT_EQ(settings->value(main).toRect(), mainAt) << "start " << start;
        EXPECT_EQ(settings->value(graphics).toRect(), graphicsAt) << "start " << start;
        // Where the windows stood (no window manager here: no frame), as Qt's own records say.
        EXPECT_EQ(normalGeometry(settings->value("25/x64/Main/Geometry").toByteArray()), mainAt) << "start " << start;
        EXPECT_EQ(settings->value("25/x64/graphicswindow/page-pos").toPoint(), graphicsAt.topLeft()) << "start " << start;
    }
    for (const QRect& off : {QRect(-5000, -4000, 700, 500), QRect(-200, -100, 700, 500)}) {
        store()->setValue(graphics, off);
        ASSERT_EQ(run({"-b", "-e", "x = 1;"}), 0);
        const QRect back = store()->value(graphics).toRect();
        EXPECT_EQ(back.size(), graphicsAt.size());
        EXPECT_TRUE(QRect(0, 0, 1280, 1024).contains(back)) << back.x() << "," << back.y(); // the test's display
    }
}

// "--edit" cancels batch mode, so "system" ends these runs. The files are edited, not run; the
// next start reopens them where their views stood, with the same active file. The debugger's
// breakpoints are read at each start and written back when the program quits: kept, those of a
// missing file too, while an entry without a file is dropped.
TEST_F(OrvexRestart, EditedFilesAndBreakpointsAreKeptByTheNextStart)
{
    QByteArray lines;
    for (int i = 1; i <= EDITED_LINES; ++i)
        lines += "x" + QByteArray::number(i) + " = " + QByteArray::number(i) + ";\n";
    const QString a = write("a.src", lines + "output file = ran.txt reset;\n");
    const QString b = write("b.src", "y = 2;\nz = 3;\nw = 4;\n");
    const QString missing = folder.filePath("gone.src");
    {
        auto settings = store();
        const std::vector<std::pair<QString, int>> saved = {{b, 1}, {QString(), 2}, {missing, 0}};
        settings->beginWriteArray("25/x64/breakpoints", int(saved.size()));
        for (size_t i = 0; i < saved.size(); ++i) {
            settings->setArrayIndex(int(i));
            settings->setValue("bkpt-file", saved[i].first);
            settings->setValue("bkpt-line", saved[i].second);
            settings->setValue("bkpt-cycles", 3);
        }
        settings->endArray();
    }
    std::vector<std::string> breakpoints = {at(b, 1) + " x3", at(missing, 0) + " x3"};
    std::sort(breakpoints.begin(), breakpoints.end());

    ASSERT_EQ(run({"--edit", "a.src", "b.src", "-e", "system;"}), 0);
    EXPECT_FALSE(QFile::exists(folder.filePath("ran.txt")));
    {
        auto settings = store();
        EXPECT_EQ(settings->value("25/x64/Main/NavId").toString(), QStringLiteral("Edit"));
        EXPECT_EQ(openFiles(*settings), (std::vector<std::string>{at(a, 0), at(b, 0)}));
        EXPECT_EQ(settings->value("25/x64/Editor/ActiveFileName").toString(), b);
        EXPECT_EQ(storedBreakpoints(*settings), breakpoints) << "first start";
        // The user scrolled a.src and worked in it last.
        settings->setValue("25/x64/Editor/OpenFileList", QVariantList{QVariant::fromValue(DocumentState{a, SCROLLED_LINE}),
                                                                      QVariant::fromValue(DocumentState{b, 0})});
        settings->setValue("25/x64/Editor/ActiveFileName", a);
    }
    ASSERT_EQ(run({"-e", "system;"}), 0);
    auto settings = store();
    EXPECT_EQ(openFiles(*settings), (std::vector<std::string>{at(a, SCROLLED_LINE), at(b, 0)}));
    EXPECT_EQ(settings->value("25/x64/Editor/ActiveFileName").toString(), a);
    EXPECT_EQ(storedBreakpoints(*settings), breakpoints) << "second start";
}

} // namespace
