// Library builds of installed packages: one lib command per source file, compiled and run in a
// scratch workspace of the embedding interface.
// Not the index file's header (manager.cpp) nor the lib statement itself (the interpreter's).
#include "packages/orvexpkg/manager.h"

#include "engine/orvex.h"

#include "packages/orvexpkg/packagefolders.h"

#include <QCoreApplication>
#include <QFile>

#include <optional>

namespace orvexpkg {

namespace {

const char* const BUILD_WORKSPACE = "__orvexpkg"; // the scratch workspace of the builds
const char* const LIB_BACKUP_SUFFIX = ".BAK"; // the backup the lib command makes of an index it changes
const char* const BUILD_PROLOGUE = "print \"Resetting source paths\";resetsourcepaths();sysstate(22,0);";

// A text as a string literal of the language: every '"', '\' and tab escaped.
QString quoted(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('"'), QLatin1String("\\\""));
    out.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Counts the errors the engine reports on this thread while it lives, handing each report on
// to the hook that was there: the lib command reports a source that does not compile and goes on.
class BuildErrorCount
{
public:
    BuildErrorCount() : saved_(ORVEX_GetFmtErrorOutputHook())
    {
        chained = saved_;
        errors = 0;
        ORVEX_SetFmtErrorOutputHook(count);
    }
    ~BuildErrorCount() { ORVEX_SetFmtErrorOutputHook(saved_); }
    int32_t reported() const { return errors; }

private:
    static void count(const formatted_error* report)
    {
        if (report && report->kind == ERR_KIND_ERROR)
            ++errors;
        if (chained)
            chained(report);
    }
    static thread_local FormattedErrorHook chained;
    static thread_local int32_t errors;
    FormattedErrorHook saved_;
};

thread_local FormattedErrorHook BuildErrorCount::chained = nullptr;
thread_local int32_t BuildErrorCount::errors = 0;

// Puts the process's current folder back when the build ends, whichever way it ends.
class CurrentDirGuard
{
public:
    CurrentDirGuard() : saved_(QDir::currentPath()) {}
    ~CurrentDirGuard() { QDir::setCurrent(saved_); }

private:
    QString saved_;
};

// The engine's output and error texts with one folder's path replaced by another's while it lives:
// a build in a staged folder is reported under the folder the package is put in.
class RenamedOutput
{
public:
    RenamedOutput(const QString& from, const QString& to)
        : savedOut_(ORVEX_GetOutputHook()), savedErr_(ORVEX_GetErrorOutputHook())
    {
        from_ = QFile::encodeName(from);
        to_ = QFile::encodeName(to);
        out_ = savedOut_;
        err_ = savedErr_;
        ORVEX_SetOutputHook(toOutput);
        ORVEX_SetErrorOutputHook(toError);
    }
    ~RenamedOutput()
    {
        ORVEX_SetOutputHook(savedOut_);
        ORVEX_SetErrorOutputHook(savedErr_);
    }

private:
    static void forward(OutputHook hook, const char* text)
    {
        if (hook)
            hook(QByteArray(text).replace(from_, to_).constData());
    }
    static void toOutput(const char* text) { forward(out_, text); }
    static void toError(const char* text) { forward(err_, text); }
    static thread_local QByteArray from_, to_;
    static thread_local OutputHook out_, err_;
    OutputHook savedOut_, savedErr_;
};

thread_local QByteArray RenamedOutput::from_;
thread_local QByteArray RenamedOutput::to_;
thread_local OutputHook RenamedOutput::out_ = nullptr;
thread_local OutputHook RenamedOutput::err_ = nullptr;

} // namespace

bool Manager::buildPackages(const QStringList& names)
{
    if (!prepareFolders())
        return false;
    for (const QString& name : names) {
        if (stopped())
            return false;
        const Package record = package(name);
        emit info(QStringLiteral("Building package %1...").arg(name));
        if (!record.isValid()) {
            emit error(QStringLiteral("Could not locate installed package %1").arg(name));
            return false;
        }
        if (nameRefused(record.name()))
            return false;
        const QString folder = QDir(packages_).absoluteFilePath(record.name());
        if (!buildIn(record, folder, folder))
            return false;
    }
    return true;
}

// The lib commands of the package in folder, in a scratch workspace; with another shownFolder
// (a staged package) the index is then made to name the sources below shownFolder.
bool Manager::buildIn(const Package& record, const QString& folder, const QString& shownFolder)
{
    WorkspaceHandle* ws = ORVEX_CreateWorkspace(BUILD_WORKSPACE);
    if (!ws) {
        emit error(QStringLiteral("Could not create workspace"));
        return false;
    }
    const bool ok = runLibBuild(ws, record, folder, shownFolder);
    ORVEX_FreeWorkspace(ws);
    return ok;
}

bool Manager::runLibBuild(WorkspaceHandle* ws, const Package& record, const QString& folder, const QString& shownFolder)
{
    const QString& name = record.name();
    QDir lib(folder), src(folder);
    QStringList sources;
    if (!enterPart(lib, QStringLiteral("lib")) || !enterPart(src, QStringLiteral("src")) ||
        !sourcePaths(record, src, &sources))
        return false;
    const CurrentDirGuard cwd;
    QDir::setCurrent(src.absolutePath());
    const QString index = QDir::fromNativeSeparators(lib.absoluteFilePath(name + QLatin1String(".lcg")));
    QString text = QLatin1String(BUILD_PROLOGUE);
    for (const QString& source : sources)
        text += QStringLiteral("lib %1 %2 -leavepath;").arg(quoted(index), quoted(source));
    const bool staged = folder != shownFolder;
    std::optional<RenamedOutput> renamed;
    if (staged)
        renamed.emplace(folder, shownFolder);
    const BuildErrorCount errors;
    ProgramHandle* ph = ORVEX_CompileString(ws, text.toLocal8Bit().constData(), 0, 0);
    if (!ph) {
        emit error(QStringLiteral("Could not refresh (compile) library for package '%1'").arg(name));
        return false;
    }
    const int32_t rc = ORVEX_Execute(ph);
    ORVEX_FreeProgram(ph);
    renamed.reset();
    // The lib command's backup of the index: the installation keeps the previous version whole.
    QFile::remove(index + QLatin1String(LIB_BACKUP_SUFFIX));
    if (rc != 0) {
        emit error(QStringLiteral("Could not refresh (execute) library for package '%1'").arg(name));
        return false;
    }
    if (errors.reported() > 0) { // a source that did not compile: the engine has shown why
        emit error(QStringLiteral("Could not refresh (compile) library for package '%1'").arg(name));
        return false;
    }
    if (staged && !moveIndexPaths(index, folder, shownFolder))
        return false;
    emit info(QStringLiteral("Successfully built package %1").arg(name));
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
}

} // namespace orvexpkg
