// The import format registry: the format maps of the four dialogs in registry order, the file
// dialog's filter, the importable suffixes, and the choice of the dialog for a file by its suffix.
// Not the dialogs themselves nor the data page's entry that asks for them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "import/formatimportdialogs.h"

class AbstractFileImportDialog;

class ImportDialogFactory
{
public:
    static const ImportDialogFactory& instance();

    QList<ImportFormatMap> formats() const;
    QStringList importableExtensions() const;
    QString fileDialogFilter() const;
    // A new dialog without parent for the file, not shown yet; the caller owns it.
    AbstractFileImportDialog* createDialog(const QString& fileName) const;

private:
    ImportDialogFactory() = default;
};

// The names the data page, the file opener and the project browser use.
const ImportDialogFactory& importFormatRegistry();
QString importFileFilter(const ImportDialogFactory& registry);
AbstractFileImportDialog* createImportDialog(const ImportDialogFactory& registry, const QString& fileName);
QStringList importFileExtensions();
// Gives the data page's import entry this registry's filter and dialogs.
void registerDataImportHooks();
