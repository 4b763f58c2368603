// Settings store and versioned keys of the desktop program.
// Not a cache: every call builds a new settings object on the native store.
#include "common/appsettings.h"

#include <QCoreApplication>

namespace {

#define ORVEX_SETTINGS_STRINGIFY_(x) #x
#define ORVEX_SETTINGS_STRING_(x) ORVEX_SETTINGS_STRINGIFY_(x)
// The major version keeps the settings of two releases apart.
constexpr char kSettingsVersionFolder[] = ORVEX_SETTINGS_STRING_(ORVEX_VERSION_MAJOR) "/";
// The platform folder: every build of this port is 64-bit.
constexpr char kSettingsPlatformFolder[] = "x64/";

} // namespace

QSettings* createSettings()
{
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                         QCoreApplication::applicationName());
}

QString settingsKey(const QString& key)
{
    return QLatin1String(kSettingsVersionFolder) + QLatin1String(kSettingsPlatformFolder) + key;
}
