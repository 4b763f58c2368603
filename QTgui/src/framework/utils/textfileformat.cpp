// Detecting, decoding, reading and writing source text files.
// Not a guesser of codecs: without a byte-order mark the caller's default codec decides.
#include "framework/utils/textfileformat.h"

#include "framework/utils/fileutils.h"
#include "framework/utils/softassert.h"

#include <QCoreApplication>
#include <QTextCodec>

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace Utils {

namespace {

// Files are decoded in chunks of this size with one converter state.
constexpr int kDecodeChunkSize = 65536;
// A decoding-error sample runs to the first line feed at or after this many bytes.
constexpr int kErrorSampleSize = 16384;
// The longest byte-order mark a decoder drops from the first chunk (UTF-32).
constexpr int kLongestByteOrderMark = 4;

QString tr(const char* text) { return QCoreApplication::translate("Utils::TextFileFormat", text); }

bool startsWith(const QByteArray& data, const char* prefix, int length)
{
    return data.size() >= length && std::memcmp(data.constData(), prefix, length) == 0;
}

// A chunk is loss-free when encoding its text again gives back its bytes (less a byte-order mark in front).
bool chunkRoundTrips(const QTextCodec* codec, const QString& text, const char* bytes, int n, bool first)
{
    const QByteArray encoded = codec->fromUnicode(text);
    const int len = std::min(n, static_cast<int>(encoded.size()));
    if (len < n - (first ? kLongestByteOrderMark : 0))
        return false;
    return std::memcmp(encoded.constData() + encoded.size() - len, bytes + n - len, len) == 0;
}

template <typename Target>
bool decodeInto(const TextFileFormat& format, const QByteArray& data, Target* target)
{
    QTC_ASSERT(format.codec, return false);
    QTextCodec::ConverterState state;
    bool hasError = false;
    for (int start = 0; start < data.size();) {
        int n = std::min(kDecodeChunkSize, static_cast<int>(data.size()) - start);
        QString text = format.codec->toUnicode(data.constData() + start, n, &state);
        while (state.remainingChars) { // never split a character between chunks
            if (start + n >= data.size()) {
                hasError = true; // the data ends inside a character
                break;
            }
            text += format.codec->toUnicode(data.constData() + start + n, 1, &state);
            ++n;
        }
        if (!hasError)
            hasError = !chunkRoundTrips(format.codec, text, data.constData() + start, n, start == 0);
        if (format.lineEnding == TextFileFormat::CRLFLineEnding)
            text.remove(QLatin1Char('\r'));
        target->append(text);
        start += n;
    }
    return !hasError;
}

template <typename Target>
TextFileFormat::ReadResult readInto(const QString& fileName, const QTextCodec* defaultCodec, Target* target,
                                    TextFileFormat* format, QString* errorString, QByteArray* decodingErrorSample)
{
    if (decodingErrorSample)
        decodingErrorSample->clear();
    FileLoader loader;
    try {
        if (!loader.load(fileName, QIODevice::ReadOnly, errorString))
            return TextFileFormat::ReadIoError;
    } catch (const std::bad_alloc&) {
        if (errorString)
            *errorString = tr("Out of memory.");
        return TextFileFormat::ReadOutOfMemory;
    }
    const QByteArray data = loader.data();
    if (!data.isEmpty())
        *format = TextFileFormat::detect(data);
    if (!format->codec)
        format->codec = defaultCodec ? defaultCodec : QTextCodec::codecForLocale();
    target->clear();
    if constexpr (std::is_same_v<Target, QStringList>)
        if (data.size() > kDecodeChunkSize)
            target->reserve(data.size() / kDecodeChunkSize + 5);
    if (format->decode(data, target))
        return TextFileFormat::ReadOk;
    if (errorString)
        *errorString = tr("An encoding error was encountered.");
    if (decodingErrorSample) {
        const int lineEnd = data.indexOf('\n', kErrorSampleSize);
        *decodingErrorSample = lineEnd < 0 ? data : data.left(lineEnd);
    }
    return TextFileFormat::ReadEncodingError;
}

} // namespace

TextFileFormat TextFileFormat::detect(const QByteArray& data)
{
    TextFileFormat format;
    if (data.isEmpty())
        return format;
    if (data.size() > 3 && (startsWith(data, "\x00\x00\xfe\xff", 4) || startsWith(data, "\xff\xfe\x00\x00", 4)))
        format.codec = QTextCodec::codecForName("UTF-32");
    else if (startsWith(data, "\xff\xfe", 2) || startsWith(data, "\xfe\xff", 2))
        format.codec = QTextCodec::codecForName("UTF-16");
    else if (data.size() > 2 && startsWith(data, "\xef\xbb\xbf", 3)) {
        format.codec = QTextCodec::codecForName("UTF-8");
        format.hasUtf8ByteOrderMark = true;
    }
    const int lineFeed = data.indexOf('\n');
    if (lineFeed > 0 && data.at(lineFeed - 1) == '\r')
        format.lineEnding = CRLFLineEnding;
    return format;
}

bool TextFileFormat::decode(const QByteArray& data, QString* target) const { return decodeInto(*this, data, target); }

bool TextFileFormat::decode(const QByteArray& data, QStringList* target) const { return decodeInto(*this, data, target); }

TextFileFormat::ReadResult TextFileFormat::readFile(const QString& fileName, const QTextCodec* defaultCodec,
                                                    QString* plainText, TextFileFormat* format, QString* errorString,
                                                    QByteArray* decodingErrorSample)
{
    return readInto(fileName, defaultCodec, plainText, format, errorString, decodingErrorSample);
}

TextFileFormat::ReadResult TextFileFormat::readFile(const QString& fileName, const QTextCodec* defaultCodec,
                                                    QStringList* plainTextList, TextFileFormat* format,
                                                    QString* errorString, QByteArray* decodingErrorSample)
{
    return readInto(fileName, defaultCodec, plainTextList, format, errorString, decodingErrorSample);
}

bool TextFileFormat::writeFile(const QString& fileName, QString text, QString* errorString) const
{
    QTC_ASSERT(codec, return false);
    // Qt's Text mode adds no carriage returns here, so CR LF files get them before encoding.
    if (lineEnding == CRLFLineEnding)
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    FileSaver saver(fileName);
    if (!saver.hasError()) {
        if (hasUtf8ByteOrderMark && codec->name() == "UTF-8")
            saver.write("\xef\xbb\xbf", 3);
        saver.write(codec->fromUnicode(text)); // UTF-16 and UTF-32 write their own mark
    }
    return saver.finalize(errorString);
}

} // namespace Utils
