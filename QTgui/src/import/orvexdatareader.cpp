// The data-file reader over a scratch workspace.
#include "import/orvexdatareader.h"

#include <QFileInfo>

#include "engine/orvex.h"
#include "engine/orveximport.h"
#include "execution/commandaction.h"
#include "execution/expressionevaluator.h"
#include "symbols/categorydefinitions.h"

namespace {

// Length of the scratch workspace's random name.
constexpr int SCRATCH_NAME_LENGTH = 16;

// The procedure that opens a data set, asks one thing of it and closes it again. The name is
// opened by reference, so it is data and never program text.
QString datasetProcedure(const QString& proc, const QString& query, const QString& local)
{
    // The wrapper needs a name other than the query it calls, hence getnameff around getnamef. A
    // failed open ends the run before the query.
    return QString("proc %1(dataset);local %3,fp; closeall; open fp = ^dataset for read; if fp < 0;end;endif; "
                   "%3 = %2(fp); call close(fp);retp(%3);endp;")
        .arg(proc, query, local);
}

} // namespace

ORVEXDataReader::ORVEXDataReader(const QString& fileName, QObject* parent) : AbstractImportReader(fileName, parent)
{
    // The temporary Latin-1 array lives until the call returns. A null workspace is tolerated: the
    // reading methods test for it.
    scratchWorkspace = ORVEX_CreateWorkspace(CommandAction::randomAlnumString(SCRATCH_NAME_LENGTH).toLatin1().constData());
}

ORVEXDataReader::~ORVEXDataReader()
{
    if (scratchWorkspace) ORVEX_FreeWorkspace(scratchWorkspace);
}

QString ORVEXDataReader::loadExpression(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // "Data.DAT" is loaded with loadd, since the suffix is lowered first; a name without a suffix
    // goes to dataload.
    const QString fn = suffix == "dat" || suffix == "odat" ? "loadd" : "dataload";
    return QString("%1(%2)").arg(fn, languageStringLiteral(fileName));
}

// The row range is ignored and the file is loaded whole. Import kind 1 stores the result as the
// matrix and kind 0 as the string array; any other kind discards it and fails.
bool ORVEXDataReader::read(const ImportHeaderColumnInfo& info, RowRange)
{
    clearResults();
    if (!scratchWorkspace) return false;
    ExpressionEvaluator ev;
    SymbolData* result = ev.evaluate(loadExpression(fileName), scratchWorkspace);
    if (!result) return false;
    const int kind = info.importKind();
    if (kind != 0 && kind != 1) {
        delete result;
        return false;
    }
    typeCode_ = int(result->type);
    replace(kind == 1 ? &matrixData_ : &stringArrayData_, result);
    return true;
}

// The procedure is defined first and then called with the file name as a string literal. The
// caller deletes the result, which may be null.
SymbolData* ORVEXDataReader::evaluateCall(const QString& procedure, const QString& name)
{
    if (!scratchWorkspace) return nullptr;
    ExpressionEvaluator ev;
    return ev.evaluateWithSetup(QString("%1(%2)").arg(name, languageStringLiteral(fileName)), procedure, scratchWorkspace);
}

// One name for each row of the result; a failed evaluation gives an empty list.
QStringList ORVEXDataReader::variableNames()
{
    QStringList names;
    SymbolData* r = evaluateCall(datasetProcedure("getnameff", "getnamef", "names"), "getnameff");
    if (!r) return names;
    for (int64_t i = 0; i < r->rows; ++i) names.append(r->cellValue(i, 0, 0, 15, 0).toString());
    delete r;
    return names;
}

QList<int> ORVEXDataReader::variableTypes()
{
    QList<int> types;
    SymbolData* r = evaluateCall(datasetProcedure("vartypeff", "vartypef", "types"), "vartypeff");
    if (!r) return types;
    for (int64_t i = 0; i < r->rows; ++i) {
        bool ok = false;
        const double d = r->cellValue(i, 0, 0, 15, 0).toDouble(&ok);
        // A cell that is no number still adds a 0, so that list positions keep matching the
        // variables.
        types.append(ok ? int(d) : 0);
    }
    delete r;
    return types;
}
