// The statements that apply a dataframe's pending edits (kept columns, new names, date formats,
// category maps, filter conditions) to a target, and those of one column's type conversion.
// Not the widgets that collect the edits, nor the executor that runs the text.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

#include "symbols/categorydefinitions.h"

class QAbstractItemModel;

// What is pending on one frame S, as the table model and the column list report it.
struct PendingFrameEdits {
    QString source;                                   // S, the frame's symbol name
    int columnCount = 0;                              // the table model's column count
    QList<int> kept;                                  // kept columns, ascending
    QStringList currentNames;                         // every column's name, pending name first
    QStringList storedNames;                          // every column's name as the metadata holds it
    QList<QPair<int, QString>> renames;               // ascending columns
    QList<QPair<int, QString>> dateFormats;           // ascending columns
    QList<QPair<int, CategoryDefinitions>> categoryMaps; // ascending columns
    bool filterEmpty = true;                          // the filter rows hold only their entry row
    // The conditions of column c on the column reference R; empty without clauses.
    std::function<QStringList(const QString& reference, int column)> filterConditions;
};

class ApplyCodeGenerator
{
public:
    explicit ApplyCodeGenerator(const PendingFrameEdits& edits) : edits(edits) {}

    // The program that applies every pending edit to target (S when empty); empty when nothing
    // is pending or no column is kept (then *error, when asked, says so).
    QString generate(const QString& target, QString* error = nullptr) const;

    // The dftype statement that gives column k of S the kind type (0 to 3); empty for others.
    QString columnTypeCode(int type, int k, const QString& newName) const;
    // Conversion of column to kind 0, 1 or 2 (in place, or into a new column named newName).
    QString conversionCode(int column, int newType, bool newColumn, const QString& newName) const;
    // Conversion of column to a date with format (empty: the interpreter guesses).
    QString dateConversionCode(int column, const QString& format, bool newColumn, const QString& newName) const;

private:
    QString columnReference(const QString& frame, int column) const;
    QString renameStatement(const QString& target) const;
    QString choiceStatement(const QString& target, const QString& from) const;
    QString dateStatement(const QString& target) const;
    QString categoryStatements(const QString& target) const;
    QString filterStatement(const QString& target) const;
    QString appendColumnStatements(const QString& expression, const QString& newName) const;

    PendingFrameEdits edits;
};

// The display texts of column in the first rows (at most DATE_SAMPLE_ROWS) of model.
QStringList conversionSamples(const QAbstractItemModel* model, int column);
// The date format that the samples suggest (the date sniffer's best match), empty for none.
QString guessSampleDateFormat(const QStringList& samples);
// A name typed for a new symbol, as a valid interpreter name of at most 32 characters; empty
// when nothing usable is left.
QString sanitizedTargetName(const QString& text);

constexpr int DATE_SAMPLE_ROWS = 100; // rows a date guess looks at: enough to decide, cheap on long frames
