// The workspace symbol catalogue: library trees and completion entries from library snapshots, member rows,
// tool tips and string-array records. Not the snapshot (the engine's) nor the record (symboldata.cpp).
#include "symbols/symbolcatalog.h"

#include "common/guiutils.h"
#include "engine/orvexhost.h"
#include "preferences/preferencesdata.h"

#include <QPoint>
#include <QToolTip>

#include <cstring>
#include <limits>
#include <memory>

namespace {

// Turns library snapshots into trees and completion entries, and rows of texts into string arrays.
// The tree is a join: files are grouped by library index and symbols by file index, and
// buildLibraryCatalog brings them together under the library paths. Names are converted to QString
// on the way, so results hold no pointers into the snapshot. A string array is encoded, measured
// and then filled; stringBlockSize and fillStringBlock must agree on one layout, the descriptors
// of all elements followed by their characters.
constexpr int64_t DESCRIPTOR_BYTES = 16; // offset and length, two 64-bit words per element

// A negative count becomes 0, so callers can reserve and loop without a check of their own.
int64_t listCount(const LibSnapshot* snapshot, int32_t list)
{
    const int64_t n = ORVEX_LibSnapshotCount(snapshot, list);
    return n > 0 ? n : 0;
}

// Every entry of one symbol list in table order; an entry the reader refuses is left out.
QList<ORVEX_LibSymbol_s> symbolEntries(const LibSnapshot* snapshot, int32_t list)
{
    QList<ORVEX_LibSymbol_s> out;
    const int64_t n = listCount(snapshot, list);
    out.reserve(int(n));
    for (int64_t i = 0; i < n; ++i) {
        // Cleared for each entry, so a name the reader leaves unset is null and not the previous
        // entry's.
        ORVEX_LibSymbol_s s{};
        if (ORVEX_LibSnapshotSymbol(snapshot, list, i, &s) == 0 && s.name) out.append(s);
    }
    return out;
}

// Appending keeps the table order within each file, which the tree then shows.
QHash<int, QList<ORVEX_LibSymbol_s>> byFile(const QList<ORVEX_LibSymbol_s>& entries)
{
    QHash<int, QList<ORVEX_LibSymbol_s>> out;
    for (const ORVEX_LibSymbol_s& s : entries) out[s.file].append(s);
    return out;
}

LibrarySymbol librarySymbol(const ORVEX_LibSymbol_s& s)
{
    return LibrarySymbol{QString::fromLocal8Bit(s.name), s.type, s.line};
}

// The index is the file's position in the snapshot's file table, the number by which symbols refer
// to their file.
struct FileEntry {
    int index;
    QString name;
};

// Refused files are left out, but the others keep their table position: if file 0 is refused, the
// next entry still has index 1 and its symbols are found.
QHash<int, QList<FileEntry>> filesByLibrary(const LibSnapshot* snapshot)
{
    QHash<int, QList<FileEntry>> out;
    const int64_t n = listCount(snapshot, ORVEX_LIBSNAP_FILES);
    for (int64_t i = 0; i < n; ++i) {
        const char* path = nullptr;
        int32_t library = -1;
        if (ORVEX_LibSnapshotFile(snapshot, i, &path, &library) == 0 && path)
            out[library].append(FileEntry{int(i), QString::fromLocal8Bit(path)});
    }
    return out;
}

// The lookup creates a missing entry, so a file without symbols still appears in the tree. Files
// of equal name within a library share one list. The reference holds only until the next insertion
// into files.
QList<LibrarySymbol>& reservedList(QHash<QString, QList<LibrarySymbol>>& files, const QString& name, int extra)
{
    QList<LibrarySymbol>& list = files[name];
    list.reserve(list.size() + extra);
    return list;
}

QString trimmedLatin1(const char* text) { return QString::fromLatin1(text).trimmed(); }

// The member paths of a type, or an empty list when the snapshot does not know it.
QStringList memberPaths(LibSnapshot* snapshot, const QString& type)
{
    QStringList out;
    char** list = ORVEX_LibSnapshotMemberNames(snapshot, type.toLocal8Bit().constData());
    for (char** p = list; p && *p; ++p) out.append(trimmedLatin1(*p));
    // The texts were copied above, so the engine's list can go here.
    ORVEX_FreeStringList(list);
    return out;
}

// The block size of a string array, or -1 when it cannot be described in a size_t.
int64_t stringBlockSize(const QList<QList<QByteArray>>& encoded, int columns)
{
    // Half the range leaves room to add a text first and compare afterwards without overflowing.
    constexpr int64_t limit = std::numeric_limits<int64_t>::max() / 2;
    const int64_t elements = int64_t(encoded.size()) * columns;
    // Dividing the limit avoids the overflow that multiplying the element count could cause.
    if (elements > limit / DESCRIPTOR_BYTES) return -1;
    int64_t size = elements * DESCRIPTOR_BYTES;
    for (const QList<QByteArray>& row : encoded)
        for (const QByteArray& text : row) {
            // Each text takes its bytes and a terminating zero. One row of "ab" and "" needs 2 *
            // 16 + 3 + 1 = 36 bytes.
            size += int64_t(text.size()) + 1;
            if (size > limit) return -1;
        }
    // Matters where size_t is narrower than 64 bits.
    if (uint64_t(size) > std::numeric_limits<size_t>::max()) return -1;
    return size;
}

// The block must have the size stringBlockSize gave for the same texts. Offsets count from the
// first character, not from the start of the block: "ab" and "" give the pairs (0, 3) and (3, 1).
void fillStringBlock(char* block, const QList<QList<QByteArray>>& encoded, int columns)
{
    auto* descriptors = reinterpret_cast<uint64_t*>(block);
    char* characters = block + int64_t(encoded.size()) * columns * DESCRIPTOR_BYTES;
    uint64_t offset = 0;
    for (const QList<QByteArray>& row : encoded)
        for (const QByteArray& text : row) {
            const uint64_t length = uint64_t(text.size()) + 1;
            *descriptors++ = offset;
            *descriptors++ = length;
            memcpy(characters + offset, text.constData(), size_t(text.size()));
            characters[offset + length - 1] = '\0';
            offset += length;
        }
}

} // namespace

