// The stored open-file list read as outside input and written as document states.
#include "editor/page/editorsession.h"

#include "common/appconstants.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Keeps the item as a DocumentState inside the QVariant, so the reader can tell it by type from a
// plain string.
QVariant state(const QString& file, int line) { return QVariant::fromValue(DocumentState{file, line}); }

TEST(EditorSession, StoredListsAreReadAsOutsideInput)
{
    const struct {
        const char* what;
        QVariant stored;
        QStringList files;
        QList<int> lines; // -1: no position
    } cases[] = {
        {"document states", QVariantList{state("/a.src", 12), state("/b.src", 0)}, {"/a.src", "/b.src"}, {12, 0}},
        {"plain strings", QStringList{"/a.src", "/b.src"}, {"/a.src", "/b.src"}, {-1, -1}},
        {"mixed", QVariantList{QStringLiteral("/a.src"), state("/b.src", 3)}, {"/a.src", "/b.src"}, {-1, 3}},
        {"empty names and negative lines", QVariantList{state("", 1), QString(), state("/b.src", -4), state("/c.src", 2)},
         {"/c.src"}, {2}},
        {"items of other types", QVariantList{7, QVariant(true), QVariantList{QStringLiteral("/x.src")}}, {}, {}},
        {"a number", QVariant(5), {}, {}},
        {"one string", QVariant(QStringLiteral("/a.src")), {}, {}},
        {"nothing stored", QVariant(), {}, {}},
    };
    for (const auto& c : cases) {
        const QList<SessionEntry> entries = sessionEntriesFromSetting(c.stored);
        QStringList files;
        QList<int> lines;
        for (const SessionEntry& e : entries) {
            files << e.file;
            lines << (e.hasPosition ? e.firstVisibleLine : -1);
        }
        EXPECT_EQ(files, c.files) << c.what;
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST(EditorSession, WrittenStatesReadBackThroughTheirStreamForm)
{
    const QVariantList written = sessionSettingFromEntries({{"/a.src", 7, true}, {"/b.src", 0, false}});
    QByteArray bytes;
    {
        // The writing stream ends with this block, before its bytes are read.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Streaming the list as one QVariant needs DocumentState to be streamable through Qt's
        // meta type system, or its items would not come back.
        out << QVariant(written);
    }
    QDataStream in(bytes);
    QVariant read;
    in >> read;
    const QList<SessionEntry> entries = sessionEntriesFromSetting(read);
    // Stops here on a wrong size, because at() below must not go past the end.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).file, QStringLiteral("/a.src"));
    EXPECT_EQ(entries.at(0).firstVisibleLine, 7);
    // This entry went in with hasPosition false. Stored as a document state it returns with a
    // position, so the flag does not survive the round trip.
    EXPECT_TRUE(entries.at(1).hasPosition);
}

} // namespace
