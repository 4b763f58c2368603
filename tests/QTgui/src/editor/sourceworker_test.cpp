// The definition scan as a plain job: lines in, function-browser entries, the definition map and the
// completion entries out; and the document starting no second scan while one runs.
#include "editor/sourceworker.h"
#include "engine/orvexhost.h"

#include "enginefixture.h"
#include "preferences/preferencesdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

constexpr int WAIT_MS = 60000; // a pool thread's start on a loaded machine

// Copy of what one job left behind, as the job itself dies with scan(). Functions read "name|line|
// (args)" and completions "name?4 (args)" or "name?6"; lines maps the zero-based line of a
// definition to its name.
struct Scan {
    QStringList functions, completions;
    QMap<int, QString> lines;
};

// The preference is shared by the whole process and keeps its value after a test, so scan() sets
// it before each job.
void setCompletion(bool on)
{
    PreferencesData::instance().setValue(PreferencesData::SrcAutocompleteSource, on ? 1 : 0);
}

// Runs one job on the calling thread over the text's lines.
Scan scan(const QString& text, bool completion = true)
{
    startedMainWorkspace();
    setCompletion(completion);
    SourceWorker job(nullptr);
    // split() on an empty string gives one empty part, which would feed the job one blank line; an
    // empty text has to mean no lines at all.
    if (!text.isEmpty())
        for (const QString& line : text.split(QLatin1Char('\n'))) job.lines << line.toUtf8();
    // run() is called directly and not through the pool, so the results are complete when it
    // returns.
    job.run();
    return Scan{job.functions, job.completions, job.definitionLines};
}

// The entries of the scan itself, without those of the workspace's libraries.
QStringList ownCompletions(const Scan& s, const QStringList& fromLibraries)
{
    // One occurrence goes for each library entry, so a name found both in a library and in the
    // text stays once. removeAll() would hide the scan's own find.
    QStringList out = s.completions;
    for (const QString& e : fromLibraries) out.removeOne(e);
    return out;
}

// With no text and completion off, only the library entries are left, which makes this the
// baseline for the other tests. It leaves the preference off, and the next scan() sets it again.
QStringList libraryCompletions() { return scan(QString(), false).completions; }

QString lines(int n) { return QString(QLatin1Char('\n')).repeated(n); }

TEST(SourceWorker, ProcedureWithReturnsAndArguments)
{
    // The number of returns, "(2)", is read over and shows up in none of the results.
    const Scan s = scan(lines(12) + QStringLiteral("proc (2) = foo(a, b);"));
    EXPECT_EQ(s.functions, QStringList{QStringLiteral("foo|12| (a, b)")});
    EXPECT_EQ(s.lines, (QMap<int, QString>{{12, QStringLiteral("foo")}}));
    EXPECT_TRUE(s.completions.contains(QStringLiteral("foo?4 (a, b)")));
}

TEST(SourceWorker, FormsOfDefinitions)
{
    // Names keep their capitals here, and a form without arguments gives nothing after the second
    // bar in the list but "()" in the completion. A definition inside a comment is expected to be
    // found, while external declarations are not.
    const struct {
        const char* line;
        const char* function; // empty: nothing found
        const char* completion;
    } cases[] = {
        {"PROC Foo;", "Foo|0|", "Foo?4 ()"},
        {"keyword kw(str);", "kw|0| (str)", "kw?4 (str)"},
        {"fn sq(x) = x .* x;", "sq|0| (x)", "sq?4 (x)"},
        {"fn half = 0.5;", "half|0|", "half?4 ()"},
        {"/* proc commented(a); */", "commented|0| (a)", "commented?4 (a)"},
        {"external proc ext;", "", ""},
        {"external keyword kx(s);", "", ""},
        {"proc (1) = wide(a,", "", ""}, // never terminated
    };
    const QStringList library = libraryCompletions();
    for (const auto& c : cases) {
        const Scan s = scan(QLatin1String(c.line));
        // An empty C string has to become an empty list, as a list holding one empty string would
        // not match "nothing found".
        const QStringList want = *c.function ? QStringList{QLatin1String(c.function)} : QStringList();
        EXPECT_EQ(s.functions, want) << c.line;
        const QStringList wantCompletion = *c.completion ? QStringList{QLatin1String(c.completion)} : QStringList();
        EXPECT_EQ(ownCompletions(s, library), wantCompletion) << c.line;
    }
}

TEST(SourceWorker, StatementOverSeveralLines)
{
    const Scan s = scan(QStringLiteral("x = 1;\nproc (1) = long(a,\n   b,\n   c);\n  retp(a);\nendp;"));
    EXPECT_EQ(s.functions, QStringList{QStringLiteral("long|1| (a, b, c)")});
    EXPECT_EQ(s.lines.value(1), QStringLiteral("long"));
}

