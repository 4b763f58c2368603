// Setting the working directory and keeping the combo box of recent working directories.
// Not the menu that lists them (mainmenus.cpp).
#include "app/workingdirectory.h"

#include "common/guiutils.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMessageBox>

namespace {

// Makes a directory the process's current one and records it in a combo box.
// mainSetWorkingDirectory trims the path or asks for one, converts it to native form and calls
// QDir::setCurrent; only on success does it pass the path to mainPushWorkingDirectory, which
// reorders and shortens the list. The dialog and the error box are reached through one static set
// of functions, so a replacement holds for later calls.
QString T(const char* text) { return QCoreApplication::translate("MainWindow", text); }

void fitComboWidth(QComboBox* combo, const QString& path)
{
    const QFontMetrics metrics(combo->font());
    int widest = metrics.horizontalAdvance(path);
    for (int i = 0; i < combo->count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(combo->itemText(i)));
    const int width = widest + MAIN_WORKING_DIR_PADDING;
    if (width != combo->width())
        combo->setFixedWidth(width);
}

} // namespace

WorkingDirectoryPrompts WorkingDirectoryPrompts::standard()
{
    WorkingDirectoryPrompts prompts;
    prompts.directory = [](QWidget* parent, const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
    };
    prompts.critical = [](QWidget* parent, const QString& text) {
        QMessageBox::critical(parent, orvexTitle(), text, QMessageBox::Ok);
    };
    return prompts;
}

WorkingDirectoryPrompts& workingDirectoryPrompts()
{
    static WorkingDirectoryPrompts prompts = WorkingDirectoryPrompts::standard();
    return prompts;
}

void mainPushWorkingDirectory(QComboBox* combo, const QString& path)
{
    // Runs backwards because removeItem shifts the later items down, and a forward loop would skip
    // the one after a removed item.
    for (int i = combo->count() - 1; i >= 0; --i)
        if (combo->itemText(i) == path)
            combo->removeItem(i);
    combo->insertItem(0, path);
    combo->setCurrentIndex(0);
    // With ten other paths present the insertion makes eleven, and the one at the end is dropped.
    while (combo->count() > MAIN_WORKING_DIRS_MAX)
        combo->removeItem(combo->count() - 1);
    // Measured after the shortening, so a dropped long path no longer keeps the box wide.
    fitComboWidth(combo, path);
}

QString mainSetWorkingDirectory(QComboBox* combo, const QString& path, bool reportFailure, QWidget* parent)
{
    QString chosen = path.trimmed();
    if (chosen.isEmpty()) {
        chosen = workingDirectoryPrompts().directory(parent, T("Select Working Directory"), combo->currentText());
        if (chosen.isEmpty())
            return {};
    }
    const QString native = nativeFilePath(chosen);
    if (!QDir::setCurrent(native)) {
        if (reportFailure)
            workingDirectoryPrompts().critical(parent, T("Could not set current working directory to: ") + path);
        return {};
    }
    mainPushWorkingDirectory(combo, native);
    return native;
}
