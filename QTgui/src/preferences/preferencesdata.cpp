// The preference store: the table and its defaults, settings I/O, the text codec, the fonts, graph profiles.
// Not a notifier: pages re-read the preferences when the main window asks them to apply them.
#include "preferences/preferencesdata.h"

#include "common/appsettings.h"
#include "common/filedownloader.h"
#include "common/guiutils.h"
#include "framework/utils/fileutils.h"
#include "properties/graphpreferences.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QMetaEnum>
#include <QSettings>
#include <QTextCodec>

#include <algorithm>
#include <memory>

namespace {

// The settings group of the preferences, under the version and platform prefix.
const QString kPreferencesGroup = QStringLiteral("Preferences/");
// The main window's editor font as QFont::toString text.
const QString kEditorFontKey = QStringLiteral("Main/Font");
constexpr int kEditorFontPointSize = 10;

QString preferencesPrefix() { return settingsKey(kPreferencesGroup); }

// The enumerator name of a preference, which is its settings key; null for the bounds and unknown numbers.
const char* preferenceName(int key)
{
    if (key <= PreferencesData::FirstProperty || key >= PreferencesData::LastProperty)
        return nullptr;
    return QMetaEnum::fromType<PreferencesData::PreferenceProperty>().valueToKey(key);
}

// Available codecs: ascending numbers, the negative ones (codecs without an IANA number) last.
QList<QTextCodec*> sortedCodecs()
{
    QList<int> mibs = QTextCodec::availableMibs();
    std::sort(mibs.begin(), mibs.end());
    std::stable_partition(mibs.begin(), mibs.end(), [](int mib) { return mib >= 0; });
    QList<QTextCodec*> codecs;
    for (int mib : std::as_const(mibs))
        if (QTextCodec* codec = QTextCodec::codecForMib(mib))
            codecs.append(codec);
    if (!codecs.contains(QTextCodec::codecForLocale()))
        codecs.prepend(QTextCodec::codecForLocale());
    return codecs;
}

} // namespace

const QList<PreferencesData::Preference>& PreferencesData::preferenceTable()
{
    static const QList<Preference> table = {
#define ORVEX_PREFERENCE(value, name, group, kind, def) {value, #name, group, Kind::kind, QVariant(def)},
#include "preferences/preferencetable.def"
#undef ORVEX_PREFERENCE
    };
    return table;
}

PreferencesData& PreferencesData::instance()
{
    static PreferencesData store; // constructed once even when threads ask at the same time
    return store;
}

PreferencesData::PreferencesData()
{
    // Direct: the store may have been first asked for on an execution thread, but the quit happens on the GUI's.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &PreferencesData::cleanup, Qt::DirectConnection);
    qRegisterMetaType<SaveOnRun>();
    qRegisterMetaType<FileOpenBehavior>();
    qRegisterMetaType<GraphTabBehavior>();
    qRegisterMetaType<GraphNotification>();
    qRegisterMetaType<TraceOption>();
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/SourceCodePro-Regular.ttf")); // where the program bundles it
    codecs_ = sortedCodecs();
    restoreDefaults(-1);
    readSettings();
    Utils::setSafeWritePreference([] { return instance().boolValue(SrcSafeWrite, false); });
    setSystemProxyPreference([] { return instance().boolValue(OptUseSystemProxy, false); });
}

void PreferencesData::cleanup() { writeSettings(); }

QVariant PreferencesData::value(int key, const QVariant& defaultValue) const
{
    std::shared_lock lock(valuesLock_);
    return values_.value(key, defaultValue);
}

int PreferencesData::intValue(int key, const QVariant& defaultValue) const { return value(key, defaultValue).toInt(); }

bool PreferencesData::boolValue(int key, const QVariant& defaultValue) const { return value(key, defaultValue).toBool(); }

QString PreferencesData::stringValue(int key, const QVariant& defaultValue) const
{
    return value(key, defaultValue).toString();
}

void PreferencesData::setValue(int key, const QVariant& value)
{
    std::unique_lock lock(valuesLock_);
    values_.insert(key, value);
}

QHash<int, QVariant> PreferencesData::values() const
{
    QHash<int, QVariant> copy;
    {
        std::shared_lock lock(valuesLock_);
        copy = values_;
    }
    copy.detach(); // the reference count is atomic, so detaching outside the lock is safe
    return copy;
}

void PreferencesData::setValues(const QHash<int, QVariant>& table)
{
    std::unique_lock lock(valuesLock_);
    values_ = table;
}

void PreferencesData::restoreDefaults(int group)
{
    std::unique_lock lock(valuesLock_);
    for (const Preference& p : preferenceTable())
        if (group < 0 || p.group == group)
            values_.insert(p.key, p.defaultValue);
}

void PreferencesData::readSettings()
{
    const SettingsHandle settings = createSettings();
    const QString prefix = preferencesPrefix();
    QHash<int, QVariant> found;
    for (int key = FirstProperty + 1; key < LastProperty; ++key) {
        const QString name = prefix + QLatin1String(preferenceName(key));
        if (!settings->contains(name))
            continue;
        const QVariant stored = settings->value(name, QVariant());
        if (!stored.isNull())
            found.insert(key, stored);
    }
    std::unique_lock lock(valuesLock_);
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        values_.insert(it.key(), it.value());
}

void PreferencesData::writeSettings()
{
    const QHash<int, QVariant> table = values();
    const SettingsHandle settings = createSettings();
    const QString prefix = preferencesPrefix();
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        if (const char* name = preferenceName(it.key()))
            settings->setValue(prefix + QLatin1String(name), it.value());
    if (!syncSettings(*settings))
        qWarning("Cannot save the preferences to %s", qPrintable(settings->fileName()));
}

QList<QTextCodec*> PreferencesData::availableCodecs() const { return codecs_; }

QTextCodec* PreferencesData::textCodec()
{
    std::call_once(codecResolved_, [this] {
        const QString name = codecNameFromLabel(stringValue(SrcDefaultTextEncoding, QString()));
        QTextCodec* named = QTextCodec::codecForName(name.toLatin1()); // "System" names no codec
        codec_ = named ? named : QTextCodec::codecForLocale();
    });
    return codec_;
}

QString PreferencesData::toUnicode(const char* text) { return textCodec()->toUnicode(text); }

QByteArray PreferencesData::fromUnicode(const QString& text) { return textCodec()->fromUnicode(text); }

QFont PreferencesData::sourceCodeFont(int pointSize)
{
    QFont font(QStringLiteral("Source Code Pro"), pointSize);
    font.setStyleHint(QFont::TypeWriter, QFont::PreferDefault); // a fixed-pitch font where it is not installed
    return font;
}

QFont PreferencesData::editorFont()
{
    QFont font = sourceCodeFont(kEditorFontPointSize);
    const SettingsHandle settings = createSettings();
    const QString key = settingsKey(kEditorFontKey);
    if (settings->contains(key))
        font.fromString(settings->value(key).toString());
    return font;
}

int PreferencesData::applyGraphPreferences(qwtGraph* graph, const QString& profile, int seriesOffset)
{
    if (!graph)
        return 1;
    const int status = GraphPreferencesData::instance().applyGraphPreferences(graph, profile, seriesOffset);
    graph->newTab = intValue(GfxNewGraphTabBehavior, 0);
    return status;
}