TEST(SourceWorker, StructureOverLinesEntersItsVariables)
{
    // Structure and variable names come out in lower case: Point gives "point" and P2 gives "p2".
    // A variable brings one entry per member, so p1 brings p1.x and p1.y, and a structure that is
    // not known brings only its own name.
    const QString text = QStringLiteral("struct Point {\n  matrix x;\n  matrix y;\n} p1, P2;\nstruct point *pp;\n"
                                        "struct point a, b;\nstruct nosuch q;");
    const Scan s = scan(text);
    EXPECT_EQ(s.functions, QStringList{QStringLiteral("struct point|0|")});
    EXPECT_EQ(s.lines.value(0), QStringLiteral("point"));
    const QStringList library = libraryCompletions();
    QStringList own = ownCompletions(s, library);
    own.sort();
    // Duplicates count: "point?6" is expected twice. Of the two names in "struct point a, b;" only
    // a is expected to bring members.
    QStringList want{"point?6", "p1.x?5", "p1.y?5", "p2.x?5", "p2.y?5", "pp.x?5", "pp.y?5",
                     "a.x?5",   "a.y?5",  "point?6", "nosuch?6"};
    // Both lists are sorted because their order is not under test; sorting keeps the duplicates,
    // so their number is still compared.
    want.sort();
    EXPECT_EQ(own, want) << own.join(' ').toStdString();
}

TEST(SourceWorker, RefusedStructureIsListedButEntersNoVariables)
{
    // The member type does not parse: listed with its line, its variables get no member completions.
    const Scan s = scan(QStringLiteral("struct Bad { nonsense m; } b1;"));
    EXPECT_EQ(s.functions, QStringList{QStringLiteral("struct bad|0|")});
    const QStringList own = ownCompletions(s, libraryCompletions());
    EXPECT_EQ(own, QStringList{QStringLiteral("bad?6")});
}

// An index file in the engine's library folder, named by the scanned text's library statement only.
void writeScanLibrary()
{
    char home[1024] = {};
    ORVEX_GetHome(home);
    // The base name of the index file is the name that the library statement uses, here scantest.
    QFile index(QDir(QString::fromLocal8Bit(home)).filePath(QStringLiteral("lib/scantest.lcg")));
    // A fatal assertion leaves only this helper; the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // A source file stands at the margin with its symbols indented below it as name, kind and
    // line. The proc turns into "scanfit?4" and the structure into "Scanshape?6". The file is
    // flushed and closed when index goes out of scope, before a scan reads it.
    index.write("scanfit.src\n    scanfit : proc : 5\n    struct Scanshape : definition : 2\n");
}

TEST(SourceWorker, LibraryStatementBringsItsSymbols)
{
    startedMainWorkspace();
    writeScanLibrary();
    const QStringList fromLibrary{QStringLiteral("scanfit?4"), QStringLiteral("Scanshape?6")};
    const struct {
        const char* text;
        bool found;
    } cases[] = {
        {"library scantest;\nx = scanfit(1);", true},
        {"x = 1;\nLIBRARY nosuch,\n   scantest;", true}, // over two lines, one name unknown
        {"x = scanfit(1);", false},
        {"library nosuch;", false},
    };
    // Both settings have to give the same result: the preference governs the entries of the text
    // itself, not those of libraries.
    for (const auto& c : cases)
        for (bool completion : {true, false}) {
            const Scan s = scan(QLatin1String(c.text), completion);
            for (const QString& e : fromLibrary)
                EXPECT_EQ(s.completions.contains(e), c.found) << c.text << " " << e.toStdString();
        }
    // The statement may only affect the job that read it. Had it changed the workspace, this scan
    // without text would list scanfit too.
    EXPECT_FALSE(libraryCompletions().contains(fromLibrary.first())) << "the workspace's own libraries stay";
}

TEST(SourceWorker, LibraryStatementStatusThroughTheInterface)
{
    LibSnapshot* snap = ORVEX_LibSnapshotCreate(startedMainWorkspace());
    ASSERT_NE(snap, nullptr);
    // A library that is not found gives 290. Text that is no library statement gives 1, and so
    // does a null snapshot.
    EXPECT_EQ(ORVEX_LibSnapshotLibraryStatement(snap, "library nosuch;"), 290);
    EXPECT_EQ(ORVEX_LibSnapshotLibraryStatement(snap, "proc foo;"), 1);
    EXPECT_EQ(ORVEX_LibSnapshotLibraryStatement(nullptr, "library scantest;"), 1);
    ORVEX_LibSnapshotFree(snap);
}

TEST(SourceWorker, CompletionOffLeavesOnlyTheLibraries)
{
    const QStringList library = libraryCompletions();
    const Scan s = scan(QStringLiteral("proc foo;\nstruct P { matrix m; } p;"), false);
    // The whole lists are compared, order included. The two definitions still reach the function
    // list, which does not depend on the preference.
    EXPECT_EQ(s.completions, library);
    EXPECT_EQ(s.functions.size(), 2);
}

