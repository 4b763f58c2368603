// The desktop's one store of user preferences: their values and defaults, their settings keys, the text codec
// between the desktop and the interpreter, the fixed-pitch font. Not the preferences dialog that edits them.
#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <mutex>
#include <shared_mutex>

class QTextCodec;
struct qwtGraph;

// Read from execution threads while the GUI thread writes: the table sits behind a reader-writer lock, and the
// codec, once resolved, is never replaced.
class PreferencesData : public QObject
{
    Q_OBJECT

public:
    // The preferences; their names are their settings keys. The bounds have no value and no key.
    enum PreferenceProperty {
        FirstProperty = 0,
#define ORVEX_PREFERENCE(value, name, group, kind, def) name = value,
#include "preferences/preferencetable.def"
#undef ORVEX_PREFERENCE
        LastProperty = 70
    };
    Q_ENUM(PreferenceProperty)

    enum RunDebugToolbarBehavior { RunDebugRunCurrentFile = 0, RunDebugRunLastFile = 1 };
    Q_ENUM(RunDebugToolbarBehavior)
    enum SaveOnRun { SaveOnRunNone = 0, SaveOnRunCurrent = 1, SaveOnRunAll = 2 };
    Q_ENUM(SaveOnRun)
    enum FileOpenBehavior { OpenCurrentFileDir = 0, OpenCurrentWorkingDir = 1 };
    Q_ENUM(FileOpenBehavior)
    enum GraphTabBehavior { GraphTabReuseTab = 0, GraphTabOpenNewTab = 1 };
    Q_ENUM(GraphTabBehavior)
    enum GraphNotification { GraphNotificationSwitchPages = 0, GraphNotificationAlert = 1, GraphNotificationNone = 2 };
    Q_ENUM(GraphNotification)
    enum TraceOption { TraceOff = 0, TraceFile = 1, TraceLine = 2, TraceSymbol = 3 };
    Q_ENUM(TraceOption)

    // How readers take a preference; a colour is a "#rrggbb" or "#aarrggbb" text.
    enum class Kind { Int, Bool, String, Colour };
    // One row of the table: the preference, its page index, its kind and its default.
    struct Preference {
        int key;
        const char* name;
        int group;
        Kind kind;
        QVariant defaultValue;
    };
    static const QList<Preference>& preferenceTable();

    static PreferencesData& instance();

    QVariant value(int key, const QVariant& defaultValue) const;
    int intValue(int key, const QVariant& defaultValue) const;
    bool boolValue(int key, const QVariant& defaultValue) const;
    QString stringValue(int key, const QVariant& defaultValue) const;
    void setValue(int key, const QVariant& value);
    QHash<int, QVariant> values() const;
    void setValues(const QHash<int, QVariant>& table);

    // The defaults of one page's preferences; a negative page resets all, an unknown page none.
    void restoreDefaults(int group);
    void readSettings();
    // Writes the table and syncs; a store that cannot be written is logged and the table stays.
    void writeSettings();

    QList<QTextCodec*> availableCodecs() const;
    // SrcDefaultTextEncoding as the process first asked for it; the locale codec for "System" or an unknown name.
    QTextCodec* textCodec();
    QString toUnicode(const char* text);
    QByteArray fromUnicode(const QString& text);

    static QFont sourceCodeFont(int pointSize);
    static QFont editorFont();

    // plotcore's named profile applied to graph (1 for a null graph), then its tab taken from GfxNewGraphTabBehavior.
    int applyGraphPreferences(qwtGraph* graph, const QString& profile, int seriesOffset);

    PreferencesData(const PreferencesData&) = delete;
    PreferencesData& operator=(const PreferencesData&) = delete;

private slots:
    void cleanup();

private:
    PreferencesData();

    mutable std::shared_mutex valuesLock_;
    QHash<int, QVariant> values_;
    QList<QTextCodec*> codecs_;
    std::once_flag codecResolved_;
    QTextCodec* codec_ = nullptr; // written once under codecResolved_
};