LibraryCatalog buildLibraryCatalog(const LibSnapshot* snapshot)
{
    LibraryCatalog catalog;
    if (!snapshot) return catalog;
    const QHash<int, QList<FileEntry>> files = filesByLibrary(snapshot);
    const QHash<int, QList<ORVEX_LibSymbol_s>> symbols = byFile(symbolEntries(snapshot, ORVEX_LIBSNAP_SYMBOLS));
    const QHash<int, QList<ORVEX_LibSymbol_s>> defs = byFile(symbolEntries(snapshot, ORVEX_LIBSNAP_DEFINITIONS));
    const int64_t libraries = listCount(snapshot, ORVEX_LIBSNAP_LIBRARIES);
    catalog.reserve(files.size());
    for (int64_t lib = 0; lib < libraries; ++lib) {
        const auto libFiles = files.constFind(int(lib));
        const char* path = nullptr;
        // A library without readable files or without a path gets no entry in the tree.
        if (libFiles == files.constEnd() || ORVEX_LibSnapshotLibrary(snapshot, lib, &path) != 0 || !path) continue;
        // Libraries with the same path are merged into one entry, hence the reserve on top of the
        // present size.
        QHash<QString, QList<LibrarySymbol>>& inner = catalog[QString::fromLocal8Bit(path)];
        inner.reserve(inner.size() + libFiles->size());
        for (const FileEntry& file : *libFiles) {
            // A file without symbols has no key here; value() then gives an empty list.
            const QList<ORVEX_LibSymbol_s> own = symbols.value(file.index);
            const QList<ORVEX_LibSymbol_s> structs = defs.value(file.index);
            QList<LibrarySymbol>& list = reservedList(inner, file.name, own.size() + structs.size());
            for (const ORVEX_LibSymbol_s& s : own) list.append(librarySymbol(s));
            for (const ORVEX_LibSymbol_s& s : structs) list.append(librarySymbol(s));
        }
    }
    return catalog;
}

QStringList snapshotCompletions(const LibSnapshot* snapshot)
{
    QStringList out;
    if (!snapshot) return out;
    // An upper bound, since symbolEntries may leave entries out.
    out.reserve(int(listCount(snapshot, ORVEX_LIBSNAP_SYMBOLS) + listCount(snapshot, ORVEX_LIBSNAP_DEFINITIONS)));
    for (int32_t list : {ORVEX_LIBSNAP_SYMBOLS, ORVEX_LIBSNAP_DEFINITIONS})
        for (const ORVEX_LibSymbol_s& s : symbolEntries(snapshot, list))
            out.append(completionEntry(QString::fromLocal8Bit(s.name), s.type));
    return out;
}

