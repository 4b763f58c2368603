// conda runs: environment, argument vector, the pool task that owns the process, JSON error reading.
// Not a shell: conda is started with an argument vector, so no argument is ever re-split or expanded.
#include "packages/conda/condautils.h"

#include "app/appsettings.h"
#include "app/guiutils.h"
#include "engine/orvex.h"
#include "gfx/preferencesdata.h"
#include "packages/conda/packageerrordialog.h"
#include "packages/conda/packageoutputdialog.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtConcurrent>

#include <atomic>
#include <memory>

const char* const CondaUtils::kStartTimeoutKey = "Conda/StartTimeoutMs";
const char* const CondaUtils::kFinishTimeoutKey = "Conda/FinishTimeoutMs";

namespace {

constexpr int kDefaultStartMs = 30000;   // conda's Python start-up on a cold disk
constexpr int kDefaultFinishMs = 600000; // a large environment solve and download
constexpr int kCancelPollMs = 50;        // how soon a cancel request reaches the waiting task
constexpr int kHomeBuffer = 2048;        // more than the engine's longest home folder
constexpr int kFailedExitCode = -1;      // a run that did not start or did not finish
const char* const kEntryPoint = "/condabin/conda";

struct CondaLimits {
    int startMs;
    int finishMs;
};

CondaLimits condaLimits()
{
    std::unique_ptr<QSettings> settings(createSettings());
    return {settings->value(settingsKey(CondaUtils::kStartTimeoutKey), kDefaultStartMs).toInt(),
            settings->value(settingsKey(CondaUtils::kFinishTimeoutKey), kDefaultFinishMs).toInt()};
}

QString condaWorkingFolder()
{
    char home[kHomeBuffer] = "";
    ORVEX_GetHome(home);
    return QString::fromLocal8Bit(home);
}

// Starts conda and waits within the limits; cancelled ends the wait early. False when it did not
// start, did not finish in time or was cancelled; the process is killed then.
bool condaRunProcess(QProcess& process, const QStringList& arguments, const QProcessEnvironment& environment,
                     const CondaLimits& limits, const std::atomic<bool>* cancelled)
{
    process.setWorkingDirectory(condaWorkingFolder());
    process.setProcessEnvironment(environment);
    process.start(CondaUtils::condaExecutable(), arguments, QIODevice::ReadWrite);
    process.closeWriteChannel();
    bool ok = process.waitForStarted(limits.startMs);
    if (ok) {
        QDeadlineTimer deadline(limits.finishMs);
        while (!process.waitForFinished(cancelled ? kCancelPollMs : limits.finishMs)) {
            if (process.state() == QProcess::NotRunning || deadline.hasExpired()
                || (cancelled && cancelled->load())) {
                ok = process.state() == QProcess::NotRunning;
                break;
            }
        }
    }
    if (!ok) {
        qInfo().noquote() << "conda could not start or did not finish in time";
        process.kill();
        process.waitForFinished(limits.startMs);
    }
    return ok && process.exitStatus() == QProcess::NormalExit;
}

CondaUtils::Outputs condaRawTask(const QStringList& arguments, const QProcessEnvironment& environment,
                                 const CondaLimits& limits)
{
    QProcess process;
    condaRunProcess(process, arguments, environment, limits, nullptr);
    return {process.readAllStandardOutput(), process.readAllStandardError()};
}

const char* const kFailureLine = QT_TRANSLATE_NOOP("CondaUtils", "The selected operation for the package failed.");
const char* const kSuccessLine = QT_TRANSLATE_NOOP("CondaUtils", "Operation completed successfully.");
const char* const kFailureHint = QT_TRANSLATE_NOOP(
    "CondaUtils", "\n1) Selecting 'Clear Cache' should be the first troubleshooting step as it can solve many "
                  "issues.\n\n2) An HTTP 401 Unauthorized answer for a package of the maker's channel means that a "
                  "user name and password must be entered under 'Settings' before that package can be downloaded.");

void condaPost(PackageOutputDialog* dialog, const char* slot, const QString& text)
{
    QMetaObject::invokeMethod(dialog, slot, Qt::QueuedConnection, Q_ARG(QString, text));
}

int condaOutputTask(const QStringList& arguments, const QProcessEnvironment& environment, const CondaLimits& limits,
                    PackageOutputDialog* dialog, const std::atomic<bool>* cancelled)
{
    QProcess process;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&process, dialog] {
        condaPost(dialog, "append", QString::fromUtf8(process.readAllStandardOutput()));
    });
    QObject::connect(&process, &QProcess::readyReadStandardError, [&process, dialog] {
        condaPost(dialog, "append", QStringLiteral("STDERR: ") + QString::fromUtf8(process.readAllStandardError()));
    });
    qInfo().noquote() << "conda started";
    const bool ok = condaRunProcess(process, arguments, environment, limits, cancelled);
    qInfo().noquote() << "conda finished";
    QMetaObject::invokeMethod(dialog, "setState", Qt::QueuedConnection, Q_ARG(int, PackageOutputDialog::Finished));
    const int code = ok ? process.exitCode() : kFailedExitCode;
    if (code != 0) {
        condaPost(dialog, "appendBold", CondaUtils::tr(kFailureLine));
        condaPost(dialog, "append", CondaUtils::tr(kFailureHint));
    } else {
        condaPost(dialog, "appendBold", CondaUtils::tr(kSuccessLine));
    }
    return code;
}

