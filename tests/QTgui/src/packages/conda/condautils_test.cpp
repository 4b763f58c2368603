// The conda runner against a fake conda: a shell script that records its arguments and environment.
// Not conda: the script prints the canned answer each test gives it.
#include "packages/conda/condautils.h"

#include "app/appsettings.h"
#include "gfx/preferencesdata.h"
#include "packages/conda/packageerrordialog.h"
#include "packages/conda/packageoutputdialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QMutex>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

constexpr int kPollMs = 20;       // how often the test looks for the modal dialog
constexpr int kShortLimitMs = 300; // a finish limit the hanging fake conda exceeds

QMutex logLock;
QStringList logLines;

void captureLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    QMutexLocker lock(&logLock);
    logLines << message;
}

QString loggedText()
{
    QMutexLocker lock(&logLock);
    return logLines.join('\n');
}

class CondaRunner : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        QDir(home_.path()).mkpath("condabin");
        PreferencesData::instance().setValue(PreferencesData::OptCondaHome, home_.path());
        setLimits(5000, 20000);
        {
            QMutexLocker lock(&logLock);
            logLines.clear();
        }
        previous_ = qInstallMessageHandler(captureLog);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous_);
        std::unique_ptr<QSettings> settings(createSettings());
        settings->remove(settingsKey(CondaUtils::kStartTimeoutKey));
        settings->remove(settingsKey(CondaUtils::kFinishTimeoutKey));
    }

    static void setLimits(int startMs, int finishMs)
    {
        std::unique_ptr<QSettings> settings(createSettings());
        settings->setValue(settingsKey(CondaUtils::kStartTimeoutKey), startMs);
        settings->setValue(settingsKey(CondaUtils::kFinishTimeoutKey), finishMs);
    }

    // The fake conda: records arguments and environment, then runs body.
    void writeConda(const QString& body)
    {
        QFile file(home_.filePath("condabin/conda"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$CONDA_PREFIX/args.txt\"\nenv > \"$CONDA_PREFIX/env.txt\"\n"
                    + body + "\n").toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Prints answer as conda's standard output.
    void answer(const QByteArray& text)
    {
        QFile file(home_.filePath("answer.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        writeConda("cat \"$CONDA_PREFIX/answer.txt\"");
    }
    QStringList recorded(const QString& name) const
    {
        QFile file(home_.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir home_;
    QtMessageHandler previous_ = nullptr;
};

// Runs action on every modal dialog of type T that shows up while the test's call runs.
template <typename T> class ModalWatch
{
public:
    explicit ModalWatch(std::function<void(T*)> action)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, action] {
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                ++seen_;
                action(dialog);
            }
        });
        timer_.start(kPollMs);
    }
    int seen() const { return seen_; }

private:
    QTimer timer_;
    int seen_ = 0;
};

} // namespace

TEST_F(CondaRunner, EnvironmentAndArgumentVector)
{
    answer("{}");
    const QString channel = "https://user:s3cret@host.example/chan with blank";
    CondaUtils::raw({"search", "-c", channel}, "$CONDA_PREFIX/.condarc");
    EXPECT_EQ(recorded("args.txt"), (QStringList{"search", "-c", channel}));
    const QStringList env = recorded("env.txt");
    EXPECT_TRUE(env.contains("CONDA_DEFAULT_ENV="));
    EXPECT_TRUE(env.contains("CONDARC=$CONDA_PREFIX/.condarc"));
    EXPECT_TRUE(env.contains("CONDA_PYTHON_EXE=" + CondaUtils::condaHome() + "/bin/python"));
    EXPECT_TRUE(env.contains("CONDA_ENVS_PATH=" + CondaUtils::condaHome() + "/envs"));
    EXPECT_TRUE(env.contains("PATH=" + qEnvironmentVariable("PATH")));
    const QString log = loggedText();
    EXPECT_TRUE(log.contains("CondaExec: " + CondaUtils::condaExecutable() + " search -c https://user:****@host"));
    EXPECT_FALSE(log.contains("s3cret"));
}

