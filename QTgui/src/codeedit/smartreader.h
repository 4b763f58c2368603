// Lines of a source text read one by one as decoded text, raw or with every comment and string literal
// blanked, so that a search over the masked lines finds only code; columns agree in both once decoded.
// Not a search: the search worker and the source document drive it.
#pragma once

#include <QByteArray>
#include "engine/orvexhost.h"
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

struct ORVEX_Scan;

// One token range to blank: 1-based lines and byte columns, the end column just after the token.
struct SmartReaderRange {
    int64_t startLine, startColumn, endLine, endColumn;
};

class SmartReader : public QObject
{
    Q_OBJECT

public:
    SmartReader() = default;

    void setSkipParsing(bool skip);
    // Replaces the text; scan, when given, is the caller's scan of the same text (the caller keeps it).
    // The next readLine returns startLine.
    void setText(const QByteArray& text, int startLine, const ORVEX_Scan* scan);
    // As setText, with the ranges to blank given directly.
    void setTextMasked(const QByteArray& text, int startLine, const std::vector<SmartReaderRange>& ranges);
    // The masked line at the position, decoded (empty when only white space); its index, or -1 at the end.
    int readLine(QString& line);
    QString lineText(int line);
    void seekLine(int line);
    QList<QByteArray> lines();
    // The lines as given, nothing blanked (the definition scan reads these).
    QList<QByteArray> rawLines();

private:
    void applyText(const QByteArray& text, int startLine, const std::vector<SmartReaderRange>& ranges);
    void splitLines(const QByteArray& text);
    void maskRange(const SmartReaderRange& range);
    void maskBytes(int line, int from, int to);

    bool skipParsing_ = false;
    QMutex lock_;
    int currentLine_ = 0;
    QList<QByteArray> rawLines_;
    QList<QByteArray> maskedLines_;
};

// The comment and string-literal ranges of a scan.
std::vector<SmartReaderRange> smartReaderRanges(const ORVEX_Scan* scan);
