// The workbook reader: the book layer libxlbook opened from the home folder at run time, the
// sheet list, and one sheet's header and cell texts, each sheet's cells read once and cached.
// Not the book layer (connectors/xlbook).
#pragma once

#include <QHash>

#include "import/abstractimportreader.h"
#include "engine/orveximport.h"

struct XlBook;
struct XlBookApi;

class XLSReader : public AbstractImportReader
{
    Q_OBJECT
public:
    XLSReader(const QString& fileName, QObject* parent = nullptr);
    ~XLSReader() override;

    bool isAvailable();
    QList<SheetInfo> sheets(int* firstNonEmpty);
    bool read(const ImportHeaderColumnInfo& info, int sheet, RowRange range);
    // The path of the book layer, as the message of a missing one names it.
    static QString libraryPath();

signals:
    void errorCellFound(int row, int col);

private:
    XlBook* openBook();
    QByteArray cellText(void* sheet, int r, int c);

    const XlBookApi* api = nullptr;
    XlBook* book = nullptr;
    // Per sheet, its cell texts row by row, read once; each read hands out a string array of them.
    struct SheetCells {
        int rows = 0;
        QList<QByteArray> texts;
    };
    QHash<int, SheetCells> sheetCache;
};
