// The definition scan: trigger words on each line, the statement gathered from there, and the long patterns
// on it; library statements and structure definitions go into the scan's own library snapshot for completion.
// Not the document's handling of the results (sourcedocumentparse.cpp).
#include "editor/sourceworker.h"

#include "common/guiutils.h"
#include "engine/orvexhost.h"
#include "preferences/preferencesdata.h"
#include "symbols/symbolcatalog.h"

#include <QRegularExpression>
#include <QTextCodec>

namespace {

constexpr int BUSY_RETRY_MS = 100; // how often a scan tries a workspace that a run holds

struct ScanPatterns {
    QRegularExpression definitionTrigger, libraryTrigger, structTrigger;
    QRegularExpression definition, library, structDeclaration, structDefinition, blankRun;
};

// Built once, under the thread-safe initialisation of a function-local static, then only read.
const ScanPatterns& patterns()
{
    static const ScanPatterns p = [] {
        const QString name = QStringLiteral("[_\\w]+");
        // Possessive, so that a long run of blanks before a missing ")" is read once, not backtracked.
        const QString args = QStringLiteral("[_&,\\w\\s\\*]*+(?:\\.{3})?");
        const auto ci = QRegularExpression::CaseInsensitiveOption;
        ScanPatterns s;
        s.definitionTrigger = QRegularExpression(QStringLiteral("(?<!external )\\b(proc|keyword|fn)\\b"), ci);
        s.libraryTrigger = QRegularExpression(QStringLiteral("\\blibrary\\b"), ci);
        s.structTrigger = QRegularExpression(QStringLiteral("\\bstruct\\b"), ci);
        s.definition = QRegularExpression(
            QStringLiteral("\\bproc\\b\\s*(?:\\(?\\s*(?<procreturns>\\d+)\\s*\\)?)?(?:\\s*=)?\\s*(?<procname>%1)\\s*"
                           "(?:\\(\\s*(?<procargs>%2)\\s*\\))?\\s*;|\\bkeyword\\b\\s+(?<kwname>%1)\\s*\\((?<kwargs>%2)\\)"
                           "\\s*;|\\bfn\\b\\s+(?<fnname>%1)\\s*(?:\\((?<fnargs>%2)\\)\\s*)?\\=")
                .arg(name, args),
            ci);
        s.library = QRegularExpression(QStringLiteral("\\blibrary\\b\\s*((?:\\w+\\s*,?\\s*)+);"), ci);
        s.structDeclaration = QRegularExpression(QStringLiteral("\\bstruct\\b\\s+(%1)\\s*\\*?\\s*(%1)").arg(name), ci);
        s.structDefinition = QRegularExpression(QStringLiteral("\\bstruct\\b\\s+(%1)\\s*{[^}]+}(.*?);").arg(name), ci);
        s.blankRun = QRegularExpression(QStringLiteral("\\s{2,}"));
        return s;
    }();
    return p;
}

QString functionEntry(const QString& name, int line, const QString& args)
{
    const QString tail = args.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(args);
    return QStringLiteral("%1|%2|%3").arg(name).arg(line).arg(tail);
}

// The name and arguments of the form that matched: a procedure, else a keyword, else a function.
void definitionParts(const QRegularExpressionMatch& m, QString* name, QString* args)
{
    for (const char* form : {"proc", "kw", "fn"}) {
        *name = m.captured(QStringLiteral("%1name").arg(QLatin1String(form)));
        if (!name->isEmpty() || qstrcmp(form, "fn") == 0) {
            *args = m.captured(QStringLiteral("%1args").arg(QLatin1String(form))).trimmed();
            return;
        }
    }
}

} // namespace

SourceWorker::SourceWorker(QObject* owner)
    : DefinitionScanJob(owner),
      completionOn(PreferencesData::instance().intValue(PreferencesData::SrcAutocompleteSource, QVariant(0)) != 0),
      codec(PreferencesData::instance().textCodec()), workspace(mainWorkspace())
{
    patterns();
}

SourceWorker::~SourceWorker() = default;

DefinitionScanJob* SourceWorker::create(SourceDocument* owner, const QList<QByteArray>& rawLines)
{
    auto* job = new SourceWorker(owner);
    job->lines = rawLines;
    return job;
}

void SourceWorker::install() { SourceDocument::definitionScanFactory = &SourceWorker::create; }

QString SourceWorker::decoded(int line) const
{
    const QByteArray& bytes = lines.at(line);
    return codec ? codec->toUnicode(bytes) : QString::fromLocal8Bit(bytes);
}

// The workspace's libraries, once no run holds it; null when the scan is cancelled first, so that a
// scan started during a long run never holds its pool thread past a cancel.
LibSnapshot* SourceWorker::workspaceSnapshot()
{
    if (!workspace) return nullptr;
    for (;;) {
        int32_t busy = 0;
        LibSnapshot* snapshot = ORVEX_LibSnapshotCreateNoWait(workspace, &busy);
        if (!busy || waitCancelled(BUSY_RETRY_MS)) return snapshot;
    }
}

