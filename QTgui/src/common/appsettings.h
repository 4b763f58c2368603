// The desktop program's settings store and the versioned key of every page setting.
// Not the preferences: their fields and defaults belong to the preference store.
#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// Deletes a settings object unless it is the one an open batch shares.
struct SettingsRelease
{
    void operator()(QSettings* settings) const;
};
using SettingsHandle = std::unique_ptr<QSettings, SettingsRelease>;

// A QSettings on the native store for the application's organisation and name: a new one, or on the
// thread that opened a batch, the batch's own.
SettingsHandle createSettings();

// From the first call until endSettingsBatch, every createSettings on this thread hands out one
// object and syncSettings leaves it alone: the store is written to disk once, when the batch ends
// (whole, as every write of the store is). A second call while one is open changes nothing.
void beginSettingsBatch();
void endSettingsBatch();

// Writes the settings to disk unless a batch writes them at its end; false when the store reports
// an error.
bool syncSettings(QSettings& settings);

// "25/x64/" followed by key: the major version and the platform folder.
QString settingsKey(const QString& key);
