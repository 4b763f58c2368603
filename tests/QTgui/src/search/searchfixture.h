// Shared pieces of the search tests: files in a temporary folder, an editor page stand-in that serves open
// documents' texts, and the rows of result items.
// Not a test of its own.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>

#include <functional>
#include <ostream>

#include "execution/hostinterfaces.h"

void writeSearchFile(const QString& path, const QByteArray& bytes);
QByteArray readSearchFile(const QString& path);

// Serves the texts of "open documents" to CommandAction::openDocumentText; onRead runs on each request.
class FakeEditorPage : public QObject, public EditorPageInterface
{
    Q_OBJECT
    Q_INTERFACES(EditorPageInterface)

public:
    static FakeEditorPage& instance();

    QHash<QString, QByteArray> documents;
    std::function<void(const QString&)> onRead;

    void newFile(const QString&) override {}
    bool saveOnRun() override { return true; }
    void populateSourceTree(bool) override {}
    bool documentText(const QString& path, QByteArray& text) override;
};

// "line: text" of each match item and the file items' texts, in order.
QStringList matchRows(const QTreeWidgetItem* file);

// Failure messages show texts, not bytes.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QStringList& list, std::ostream* out);
QT_END_NAMESPACE
