// The command line of orvexpkg: options, the home folder search, the engine's start and end, the
// commands and their printouts, the exit status.
// Not the package manager's operations (manager.h).
#include "cli.h"

#include "engine/orvex.h"
#include "packages/orvexpkg/manager.h"
#include "packages/orvexpkg/packagefolders.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvexpkg {

namespace {

const char* const PROGRAM_TO_FIND = "orvex"; // the program whose folder is the home folder

void printInfo(const QString& text) { qInfo("%s", qPrintable(text)); }
void printCritical(const QString& text) { qCritical("%s", qPrintable(text)); }

void printInfoBlock(const Manager& manager, const Package& record)
{
    printInfo(QStringLiteral("Package: %1").arg(record.name()));
    if (!record.isValid()) {
        printInfo(QStringLiteral("State: not found"));
        return;
    }
    const QString reason = manager.incompleteReason(record);
    printInfo(reason.isEmpty() ? QStringLiteral("State: valid") : QStringLiteral("State: incomplete (%1)").arg(reason));
    printInfo(QStringLiteral("Version: %1").arg(record.version()));
    printInfo(QStringLiteral("Author: %1").arg(record.author()));
    QStringList deps;
    for (const Package& dep : record.deps())
        deps.append(QStringLiteral("%1 (%2)").arg(dep.name(), dep.version()));
    if (!deps.isEmpty())
        printInfo(QStringLiteral("Depends: %1").arg(deps.join(QLatin1String(", "))));
    printInfo(QStringLiteral("Description: %1").arg(record.description()));
}

// The blocks of the named packages; an absent one is also an error (the count returned).
int printInfoBlocks(const Manager& manager, const QStringList& names)
{
    const QList<Package> records = manager.packages(names);
    int absent = 0;
    for (int i = 0; i < records.size(); ++i) {
        if (i > 0)
            printInfo(QString());
        printInfoBlock(manager, records[i]);
        if (!records[i].isValid()) {
            printCritical(QStringLiteral("Package '%1' not found").arg(records[i].name()));
            ++absent;
        }
    }
    return absent;
}

const char* const COMMANDS[] = {"install", "remove", "list", "refresh", "info"};

bool isCommand(const QString& word)
{
    for (const char* command : COMMANDS)
        if (word == QLatin1String(command))
            return true;
    return false;
}

// Runs the command (one of COMMANDS); the errors besides the manager's error texts.
int runCommand(Manager& manager, const QString& command, const QStringList& args)
{
    if (command == QLatin1String("install"))
        manager.installPackages(args);
    else if (command == QLatin1String("remove"))
        manager.removePackages(args);
    else if (command == QLatin1String("list"))
        manager.printInstalled();
    else if (command == QLatin1String("refresh"))
        manager.buildPackages(args);
    else
        return printInfoBlocks(manager, args);
    return 0;
}

void setUpParser(QCommandLineParser& parser, const QCommandLineOption& home)
{
    parser.setApplicationDescription(QStringLiteral("ORVEX Package Manage Utility (orvexpkg)"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("Command to perform"),
                                 QStringLiteral("[install|remove|list|refresh|info]"));
    parser.addPositionalArgument(QStringLiteral("name"), QStringLiteral("Package name(s) or file (install only)"),
                                 QStringLiteral("[name|zip]"));
    parser.addOption(home);
}

void shutDownEngine()
{
    ORVEX_Shutdown();
    ORVEX_GlobalFree();
}

// The engine's error lines on standard error: the tool's own hook, which stays while a library
// build counts errors through the formatted-error hook.
// A text without a line end of its own gets one, so the engine's log line that follows stands apart.
void errorsToStderr(const char* text)
{
    const size_t n = std::strlen(text);
    std::fputs(text, stderr);
    if (n > 0 && text[n - 1] != '\n')
        std::fputc('\n', stderr);
}

// What the engine reports while it starts, for the one line that says why it did not.
QString startError;
void keepStartError(const char* text) { startError += QString::fromLocal8Bit(text); }

// Starts the engine with the home folder; false after reporting why not.
bool startEngine(const QString& home, const QString& command, const QStringList& args)
{
    // Absolute, because library builds change the current folder.
    const QString absolute = QDir::toNativeSeparators(QFileInfo(home).absoluteFilePath());
    if (home.isEmpty() || ORVEX_SetHome(absolute.toLocal8Bit().constData()) != 0) {
        qCritical() << "Error setting ORVEX Home to" << home;
        return false;
    }
    ORVEX_SetErrorOutputHook(keepStartError); // the file a failed start names goes into its one line
    startError.clear();
    if (const int32_t err = ORVEX_Initialize()) {
        char text[ORVEX_ERROR_TEXT_LEN] = "";
        ORVEX_ErrorText(text, err);
        const QString detail = startError.trimmed();
        printCritical(QStringLiteral("Could not initialize ORVEX: %1%2")
                          .arg(QString::fromLocal8Bit(text), detail.isEmpty() ? QString() : " '" + detail + "'"));
        return false;
    }
    ORVEX_SetErrorOutputHook(errorsToStderr);
    return true;
}

} // namespace

CLI::CLI(QObject* parent) : QObject(parent) {}

QString findHomeDirectory(const QString& extraDir)
{
    char var[ORVEX_HOMEVAR_LEN] = "";
    ORVEX_GetHomeVarName(var);
    const QString fromEnv = qEnvironmentVariable(var);
    if (!fromEnv.isEmpty())
        return QDir::toNativeSeparators(fromEnv);
    QString program = QStandardPaths::findExecutable(QLatin1String(PROGRAM_TO_FIND), {extraDir});
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QLatin1String(PROGRAM_TO_FIND));
    if (program.isEmpty()) {
        printCritical(QStringLiteral("Could not determine home directory. ORVEX executable not found in PATH "
                                     "environment variable entries."));
        return QString();
    }
    return QDir::toNativeSeparators(QFileInfo(program).absolutePath());
}

