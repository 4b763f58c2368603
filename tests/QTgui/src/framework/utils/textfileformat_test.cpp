// The text file format: detection, loss-free decoding across chunks, reading and writing files.
// Not the savers' own failures (fileutils_test.cpp).
#include "framework/utils/textfileformat.h"

#include "framework/utils/fileutils.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>

using namespace Utils;

namespace {

// Checks detection and decoding on byte arrays in memory first, then reading and writing on real
// files made by the TextFiles fixture. Codecs are looked up by name and compared as pointers,
// which works because QTextCodec hands out one shared object per codec. A decoding failure shows
// as false from decode and as ReadEncodingError from readFile, which still fills in the text and
// can return a sample of the bytes.
QTextCodec* codec(const char* name) { return QTextCodec::codecForName(name); }

class TextFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The callback captures nothing, so it may stay installed after the fixture is gone.
        setSafeWritePreference([] { return true; });
    }
    QString put(const QByteArray& bytes)
    {
        // The counter gives each call its own name (f1.src, f2.src), so no file of a test
        // overwrites an earlier one.
        const QString file = folder.path() + QStringLiteral("/f") + QString::number(++count) + QStringLiteral(".src");
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The QFile closes when put returns, so the bytes are written out before a caller opens
        // the path.
        f.write(bytes);
        return file;
    }
    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        // A file that cannot be opened gives the same empty array as an empty file, so callers
        // should compare with non-empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    int count = 0;
};

TEST(TextFileFormat, DetectsMarksAndTheFirstLineBreak)
{
    struct Case {
        QByteArray data;
        const char* codec; // null: none detected
        bool bom;
        TextFileFormat::LineEnding ending;
    };
    // Only the first line break decides the ending, and data without one counts as LF. The UTF-32
    // mark ff fe 00 00 begins with the UTF-16 mark ff fe, so the longer one must be tried first.
    // Rows with zero bytes give their length, because a QByteArray made from a bare literal stops
    // at the first zero. The UTF-8 literal is split so that the letter a is not read as part of
    // the hex escape.
    const Case cases[] = {
        {QByteArray(), nullptr, false, TextFileFormat::LFLineEnding},
        {"one line", nullptr, false, TextFileFormat::LFLineEnding},
        {"a\nb\r\nc\r\n", nullptr, false, TextFileFormat::LFLineEnding},
        {"a\r\nb\nc\n", nullptr, false, TextFileFormat::CRLFLineEnding},
        {"\nb", nullptr, false, TextFileFormat::LFLineEnding},
        {QByteArray("\xff\xfe\x00\x00x\x00\x00\x00", 8), "UTF-32", false, TextFileFormat::LFLineEnding},
        {QByteArray("\x00\x00\xfe\xff", 4), "UTF-32", false, TextFileFormat::LFLineEnding},
        {QByteArray("\xff\xfex\x00", 4), "UTF-16", false, TextFileFormat::LFLineEnding},
        {"\xef\xbb\xbf" "a\n", "UTF-8", true, TextFileFormat::LFLineEnding},
    };
    for (const Case& c : cases) {
        const TextFileFormat f = TextFileFormat::detect(c.data);
        EXPECT_EQ(f.codec, c.codec ? codec(c.codec) : nullptr) << c.data.toHex().constData();
        EXPECT_EQ(f.hasUtf8ByteOrderMark, c.bom) << c.data.toHex().constData();
        EXPECT_EQ(f.lineEnding, c.ending) << c.data.toHex().constData();
    }
}