QString completionEntry(const QString& name, int kind)
{
    int image = CompletionOtherImage;
    if (kind == SymProc || kind == SymFn) image = CompletionFunctionImage;
    else if (kind == SymStructDefinition) image = CompletionStructImage;
    return QStringLiteral("%1?%2").arg(name).arg(image);
}

QStringList structMemberCompletions(const QMultiMap<QString, QString>& variablesByType, LibSnapshot* snapshot)
{
    // Frees only a snapshot taken here; one passed in stays with the caller, because own is then
    // null.
    std::unique_ptr<LibSnapshot, void (*)(LibSnapshot*)> own(nullptr, ORVEX_LibSnapshotFree);
    if (!snapshot && !variablesByType.isEmpty() && mainWorkspace()) {
        own.reset(ORVEX_LibSnapshotCreate(mainWorkspace()));
        snapshot = own.get();
    }
    QStringList out;
    for (const QString& type : variablesByType.uniqueKeys()) {
        // Without a snapshot, or for a type it does not know, there are no paths and only the
        // type's own entry is added.
        const QStringList paths = snapshot ? memberPaths(snapshot, type) : QStringList();
        // Every variable is combined with every path: two variables and three paths give six
        // entries. No separator is put between them, so a path must bring its own dot.
        for (const QString& variable : variablesByType.values(type))
            for (const QString& path : paths)
                out.append(QStringLiteral("%1%2?%3").arg(variable.trimmed(), path).arg(CompletionOtherImage));
        out.append(QStringLiteral("%1?%2").arg(type).arg(CompletionStructImage));
    }
    return out;
}

SymbolRowTexts structMemberRowTexts(const char* name, const ValueCell* member)
{
    const QString text = QString::fromLatin1(name ? name : "");
    SymbolData record(text, const_cast<ValueCell*>(member), false, true, SymbolContext{});
    SymbolRowTexts t = symbolRowTexts(&record);
    t.name = text;
    t.scope.clear();
    return t;
}

void showSymbolToolTip(const SymbolContext& context, const QString& name, const QPoint& globalPosition)
{
    // The record is owned here and released on return, after its text was handed to the tool tip.
    const std::unique_ptr<SymbolData> record(openSymbolByName(context, name));
    if (record) QToolTip::showText(globalPosition, record->toolTipHtml());
}

QString structTypeNameOfGlobal(const SymbolContext& context, int index)
{
    char name[UIDEBUG_PATH_LEN] = {};
    if (uidebugStructTypeName(context.session, index, name, int32_t(sizeof name)) != 0) return QString();
    return QString::fromLatin1(name);
}

// Texts are encoded before anything is measured, because the block counts bytes and one character
// may need several.
SymbolData* stringArraySymbol(const QByteArray& name, const QList<QStringList>& rows)
{
    if (rows.isEmpty() || rows.first().isEmpty()) return nullptr;
    const int columns = rows.first().size();
    QList<QList<QByteArray>> encoded;
    encoded.reserve(rows.size());
    for (const QStringList& row : rows) {
        if (row.size() != columns) return nullptr;
        QList<QByteArray> texts;
        texts.reserve(columns);
        for (const QString& text : row) texts.append(PreferencesData::instance().fromUnicode(text));
        encoded.append(texts);
    }
    const int64_t size = stringBlockSize(encoded, columns);
    if (size < 0) return nullptr;
    // The block must come from this allocator, because the record's destructor releases it with
    // ORVEX_Free.
    auto* block = static_cast<char*>(ORVEX_Malloc(size_t(size)));
    if (!block) return nullptr;
    fillStringBlock(block, encoded, columns);
    // The record takes over the block. SymbolData::stringBytes reads the same layout back, so a
    // change to it must be made there too.
    return SymbolData::fromArray(QString::fromLatin1(name), block, rows.size(), columns, SymStringArray,
                                 SymbolContext{nullptr, mainWorkspace()});
}

// Gives a single row with one column per text: three texts make a 1 x 3 array. An empty list gives
// null through the check on the first row.
SymbolData* stringArraySymbolFromList(const QByteArray& name, const QStringList& texts)
{
    return stringArraySymbol(name, QList<QStringList>{texts});
}
