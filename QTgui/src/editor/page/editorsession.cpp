// Reading and writing the open-file list of the editor page's session. Not the settings store.
#include "editor/page/editorsession.h"

#include "common/appconstants.h"

QList<SessionEntry> sessionEntriesFromSetting(const QVariant& stored)
{
    const int type = stored.userType();
    if (type != QMetaType::QVariantList && type != QMetaType::QStringList)
        return {};
    QList<SessionEntry> entries;
    for (const QVariant& item : stored.toList()) {
        SessionEntry entry;
        if (item.userType() == qMetaTypeId<DocumentState>()) {
            const DocumentState state = item.value<DocumentState>();
            entry = {state.file, state.line, true};
        } else if (item.userType() == QMetaType::QString) {
            entry.file = item.toString();
        }
        if (!entry.file.isEmpty() && entry.firstVisibleLine >= 0)
            entries.append(entry);
    }
    return entries;
}

QVariantList sessionSettingFromEntries(const QList<SessionEntry>& entries)
{
    QVariantList list;
    for (const SessionEntry& entry : entries)
        list.append(QVariant::fromValue(DocumentState{entry.file, entry.firstVisibleLine}));
    return list;
}
