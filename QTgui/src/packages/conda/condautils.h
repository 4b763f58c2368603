// Runs conda's batch entry point below the conda folder as a child process and reads what it writes.
// Not the package operations: those build the argument vectors and read the answers.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QWidget;

class CondaUtils
{
public:
    // The result of one run of raw.
    struct Outputs {
        QByteArray standardOutput;
        QByteArray standardError;
    };

    // The settings that hold the two time limits of a run, in milliseconds.
    static const char* const kStartTimeoutKey;
    static const char* const kFinishTimeoutKey;

    static QString condaHome();
    static bool isInstalled();
    static QString condaExecutable();
    // The command line as logged and shown: the entry point and the arguments, passwords in URLs masked.
    static QString commandLine(const QStringList& arguments);
    static QProcessEnvironment processEnvironment(const QString& condarc);
    static QByteArray raw(const QStringList& arguments, const QString& condarc);
    static QJsonDocument json(const QStringList& arguments, const QString& condarc);
    static bool isSuccess(const QJsonDocument& document);
    static int runWithOutput(const QStringList& arguments, QWidget* parent, const QString& condarc);

    // The text of a conda JSON answer's error: "errors" (an array) first, else "error"; empty when none.
    static QString jsonErrorText(const QJsonDocument& document, bool* reported);

    static QString tr(const char* text);

    CondaUtils() = delete;
};
