// The channel list of every install, update and search, the download account and its cache, and the
// download of a channel's package index. Not the conda runs themselves: those are the runner's.
#include "packages/conda/condautils.h"

#include "common/appsettings.h"
#include "common/filedownloader.h"
#include "packages/conda/condasecretstore.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonObject>
#include <QMutex>
#include <QUrl>

#include <memory>

const char* const CondaUtils::kChannelHostKey = "PackageManager/ChannelHost";
const char* const CondaUtils::kDefaultChannelHost = "conda.orvex.org";
const char* const CondaUtils::kAuthUserKey = "PackageManager/AuthUser";
const char* const CondaUtils::kAuthPasswordKey = "PackageManager/AuthPassword";
const char* const CondaUtils::kCondarc = "$CONDA_PREFIX/.condarc";
const char* const CondaUtils::kChannelDataMaxBytesKey = "PackageManager/ChannelDataMaxBytes";
const char* const CondaUtils::kChannelDataTimeoutKey = "PackageManager/ChannelDataTimeoutMs";

namespace {

const char* const kStandardPath = "/pkgs/orvex";
const char* const kFreePath = "/pkgs/orvex-free";
const char* const kDefaultChannel = "default";
const char* const kIndexName = "channeldata.json";
// The largest public channels' files are tens of megabytes; past this the answer is not an index.
constexpr qint64 kDefaultChannelDataMaxBytes = 256LL * 1024 * 1024;
// A channel that has not answered by then is counted as failed, so the window stops waiting.
constexpr int kDefaultChannelDataTimeoutMs = 60000;

QMutex credentialsLock;
CondaCredentials cachedCredentials;

// Overwrites the characters before the text lets go of them.
void condaWipe(QString& text)
{
    text.fill(QChar(0));
    text.clear();
}

// A password older releases left in the plain settings moves to the secret store.
QString condaReadPassword(QSettings& settings)
{
    const QString key = QLatin1String(CondaUtils::kAuthPasswordKey);
    const QString plainKey = settingsKey(key);
    if (!settings.contains(plainKey))
        return CondaSecretStore::read(key);
    const QString password = settings.value(plainKey).toString();
    if (CondaSecretStore::write(key, password)) {
        settings.remove(plainKey);
        settings.sync();
    }
    return password;
}

} // namespace

QString CondaUtils::channelHost()
{
    SettingsHandle settings = createSettings();
    return settings->value(settingsKey(QLatin1String(kChannelHostKey)), QLatin1String(kDefaultChannelHost)).toString();
}

QString CondaUtils::standardChannelLocation() { return channelHost() + QLatin1String(kStandardPath); }

QString CondaUtils::freeChannelLocation() { return channelHost() + QLatin1String(kFreePath); }

QStringList CondaUtils::configuredChannels(bool* ok)
{
    const QJsonDocument answer = json({QStringLiteral("config"), QStringLiteral("--env"), QStringLiteral("--get"),
                                       QStringLiteral("channels")},
                                      QLatin1String(kCondarc));
    *ok = isSuccess(answer);
    QStringList result;
    const QJsonArray list = answer.object().value(QStringLiteral("get")).toObject().value(QStringLiteral("channels")).toArray();
    for (const QJsonValue& entry : list)
        result << entry.toString();
    return *ok ? result : QStringList();
}

QStringList CondaUtils::channels(bool withStandardChannels, bool withDefault)
{
    bool ok = false;
    const QStringList user = configuredChannels(&ok);
    if (!ok)
        return {};
    const QString standard = standardChannelLocation();
    QStringList result;
    if (withStandardChannels) {
        const CondaCredentials account = credentials();
        QString userInfo;
        if (!account.userName.isEmpty() && !account.password.isEmpty())
            userInfo = QStringLiteral("%1:${%2}@").arg(QString::fromLatin1(QUrl::toPercentEncoding(account.userName)),
                                                       QLatin1String(kPasswordVariable));
        result << QStringLiteral("https://") + userInfo + standard << QStringLiteral("https://") + freeChannelLocation();
    }
    for (const QString& channel : user) {
        if (channel != QLatin1String(kDefaultChannel) && !channel.contains(standard))
            result << channel;
    }
    if (withDefault)
        result << QLatin1String(kDefaultChannel);
    return result;
}

QStringList CondaUtils::channelArguments(bool withDefault)
{
    const QStringList list = channels(true, withDefault);
    if (list.isEmpty())
        return {};
    QStringList arguments;
    for (const QString& channel : list)
        arguments << QStringLiteral("-c") << channel;
    return arguments << QStringLiteral("--override-channels");
}

CondaCredentials CondaUtils::credentials()
{
    {
        QMutexLocker lock(&credentialsLock);
        if (cachedCredentials.loadTime != 0)
            return cachedCredentials;
    }
    // The store may wait for the secret service in an event loop: read it outside the lock.
    SettingsHandle settings = createSettings();
    const QString user = settings->value(settingsKey(QLatin1String(kAuthUserKey))).toString();
    QString password = condaReadPassword(*settings);
    QMutexLocker lock(&credentialsLock);
    if (cachedCredentials.loadTime == 0)
        cachedCredentials = {user, password, QDateTime::currentMSecsSinceEpoch()};
    condaWipe(password);
    return cachedCredentials;
}

void CondaUtils::setCredentials(const QString& userName, const QString& password)
{
    {
        SettingsHandle settings = createSettings();
        settings->setValue(settingsKey(QLatin1String(kAuthUserKey)), userName);
        settings->remove(settingsKey(QLatin1String(kAuthPasswordKey)));
        if (!CondaSecretStore::write(QLatin1String(kAuthPasswordKey), password))
            qWarning().noquote() << "The download account's password could not be stored";
        syncSettings(*settings);
    }
    QMutexLocker lock(&credentialsLock);
    condaWipe(cachedCredentials.userName);
    condaWipe(cachedCredentials.password);
    cachedCredentials.loadTime = 0;
}

void CondaUtils::fetchChannelData(const QString& channelUrl, const CondaChannelDataCallback& callback)
{
    const QString indexUrl = channelUrl + QLatin1Char('/') + QLatin1String(kIndexName);
    auto* downloader = new FileDownloader(QUrl(indexUrl));
    SettingsHandle settings = createSettings();
    downloader->setLimits(
        settings->value(settingsKey(QLatin1String(kChannelDataMaxBytesKey)), kDefaultChannelDataMaxBytes).toLongLong(),
        settings->value(settingsKey(QLatin1String(kChannelDataTimeoutKey)), kDefaultChannelDataTimeoutMs).toInt());
    QObject::connect(downloader, &FileDownloader::downloaded, downloader, [downloader, indexUrl, callback] {
        const QByteArray data = downloader->error() == QNetworkReply::NoError ? downloader->data() : QByteArray();
        if (data.isEmpty())
            return callback(QJsonDocument(), tr("Invalid URL or no data returned"));
        QJsonParseError parse;
        const QJsonDocument document = QJsonDocument::fromJson(data, &parse);
        if (parse.error != QJsonParseError::NoError)
            return callback(QJsonDocument(), tr("Failed to parse ") + indexUrl);
        if (!document.isObject())
            return callback(QJsonDocument(), tr("Invalid json response."));
        callback(document, QString());
    });
    downloader->get();
}

QString CondaUtils::channelRoot(const QString& url)
{
    return url.contains(QLatin1Char('/')) ? url.section(QLatin1Char('/'), 0, -2) : QString();
}
