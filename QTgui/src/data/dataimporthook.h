// The data page's way to the import dialogs, which the data import fills in: the file-dialog
// filter of the import formats and a factory of the dialog for one file. Not the dialogs.
#pragma once

#include <QString>

#include <functional>

class QDialog;

// A dialog made for a file, without parent, not yet shown. It may declare the signal refresh ()
// (the import changed the workspace) and the slot start () (open the file and show the dialog,
// or report the failure and close itself); a dialog without start is shown as it is.
struct DataImportHooks {
    std::function<QString()> fileFilter;
    std::function<QDialog*(const QString& file)> createDialog;
};

// Replaces the hooks; empty members fall back to "all files" and no dialog.
void setDataImportHooks(const DataImportHooks& hooks);
// The file-dialog filter of the registered formats.
QString importFileFilter();
// The dialog for the file; null when no factory is registered or it makes none.
QDialog* createImportDialog(const QString& file);