void SourceWorker::doWork()
{
    LibSnapshot* snapshot = workspaceSnapshot();
    definitionLines.clear();
    structureDefinitionLines.clear();
    lastTerminatorLine = lastCloseLine = -1;
    tailGathered = false;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(';')) lastTerminatorLine = i;
        if (lines.at(i).contains('}')) lastCloseLine = i;
    }
    for (int i = 0; i < lines.size(); ++i) {
        if (isCancelled()) break;
        const QString text = decoded(i);
        scanDefinition(i, text);
        scanLibrary(i, text, snapshot);
        scanStructure(i, text, snapshot);
    }
    if (!isCancelled()) {
        if (completionOn) completions << structMemberCompletions(structVariables, snapshot);
        completions << snapshotCompletions(snapshot);
    }
    ORVEX_LibSnapshotFree(snapshot);
}

void SourceWorker::scanDefinition(int line, const QString& text)
{
    const QRegularExpressionMatch trigger = patterns().definitionTrigger.match(text);
    if (!trigger.hasMatch()) return;
    const QRegularExpressionMatch m = patterns().definition.match(statementAt(line, trigger.capturedStart(), false));
    if (!m.hasMatch()) return;
    QString name, args;
    definitionParts(m, &name, &args);
    definitionLines.insert(line, name);
    if (completionOn) completions << QStringLiteral("%1?%2 (%3)").arg(name).arg(CompletionFunctionImage).arg(args);
    functions << functionEntry(name, line, args);
}

void SourceWorker::scanLibrary(int line, const QString& text, LibSnapshot* snapshot)
{
    const QRegularExpressionMatch trigger = patterns().libraryTrigger.match(text);
    if (!trigger.hasMatch()) return;
    const QString statement = statementAt(line, trigger.capturedStart(), false);
    // Its libraries become the snapshot's, for the completions at the end; the status does not matter.
    if (patterns().library.match(statement).hasMatch())
        ORVEX_LibSnapshotLibraryStatement(snapshot, statement.toLocal8Bit().constData());
}

void SourceWorker::scanStructure(int line, const QString& text, LibSnapshot* snapshot)
{
    const QRegularExpressionMatch trigger = patterns().structTrigger.match(text);
    if (!trigger.hasMatch()) return;
    QString s = statementAt(line, trigger.capturedStart(), true);
    s.replace(patterns().blankRun, QStringLiteral(" "));
    const QRegularExpressionMatch def = patterns().structDefinition.match(s);
    if (def.hasMatch()) {
        const QString name = def.captured(1).trimmed().toLower();
        QString declarators = def.captured(2).trimmed().toLower();
        declarators.remove(QLatin1Char(' '));
        definitionLines.insert(line, name);
        structureDefinitionLines.insert(line);
        const QByteArray name8 = name.toLocal8Bit();
        if (ORVEX_LibSnapshotDefineStruct(snapshot, name8.constData(), s.toLocal8Bit().constData()) == 0)
            for (const QString& v : declarators.split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (!structVariables.contains(name, v)) structVariables.insert(name, v);
        functions << QStringLiteral("struct %1|%2|").arg(name).arg(line);
        if (completionOn) completions << QStringLiteral("%1?%2").arg(name).arg(CompletionStructImage);
        return;
    }
    const QRegularExpressionMatch decl = patterns().structDeclaration.match(s);
    if (!decl.hasMatch()) return;
    const QString type = decl.captured(1).trimmed().toLower(), variable = decl.captured(2).trimmed().toLower();
    if (!structVariables.contains(type, variable)) structVariables.insert(type, variable);
}

// True when no later line can end the statement: no terminator follows, or a brace stays open for good.
bool SourceWorker::neverEnds(int nextLine, bool braces, bool openSeen, bool closeSeen) const
{
    if (nextLine > lastTerminatorLine) return true;
    return braces && openSeen && !closeSeen && nextLine > lastCloseLine;
}

QString SourceWorker::statementAt(int line, int column, bool braces)
{
    QString t = decoded(line).mid(column).trimmed();
    const int open = braces ? t.indexOf(QLatin1Char('{')) : -1;
    const int close = braces ? t.indexOf(QLatin1Char('}')) : -1;
    const int from = open >= 0 && close > open ? close : 0;
    const int p = t.indexOf(QLatin1Char(';'), from);
    if (p >= 0 && !(braces && open >= 0 && close < 0)) return t.left(p + 1).trimmed();
    bool openSeen = open >= 0, closeSeen = close >= 0;
    for (int j = line + 1; j < lines.size(); ++j) {
        if (neverEnds(j, braces, openSeen, closeSeen)) {
            if (tailGathered) break; // an earlier statement has read the rest already
            tailGathered = true;
        }
        const QString u = decoded(j).trimmed();
        if (braces && !closeSeen) {
            openSeen = openSeen || u.contains(QLatin1Char('{'));
            closeSeen = u.contains(QLatin1Char('}'));
        }
        t += QLatin1Char(' ');
        const int q = u.indexOf(QLatin1Char(';'));
        if (q >= 0 && (!braces || !openSeen || closeSeen)) {
            t += u.left(q + 1);
            break;
        }
        t += u;
    }
    return t.trimmed();
}
