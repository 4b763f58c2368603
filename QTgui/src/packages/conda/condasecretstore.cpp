// Secret service jobs waited for in a local event loop, and the user-only fallback file written whole.
// Not a cache: the channel code keeps the one copy in memory.
#include "packages/conda/condasecretstore.h"

#include "common/appsettings.h"

#include <qt5keychain/keychain.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <memory>

namespace {

const char* const kServiceName = "ORVEX package channels";
const char* const kFallbackName = "conda-credentials.json";
constexpr QFile::Permissions kUserOnly = QFile::ReadOwner | QFile::WriteOwner;

// No session bus: no secret service can answer, and asking would only wait for D-Bus to time out.
bool condaSecretServiceReachable() { return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"); }

// Runs job to its end on this thread; true when the service answered (found or not found).
bool condaRunJob(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    bool done = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&done, &loop] {
        done = true;
        loop.quit();
    });
    job.start();
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
}

QJsonObject condaReadFallback()
{
    QFile file(CondaSecretStore::fallbackFileName());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Written to a user-only file beside the target, renamed over it when complete.
bool condaWriteFallback(const QJsonObject& entries)
{
    const QString name = CondaSecretStore::fallbackFileName();
    if (!QDir().mkpath(QFileInfo(name).absolutePath()))
        return false;
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kUserOnly))
        return false;
    file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    return file.commit() && QFile::setPermissions(name, kUserOnly);
}

bool condaStoreFallback(const QString& key, const QString& password)
{
    QJsonObject entries = condaReadFallback();
    if (password.isEmpty() && !entries.contains(key) && !QFileInfo::exists(CondaSecretStore::fallbackFileName()))
        return true;
    if (password.isEmpty())
        entries.remove(key);
    else
        entries.insert(key, password);
    return condaWriteFallback(entries);
}

bool condaStoreService(const QString& key, const QString& password)
{
    if (password.isEmpty()) {
        QKeychain::DeletePasswordJob job{QLatin1String(kServiceName)};
        job.setKey(key);
        return condaRunJob(job);
    }
    QKeychain::WritePasswordJob job{QLatin1String(kServiceName)};
    job.setKey(key);
    job.setTextData(password);
    return condaRunJob(job);
}

} // namespace

QString CondaSecretStore::fallbackFileName()
{
    SettingsHandle settings = createSettings();
    return QFileInfo(settings->fileName()).absolutePath() + QLatin1Char('/') + QLatin1String(kFallbackName);
}

QString CondaSecretStore::read(const QString& key)
{
    if (condaSecretServiceReachable()) {
        QKeychain::ReadPasswordJob job{QLatin1String(kServiceName)};
        job.setKey(key);
        if (condaRunJob(job) && job.error() == QKeychain::NoError)
            return job.textData();
    }
    return condaReadFallback().value(key).toString();
}

bool CondaSecretStore::write(const QString& key, const QString& password)
{
    if (condaSecretServiceReachable() && condaStoreService(key, password))
        return condaStoreFallback(key, QString()); // no copy left behind in the file
    return condaStoreFallback(key, password);
}
