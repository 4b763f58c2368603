// The smart reader: masked ranges, decoded lengths, skipped parsing, reading past the end, and the scanner's
// own comment and string tokens through the embedding interface.
// Not the search that uses it.
#include <gtest/gtest.h>

#include <QTextCodec>

#include <thread>

#include "common/guiutils.h"
#include "engine/orvexhost.h"
#include "preferences/preferencesdata.h"
#include "enginefixture.h"
#include "codeedit/smartreader.h"

namespace {

// Reads on from the reader's current line until readLine answers with a negative number, so the
// reader is used up afterwards.
QStringList readAll(SmartReader& reader)
{
    QStringList out;
    QString line;
    while (reader.readLine(line) >= 0) out << line;
    return out;
}

TEST(SmartReader, BlockCommentFromLine3Column5ToLine5Column3)
{
    SmartReader reader;
    reader.setTextMasked("a\nb\nabcd/* x\nyyy\n*/q\n", 0, {{3, 5, 5, 3}});
    const QList<QByteArray> lines = reader.lines();
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[2], QByteArray("abcd    "));
    EXPECT_EQ(lines[3], QByteArray("   "));
    EXPECT_EQ(lines[4], QByteArray("  q"));
    // lineText gives the line as it was, without the mask.
    EXPECT_EQ(reader.lineText(2), QStringLiteral("abcd/* x"));
}

TEST(SmartReader, MaskedLineKeepsTheDecodedLength)
{
    SmartReader reader;
    const QByteArray raw = PreferencesData::instance().fromUnicode(QStringLiteral("s = \"\u00e9\";"));
    const int quoteEnd = raw.lastIndexOf('"') + 1;
    // Columns count bytes, not characters. In UTF-8 the accented letter takes two, so four masked
    // bytes have to read back as three blanks.
    reader.setTextMasked(raw, 0, {{1, 5, 1, quoteEnd + 1}});
    QString masked;
    ASSERT_EQ(reader.readLine(masked), 0);
    EXPECT_EQ(masked.size(), reader.lineText(0).size());
    EXPECT_EQ(masked, QStringLiteral("s =    ;"));
}

TEST(SmartReader, ReadingLinesAndPositions)
{
    SmartReader reader;
    reader.setSkipParsing(true);
    reader.setText("one\n \t \nthree\n", 0, nullptr);
    EXPECT_EQ(reader.lines(), (QList<QByteArray>{"one", " \t ", "three", ""})); // two line feeds, three and one
    // A marker text: a read past the end must leave the caller's string as it was.
    QString line = QStringLiteral("kept");
    EXPECT_EQ(reader.readLine(line), 0);
    EXPECT_EQ(reader.readLine(line), 1);
    EXPECT_TRUE(line.isEmpty()) << "blanks and tabs read back empty";
    EXPECT_EQ(reader.readLine(line), 2);
    EXPECT_EQ(reader.readLine(line), 3);
    line = QStringLiteral("kept");
    EXPECT_EQ(reader.readLine(line), -1);
    EXPECT_EQ(reader.readLine(line), -1);
    EXPECT_EQ(line, QStringLiteral("kept"));
    reader.seekLine(2);
    EXPECT_EQ(reader.readLine(line), 2);
    // A line before the first is no position to read from, so the next read fails.
    reader.seekLine(-1);
    EXPECT_EQ(reader.readLine(line), -1);
    reader.setText("x\r\ny", 1, nullptr);
    EXPECT_EQ(reader.readLine(line), 1);
    EXPECT_EQ(reader.lineText(0), QStringLiteral("x\r"));
}

TEST(SmartReader, RangesOutsideTheTextOrReversedAreIgnored)
{
    SmartReader reader;
    reader.setTextMasked("abc\ndef", 0, {{0, 1, 1, 2}, {2, 3, 1, 1}, {1, 3, 1, 2}, {3, 1, 9, 9}, {2, 2, 7, 1}});
    EXPECT_EQ(reader.lines(), (QList<QByteArray>{"abc", "d  "}));
}

WorkspaceHandle* engineWorkspace() { return startedMainWorkspace(); }

TEST(SmartReader, ScannerCommentsAndStringsAreMasked)
{
    ASSERT_NE(engineWorkspace(), nullptr);
    const QByteArray text = "x = \"a;b\"; /* c\nd */ y = 1; // e\n@ f @ z;\n";
    SmartReader reader;
    reader.setText(text, 0, nullptr);
    // The string and both kinds of comment turn into blanks one for one, so the semicolon after
    // the string keeps its column while the one inside it disappears.
    EXPECT_EQ(readAll(reader), (QStringList{"x =      ;     ", "     y = 1;     ", "      z;", ""}));

    ORVEX_Scan* scan = ORVEX_ScanSource(engineWorkspace(), "<buffer>", text.constData(), text.size());
    ASSERT_NE(scan, nullptr);
    SmartReader given;
    given.setText(text, 1, scan);
    // The scan is freed before the first read, so the reader must not need it after setText.
    ORVEX_ScanFree(scan);
    QString line;
    EXPECT_EQ(given.readLine(line), 1);
    EXPECT_EQ(line, QStringLiteral("     y = 1;     "));
}

TEST(SmartReader, LinesCanBeReadFromAnotherThread)
{
    SmartReader reader;
    std::thread other([&reader] {
        for (int i = 0; i < 200; ++i) {
            const QList<QByteArray> lines = reader.lines();
            // Empty before the first text is set and two lines afterwards; any other size would be
            // a half-built list.
            EXPECT_TRUE(lines.isEmpty() || lines.size() == 2);
        }
    });
    // Columns 3 to 9 hold the comment, so the line keeps its nine characters: a and eight blanks.
    for (int i = 0; i < 200; ++i) reader.setTextMasked("a /* b */\nc", 0, {{1, 3, 1, 10}});
    other.join();
    EXPECT_EQ(reader.lines().front(), QByteArray("a        "));
}

} // namespace
