// How source text files are read and written: byte-order mark, line ending and codec, with loss-free decoding checked.
// Not the editor's document: it keeps the format it read and hands it back on saving.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QTextCodec;

namespace Utils {

class TextFileFormat
{
public:
    enum LineEnding { LFLineEnding = 0, CRLFLineEnding = 1 };
    enum ReadResult { ReadOk = 0, ReadEncodingError = 1, ReadOutOfMemory = 2, ReadIoError = 3 };

    // The format of data: its byte-order mark's codec (else none) and its first line break (CR LF, else LF).
    static TextFileFormat detect(const QByteArray& data);
    // Decodes in chunks; false when the bytes do not survive a round trip through the codec.
    bool decode(const QByteArray& data, QString* target) const;
    bool decode(const QByteArray& data, QStringList* target) const;

    static ReadResult readFile(const QString& fileName, const QTextCodec* defaultCodec, QString* plainText,
                               TextFileFormat* format, QString* errorString, QByteArray* decodingErrorSample = nullptr);
    static ReadResult readFile(const QString& fileName, const QTextCodec* defaultCodec, QStringList* plainTextList,
                               TextFileFormat* format, QString* errorString, QByteArray* decodingErrorSample = nullptr);

    // Writes text through the file saver in this format; CR LF files get CR LF line ends.
    bool writeFile(const QString& fileName, QString text, QString* errorString) const;

    LineEnding lineEnding = LFLineEnding; // new files and files without a line break
    bool hasUtf8ByteOrderMark = false;
    const QTextCodec* codec = nullptr;
};

} // namespace Utils
