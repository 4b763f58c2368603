// The import hooks of the data page and their fall-backs while no import is registered.
// Not the import formats.
#include "data/dataimporthook.h"

#include <QDialog>

namespace {

DataImportHooks& hooks()
{
    static DataImportHooks current;
    return current;
}

} // namespace

void setDataImportHooks(const DataImportHooks& replacement) { hooks() = replacement; }

QString importFileFilter()
{
    return hooks().fileFilter ? hooks().fileFilter() : QStringLiteral("All Files (*.*)");
}

QDialog* createImportDialog(const QString& file)
{
    return hooks().createDialog ? hooks().createDialog(file) : nullptr;
}
