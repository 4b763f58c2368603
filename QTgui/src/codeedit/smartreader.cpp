// SmartReader: splitting, masking by the scanner's comment and string tokens, and decoding with the text codec
// of the preference store.
// Not the scanner: tokens come through the embedding interface.
#include "codeedit/smartreader.h"

#include <QMutexLocker>
#include <QTextCodec>

#include "common/guiutils.h"
#include "engine/orvexhost.h"
#include "preferences/preferencesdata.h"

namespace {

// The token kinds that are blanked (the scanner's comment and quoted-string kinds).
constexpr int64_t TokenKindString = 7;
constexpr int64_t TokenKindComment = 25;

// Masking and reading both decode here, so a blanked stretch is measured with the codec that later
// decodes the line. The codec is fetched on every call, not kept.
QString smartDecode(const QByteArray& bytes) { return PreferencesData::instance().textCodec()->toUnicode(bytes); }

} // namespace

std::vector<SmartReaderRange> smartReaderRanges(const ORVEX_Scan* scan)
{
    std::vector<SmartReaderRange> ranges;
    const int64_t n = ORVEX_ScanTokenCount(scan);
    for (int64_t i = 0; i < n; ++i) {
        ORVEX_ScanToken_s t{};
        // A token that cannot be read is left out, and the remaining ones are still used.
        if (ORVEX_ScanToken(scan, i, &t) != 0) continue;
        if (t.kind == TokenKindString || t.kind == TokenKindComment)
            ranges.push_back({t.startLine, t.startColumn, t.endLine, t.endColumn});
    }
    return ranges;
}

// Counts from the next setText on; lines already held stay as they are, and setTextMasked does not
// look at the flag.
void SmartReader::setSkipParsing(bool skip)
{
    QMutexLocker locker(&lock_);
    skipParsing_ = skip;
}

// The skip flag wins over a given scan. Without either, the text is scanned here, and only that
// scan is freed; the caller's is left alone.
void SmartReader::setText(const QByteArray& text, int startLine, const ORVEX_Scan* scan)
{
    QMutexLocker locker(&lock_);
    if (skipParsing_ || scan) {
        applyText(text, startLine, skipParsing_ ? std::vector<SmartReaderRange>{} : smartReaderRanges(scan));
        return;
    }
    ORVEX_Scan* own = ORVEX_ScanSource(mainWorkspace(), "<buffer>", text.constData(), text.size());
    applyText(text, startLine, smartReaderRanges(own)); // no scan: nothing is masked
    ORVEX_ScanFree(own);
}

void SmartReader::setTextMasked(const QByteArray& text, int startLine, const std::vector<SmartReaderRange>& ranges)
{
    QMutexLocker locker(&lock_);
    applyText(text, startLine, ranges);
}

// Runs with lock_ already held by its callers. The mutex is not recursive, so neither this nor the
// helpers below may lock it again.
void SmartReader::applyText(const QByteArray& text, int startLine, const std::vector<SmartReaderRange>& ranges)
{
    splitLines(text);
    for (const SmartReaderRange& r : ranges) maskRange(r);
    currentLine_ = startLine;
}

void SmartReader::splitLines(const QByteArray& text)
{
    rawLines_.clear();
    int from = 0;
    for (int lf = text.indexOf('\n'); lf >= 0; lf = text.indexOf('\n', from)) {
        rawLines_.append(text.mid(from, lf - from));
        from = lf + 1;
    }
    // The rest after the last line feed is always a line: "a\nb\n" gives "a", "b" and an empty
    // one, and empty text gives one empty line. A carriage return stays in its line.
    rawLines_.append(text.mid(from));
    // Masking detaches this shared copy, so the raw lines keep their text.
    maskedLines_ = rawLines_;
}

// Ranges outside the lines or reversed are ignored; columns past a line's end stop at its end.
void SmartReader::maskRange(const SmartReaderRange& r)
{
    if (r.startLine < 1 || r.endLine < r.startLine || (r.endLine == r.startLine && r.endColumn < r.startColumn))
        return;
    const int64_t lineCount = maskedLines_.size();
    for (int64_t line = r.startLine - 1; line <= r.endLine - 1 && line < lineCount; ++line) {
        const int64_t length = maskedLines_[int(line)].size();
        // Turns 1-based columns into a half-open byte range: columns 5 to 9 on one line blank
        // bytes 4 to 7. Lines between the first and the last are blanked whole.
        const int64_t from = line == r.startLine - 1 ? r.startColumn - 1 : 0;
        const int64_t to = line == r.endLine - 1 ? r.endColumn - 1 : length;
        maskBytes(int(line), int(qBound<int64_t>(0, from, length)), int(qBound<int64_t>(0, to, length)));
    }
}

// The bytes from..to become as many blanks as they decode to characters.
void SmartReader::maskBytes(int line, int from, int to)
{
    if (to <= from) return;
    QByteArray& bytes = maskedLines_[line];
    const int characters = smartDecode(bytes.mid(from, to - from)).size();
    bytes.replace(from, to - from, QByteArray(characters, ' '));
}

// At the end, or at a position set out of range, line is left untouched and the position does not
// move.
int SmartReader::readLine(QString& line)
{
    QMutexLocker locker(&lock_);
    if (currentLine_ < 0 || currentLine_ >= maskedLines_.size()) return -1;
    const QString decoded = smartDecode(maskedLines_[currentLine_]);
    // A line holding nothing but a blanked comment thus reads as empty, like a blank one.
    line = decoded.trimmed().isEmpty() ? QString() : decoded;
    return currentLine_++;
}

// Reads the raw line, not the masked one, and leaves the reading position alone.
QString SmartReader::lineText(int line)
{
    QMutexLocker locker(&lock_);
    return line >= 0 && line < rawLines_.size() ? smartDecode(rawLines_[line]) : QString();
}

// Any number is accepted; readLine does the range check.
void SmartReader::seekLine(int line)
{
    QMutexLocker locker(&lock_);
    currentLine_ = line;
}

QList<QByteArray> SmartReader::lines()
{
    QMutexLocker locker(&lock_);
    return maskedLines_;
}

QList<QByteArray> SmartReader::rawLines()
{
    QMutexLocker locker(&lock_);
    return rawLines_;
}
