// conda for the package windows: the runner that starts conda's entry point below the conda folder as
// a child process and reads what it writes, the package operations, the channel list and the account.
// Not conda's installation (the installer dialog) nor the windows that show the answers.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The download account of the maker's standard channel.
struct CondaCredentials {
    QString userName;
    QString password;
    qint64 loadTime = 0; // milliseconds since the epoch; 0: not loaded
};

struct CondaSearchResult {
    QJsonArray latestEntries;              // the last entry of every package, in name order
    QMap<QString, QStringList> versions;   // a package's versions, consecutive repeats once
};

// Exactly one is meaningful: an object document with an empty text, or a null document and the reason.
using CondaChannelDataCallback = std::function<void(const QJsonDocument&, const QString&)>;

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
    // The setting of the maker's channel server host (the standard and the free channel).
    static const char* const kChannelHostKey;
    static const char* const kDefaultChannelHost;
    // The settings that bound one channel file's download: its size in bytes, its time in milliseconds.
    static const char* const kChannelDataMaxBytesKey;
    static const char* const kChannelDataTimeoutKey;
    // The settings of the download account: the user name; a password left there by older releases.
    static const char* const kAuthUserKey;
    static const char* const kAuthPasswordKey;
    // The configuration file every operation names; conda expands the variable.
    static const char* const kCondarc;
    // The environment variable that carries the percent-encoded password to conda; the standard
    // channel's URL names it in place of the password, so no argument holds the password.
    static const char* const kPasswordVariable;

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

    // Package operations; the exit code, 0 for success.
    static int install(const QString& packages, QWidget* parent);
    static int remove(const QString& packages, QWidget* parent);
    static int update(const QString& packages, QWidget* parent);
    static int updateAll(QWidget* parent);
    // Name to "version-build number" of what an update of everything would link.
    static QMap<QString, QString> availableUpdates();
    static QJsonDocument list();
    static CondaSearchResult search();
    static QJsonDocument clean();
    static bool configAppend(const QString& key, const QString& value);
    static bool configRemove(const QString& key, const QString& value);
    static bool configRemoveKey(const QString& key);

    // The channel server's host and the two channel locations (host and path, no scheme).
    static QString channelHost();
    static QString standardChannelLocation();
    static QString freeChannelLocation();
    static QStringList channels(bool withStandardChannels, bool withDefault);
    // The "channels" key of conda's configuration as it stands; nothing when conda failed (ok false).
    static QStringList configuredChannels(bool* ok);
    // "-c" and a channel for each channel, then "--override-channels"; empty for no channels.
    static QStringList channelArguments(bool withDefault);
    static CondaCredentials credentials();
    static void setCredentials(const QString& userName, const QString& password);
    static void fetchChannelData(const QString& channelUrl, const CondaChannelDataCallback& callback);
    static QString channelRoot(const QString& url);

    // text with the password of every URL's user information and the given secret as asterisks.
    static QString scrub(const QString& text, const QString& secret);

    // The text of a conda JSON answer's error: "errors" (an array) first, else "error"; empty when none.
    static QString jsonErrorText(const QJsonDocument& document, bool* reported);

    static QString tr(const char* text);

    CondaUtils() = delete;
};
