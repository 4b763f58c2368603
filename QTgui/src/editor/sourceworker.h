// The background definition scan of one source document: procedures, keywords, single-line functions and
// structure definitions with their lines, the completion entries, and the structure variables' members.
// Not a parser: it reads line by line with patterns and knows nothing of comments and strings.
#pragma once

#include "editor/document/sourcedocument.h"
#include "engine/orvexhost.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QSet>
#include <QStringList>

class QTextCodec;
struct LibSnapshot;
struct WorkspaceHandle;

class SourceWorker : public DefinitionScanJob
{
public:
    // Built on the GUI thread: reads the completion switch, the text codec and the main workspace there.
    explicit SourceWorker(QObject* owner);
    ~SourceWorker() override;

    // The text of the statement that starts at the column of the line; braces: a structure's member list
    // may hold terminators before its closing brace.
    QString statementAt(int line, int column, bool braces);

    QStringList procedureList() const override { return functions; }
    QStringList completionEntries() const override { return completions; }
    QMap<int, QString> definitions() const override { return definitionLines; }
    QSet<int> structureLines() const override { return structureDefinitionLines; }

    // The document's factory: a scan of its 8-bit lines with the document as owner.
    static DefinitionScanJob* create(SourceDocument* owner, const QList<QByteArray>& rawLines);
    // Makes every source document scan with this job.
    static void install();

    QList<QByteArray> lines;        // set by the owner before the start, never changed by the job
    QStringList functions;          // function-browser entries "name|line|args", in line order
    QStringList completions;
    QMap<int, QString> definitionLines; // 0-based line -> the name defined there
    QSet<int> structureDefinitionLines; // the lines of definitionLines that define a structure

protected:
    void doWork() override;

private:
    LibSnapshot* workspaceSnapshot();
    QString decoded(int line) const;
    void scanDefinition(int line, const QString& text);
    void scanLibrary(int line, const QString& text, LibSnapshot* snapshot);
    void scanStructure(int line, const QString& text, LibSnapshot* snapshot);
    bool neverEnds(int nextLine, bool braces, bool openSeen, bool closeSeen) const;

    bool completionOn = false;
    QTextCodec* codec = nullptr;
    WorkspaceHandle* workspace = nullptr;
    QMultiMap<QString, QString> structVariables; // structure name -> its variables, each pair once
    // The last lines that hold a terminator and a closing brace (-1 for none): a statement past them can
    // never end. Only the first such statement gathers the rest of the text; later ones stop where that
    // becomes certain, so a missing terminator costs one pass, not one per definition after it.
    int lastTerminatorLine = -1;
    int lastCloseLine = -1;
    bool tailGathered = false;
};