int CLI::run()
{
    QCommandLineParser parser;
    const QCommandLineOption homeOption({QStringLiteral("m"), QStringLiteral("home")},
                                        QStringLiteral("ORVEX Home Directory"), QStringLiteral("directory"));
    setUpParser(parser, homeOption);
    const bool parsed = parser.parse(QCoreApplication::arguments());
    if (parsed && (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parsed && parser.isSet(QStringLiteral("version")))
        parser.showVersion(); // ends the program with 0
    QStringList args = parser.positionalArguments();
    if (!parsed || args.isEmpty()) { // an unknown option, or no command
        if (!parsed)
            printCritical(parser.errorText());
        std::fputs(qPrintable(parser.helpText()), stderr);
        return EXIT_REFUSED;
    }
    const QString command = args.takeFirst();
    if (!isCommand(command)) { // refused before anything is read or made
        printCritical(QStringLiteral("Command '%1' not recognized").arg(command));
        return EXIT_REFUSED;
    }
    if (command != QLatin1String("list") && args.isEmpty()) {
        printCritical(QStringLiteral("Missing package name or URL"));
        return EXIT_REFUSED;
    }
    catchStopSignals();
    ORVEX_GlobalInit();
    const bool named = parser.isSet(homeOption);
    const QString home = named ? parser.value(homeOption) : findHomeDirectory(QCoreApplication::applicationDirPath());
    if ((!named && home.isEmpty()) || !startEngine(home, command, args))
        return EXIT_REFUSED;
    Manager manager;
    if (manager.packagesPath().isEmpty()) {
        printCritical(QStringLiteral("Could not create initial workspace"));
        return EXIT_REFUSED;
    }
    int errors = 0;
    connect(&manager, &Manager::error, this, [&errors](const QString& text) {
        ++errors;
        printCritical(text);
    });
    connect(&manager, &Manager::info, this, printInfo);
    connect(&manager, &Manager::warning, this, [](const QString& text) { qWarning("%s", qPrintable(text)); });
    if (command != QLatin1String("info")) // info reads the packages folder and changes nothing
        manager.refreshPackageList(); // once more, now that its warnings are heard
    errors += runCommand(manager, command, args);
    shutDownEngine();
    endByStopSignal(); // after the operation's own undoing
    return errors > 0 ? EXIT_COMMAND_FAILED : 0;
}

void messageHandler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    switch (type) {
    case QtInfoMsg:
        std::fprintf(stdout, "[Info] %s\n", bytes.constData());
        std::fflush(stdout);
        break;
    case QtWarningMsg: std::fprintf(stderr, "[Warning] %s\n", bytes.constData()); break;
    case QtCriticalMsg: std::fprintf(stderr, "[Critical] %s\n", bytes.constData()); break;
    case QtFatalMsg:
        std::fprintf(stderr, "[Fatal] %s\n", bytes.constData());
        std::abort();
    case QtDebugMsg: break;
    }
}

} // namespace orvexpkg
