// Group "Main" of the settings store: reading, writing and the factory reset.
// Not the widgets the values go to.
#include "app/mainsettings.h"

#include "common/appsettings.h"
#include "common/guiutils.h"

#include <QSettings>

#include <memory>

const QString mainDefaultNewsFeed = QStringLiteral("https://www.orvex.org/updates/news/25/news.json");

namespace {

QString mainKey(const char* name) { return settingsKey(QStringLiteral("Main/") + QLatin1String(name)); }

QStringList trimmedNonEmpty(const QStringList& list)
{
    QStringList out;
    for (const QString& entry : list)
        if (!entry.trimmed().isEmpty()) out.append(entry.trimmed());
    return out;
}

} // namespace

void mainPushFront(QStringList& list, const QString& file, int max)
{
    list.removeAll(file);
    list.prepend(file);
    while (list.size() > max) list.removeLast();
}

QStringList mainRecentFilesFromStore(const QStringList& stored)
{
    QStringList files;
    for (int i = stored.size() - 1; i >= 0; --i) {
        const QString trimmed = stored.at(i).trimmed();
        if (trimmed.isEmpty()) continue;
        const QString native = nativeFilePath(trimmed);
        if (!native.isEmpty()) mainPushFront(files, native, MAIN_RECENT_FILES_MAX);
    }
    return files;
}

MainWindowSettings mainReadSettings()
{
    SettingsHandle store = createSettings();
    MainWindowSettings v;
    v.geometry = store->value(mainKey("Geometry")).toByteArray();
    v.placement = store->value(mainKey("Placement")).toRect();
    v.maximized = store->value(mainKey("WindowState"), false).toBool();
    v.recentFiles = mainRecentFilesFromStore(store->value(mainKey("RecentFileList")).toStringList());
    v.runFiles = trimmedNonEmpty(store->value(mainKey("RunFileList")).toStringList());
    for (const QString& dir : store->value(mainKey("WorkDirList")).toStringList())
        if (!dir.isEmpty()) v.workDirs.append(dir); // blanks-only entries stay, as stored
    v.hasCurrentWorkDir = store->contains(mainKey("CurrentWorkDir"));
    v.currentWorkDir = store->value(mainKey("CurrentWorkDir")).toString().trimmed();
    v.font = store->value(mainKey("Font")).toString();
    v.state = store->value(mainKey("State")).toByteArray();
    v.navId = store->value(mainKey("NavId")).toString();
    v.newsFeedJson = store->value(mainKey("NewsFeedJson"), mainDefaultNewsFeed).toString();
    v.newsFeedLastHash = store->value(mainKey("NewsFeedLastHash")).toByteArray();
    return v;
}

void mainWriteSettings(const MainWindowSettings& v, bool settingsReset)
{
    SettingsHandle store = createSettings();
    if (!settingsReset) {
        store->setValue(mainKey("Geometry"), v.geometry);
        store->setValue(mainKey("Placement"), v.placement);
        store->setValue(mainKey("WindowState"), v.maximized);
        store->setValue(mainKey("State"), v.state);
    }
    store->setValue(mainKey("Font"), v.font);
    store->setValue(mainKey("NavId"), v.navId);
    store->setValue(mainKey("RecentFileList"), v.recentFiles);
    store->setValue(mainKey("CurrentWorkDir"), v.currentWorkDir);
    store->setValue(mainKey("WorkDirList"), v.workDirs);
    store->setValue(mainKey("RunFileList"), v.runFiles);
    syncSettings(*store);
}

void mainResetSettings()
{
    SettingsHandle store = createSettings();
    QString group = settingsKey(QString());
    group.chop(1); // remove() takes the group's name without its trailing "/"
    store->remove(group);
    syncSettings(*store);
}
