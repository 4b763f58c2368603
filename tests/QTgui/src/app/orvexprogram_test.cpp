// The program orvex itself, started on the virtual X display with a test home, settings folder and
// temporary folder: a batch run of a file with its log, the diagnostic log, and the window settings
// written on close and restored by the next start, the editor's open files. Not the window's inner
// workings (mainwindow_test).
#include "common/appconstants.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace {

constexpr int RUN_MS = 120000; // a whole start, run and shutdown on a loaded machine
constexpr int EDITED_LINES = 300; // more than a window shows, so a view can stand further down
constexpr int SCROLLED_LINE = 40;

std::string at(const QString& file, int line) { return (file + ':' + QString::number(line)).toStdString(); }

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

class OrvexProgram : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath("tmp"));
    }

    // Runs orvex in the test folder; its exit code, -1 when it did not end in time.
    int run(const QStringList& arguments, qint64* pid = nullptr)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_CONFIG_HOME", folder.filePath("config"));
        env.insert("TMPDIR", folder.filePath("tmp"));
        env.insert("ORVEXHOME25", ORVEX_TEST_HOME);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder.path());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(ORVEX_PROGRAM, arguments);
        if (!process.waitForStarted(RUN_MS))
            return -1;
        if (pid)
            *pid = process.processId();
        if (!process.waitForFinished(RUN_MS)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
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

    QTemporaryDir folder;
};

// The file runs after the start-up file, the log is "orvex.log" and the process id, and the
// program ends after the last queued command.
TEST_F(OrvexProgram, BatchRunOfAFileWithTheDefaultLog)
{
    write("prog.src", "output file = ran.txt reset;\nprint \"yes\";\noutput off;\n");
    qint64 pid = 0;
    ASSERT_EQ(run({"prog.src", "-bL"}, &pid), 0);
    EXPECT_TRUE(read(folder.filePath("ran.txt")).contains("yes"));
    const QByteArray log = read(folder.filePath("tmp/orvex.log") + QString::number(pid));
    EXPECT_TRUE(log.contains("Starting system logging")) << log.constData();
    EXPECT_FALSE(QFile::exists(folder.filePath("tmp/orvex.log")));
}

TEST_F(OrvexProgram, DebugWritesTheDiagnosticLog)
{
    ASSERT_EQ(run({"-b", "-e", "x = 1;"}), 0);
    EXPECT_FALSE(QFile::exists(folder.filePath("tmp/orvex.log")));
    ASSERT_EQ(run({"--debug", "-b", "-e", "x = 1;"}), 0);
    const QByteArray log = read(folder.filePath("tmp/orvex.log"));
    EXPECT_TRUE(log.contains("In MainWindow::closeEvent. Proceeding with shutdown.")) << log.constData();
    EXPECT_TRUE(log.contains("All pages closed during shutdown"));
}

// A symbolic link in the temporary folder never receives the diagnostic log.
TEST_F(OrvexProgram, DebugLogNeverFollowsALink)
{
    const QString target = write("target.txt", "kept\n");
    ASSERT_TRUE(QFile::link(target, folder.filePath("tmp/orvex.log")));
    ASSERT_EQ(run({"--debug", "-b", "-e", "x = 1;"}), 0);
    EXPECT_EQ(read(target), QByteArray("kept\n"));
}

TEST_F(OrvexProgram, SettingsWrittenOnCloseAreRestoredByTheNextStart)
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

// "--edit" cancels batch mode, so "system" ends these runs. The files are edited, not run; the
// next start reopens them where their views stood, with the same active file.
TEST_F(OrvexProgram, EditedFilesAreReopenedByTheNextStart)
{
    QByteArray lines;
    for (int i = 1; i <= EDITED_LINES; ++i)
        lines += "x" + QByteArray::number(i) + " = " + QByteArray::number(i) + ";\n";
    const QString a = write("a.src", lines + "output file = ran.txt reset;\n");
    const QString b = write("b.src", "y = 2;\n");
    ASSERT_EQ(run({"--edit", "a.src", "b.src", "-e", "system;"}), 0);
    EXPECT_FALSE(QFile::exists(folder.filePath("ran.txt")));
    {
        auto settings = store();
        EXPECT_EQ(settings->value("25/x64/Main/NavId").toString(), QStringLiteral("Edit"));
        EXPECT_EQ(openFiles(*settings), (std::vector<std::string>{at(a, 0), at(b, 0)}));
        EXPECT_EQ(settings->value("25/x64/Editor/ActiveFileName").toString(), b);
        // The user scrolled a.src and worked in it last.
        settings->setValue("25/x64/Editor/OpenFileList", QVariantList{QVariant::fromValue(DocumentState{a, SCROLLED_LINE}),
                                                                      QVariant::fromValue(DocumentState{b, 0})});
        settings->setValue("25/x64/Editor/ActiveFileName", a);
    }
    ASSERT_EQ(run({"-e", "system;"}), 0);
    auto settings = store();
    EXPECT_EQ(openFiles(*settings), (std::vector<std::string>{at(a, SCROLLED_LINE), at(b, 0)}));
    EXPECT_EQ(settings->value("25/x64/Editor/ActiveFileName").toString(), a);
}

// The debugger's breakpoints are read at the start and written back when the program quits: kept
// across restarts, those of a missing file too, while an entry without a file is dropped.
TEST_F(OrvexProgram, BreakpointsSurviveARestart)
{
    const QString source = write("marked.src", "a = 1;\nb = 2;\nc = 3;\n");
    const QString missing = folder.filePath("gone.src");
    {
        auto settings = store();
        const std::vector<std::pair<QString, int>> saved = {{source, 1}, {QString(), 2}, {missing, 0}};
        settings->beginWriteArray("25/x64/breakpoints", int(saved.size()));
        for (size_t i = 0; i < saved.size(); ++i) {
            settings->setArrayIndex(int(i));
            settings->setValue("bkpt-file", saved[i].first);
            settings->setValue("bkpt-line", saved[i].second);
            settings->setValue("bkpt-cycles", 3);
        }
        settings->endArray();
    }
    for (int start = 0; start < 2; ++start) {
        ASSERT_EQ(run({"--edit", "marked.src", "-e", "system;"}), 0);
        auto settings = store();
        std::vector<std::string> kept;
        const int count = settings->beginReadArray("25/x64/breakpoints");
        for (int i = 0; i < count; ++i) {
            settings->setArrayIndex(i);
            kept.push_back(at(settings->value("bkpt-file").toString(), settings->value("bkpt-line").toInt()) + " x"
                           + std::to_string(settings->value("bkpt-cycles").toInt()));
        }
        settings->endArray();
        std::sort(kept.begin(), kept.end());
        std::vector<std::string> expected = {at(source, 1) + " x3", at(missing, 0) + " x3"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(kept, expected) << "start " << start;
    }
}

} // namespace
