// Settings store and versioned keys of the desktop program.
// Not a cache: outside a batch every call builds a new settings object on the native store.
#include "common/appsettings.h"

#include <QCoreApplication>
#include <QThread>

namespace {

#define ORVEX_SETTINGS_STRINGIFY_(x) #x
#define ORVEX_SETTINGS_STRING_(x) ORVEX_SETTINGS_STRINGIFY_(x)
// The major version keeps the settings of two releases apart.
constexpr char kSettingsVersionFolder[] = ORVEX_SETTINGS_STRING_(ORVEX_VERSION_MAJOR) "/";
// The platform folder: every build of this port is 64-bit.
constexpr char kSettingsPlatformFolder[] = "x64/";

// The open batch's object and the thread it serves.
struct SettingsBatch
{
    std::unique_ptr<QSettings> settings;
    QThread* thread = nullptr;
};

SettingsBatch& batch()
{
    static SettingsBatch open;
    return open;
}

QSettings* newSettings()
{
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                         QCoreApplication::applicationName());
}

bool batched(const QSettings* settings) { return settings && settings == batch().settings.get(); }

} // namespace

void SettingsRelease::operator()(QSettings* settings) const
{
    if (!batched(settings))
        delete settings;
}

SettingsHandle createSettings()
{
    SettingsBatch& open = batch();
    if (open.settings && open.thread == QThread::currentThread())
        return SettingsHandle(open.settings.get());
    return SettingsHandle(newSettings());
}

void beginSettingsBatch()
{
    SettingsBatch& open = batch();
    if (open.settings)
        return;
    open.settings.reset(newSettings());
    open.thread = QThread::currentThread();
}

void endSettingsBatch()
{
    SettingsBatch& open = batch();
    if (!open.settings)
        return;
    open.settings->sync();
    if (open.settings->status() != QSettings::NoError)
        qWarning("Cannot save the settings to %s", qPrintable(open.settings->fileName()));
    open.settings.reset();
    open.thread = nullptr;
}

bool syncSettings(QSettings& settings)
{
    if (!batched(&settings))
        settings.sync();
    return settings.status() == QSettings::NoError;
}

QString settingsKey(const QString& key)
{
    return QLatin1String(kSettingsVersionFolder) + QLatin1String(kSettingsPlatformFolder) + key;
}
