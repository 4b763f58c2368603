// The package manager's commands as conda argument vectors, and the reading of their answers.
// Not the runs: every command goes through raw, json or runWithOutput.
#include "packages/conda/condautils.h"

#include <QJsonObject>

namespace {

// Package names as the windows give them, blank-separated.
QStringList condaPackageList(const QString& packages) { return packages.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

QStringList condaArguments(const char* command, const QString& packages, const QStringList& tail)
{
    return QStringList{QLatin1String(command)} + condaPackageList(packages) + QStringList{QStringLiteral("-y")} + tail;
}

int condaChangeRun(const QStringList& arguments, QWidget* parent)
{
    return CondaUtils::runWithOutput(arguments, parent, QLatin1String(CondaUtils::kCondarc));
}

QJsonDocument condaJsonRun(const QStringList& arguments)
{
    return CondaUtils::json(arguments, QLatin1String(CondaUtils::kCondarc));
}

bool condaConfigRun(const char* option, const QStringList& rest)
{
    const QStringList head{QStringLiteral("config"), QStringLiteral("--env"), QLatin1String(option)};
    return CondaUtils::isSuccess(condaJsonRun(head + rest));
}

} // namespace

int CondaUtils::install(const QString& packages, QWidget* parent)
{
    return condaChangeRun(condaArguments("install", packages, channelArguments(false)), parent);
}

int CondaUtils::remove(const QString& packages, QWidget* parent)
{
    return condaChangeRun(condaArguments("remove", packages, {}), parent);
}

int CondaUtils::update(const QString& packages, QWidget* parent)
{
    return condaChangeRun(condaArguments("update", packages, channelArguments(true)), parent);
}

int CondaUtils::updateAll(QWidget* parent)
{
    return condaChangeRun(condaArguments("update", QStringLiteral("--all"), channelArguments(true)), parent);
}

QMap<QString, QString> CondaUtils::availableUpdates()
{
    const QJsonDocument answer =
        condaJsonRun(condaArguments("update", QStringLiteral("--all --dry-run"), channelArguments(true)));
    QMap<QString, QString> updates;
    if (answer.isEmpty())
        return updates;
    const QJsonArray links = answer.object().value(QStringLiteral("actions")).toObject().value(QStringLiteral("LINK")).toArray();
    for (const QJsonValue& link : links) {
        const QJsonObject entry = link.toObject();
        updates.insert(entry.value(QStringLiteral("name")).toString(),
                       entry.value(QStringLiteral("version")).toString() + QLatin1Char('-')
                           + QString::number(entry.value(QStringLiteral("build_number")).toInt()));
    }
    return updates;
}

QJsonDocument CondaUtils::list() { return condaJsonRun({QStringLiteral("list")}); }

CondaSearchResult CondaUtils::search()
{
    const QJsonDocument answer = condaJsonRun(QStringList{QStringLiteral("search")} + channelArguments(false));
    CondaSearchResult result;
    const QJsonObject packages = answer.object();
    for (auto it = packages.constBegin(); it != packages.constEnd(); ++it) {
        const QJsonArray entries = it.value().toArray();
        if (!entries.isEmpty())
            result.latestEntries.append(entries.last().toObject());
        QString previous;
        for (const QJsonValue& entry : entries) {
            const QString version = entry.toObject().value(QStringLiteral("version")).toString();
            if (version != previous) {
                result.versions[it.key()] << version;
                previous = version;
            }
        }
    }
    return result;
}

QJsonDocument CondaUtils::clean() { return condaJsonRun({QStringLiteral("clean"), QStringLiteral("-a"), QStringLiteral("-y")}); }

bool CondaUtils::configAppend(const QString& key, const QString& value) { return condaConfigRun("--append", {key, value}); }

bool CondaUtils::configRemove(const QString& key, const QString& value) { return condaConfigRun("--remove", {key, value}); }

bool CondaUtils::configRemoveKey(const QString& key) { return condaConfigRun("--remove-key", {key}); }
