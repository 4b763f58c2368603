// The conda runner against a fake conda: a shell script that records its arguments and environment.
// Not conda: the script prints the canned answer each test gives it.
#include "packages/conda/condautils.h"

#include "fakeconda.h"

#include "common/appsettings.h"
#include "packages/conda/packageerrordialog.h"
#include "packages/conda/packageoutputdialog.h"
#include "preferences/preferencesdata.h"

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

constexpr int kShortLimitMs = 300; // a finish limit the hanging fake conda exceeds

class CondaRunner : public FakeConda
{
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
        clearLog();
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
