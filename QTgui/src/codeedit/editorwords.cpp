// The word and expression rules of the code editors over plain strings.
// Not the caret or mouse handling: AbstractQsciScintilla finds the line and index first.
#include "codeedit/editorwords.h"

#include <QRegularExpression>

namespace {

const QString arrow = QStringLiteral("->"); // the one separator longer than a character

bool isSeparatorChar(QChar c, bool members)
{
    return c == '#' || c == '_' || (members && c == '.');
}

struct WordScan {
    const QString& text;
    bool members;
    int depth = 0;

    // Backward: accepts the character at i (moving i onto a separator's first character) or says stop.
    bool acceptBackward(int& i)
    {
        const QChar c = text.at(i);
        if (c == '\t') return false;
        if (members && c == ']') ++depth;
        if (depth <= 0 && !c.isLetterOrNumber() && !isSeparatorChar(c, members)) {
            if (!(members && c == '>' && i >= 1 && text.at(i - 1) == '-')) return false;
            --i;
        }
        if (members && c == '[') --depth;
        return true;
    }

    // Forward: the same rules, brackets the other way; "->" needs a character after it.
    bool acceptForward(int& i)
    {
        const QChar c = text.at(i);
        if (c == '\t') return false;
        if (members && c == '[') ++depth;
        if (depth <= 0 && !c.isLetterOrNumber() && !isSeparatorChar(c, members)) {
            if (!(members && text.midRef(i, 2) == arrow && i + 2 < text.size())) return false;
            ++i;
        }
        if (members && c == ']') --depth;
        return true;
    }
};

} // namespace

QString editorWordAt(const QString& text, int index, bool members, int* start)
{
    if (start) *start = 0;
    if (text.isEmpty()) return QString();
    const int n = qMin(index, int(text.size()) - 1);
    if (n < 0 || text.at(n) == ' ' || text.at(n) == '\t') return QString();
    WordScan back{text, members};
    int from = n + 1; // one after the character that stopped the scan
    for (int i = n; i >= 0; --i) {
        if (!back.acceptBackward(i)) break;
        from = i;
    }
    WordScan fwd{text, members};
    int end = qMax(index, from);
    for (int i = end; i < text.size(); ++i) {
        if (!fwd.acceptForward(i)) break;
        end = i + 1;
    }
    if (start) *start = from;
    QString word = text.mid(from, qMax(0, end - from));
    if (word.startsWith('.')) word.remove(0, 1);
    if (word.endsWith('.')) word.chop(1);
    word.replace(arrow, QStringLiteral("."));
    return word.trimmed();
}

QString editorExpressionOfWord(const QString& word)
{
    static const QRegularExpression bracketGroups(QStringLiteral(R"(((\[((?:(?>[^\[\]]+)|(?2))*)\])))"));
    static const QRegularExpression evaluable(QStringLiteral(R"((^(?:\w+(?:\[\d+\])?\.?)*\w+))"));
    const QString stripped = QString(word).remove(bracketGroups);
    const QRegularExpressionMatch m = evaluable.match(word);
    if (!m.hasMatch()) return word;
    const QString found = m.captured(0);
    if (found != stripped && found.split('.').size() != stripped.split('.').size()) return found.section('.', 0, 0);
    return found;
}

QString apiEntryName(const QString& entry)
{
    const int mark = entry.indexOf('?');
    return (mark < 0 ? entry : entry.left(mark)).toLower();
}