TEST_F(CondaRunner, JsonAnswers)
{
    const struct {
        QByteArray answer;
        QString dialogError; // empty: no dialog
        bool logsCondaError;
    } cases[] = {
        {R"({"errors": []})", "", true},
        {R"({"errors": [{"error": "first"}], "error": "second"})", "first", true},
        {R"({"errors": "no array", "error": "fallback"})", "fallback", true},
        {R"([{"name": "numpy", "error": "not examined"}])", "", false},
        {R"({"success": true})", "", false},
        {"not json", "illegal value", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        answer(c.answer);
        {
            QMutexLocker lock(&logLock);
            logLines.clear();
        }
        QString command, error;
        ModalWatch<PackageErrorDialog> watch([&](PackageErrorDialog* dialog) {
            command = dialog->command();
            error = dialog->error();
            dialog->accept();
        });
        const QJsonDocument document = CondaUtils::json({"list", "-n", "base"}, "rc");
        EXPECT_EQ(recorded("args.txt"), (QStringList{"list", "-n", "base", "-q", "--json"}));
        EXPECT_EQ(error, c.dialogError);
        EXPECT_EQ(watch.seen(), c.dialogError.isEmpty() ? 0 : 1);
        if (!c.dialogError.isEmpty()) {
            EXPECT_EQ(command, CondaUtils::condaExecutable() + " list -n base");
        }
        EXPECT_EQ(loggedText().contains("CondaError: "), c.logsCondaError);
        if (c.answer.startsWith('[')) {
            EXPECT_EQ(document.array().size(), 1);
        }
        if (c.answer == "not json") {
            EXPECT_TRUE(document.isNull());
        }
    }
}

TEST(CondaUtilsSuccess, OnlyTheBooleanTrue)
{
    EXPECT_TRUE(CondaUtils::isSuccess(QJsonDocument::fromJson(R"({"success": true})")));
    EXPECT_FALSE(CondaUtils::isSuccess(QJsonDocument::fromJson(R"({"success": "true"})")));
    EXPECT_FALSE(CondaUtils::isSuccess(QJsonDocument::fromJson(R"({"actions": {}})")));
    EXPECT_FALSE(CondaUtils::isSuccess(QJsonDocument::fromJson(R"([true])")));
}

TEST_F(CondaRunner, OutputDialogShowsStderrAndVerdict)
{
    const struct {
        QString body;
        int code;
        QString verdict;
    } cases[] = {
        {"echo installing\necho warned >&2\nexit 0", 0, "Operation completed successfully."},
        {"echo broken >&2\nexit 3", 3, "The selected operation for the package failed."},
    };
    for (const auto& c : cases) {
        writeConda(c.body);
        QString text;
        ModalWatch<PackageOutputDialog> watch([&](PackageOutputDialog* dialog) {
            if (dialog->state() == PackageOutputDialog::Finished && dialog->plainText().contains(c.verdict)) {
                text = dialog->plainText();
                dialog->closeDialog();
            }
        });
        EXPECT_EQ(CondaUtils::runWithOutput({"install", "x"}, nullptr, "rc"), c.code);
        EXPECT_TRUE(text.contains(c.verdict)) << text.toStdString();
        EXPECT_EQ(text.contains("1) Selecting 'Clear Cache'"), c.code != 0);
    }
    EXPECT_TRUE(loggedText().contains("conda finished"));
}

TEST_F(CondaRunner, CancelKillsCondaAndReportsFailure)
{
    writeConda("echo waiting\nexec sleep 600");
    bool cancelled = false;
    QString text;
    ModalWatch<PackageOutputDialog> watch([&](PackageOutputDialog* dialog) {
        if (!cancelled && dialog->plainText().contains("waiting")) {
            cancelled = true;
            dialog->closeDialog();
        } else if (dialog->state() == PackageOutputDialog::Finished && dialog->plainText().contains("failed")) {
            text = dialog->plainText();
            dialog->closeDialog();
        }
    });
    EXPECT_NE(CondaUtils::runWithOutput({"install", "x"}, nullptr, "rc"), 0);
    EXPECT_TRUE(text.contains("The selected operation for the package failed.")) << text.toStdString();
}

TEST_F(CondaRunner, FrameCloseWhileRunningStopsConda)
{
    writeConda("echo waiting\nexec sleep 600");
    ModalWatch<PackageOutputDialog> watch([&](PackageOutputDialog* dialog) {
        if (dialog->plainText().contains("waiting"))
            dialog->close();
    });
    EXPECT_NE(CondaUtils::runWithOutput({"install", "x"}, nullptr, "rc"), 0);
}

TEST_F(CondaRunner, TimeLimitKillsConda)
{
    setLimits(5000, kShortLimitMs);
    writeConda("echo partial\nexec sleep 600");
    EXPECT_EQ(CondaUtils::raw({"info"}, "rc"), "partial\n");
    EXPECT_TRUE(loggedText().contains("conda could not start or did not finish in time"));
}

TEST_F(CondaRunner, MissingCondaFolder)
{
    PreferencesData::instance().setValue(PreferencesData::OptCondaHome, home_.filePath("absent"));
    EXPECT_FALSE(CondaUtils::isInstalled());
    QString text;
    ModalWatch<PackageOutputDialog> watch([&](PackageOutputDialog* dialog) {
        if (dialog->state() == PackageOutputDialog::Finished && dialog->plainText().contains("failed")) {
            text = dialog->plainText();
            dialog->closeDialog();
        }
    });
    EXPECT_NE(CondaUtils::runWithOutput({"install", "x"}, nullptr, "rc"), 0);
    EXPECT_TRUE(text.contains("The selected operation for the package failed."));
    PreferencesData::instance().setValue(PreferencesData::OptCondaHome, QString());
    EXPECT_FALSE(CondaUtils::isInstalled());
    EXPECT_EQ(CondaUtils::condaHome(), QString());
}
