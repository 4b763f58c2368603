// The editor page's stored session as plain values: the open-file list read from and written to its
// setting, with stored values treated as outside input. Not the page's reopening of the files.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

struct SessionEntry
{
    QString file;
    int firstVisibleLine = 0;
    bool hasPosition = false; // a plain file name carries no scroll position
};

// The entries of a stored "Editor/OpenFileList": a list (or string list) whose items are DocumentState
// values or plain file names. Items with an empty name or a negative line, items of other types and a
// stored value that is not a list give nothing.
QList<SessionEntry> sessionEntriesFromSetting(const QVariant& stored);

// The value written: one DocumentState per entry, in order.
QVariantList sessionSettingFromEntries(const QList<SessionEntry>& entries);
