// The viewer's settings in native QSettings: "Software\Tarnex\tkfview\11\Settings" becomes the
// organisation Tarnex, the application tkfview and the group "11/Settings".
// Not the defaults: TkfSettings holds them.
#include "settingsstore.h"

#include <QByteArray>
#include <QSettings>
#include <QStringList>

// Splits a backslash path into the three names QSettings needs, then reads and writes single
// values under them. Each operation opens its own QSettings, so a key holds only names and no open
// handle. The two table-driven functions at the end move a whole TkfSettings through these
// operations, choosing the call by the field's kind. Both ignore failures, so one bad value does
// not stop the rest.
const char* const TKF_SETTINGS_KEY = "Software\\Tarnex\\tkfview\\11\\Settings";

SettingsKey::SettingsKey(const std::string& path) {
    // Empty parts are dropped, so doubled or trailing backslashes do not shift the names;
    // parts[0], "Software", is not used.
    QStringList parts = QString::fromStdString(path).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.size() < 3) return; // no key: every operation answers SETTINGS_NO_KEY
    organisation_ = parts[1];
    application_ = parts[2];
    group_ = parts.mid(3).join(QLatin1Char('/'));
}

int SettingsKey::ReadDwordValue(const char* name, uint32_t* value) const {
    if (application_.isEmpty()) return SETTINGS_NO_KEY;
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, organisation_, application_);
    s.beginGroup(group_);
    bool ok = false;
    // ok is false for an absent value and for one that is not a number, and then *value stays
    // untouched.
    uint v = s.value(QString::fromUtf8(name)).toUInt(&ok);
    if (!ok) return SETTINGS_MISSING;
    *value = v;
    return SETTINGS_OK;
}

int SettingsKey::ReadBinaryValue(const char* name, std::string* bytes, size_t size) const {
    if (application_.isEmpty()) return SETTINGS_NO_KEY;
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, organisation_, application_);
    s.beginGroup(group_);
    QVariant v = s.value(QString::fromUtf8(name));
    if (!v.isValid()) return SETTINGS_MISSING;
    // A stored text converts to its UTF-8 bytes, so this also reads what WriteStringValue wrote.
    QByteArray b = v.toByteArray();
    *bytes = b.left(static_cast<int>(size)).toStdString();
    return SETTINGS_OK;
}

int SettingsKey::write(const char* name, const QVariant& v) const {
    if (application_.isEmpty()) return SETTINGS_NO_KEY;
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, organisation_, application_);
    s.beginGroup(group_);
    s.setValue(QString::fromUtf8(name), v);
    s.endGroup();
    // Flushes now, so that status() covers the actual store and not just the cached change.
    s.sync();
    return s.status() == QSettings::NoError ? SETTINGS_OK : SETTINGS_WRITE_FAILED;
}

int SettingsKey::WriteDwordValue(const char* name, uint32_t value) const { return write(name, QVariant(uint(value))); }

int SettingsKey::WriteBinaryValue(const char* name, const std::string& bytes) const {
    // The explicit length keeps zero bytes inside the data.
    return write(name, QByteArray(bytes.data(), static_cast<int>(bytes.size())));
}

int SettingsKey::WriteStringValue(const char* name, const std::string& text) const {
    return write(name, QString::fromStdString(text));
}

void tkfReadSettings(const SettingsKey& key, TkfSettings& s) {
    for (int i = 0; i < tkfSettingFieldCount; ++i) {
        const TkfSettingField& f = tkfSettingFields[i];
        if (f.kind == TkfValueKind::Dword) {
            // The status can be ignored: a failed read leaves the default in the field.
            key.ReadDwordValue(f.name, &(s.*f.dword));
            continue;
        }
        std::string bytes;
        if (key.ReadBinaryValue(f.name, &bytes, f.size) != SETTINGS_OK) continue;
        // Longer values were already cut to f.size, so with a size of 64, 70 stored bytes decode
        // as 64 while 60 are skipped unless the field is a String.
        if (f.kind == TkfValueKind::String || bytes.size() == f.size) f.decode(s, bytes); // a short value keeps the default
    }
}

void tkfWriteSettings(const SettingsKey& key, const TkfSettings& s) {
    for (int i = 0; i < tkfSettingWriteCount; ++i) {
        // Every name in the write order needs an entry in the field table, as the result is
        // dereferenced directly.
        const TkfSettingField* f = tkfSettingField(tkfSettingWriteOrder[i]);
        if (f->kind == TkfValueKind::Dword)
            key.WriteDwordValue(f->name, s.*f->dword);
        else if (f->kind == TkfValueKind::String)
            key.WriteStringValue(f->name, f->encode(s));
        else
            key.WriteBinaryValue(f->name, f->encode(s));
    }
}
