// The registry's lists and filter, built from the dialogs' own format maps, and the dialog choice.
// Not the file dialog that shows the filter (the data page's import entry).
#include "import/importdialogfactory.h"

#include <QFileInfo>

#include "data/dataimporthook.h"

namespace {

// The match is exact, so the caller passes the suffix in lower case and without its dot, as the
// maps store it.
bool claims(const ImportFormatMap& formats, const QString& suffix)
{
    for (const QStringList& suffixes : formats)
        if (suffixes.contains(suffix)) return true;
    return false;
}

// The suffixes "xls" and "xlsx" become "*.xls *.xlsx"; an empty list gives an empty text.
QString patterns(const QStringList& suffixes)
{
    QStringList p;
    for (const QString& s : suffixes) p << QStringLiteral("*.%1").arg(s);
    return p.join(QLatin1Char(' '));
}

} // namespace

const ImportDialogFactory& ImportDialogFactory::instance()
{
    static const ImportDialogFactory factory;
    return factory;
}

QList<ImportFormatMap> ImportDialogFactory::formats() const
{
    // This order sets the order of the extension list and of the filter's entries. createDialog()
    // tests the families in its own order.
    return {XLSFileImportDialog::supportedFormats(), CSVFileImportDialog::supportedFormats(),
            ORVEXDataFileImportDialog::supportedFormats(), ReadStatFileImportDialog::supportedFormats()};
}

QStringList ImportDialogFactory::importableExtensions() const
{
    // Built on the first call and kept for the life of the process; a suffix that two formats
    // share appears twice.
    static const QStringList all = [this] {
        QStringList list;
        for (const ImportFormatMap& map : formats())
            for (const QStringList& suffixes : map) list += suffixes;
        return list;
    }();
    return all;
}

QString ImportDialogFactory::fileDialogFilter() const
{
    QStringList joined, entries;
    for (const ImportFormatMap& map : formats())
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            // The same pattern text serves the combined first entry and the format's own entry, so
            // the two cannot differ.
            joined << patterns(it.value());
            entries << QStringLiteral("%1 (%2)").arg(it.key(), joined.last());
        }
    return QStringLiteral("All Importable Files (") + joined.join(QLatin1Char(' ')) +
           QStringLiteral(");;All Files (*.*);;") + entries.join(QStringLiteral(";;"));
}

AbstractFileImportDialog* ImportDialogFactory::createDialog(const QString& fileName) const
{
    // suffix() takes what follows the last dot: "Data.V2.XLSX" gives "xlsx".
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (claims(XLSFileImportDialog::supportedFormats(), suffix)) return new XLSFileImportDialog(fileName);
    if (claims(ORVEXDataFileImportDialog::supportedFormats(), suffix)) return new ORVEXDataFileImportDialog(fileName);
    if (claims(ReadStatFileImportDialog::supportedFormats(), suffix)) return new ReadStatFileImportDialog(fileName);
    // Delimited text is the fallback: a file with an unknown suffix or none gets this dialog too,
    // so its own formats need no test.
    return new CSVFileImportDialog(fileName);
}

const ImportDialogFactory& importFormatRegistry() { return ImportDialogFactory::instance(); }

QString importFileFilter(const ImportDialogFactory& registry) { return registry.fileDialogFilter(); }

AbstractFileImportDialog* createImportDialog(const ImportDialogFactory& registry, const QString& fileName)
{
    return registry.createDialog(fileName);
}

QStringList importFileExtensions() { return importFormatRegistry().importableExtensions(); }

void registerDataImportHooks()
{
    // The lambdas capture nothing and fetch the registry at each call, so registering builds
    // neither filter nor dialog.
    setDataImportHooks({[] { return importFileFilter(importFormatRegistry()); },
                        [](const QString& file) -> QDialog* { return createImportDialog(importFormatRegistry(), file); }});
}
