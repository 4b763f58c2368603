// The category map of one column: its entries (stored value, code, label and their pending
// changes), case-blind lookups, change detection, and the statements that apply a changed map.
// Not the dialog that edits a map nor the models that show one.
#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSharedData>
#include <QString>

// One category; implicitly shared, a write to a shared entry copies it first.
class CategoryEntry
{
public:
    CategoryEntry() : d(new Data) {}
    CategoryEntry(double value, int code, const QString& label);

    double value() const { return d->value; }
    int code() const { return d->code; }
    int newCode() const { return d->newCode; }
    QString label() const { return d->label; }
    QString newLabel() const { return d->newLabel; }
    void setNewCode(int code) { d->newCode = code; }
    void setNewLabel(const QString& label) { d->newLabel = label; }

    QString displayLabel() const { return d->newLabel.isEmpty() ? d->label : d->newLabel; }
    int effectiveCode() const { return d->newCode >= 0 ? d->newCode : d->code; }

private:
    struct Data : QSharedData {
        double value = 0;
        int code = 0;
        int newCode = -1; // unchanged
        QString label;
        QString newLabel; // empty: unchanged
    };
    QSharedDataPointer<Data> d;
};

// The ordered categories of a column with their label and code indexes; implicitly shared.
class CategoryDefinitions
{
public:
    CategoryDefinitions() : d(new Data) {}

    static CategoryDefinitions fromLabels(const QHash<int, QString>& labels);
    static CategoryDefinitions fromEntries(const QList<CategoryEntry>& entries);

    void setEntries(const QList<CategoryEntry>& entries);
    void rebuildIndexes();
    void moveEntry(int from, int to);
    quint32 fingerprint() const;
    bool isModified() const { return d->fingerprint != fingerprint(); }
    int codeForLabel(const QString& label) const;
    bool hasCode(int code) const { return d->codeIndex.contains(code); }
    QString displayLabelFor(const QString& label) const;

    const QList<CategoryEntry>& entries() const { return d->entries; }
    int entryCount() const { return int(d->entries.size()); }
    // Writable access for the dialog that edits the entries in place.
    CategoryEntry& entry(int i) { return d->entries[i]; }

private:
    struct Data : QSharedData {
        QList<CategoryEntry> entries;
        QHash<QString, int> labelIndex; // lower-cased label -> position
        QHash<int, int> codeIndex;      // code -> position
        quint32 fingerprint = 0;        // 0: none recorded
    };
    QSharedDataPointer<Data> d;
};

Q_DECLARE_METATYPE(CategoryDefinitions)

// "T = reclassify(T, from, to)" for the changed codes of map; empty when no code changed.
QString reclassifyCode(const CategoryDefinitions& map, const QString& target);
// "name = setcollabels(move(name), labels, codes[, \"column\"])"; empty for a map without entries.
QString setColLabelsCode(const CategoryDefinitions& map, const QString& name, const QString& column);
// text as a string literal of the language: quoted, with backslash, double quote and control
// characters escaped, so that no label closes its literal early.
QString languageStringLiteral(const QString& text);