TEST(SourceWorker, EmptyDocument)
{
    const Scan s = scan(QString(), true);
    EXPECT_TRUE(s.functions.isEmpty());
    EXPECT_TRUE(s.lines.isEmpty());
    EXPECT_EQ(s.completions, libraryCompletions());
}

TEST(SourceWorker, UnterminatedTextIsReadOnce)
{
    // Every line opens a definition that never ends: a gathering per line would read the rest each time.
    constexpr int LINE_COUNT = 20000;
    QString text;
    for (int i = 0; i < LINE_COUNT; ++i) text += QStringLiteral("proc p%1(a,\n").arg(i);
    // The text so far ends in a newline, so this is one more line of 200007 characters. Reading
    // the rest again for each of the 20000 lines would pass over it 20000 times, about 4 billion
    // characters.
    text += QString(200000, QLatin1Char(' ')) + QStringLiteral("proc q(");
    QElapsedTimer timer;
    timer.start();
    const Scan s = scan(text, false);
    EXPECT_TRUE(s.functions.isEmpty());
    EXPECT_LT(timer.elapsed(), 20000) << "quadratic gathering";
}

// A scan that holds at its start until the test lets it go, so that it is certainly running.
class HeldWorker : public SourceWorker
{
public:
    using SourceWorker::SourceWorker;
    // Static, so the test reaches them without a job pointer. Both start at zero: the test blocks
    // until doWork() has begun, and the job blocks until the test lets it go.
    static inline QSemaphore started{0};
    static inline QSemaphore release{0};
    static DefinitionScanJob* create(SourceDocument* owner, const QList<QByteArray>& rawLines)
    {
        auto* job = new HeldWorker(owner);
        job->lines = rawLines;
        return job;
    }

protected:
    void doWork() override
    {
        // The signal has to come before the wait. The test releases the job only after it has seen
        // the start, so the reverse order would leave both waiting.
        started.release();
        release.acquire();
        SourceWorker::doWork();
    }
};

TEST(SourceWorker, DocumentStartsNoSecondScanWhileOneRuns)
{
    startedMainWorkspace();
    // The factory is a static member shared by all documents; it stays replaced until install() at
    // the end of this test.
    SourceDocument::definitionScanFactory = &HeldWorker::create;
    SourceDocument doc(static_cast<QWidget*>(nullptr));
    doc.chooseLexer(QStringLiteral("ovs"));
    doc.setText(QStringLiteral("proc foo;\nendp;"));
    doc.reparse(false);
    doc.startDefinitionScan();
    const DefinitionScanJob* first = doc.data().worker;
    ASSERT_NE(first, nullptr);
    // One newline separates two lines. The cast holds because the factory in place creates a
    // HeldWorker, which is a SourceWorker.
    EXPECT_EQ(static_cast<const SourceWorker*>(first)->lines.size(), 2);
    HeldWorker::started.acquire();
    doc.startDefinitionScan();
    EXPECT_EQ(doc.data().worker, first) << "the running scan stays the document's one";
    HeldWorker::release.release();
    QThreadPool::globalInstance()->waitForDone();
    // The end of the job reaches the document as an event on this thread, so until events are
    // processed the document still holds the finished job.
    QCoreApplication::processEvents();
    EXPECT_EQ(doc.data().worker, nullptr) << "the end event read the results and let the job go";
    EXPECT_EQ(doc.data().definitions.value(0), QStringLiteral("foo"));
    SourceWorker::install();
    EXPECT_EQ(SourceDocument::definitionScanFactory, &SourceWorker::create);
}

// A scan started while another thread holds the workspace waits for it, and gives the wait up when
// it is cancelled (as the program's end cancels every job), so that its pool thread is free at once.
TEST(SourceWorker, CancelEndsTheWaitForAHeldWorkspace)
{
    WorkspaceHandle* ws = startedMainWorkspace();
    // 0 at the start, 1 once the holder has the lock, 2 when it may give the lock back.
    std::atomic<int> stage{0};
    std::thread holder([&] {
        WorkspaceToken* token = ORVEX_WorkspaceLockWrite(ws);
        stage = 1;
        while (stage.load() != 2) std::this_thread::yield();
        ORVEX_WorkspaceUnlockWrite(token);
    });
    while (stage.load() != 1) std::this_thread::yield();
    auto* job = new SourceWorker(nullptr);
    job->lines << "proc foo;" << "endp;";
    QThreadPool::globalInstance()->start(job);
    while (!job->isRunning()) std::this_thread::yield();
    job->cancel(true);
    // The holder still has the lock here, so the job can only finish by giving up its wait. This
    // is no ASSERT, because returning early would destroy a joinable thread and end the whole
    // program.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(WAIT_MS)) << "the scan still waits for the workspace";
    stage = 2;
    holder.join();
    // Had the wait above timed out, the job would still be running; it has to be finished before
    // its fields are read and it is deleted.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(job->functions.isEmpty()) << "cancelled before its first line";
    EXPECT_FALSE(job->isRunning());
    delete job;
}

} // namespace
