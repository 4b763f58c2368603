// The start of the interpreter inside the desktop program: the home folder, the interpreter's
// initialisation, the main workspace and its debugger record. Every failure ends the process.
// Not the start-up file, which the main window runs afterwards.
#include "execution/commandaction.h"

#include "common/guiutils.h"
#include "execution/orvexthread.h"
#include "preferences/preferencesdata.h"

#include "engine/orvexhost.h"
#include "engine/orvexrelease.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int STARTUP_FAILURE_EXIT = 1;


// The message on standard error too, so that a start without a screen says why it ended; a box
// only where someone can close it (a batch run's would wait offscreen for ever).
[[noreturn]] void startupFailure(const QString& title, const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    if (!unattendedRun())
        QMessageBox::critical(dialogParent(), title, text, QMessageBox::Ok);
    std::exit(STARTUP_FAILURE_EXIT);
}

bool flag(int key) { return PreferencesData::instance().boolValue(key, QVariant()); }

} // namespace

RunOptions runOptionsFromPreferences()
{
    RunOptions options{};
    options.user_lib = flag(PreferencesData::OptUserLib);
    options.orvex_lib = flag(PreferencesData::OptOrvexLib);
    options.autoload = flag(PreferencesData::OptAutoLoad);
    options.autodelete = flag(PreferencesData::OptAutoDelete);
    options.translator = flag(PreferencesData::OptTranslate);
    options.transtrack = flag(PreferencesData::OptTranslateTrack);
    options.line_numbers = flag(PreferencesData::OptLineDebug);
    options.compiler_trace = PreferencesData::instance().intValue(PreferencesData::OptTrace, QVariant());
    options.declare_warn = flag(PreferencesData::OptDeclareWarn) ? 1 : 0;
    return options;
}

QString orvexHomeFolder(const QString& homeVariable, const QString& applicationDir, bool* found)
{
    *found = true;
    if (!homeVariable.isEmpty())
        return homeVariable;
    QString program = QStandardPaths::findExecutable(QStringLiteral("orvex"), {applicationDir});
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("orvex"));
    if (program.isEmpty()) {
        *found = false;
        return QString();
    }
    return QFileInfo(program).absolutePath();
}

int CommandAction::startInterpreter()
{
    const QString variable = QStringLiteral("ORVEXHOME%1").arg(ORVEX_RELEASE_MAJOR);
    bool found = false;
    const QString folder = orvexHomeFolder(QProcessEnvironment::systemEnvironment().value(variable),
                                           applicationDirPath.isEmpty() ? QCoreApplication::applicationDirPath()
                                                                        : applicationDirPath,
                                           &found);
    if (!found)
        startupFailure(orvexTitle(), tr("Could not determine home directory. ORVEX executable not found in PATH "
                                        "environment variable entries."));
    // As the system or the variable names it: a backslash or ';' there is part of a folder's name.
    const QString home = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (ORVEX_SetHome(home.toLocal8Bit().constData()) != 0)
        startupFailure(orvexTitle(), tr("Error setting ORVEX Home to %1").arg(home));

    setErrorTextCallback([this](char* text) { OrvexErrorOutputProc(text); });
    ORVEX_SetErrorOutputHook(errorOutputTrampoline);
    const int initialised = ORVEX_Initialize();
    ORVEX_SetErrorOutputHook(nullptr);
    if (initialised != 0)
        startupFailure(QString(), startupErrorText);

    WorkspaceHandle* workspace = ORVEX_CreateWorkspace("one");
    if (!workspace)
        startupFailure(QString(), tr("orvex.cfg could not be parsed or was not found in the ORVEX Home directory."));
    setMainWorkspace(workspace);

    const RunOptions options = runOptionsFromPreferences();
    debugSession = uidebugSessionCreate(workspace, &options, 1);
    if (!debugSession)
        startupFailure(orvexTitle(), tr("Error initializing ORVEX UI"));
    return 0;
}
