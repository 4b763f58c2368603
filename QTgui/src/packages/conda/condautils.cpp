// conda runs: environment, argument vector, the pool task that owns the process, JSON error reading.
// Not a shell: conda is started with an argument vector, so no argument is ever re-split or expanded.
#include "packages/conda/condautils.h"

#include "common/appsettings.h"
#include "common/guiutils.h"
#include "packages/conda/condaprocess.h"
#include "packages/conda/packageerrordialog.h"
#include "packages/conda/packageoutputdialog.h"
#include "preferences/preferencesdata.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent>

#include <atomic>
#include <memory>

const char* const CondaUtils::kStartTimeoutKey = "Conda/StartTimeoutMs";
const char* const CondaUtils::kFinishTimeoutKey = "Conda/FinishTimeoutMs";
const char* const CondaUtils::kPasswordVariable = "ORVEX_CHANNEL_PASSWORD";

namespace {

constexpr int kFailedExitCode = -1;      // a run that did not start or did not finish
const char* const kEntryPoint = "/condabin/conda";

// One run's process set-up: the environment, and the secret that its logs and output must not show.
struct CondaRun {
    QProcessEnvironment environment;
    QString secret;
    CondaLimits limits;
};

// The account's password joins the environment only for a run whose arguments name its variable;
// every run's output is scrubbed of it.
CondaRun condaPrepareRun(const QStringList& arguments, const QString& condarc)
{
    CondaRun run{CondaUtils::processEnvironment(condarc), CondaUtils::credentials().password, condaLimits()};
    const QString reference = QStringLiteral("${%1}").arg(QLatin1String(CondaUtils::kPasswordVariable));
    for (const QString& argument : arguments) {
        if (argument.contains(reference) && !run.secret.isEmpty()) {
            run.environment.insert(QLatin1String(CondaUtils::kPasswordVariable),
                                   QString::fromLatin1(QUrl::toPercentEncoding(run.secret)));
            break;
        }
    }
    return run;
}

bool condaRunProcess(QProcess& process, const QStringList& arguments, const CondaRun& run,
                     const std::atomic<bool>* cancelled)
{
    process.setWorkingDirectory(condaHomeFolder());
    process.setProcessEnvironment(run.environment);
    const bool ok =
        condaRunProcess(process, CondaUtils::condaExecutable(), arguments, run.limits, cancelled) == CondaRunEnd::Finished;
    if (!ok)
        qInfo().noquote() << "conda could not start or did not finish in time";
    return ok;
}

CondaUtils::Outputs condaRawTask(const QStringList& arguments, const CondaRun& run)
{
    QProcess process;
    condaRunProcess(process, arguments, run, nullptr);
    return {process.readAllStandardOutput(), process.readAllStandardError()};
}

const char* const kFailureLine = QT_TRANSLATE_NOOP("CondaUtils", "The selected operation for the package failed.");
const char* const kSuccessLine = QT_TRANSLATE_NOOP("CondaUtils", "Operation completed successfully.");
const char* const kFailureHint = QT_TRANSLATE_NOOP(
    "CondaUtils", "\n1) Selecting 'Clear Cache' should be the first troubleshooting step as it can solve many "
                  "issues.\n\n2) An HTTP 401 Unauthorized answer for a package of the maker's channel means that a "
                  "user name and password must be entered under 'Settings' before that package can be downloaded.");

// The text reaches the dialog on its thread; a dialog gone by then drops it.
void condaPost(PackageOutputDialog* dialog, void (PackageOutputDialog::*slot)(const QString&), const QString& text)
{
    QMetaObject::invokeMethod(dialog, [dialog, slot, text] { (dialog->*slot)(text); }, Qt::QueuedConnection);
}

int condaOutputTask(const QStringList& arguments, const CondaRun& run, PackageOutputDialog* dialog,
                    const std::atomic<bool>* cancelled)
{
    QProcess process;
    const QString secret = run.secret;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&process, dialog, secret] {
        condaPost(dialog, &PackageOutputDialog::append, CondaUtils::scrub(QString::fromUtf8(process.readAllStandardOutput()), secret));
    });
    QObject::connect(&process, &QProcess::readyReadStandardError, [&process, dialog, secret] {
        condaPost(dialog, &PackageOutputDialog::append,
                  QStringLiteral("STDERR: ") + CondaUtils::scrub(QString::fromUtf8(process.readAllStandardError()), secret));
    });
    qInfo().noquote() << "conda started";
    const bool ok = condaRunProcess(process, arguments, run, cancelled);
    qInfo().noquote() << "conda finished";
    QMetaObject::invokeMethod(dialog, [dialog] { dialog->setState(PackageOutputDialog::Finished); }, Qt::QueuedConnection);
    const int code = ok ? process.exitCode() : kFailedExitCode;
    if (code != 0) {
        condaPost(dialog, &PackageOutputDialog::appendBold, CondaUtils::tr(kFailureLine));
        condaPost(dialog, &PackageOutputDialog::append, CondaUtils::tr(kFailureHint));
    } else {
        condaPost(dialog, &PackageOutputDialog::appendBold, CondaUtils::tr(kSuccessLine));
    }
    return code;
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

QString CondaUtils::scrub(const QString& text, const QString& secret)
{
    static const QRegularExpression userPassword(QStringLiteral("(://[^/:@\\s]*:)[^@/\\s]*@"));
    QString scrubbed = text;
    scrubbed.replace(userPassword, QStringLiteral("\\1****@"));
    if (!secret.isEmpty()) {
        scrubbed.replace(secret, QStringLiteral("****"));
        scrubbed.replace(QString::fromLatin1(QUrl::toPercentEncoding(secret)), QStringLiteral("****"));
    }
    return scrubbed;
}

QString CondaUtils::commandLine(const QStringList& arguments)
{
    QString line = condaExecutable();
    for (const QString& argument : arguments)
        line += QLatin1Char(' ') + argument;
    return scrub(line, QString());
}

QProcessEnvironment CondaUtils::processEnvironment(const QString& condarc)
{
    static const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment environment = system;
    const QString home = condaHome();
    environment.insert(QStringLiteral("ORVEXHOME"), QDir::fromNativeSeparators(condaHomeFolder()));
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
    const CondaRun run = condaPrepareRun(arguments, condarc);
    condaLogExec(arguments);
    const Outputs outputs = condaAwait(QtConcurrent::run([arguments, run] { return condaRawTask(arguments, run); }),
                                        QEventLoop::ExcludeUserInputEvents);
    qInfo().noquote() << "CondaStandardOut: " + scrub(QString::fromUtf8(outputs.standardOutput), run.secret);
    qInfo().noquote() << "CondaStandardError: " + scrub(QString::fromUtf8(outputs.standardError), run.secret);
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
            qInfo().noquote() << "CondaError: "
                                     + scrub(QString::fromUtf8(document.toJson(QJsonDocument::Compact)),
                                             credentials().password);
    }
    if (!error.isEmpty()) {
        PackageErrorDialog dialog(commandLine(arguments), scrub(error, credentials().password), nullptr);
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
    const CondaRun run = condaPrepareRun(arguments, condarc);
    condaLogExec(arguments);
    PackageOutputDialog dialog(parent);
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(&dialog, &PackageOutputDialog::cancel, [cancelled] { cancelled->store(true); });
    QFuture<int> future = QtConcurrent::run([arguments, run, &dialog, cancelled] {
        return condaOutputTask(arguments, run, &dialog, cancelled.get());
    });
    dialog.exec();
    // The task posts to the dialog without waiting on this thread, so it ends; the dialog outlives it.
    future.waitForFinished();
    return future.result();
}
