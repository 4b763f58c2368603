// The data page's way to the import dialogs, which the data import fills in: the file-dialog
// filter of the import formats and a factory of the dialog for one file. Not the dialogs.
#pragma once

#include <QString>
#include <QtPlugin>

#include <functional>

class QDialog;
class QObject;

// What an import dialog may offer the data page; a dialog without it is shown as it is.
class DataImportDialogInterface
{
public:
    virtual ~DataImportDialogInterface() = default;
    // Opens the file and shows the dialog, or reports the failure and closes itself.
    virtual void start() = 0;
    // Runs refreshed each time the import changed the workspace, while context lives.
    virtual void onRefresh(QObject* context, std::function<void()> refreshed) = 0;
};

Q_DECLARE_INTERFACE(DataImportDialogInterface, "orvex.DataImportDialogInterface")

// A dialog made for a file, without parent, not yet shown; it may implement DataImportDialogInterface.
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