// Waits for the task on the GUI thread: windows repaint and queued calls run, user input waits.
template <typename T> T condaAwait(const QFuture<T>& future)
{
    QFutureWatcher<T> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<T>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return future.result();
}

void condaLogExec(const QStringList& arguments)
{
    qInfo().noquote() << "CondaExec: " + CondaUtils::commandLine(arguments);
}

} // namespace

QString CondaUtils::tr(const char* text) { return QCoreApplication::translate("CondaUtils", text); }

QString CondaUtils::condaHome()
{
    const QVariant home = PreferencesData::instance().value(PreferencesData::OptCondaHome, QString());
    if (home.userType() != QMetaType::QString || home.toString().isEmpty())
        return QString();
    return nativeFilePath(home.toString());
}

bool CondaUtils::isInstalled()
{
    const QString home = condaHome();
    return !home.isEmpty() && QFileInfo::exists(home);
}

QString CondaUtils::condaExecutable() { return condaHome() + QLatin1String(kEntryPoint); }

QString CondaUtils::commandLine(const QStringList& arguments)
{
    static const QRegularExpression userPassword(QStringLiteral("(://[^/:@\\s]*:)[^@/\\s]*@"));
    QString line = condaExecutable();
    for (const QString& argument : arguments)
        line += QLatin1Char(' ') + argument;
    return line.replace(userPassword, QStringLiteral("\\1****@"));
}

QProcessEnvironment CondaUtils::processEnvironment(const QString& condarc)
{
    static const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment environment = system;
    const QString home = condaHome();
    environment.insert(QStringLiteral("ORVEXHOME"), QDir::fromNativeSeparators(condaWorkingFolder()));
    environment.insert(QStringLiteral("CONDA_PREFIX"), home);
    environment.insert(QStringLiteral("CONDA_EXE"), condaExecutable());
    environment.insert(QStringLiteral("CONDA_PYTHON_EXE"), home + QStringLiteral("/bin/python"));
    environment.insert(QStringLiteral("CONDA_DEFAULT_ENV"), QString());
    environment.insert(QStringLiteral("CONDA_ENVS_PATH"), home + QStringLiteral("/envs"));
    environment.insert(QStringLiteral("CONDARC"), condarc);
    return environment;
}

QByteArray CondaUtils::raw(const QStringList& arguments, const QString& condarc)
{
    const QProcessEnvironment environment = processEnvironment(condarc);
    const CondaLimits limits = condaLimits();
    condaLogExec(arguments);
    const Outputs outputs =
        condaAwait(QtConcurrent::run([arguments, environment, limits] { return condaRawTask(arguments, environment, limits); }));
    qInfo().noquote() << "CondaStandardOut: " + QString::fromUtf8(outputs.standardOutput);
    qInfo().noquote() << "CondaStandardError: " + QString::fromUtf8(outputs.standardError);
    return outputs.standardOutput;
}

QString CondaUtils::jsonErrorText(const QJsonDocument& document, bool* reported)
{
    *reported = false;
    if (!document.isObject())
        return QString();
    const QJsonObject object = document.object();
    const QJsonValue errors = object.value(QStringLiteral("errors"));
    if (errors.isArray()) {
        *reported = true;
        return errors.toArray().first().toObject().value(QStringLiteral("error")).toString();
    }
    if (object.contains(QStringLiteral("error"))) {
        *reported = true;
        const QJsonValue error = object.value(QStringLiteral("error"));
        return error.isString() ? error.toString()
                                : QString::fromUtf8(QJsonDocument(QJsonArray{error}).toJson(QJsonDocument::Compact));
    }
    return QString();
}

QJsonDocument CondaUtils::json(const QStringList& arguments, const QString& condarc)
{
    const QByteArray output = raw(arguments + QStringList{QStringLiteral("-q"), QStringLiteral("--json")}, condarc);
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(output, &parse);
    bool reported = false;
    QString error;
    if (parse.error != QJsonParseError::NoError) {
        error = parse.errorString();
    } else {
        error = jsonErrorText(document, &reported);
        if (reported)
            qInfo().noquote() << "CondaError: " + QString::fromUtf8(document.toJson(QJsonDocument::Compact));
    }
    if (!error.isEmpty()) {
        PackageErrorDialog dialog(commandLine(arguments), error, nullptr);
        dialog.exec();
    }
    return document;
}

bool CondaUtils::isSuccess(const QJsonDocument& document)
{
    const QJsonValue success = document.object().value(QStringLiteral("success"));
    return document.isObject() && success.isBool() && success.toBool();
}

int CondaUtils::runWithOutput(const QStringList& arguments, QWidget* parent, const QString& condarc)
{
    const QProcessEnvironment environment = processEnvironment(condarc);
    const CondaLimits limits = condaLimits();
    condaLogExec(arguments);
    PackageOutputDialog dialog(parent);
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(&dialog, &PackageOutputDialog::cancel, [cancelled] { cancelled->store(true); });
    QFuture<int> future = QtConcurrent::run([arguments, environment, limits, &dialog, cancelled] {
        return condaOutputTask(arguments, environment, limits, &dialog, cancelled.get());
    });
    dialog.exec();
    // The task posts to the dialog without waiting on this thread, so it ends; the dialog outlives it.
    future.waitForFinished();
    return future.result();
}
