// The import program: the ORVEX text that loads a previewed file with loadd or loaddsa and then
// applies the dialog's edits, written from plain records of the dialog's settings and the preview
// model's state. Not the dialog that collects the settings nor the executor that runs the text.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

#include "import/abstractfilemodel.h"
#include "symbols/categorydefinitions.h"
#include "symbols/filtercondition.h"

// The option bits of an import dialog: the "&Import" group, the header row, the row range.
enum ImportOption { ImportOptionType = 0x1, ImportOptionHeaderRow = 0x2, ImportOptionRowRange = 0x4 };
constexpr int IMPORT_OPTIONS_ALL = ImportOptionType | ImportOptionHeaderRow | ImportOptionRowRange;

// 0-based columns, each list ascending.
struct ColumnSelection {
    QList<int> selected;
    QList<int> deselected;
    QList<int> changed; // selected columns with a user type or a user date format
};

// One column of the preview as the generator needs it.
struct ImportColumnState {
    QString name;     // the current name
    QString fileName; // the name in the file's header, or the generated "X" and number
    int type = ColString;
    QString dateFormat;
    CategoryDefinitions categories;
    bool typeSetByUser = false;
    bool dateFormatSetByUser = false;
};

// The preview model's state; rows 0-based as the model keeps them.
struct ImportModelState {
    ImportFlags flags = ImportMatrix | ImportWithMetadata;
    int headerRow = -1;
    int sniffedHeaderRow = -1;
    int startRow = 0;
    int endRow = -1;
    int rowCount = 0;
    QString fileName;
    QString controlCode; // the format's "_ctl.member = value;" lines
    QList<ImportColumnState> columns;
    // A column's filter clauses as expressions against a column reference; empty without a model.
    std::function<QStringList(const QString&, const QList<FilterClause>&)> filterExpressions;
};

// The dialog's settings.
struct ImportDialogSettings {
    QString symbolName; // trimmed by the generator
    int importOptions = IMPORT_OPTIONS_ALL;
    QVector<bool> enabled; // one flag a column of the variables list
    bool keepMetadataEnabled = true;
    bool keepMetadata = true;
    bool stringsAsFactors = true;
    bool missingsEnabled = true;
    QString numericMissings;
    QString stringMissings;
    bool filtersEmpty = true;
    QHash<int, QList<FilterClause>> filters; // column -> its clauses
};

// The variable that the program's control structure is kept in.
inline const QString IMPORT_CONTROL_NAME = QStringLiteral("_ctl");

ColumnSelection importColumnSelection(const QVector<bool>& enabled, const ImportModelState& state);
// The program text, or an empty text with the refusal in *errorMessage. forExecution drops the
// comment blocks and nothing else.
QString importGenerateProgram(const ImportDialogSettings& settings, const ImportModelState& state,
                              bool forExecution, QString* errorMessage = nullptr);
// The state of a preview model, its filter expressions taken from the model.
ImportModelState importModelState(AbstractFileModel* model);

// The parts of a missing-values field: split at ",", trimmed, empty parts dropped. The one rule for
// the preview and the program; an empty cell is always missing, in both.
QStringList importMissingParts(const QString& text);
// The parts of "Numeric Values" that are not finite numbers.
QStringList importNonNumericParts(const QStringList& parts);
