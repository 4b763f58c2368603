// What the workspace knows about names, turned into what the desktop shows: the library tool's tree,
// completion entries, structure member rows and tool tips, and string-array records from texts.
// Not stateful: every function works on what it is given (mostly a library snapshot) and keeps nothing.
#pragma once

#include "symbols/symboldata.h"
#include "engine/orvexhost.h"

#include <QHash>
#include <QList>
#include <QMultiMap>
#include <QString>
#include <QStringList>

#include <cstdint>

struct LibSnapshot;
struct ValueCell;
class QPoint;

// Completion images that the editing component registers.
enum CompletionImage { CompletionFunctionImage = 4, CompletionOtherImage = 5, CompletionStructImage = 6 };

struct LibrarySymbol {
    QString name;
    int kind = 1;        // kind code of the library index
    int32_t number = 1;  // the index's line, 1 when it gives none
};

// Library name -> file name -> the file's symbols (its ordinary ones, then its structure definitions).
using LibraryCatalog = QHash<QString, QHash<QString, QList<LibrarySymbol>>>;

LibraryCatalog buildLibraryCatalog(const LibSnapshot* snapshot);
// One entry for every ordinary symbol and then every structure definition of the snapshot.
QStringList snapshotCompletions(const LibSnapshot* snapshot);
// "name?image": 4 for procedures and functions, 6 for structure definitions, 5 otherwise.
QString completionEntry(const QString& name, int kind);
// Member paths of the variables under each structure type ("v.x?5"), then the type itself ("T?6"), in
// ascending type order. Without a snapshot one of the main workspace is taken and freed.
QStringList structMemberCompletions(const QMultiMap<QString, QString>& variablesByType, LibSnapshot* snapshot);
// Name, type and dimensions of one member of a structure value (its name and cell as the member reader
// gives them); the scope stays empty.
SymbolRowTexts structMemberRowTexts(const char* name, const ValueCell* member);
// The symbol's tool tip at a global position, looked up in the context (the caller's session); nothing for a
// name the interpreter does not know.
void showSymbolToolTip(const SymbolContext& context, const QString& name, const QPoint& globalPosition);
// The definition name of the structure global that the session's symbol enumeration counts as index
// (from 0, as the data page lists them); empty for another symbol or index.
QString structTypeNameOfGlobal(const SymbolContext& context, int index);
// A new string array owning its block, from rows of equally many texts; null for no rows, a first row
// without texts, rows of other lengths, a block too large to describe, or when the allocator fails.
SymbolData* stringArraySymbol(const QByteArray& name, const QList<QStringList>& rows);
SymbolData* stringArraySymbolFromList(const QByteArray& name, const QStringList& texts);
