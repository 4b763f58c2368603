// SettingsKey: the viewer's registry key as native QSettings, one value per call, and the
// reading and writing of all settings. Not the settings' meaning: tkfsettings.h.
#pragma once

#include <cstdint>
#include <string>

#include <QString>
#include <QVariant>

#include "tkfsettings.h"

// Answers of the settings operations (0 is success, as the registry answers).
enum TkfSettingsStatus : int { SETTINGS_OK = 0, SETTINGS_NO_KEY = 1, SETTINGS_MISSING = 2, SETTINGS_WRITE_FAILED = 5 };

// The key of the viewer's settings: company, program, version, "Settings".
extern const char* const TKF_SETTINGS_KEY;

class SettingsKey {
public:
    explicit SettingsKey(const std::string& path);
    int ReadDwordValue(const char* name, uint32_t* value) const;
    int ReadBinaryValue(const char* name, std::string* bytes, size_t size) const; // also REG_SZ texts
    int WriteDwordValue(const char* name, uint32_t value) const;
    int WriteBinaryValue(const char* name, const std::string& bytes) const;
    int WriteStringValue(const char* name, const std::string& text) const;

private:
    int write(const char* name, const QVariant& v) const;
    QString organisation_, application_, group_;
};

// Reads every value of the table over the defaults; a missing or unreadable value keeps its default.
void tkfReadSettings(const SettingsKey& key, TkfSettings& s);
// Writes the values in the exit order (Debug is never written); a failed write is ignored.
void tkfWriteSettings(const SettingsKey& key, const TkfSettings& s);
