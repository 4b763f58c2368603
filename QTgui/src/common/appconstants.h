// Process-wide constants of the desktop: the open-document record, the editor's symbol kinds, the
// search highlight, the file suffixes the desktop opens, and the icons of the six modes.
// Not the captions of the main-file menus (they stay with those menus).
#pragma once

#include "framework/utils/themedicon.h"

#include <QDataStream>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVector>

// One open editor document: its absolute path and the first visible line of its view. Registered
// as "DocumentState" with stream operators at start, so a list of them can be a setting value.
struct DocumentState
{
    QString file;
    qint32 line = 0;
};
Q_DECLARE_METATYPE(DocumentState)

QDataStream& operator<<(QDataStream& out, const DocumentState& state);
QDataStream& operator>>(QDataStream& in, DocumentState& state);

// Parse-item kinds that count as a named symbol when the editor looks for the symbol at the caret.
extern const QVector<int> symbolItemKinds;

// Background of the matched text in the search-in-files results.
extern const QString findHighlightColor;

// Source-file suffixes, in the order the project browser and search in files list them.
extern const QStringList sourceFileSuffixes;

// Every suffix the desktop opens: the source suffixes, the import formats' suffixes as given
// (in their registry's order), then "plot" and "ocg".
QStringList openableFileSuffixes(const QStringList& importSuffixes);
// The file types the project browser shows and locates when it filters: the same list.
inline QStringList knownFileTypes(const QStringList& importSuffixes) { return openableFileSuffixes(importSuffixes); }

enum class DesktopMode { Command, Edit, Data, Debug, Graphics, Help };

// A mode's three icons: the classic picture and the flat pair (base colour, then the active colour).
struct ModeIcons
{
    Utils::ThemedIcon classic;
    Utils::ThemedIcon flat;
    Utils::ThemedIcon flatActive;
};

const ModeIcons& modeIcons(DesktopMode mode);

// The mode selector's icon of the mode (classic or flat by the theme).
QIcon modeIcon(DesktopMode mode);