TEST(TextFileFormat, DecodingAcrossChunksAndBrokenEnds)
{
    TextFileFormat utf8;
    utf8.codec = codec("UTF-8");
    utf8.lineEnding = TextFileFormat::LFLineEnding;
    // After 65535 one-byte characters, the two bytes of the next one land at offsets 65535 and
    // 65536, on either side of the 64 KiB boundary.
    QByteArray straddling(65535, 'a');
    straddling += "\xc3\xbc" "b"; // the character's bytes lie on both sides of the chunk boundary
    QString text;
    EXPECT_TRUE(utf8.decode(straddling, &text));
    EXPECT_EQ(text, QString(65535, QLatin1Char('a')) + QString::fromUtf8("üb"));
    QStringList chunks;
    EXPECT_TRUE(utf8.decode(straddling, &chunks));
    // The list overload delivers one string per chunk: 65538 bytes make two.
    EXPECT_EQ(chunks.size(), 2);
    // The two last bytes begin a three-byte character. Nothing is wrong until the data ends, so
    // the failure shows only in what the decoder still holds.
    EXPECT_FALSE(utf8.decode(QByteArray("abc\xe2\x82"), &text)); // ends inside a character
    // In UTF-8 the byte e9 opens a three-byte character, which the following space breaks off.
    EXPECT_FALSE(utf8.decode(QByteArray("caf\xe9 au lait"), &text)); // Latin-1
    TextFileFormat crlf = utf8;
    crlf.lineEnding = TextFileFormat::CRLFLineEnding;
    QString lines;
    EXPECT_TRUE(crlf.decode(QByteArray("a\r\nb\rc"), &lines));
    EXPECT_EQ(lines, QStringLiteral("a\nbc")); // lone carriage returns go too
}

TEST_F(TextFiles, Latin1ReadAsUtf8IsAnEncodingErrorWithASample)
{
    QByteArray data(20000, 'x');
    data[100] = '\xe9';
    // Gives the sample a line end to stop at; it is cut just before this break, at 17000 bytes
    // instead of 20000.
    data[17000] = '\n';
    const QString file = put(data);
    TextFileFormat format;
    QString text, error;
    QByteArray sample;
    EXPECT_EQ(TextFileFormat::readFile(file, codec("UTF-8"), &text, &format, &error, &sample),
              TextFileFormat::ReadEncodingError);
    EXPECT_EQ(error, QStringLiteral("An encoding error was encountered."));
    EXPECT_EQ(sample, data.left(17000));
    // The bad byte becomes one replacement character, so the number of characters equals the
    // number of bytes.
    EXPECT_EQ(text.size(), 20000); // what was decoded is still delivered
}

TEST_F(TextFiles, EmptyAndMissingFiles)
{
    TextFileFormat format;
    format.lineEnding = TextFileFormat::LFLineEnding;
    // Filled beforehand, so the check below proves that reading an empty file clears the text.
    QString text = QStringLiteral("stale"), error;
    EXPECT_EQ(TextFileFormat::readFile(put(QByteArray()), codec("ISO-8859-1"), &text, &format, &error),
              TextFileFormat::ReadOk);
    EXPECT_EQ(text, QString());
    EXPECT_EQ(format.lineEnding, TextFileFormat::LFLineEnding); // the caller's format stays
    EXPECT_EQ(format.codec, codec("ISO-8859-1"));
    EXPECT_EQ(TextFileFormat::readFile(folder.path() + QStringLiteral("/none"), nullptr, &text, &format, &error),
              TextFileFormat::ReadIoError);
    // Only the start is compared, as the temporary folder's path differs from run to run.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot open "))) << qPrintable(error);
}

TEST_F(TextFiles, WritingBackKeepsTheFormat)
{
    struct Case {
        QByteArray bytes;
    };
    // In memory the lines end in a plain newline, so the CRLF row passes only if writeFile
    // restores the carriage returns. The last row is UTF-16: its mark overrides the UTF-8 codec
    // passed to readFile and has to be written out again.
    const Case cases[] = {
        {"\xef\xbb\xbf" "x = 1;\r\ny = \xc3\xbc;\r\n"}, // the UTF-8 mark is kept
        {"x = 1;\ny = \xc3\xbc;\n"},                   // none is added
        {"one line"},
        {QByteArray("\xff\xfex\x00\n\x00", 6)},
    };
    for (const Case& c : cases) {
        const QString file = put(c.bytes);
        TextFileFormat format;
        QString text, error;
        // Stops the test on failure, since the format filled in here is what the write below
        // depends on.
        ASSERT_EQ(TextFileFormat::readFile(file, codec("UTF-8"), &text, &format, &error), TextFileFormat::ReadOk);
        ASSERT_TRUE(format.writeFile(file, text, &error)) << qPrintable(error);
        EXPECT_EQ(contents(file), c.bytes) << c.bytes.toHex().constData();
    }
}

} // namespace
