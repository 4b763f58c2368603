// Category maps: construction, indexes, fingerprint, lookups and the generated statements.
// Not the models that read the interpreter's label tables.
#include "symbols/categorydefinitions.h"

#include <QStringList>

// Holds a column's categories with their pending changes and writes the statements that apply
// them. setEntries stores the list, rebuilds both position indexes and records a fingerprint the
// first time; isModified compares that record with a fresh one, so edits made in place through
// entry() are noticed without being announced. Lookups go by the original label and answer with
// the pending code or label. The statement builders read the same entries in list order.
CategoryEntry::CategoryEntry(double value, int code, const QString& label) : d(new Data)
{
    d->value = value;
    d->code = code;
    d->label = label;
}

CategoryDefinitions CategoryDefinitions::fromLabels(const QHash<int, QString>& labels)
{
    // A hash has no fixed order; sorted keys give the same map and fingerprint for the same
    // labels.
    QList<int> keys = labels.keys();
    std::sort(keys.begin(), keys.end());
    QList<CategoryEntry> entries;
    for (int key : keys) entries.append(CategoryEntry(double(key), key, labels.value(key)));
    return fromEntries(entries);
}

CategoryDefinitions CategoryDefinitions::fromEntries(const QList<CategoryEntry>& entries)
{
    CategoryDefinitions map;
    map.setEntries(entries);
    return map;
}

void CategoryDefinitions::setEntries(const QList<CategoryEntry>& entries)
{
    if (&entries != &d->entries) d->entries = entries;
    rebuildIndexes();
    // Recorded once, so a later setEntries on the same map still counts as a change against the
    // first entries. An empty map gives 0, which leaves the record open for the next call.
    if (d->fingerprint == 0) d->fingerprint = fingerprint();
}

void CategoryDefinitions::rebuildIndexes()
{
    d->labelIndex.clear();
    d->codeIndex.clear();
    const int room = std::max(1, int(d->entries.size()));
    d->labelIndex.reserve(room);
    d->codeIndex.reserve(room);
    for (int i = 0; i < d->entries.size(); ++i) {
        // The key is the original label, not the pending one. Of two labels that differ just in
        // case, the later position wins.
        d->labelIndex.insert(d->entries[i].label().toLower(), i);
        d->codeIndex.insert(d->entries[i].code(), i);
    }
}

// The indexes hold positions, so rebuildIndexes has to follow before the next lookup by label.
void CategoryDefinitions::moveEntry(int from, int to) { d->entries.move(from, to); }

quint32 CategoryDefinitions::fingerprint() const
{
    quint32 r = 0;
    for (const CategoryEntry& e : d->entries) {
        // The factor 17 makes the result depend on the order of the entries, so moving one
        // normally shows as a change too. Unsigned overflow wraps and is harmless here.
        const quint32 t = 17u * (17u * quint32(qHash(e.value(), 0)) + quint32(e.effectiveCode()))
                          + quint32(qHash(e.displayLabel(), 0));
        r = 17u * r + t;
    }
    return r;
}

int CategoryDefinitions::codeForLabel(const QString& label) const
{
    const auto it = d->labelIndex.constFind(label.toLower());
    return it == d->labelIndex.constEnd() ? -1 : d->entries.at(*it).effectiveCode();
}

QString CategoryDefinitions::displayLabelFor(const QString& label) const
{
    const auto it = d->labelIndex.constFind(label.toLower());
    return it == d->labelIndex.constEnd() ? QString() : d->entries.at(*it).displayLabel();
}

QString reclassifyCode(const CategoryDefinitions& map, const QString& target)
{
    const QList<CategoryEntry>& entries = map.entries();
    const bool changed = std::any_of(entries.begin(), entries.end(),
                                     [](const CategoryEntry& e) { return e.effectiveCode() != e.code(); });
    if (!changed) return QString();
    QStringList from, to;
    for (const CategoryEntry& e : entries) {
        // An entry whose stored value differs from its code is mapped even when the code is
        // unchanged: value 2.5 with code 1 puts 2.5 into from and 1 into to.
        if (!(e.value() == double(e.code()))) { // a NaN value counts as different
            from << QString::number(e.value(), 'g', 6);
        } else if (e.effectiveCode() == e.code()) {
            continue;
        } else {
            from << QString::number(e.code());
        }
        to << QString::number(e.effectiveCode());
    }
    // Codes 1, 2, 3 changed to 3, 2, 1 give "T = reclassify(T, 1|3, 3|1)".
    return QStringLiteral("%1 = reclassify(%1, %2, %3)").arg(target, from.join('|'), to.join('|'));
}

namespace {

// The codes of the entries as "seqa(first, 1, n)" when they run upward by one, else "a|b|c".
QString codesExpression(const QList<CategoryEntry>& entries)
{
    QStringList codes;
    bool consecutive = true;
    // Needs at least one entry, which setColLabelsCode makes sure of. Codes 3, 4, 5 give "seqa(3,
    // 1, 3)"; codes 3, 5 give "3|5".
    const int first = entries.first().effectiveCode();
    for (int i = 0; i < entries.size(); ++i) {
        const int code = entries[i].effectiveCode();
        consecutive = consecutive && code == first + i;
        codes << QString::number(code);
    }
    if (consecutive) return QStringLiteral("seqa(%1, 1, %2)").arg(first).arg(entries.size());
    return codes.join('|');
}

// The escape of one character inside a literal, or an empty text when it stands as it is.
QString escapeOf(QChar c)
{
    switch (c.unicode()) {
    case '"': return QStringLiteral("\\\"");
    case '\\': return QStringLiteral("\\\\");
    case '\n': return QStringLiteral("\\n");
    case '\t': return QStringLiteral("\\t");
    case '\r': return QStringLiteral("\\r");
    default: break;
    }
    // The number is decimal and zero-filled to three digits, so a digit that follows in the text
    // stays apart from it: character 27 becomes \027.
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return QStringLiteral("\\%1").arg(int(c.unicode()), 3, 10, QChar('0'));
    return QString();
}

} // namespace

QString languageStringLiteral(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        const QString escaped = escapeOf(c);
        if (escaped.isEmpty()) out += c;
        else out += escaped;
    }
    return out + QLatin1Char('"');
}

QString setColLabelsCode(const CategoryDefinitions& map, const QString& name, const QString& column)
{
    const QList<CategoryEntry>& entries = map.entries();
    if (entries.isEmpty()) return QString();
    QStringList labels;
    for (const CategoryEntry& e : entries) labels << languageStringLiteral(e.displayLabel());
    // Name, labels and codes are filled in by one arg call, so a label that contains "%3" is not
    // taken for a place to fill.
    QString code = QStringLiteral("%1 = setcollabels(move(%1), %2, %3").arg(name, labels.join(QStringLiteral("$|")),
                                                                             codesExpression(entries));
    if (!column.isEmpty()) code += QStringLiteral(", %1").arg(languageStringLiteral(column));
    return code + QLatin1Char(')');
}
