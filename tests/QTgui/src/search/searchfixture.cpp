// The search tests' files, editor stand-in and item rows.
// Not a test of its own.
#include "searchfixture.h"

#include <QFile>

#include "framework/objectregistry.h"
#include "search/sourcesearchthread.h"

// Writes and reads the tests' files, serves the texts of made-up open documents, and turns match
// items into short strings. The page is created and registered on first use and lives as long as
// the process. Its documents and its hook therefore carry over from test to test until someone
// clears them.
void writeSearchFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

QByteArray readSearchFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

FakeEditorPage& FakeEditorPage::instance()
{
    static FakeEditorPage* page = [] {
        auto* p = new FakeEditorPage();
        registerObject(p);
        return p;
    }();
    return *page;
}

bool FakeEditorPage::documentText(const QString& path, QByteArray& text)
{
    // Runs before the look-up, so the hook also sees paths that are not open and can act before a
    // text is handed out.
    if (onRead) onRead(path);
    if (!documents.contains(path)) return false;
    text = documents.value(path);
    return true;
}

QStringList matchRows(const QTreeWidgetItem* file)
{
    QStringList rows;
    for (int i = 0; i < file->childCount(); ++i)
        rows << file->child(i)->data(0, SearchRecordRole).toStringList().join(QLatin1Char(','));
    return rows;
}

// GoogleTest finds PrintTo by argument-dependent look-up, so the overloads have to stand in the
// namespace of the Qt types.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
void PrintTo(const QStringList& list, std::ostream* out) { *out << '{' << list.join("|").toStdString() << '}'; }
QT_END_NAMESPACE
