// The desktop program's settings store and the versioned key of every page setting.
// Not the preferences: their fields and defaults belong to the preference store.
#pragma once

#include <QSettings>
#include <QString>

// A new QSettings on the native store for the application's organisation and name; the caller deletes it.
QSettings* createSettings();

// "25/x64/" followed by key: the major version and the platform folder.
QString settingsKey(const QString& key);
