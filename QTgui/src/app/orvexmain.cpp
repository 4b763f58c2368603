// The desktop program's start order: attributes, application and its names, crash dumps, the page
// areas and the main window, the release feed and the update checker, the event loop.
// Not the window's construction (mainwindow.cpp).
#include "app/orvexmain.h"

#include "app/mainwindow.h"
#include "app/pageareas.h"
#include "app/runarguments.h"
#include "app/updatechecker.h"
#include "common/appsettings.h"
#include "common/breakpadqt.h"
#include "common/guiutils.h"
#include "execution/commandaction.h"

#include "engine/exitstatus.h"
#include "engine/orvex.h"
#include "engine/orvexrelease.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Takes the program from the raw arguments to the end of the event loop. orvexMain first deals
// with what needs no window: printing the version or help, refusing unknown options and settling
// the display. Then it sets the start attributes, which must be in place before QApplication is
// constructed, and only afterwards registers the page areas and builds the main window. The
// argument helpers read argv without changing it. In a batch run SIGINT passes through
// interruptPipe, the state shared by the signal handler and the event loop.
struct StartOption {
    const char* argument;
    Qt::ApplicationAttribute attribute;
};

const StartOption START_OPTIONS[] = {
    {"-gles", Qt::AA_UseOpenGLES},
    {"-software", Qt::AA_UseSoftwareOpenGL},
    {"-desktop", Qt::AA_UseDesktopOpenGL},
    {"-no-scaling", Qt::AA_DisableHighDpiScaling},
};
const char* const DEVELOP_OPTION = "-develop";
const char* const DEBUG_OPTION = "--debug";
const char* const VERSION_OPTION = "--version";
const char* const HELP_OPTION = "--help";

constexpr const char* const USAGE_TEXT[] = {
    "\n",
    "Command line syntax:\n",
    "\n",
    "   orvex flags program...\n",
    "\n",
    "   -b                 # Execute in batch mode and exit.\n",
    "\n",
    "   -l logfile         # Set name of command log file (batch mode).\n",
    "                      # Default is orvex.log### in the folder orvex-<user id>\n",
    "                      # of the temporary folder (TEMP, TMPDIR, /tmp); ### is\n",
    "                      # the processID. Error output is appended to it.\n",
    "\n",
    "   -L logfile         # As -l, emptying the log first.\n",
    "\n",
    "   -e expression      # Execute expression.\n",
    "\n",
    "   -T                 # Dataloop translator on.\n",
    "\n",
    "   -t                 # Dataloop translator off.\n",
    "\n",
    "   --edit             # Open the programs in the editor; cancels -b.\n",
    "\n",
    "   --debug            # Write diagnostic lines to orvex.log in the folder\n",
    "                      # orvex-<user id> of the temporary folder.\n",
    "\n",
    "   -gles, -software, -desktop, -no-scaling\n",
    "                      # OpenGL flavour and screen scaling of the window.\n",
    "\n",
    "   --version          # Print the version and exit.\n",
    "\n",
    "   --help             # Print this list and exit.\n",
    "\n",
};

const char* const PLATFORM_VARIABLE = "QT_QPA_PLATFORM";
const char* const PLATFORM_OPTION = "-platform";
const char* const OFFSCREEN_PLATFORM = "offscreen";
// The program's long options ("--edit" is read by the window), taken with two dashes.
const char* const LONG_OPTIONS[] = {"edit", "debug", "version", "help"};
// Qt's own options, which Qt takes with one dash or two; the first of them take the next argument
// as their value (unless it follows '=').
const char* const QT_OPTIONS[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                  "qwindowicon", "qwindowtitle", "session", "style", "stylesheet", "display",
                                  "geometry", "name", "title", "icon",
                                  "reverse", "widgetcount", "qmljsdebugger", "sync", "nograb", "dograb"};
// Has to change together with the list: "icon" at index 14 is the last name that takes a value,
// "reverse" at index 15 the first that does not.
constexpr size_t QT_VALUE_OPTIONS = 15; // the first ones of QT_OPTIONS
constexpr int EXIT_UNKNOWN_OPTION = 1;

const char* const ORGANISATION_NAME = "Tarnex Systems";
const char* const ORGANISATION_DOMAIN = "orvex.org";
const char* const RELEASE_FEED_HOST = "https://www.orvex.org";

// Index 0 is the read end, 1 the write end; -1 until pipe2 succeeds. Global because a signal
// handler gets no argument of its own.
int interruptPipe[2] = {-1, -1}; // the handler's word to the event loop

// A batch run's Ctrl+C (SIGINT) stops the run at once, breaking its waits, and then, from the
// event loop, as the window's stop does (the queued runs dropped); a second one while that stop is
// pending ends the process as SIGINT does by default. Async-signal-safe.
void batchInterrupt(int signum)
{
    // The default action is restored before the raise, so the raised signal ends the process
    // instead of entering this handler again.
    if (ORVEX_StopAllFromSignal()) {
        std::signal(signum, SIG_DFL);
        std::raise(signum);
        return;
    }
    // The value is never looked at: that the pipe became readable is the whole message. A byte
    // lost to a full pipe costs nothing, since the earlier ones already wake the notifier.
    const char byte = 1;
    if (interruptPipe[1] >= 0 && write(interruptPipe[1], &byte, 1) < 0) {
        // the pipe is full of earlier requests, which the event loop has yet to take
    }
}

void catchBatchInterrupt(QObject* parent)
{
    // O_NONBLOCK serves both ends: the handler cannot hang in write, and the draining loop below
    // ends once the pipe is empty. O_CLOEXEC keeps both ends out of programs this process
    // executes. If no pipe can be made, the handler is not installed and SIGINT keeps its former
    // effect.
    if (pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(interruptPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[64];
        // Emptied completely, because the notifier fires again as long as bytes remain. Several
        // signals that arrived before this point become one interruptExecution.
        while (read(interruptPipe[0], bytes, sizeof bytes) > 0) {
        }
        CommandAction::instance()->interruptExecution();
    });
    // Installed last, so the handler finds the pipe and its reader ready.
    std::signal(SIGINT, batchInterrupt);
}

} // namespace

// Collects the options that must act before QApplication exists. Arguments it does not know are
// passed over here, as mainUnknownOption has already judged them in orvexMain.
StartOptions mainStartOptions(int argc, char** argv)
{
    StartOptions options;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String(DEVELOP_OPTION)) {
            options.developFeed = true;
            continue;
        }
        for (const StartOption& option : START_OPTIONS)
            if (argument == QLatin1String(option.argument)) {
                options.attributes.append(option.attribute);
                break;
            }
    }
    return options;
}

// The path begins with /develop/updates for the development feed and with /updates otherwise. The
// major version fills the second place, so each major version reads its own feed.
QString mainReleaseFeed(bool developFeed)
{
    return QLatin1String(RELEASE_FEED_HOST)
           + QStringLiteral("%1/updates/linux/orvex/%2/appcast.xml")
                 .arg(developFeed ? QStringLiteral("/develop") : QString())
                 .arg(ORVEX_VERSION_MAJOR);
}

bool mainHasArgument(int argc, char** argv, const char* argument)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], argument) == 0)
            return true;
    return false;
}

bool mainPrintRequested(int argc, char** argv)
{
    // Help wins when both options are given: the version line is printed once, then the list.
    const bool help = mainHasArgument(argc, argv, HELP_OPTION);
    if (!help && !mainHasArgument(argc, argv, VERSION_OPTION))
        return false;
    std::printf("ORVEX %d.%d.%d (%s, %d) 64-bit\n%s", ORVEX_RELEASE_MAJOR, ORVEX_RELEASE_MINOR, ORVEX_RELEASE_PATCH,
                ORVEX_BUILD_DATE, ORVEX_BUILD_NUMBER, ORVEX_NOTICE_LINES);
    if (help)
        for (const char* line : USAGE_TEXT)
            std::fputs(line, stdout);
    std::fflush(stdout);
    return true;
}

bool mainIsBatchRun(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    // Uses the full walk instead of a search for "-b", since the letter may sit in a cluster or be
    // a value: "-bT" is a batch run, "-e -b" is not, because "-b" is then the expression. The walk
    // removes elements, hence the local list. The empty resolver is enough, as file names do not
    // affect the batch flag.
    return planRunArguments(args, QDir::currentPath(), RunFileResolver()).batch;
}

DisplayChoice mainDisplayChoice(int argc, char** argv)
{
    // An empty variable counts the same as an unset one. Given means only that something was
    // named, not that the display can be opened.
    const bool platformNamed = !qEnvironmentVariableIsEmpty(PLATFORM_VARIABLE) || mainHasArgument(argc, argv, PLATFORM_OPTION);
    const bool displayNamed = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (platformNamed || displayNamed)
        return DisplayChoice::Given;
    return mainIsBatchRun(argc, argv) ? DisplayChoice::Offscreen : DisplayChoice::Missing;
}

// Tries the long options, Qt's names, the start options and the option letters in that order. The
// index also moves past values, so a value that begins with a dash, as in "-e -x", is not taken
// for an option.
const char* mainUnknownOption(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument[0] != '-' || argument[1] == '\0')
            continue; // a file
        const bool twoDashes = argument[1] == '-';
        const char* body = argument + (twoDashes ? 2 : 1);
        // Cut at '=' so that "-style=fusion" is looked up as "style"; without '=' the whole body
        // is the name.
        const std::string name(body, std::strcspn(body, "="));
        if (twoDashes && std::find(std::begin(LONG_OPTIONS), std::end(LONG_OPTIONS), name) != std::end(LONG_OPTIONS))
            continue;
        const auto qt = std::find(std::begin(QT_OPTIONS), std::end(QT_OPTIONS), name);
        if (qt != std::end(QT_OPTIONS)) {
            // "-style fusion": index 8 is below 15 and the character after the name is the
            // terminating zero, so "fusion" is skipped. In "-style=fusion" that character is '=',
            // and the next argument is examined as usual.
            if (size_t(qt - std::begin(QT_OPTIONS)) < QT_VALUE_OPTIONS && body[name.size()] != '=')
                ++i; // its value
            continue;
        }
        if (twoDashes)
            return argument;
        // Has to come before the letters: "-gles" would otherwise be refused at its 'g'.
        if (runArgumentIsStartOption(QString::fromLocal8Bit(argument)))
            continue;
        for (const char* letter = body; *letter; ++letter) { // a cluster of option letters
            if (!std::strchr(RUN_OPTION_LETTERS, *letter))
                return argument;
            // Each such letter takes one argument: "-bl run.log" skips one, "-lL a b" two. Passing
            // the end of argv is harmless, as the outer loop then stops.
            if (std::strchr(RUN_VALUE_LETTERS, *letter))
                ++i; // a log file or an expression
        }
    }
    return nullptr;
}

void mainPrintUnknownOption(const char* option)
{
    std::fprintf(stderr, "orvex: unknown option %s\n", option);
    for (const char* line : USAGE_TEXT)
        std::fputs(line, stderr);
}

int orvexMain(int argc, char** argv)
{
    ORVEX_IgnoreFileSizeSignal(); // before the first start copies the help files
    // Asked before the options are checked, so "--help" beside an unknown option still prints the
    // list and returns 0.
    if (mainPrintRequested(argc, argv))
        return 0;
    if (const char* option = mainUnknownOption(argc, argv)) {
        mainPrintUnknownOption(option);
        return EXIT_UNKNOWN_OPTION;
    }
    switch (mainDisplayChoice(argc, argv)) {
    case DisplayChoice::Given: break;
    // QApplication reads this variable while it is constructed, so it must be set by now.
    case DisplayChoice::Offscreen: qputenv(PLATFORM_VARIABLE, OFFSCREEN_PLATFORM); break;
    case DisplayChoice::Missing:
        std::fputs("orvex: no display (DISPLAY is not set): the window needs one; a batch run (-b) does not\n", stderr);
        return EXIT_NO_DISPLAY;
    }
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const StartOptions options = mainStartOptions(argc, argv);
    for (Qt::ApplicationAttribute attribute : options.attributes)
        QApplication::setAttribute(attribute);
    // Removes the options Qt recognises from argc and argv, so the checks further down see a
    // shorter list than those above. It also refers to argc and argv for its whole life, so both
    // must outlive it.
    QApplication application(argc, argv);
    // Qt derives the default places of QSettings and QStandardPaths from these names; a changed
    // name would move whatever is kept there.
    QApplication::setApplicationName(QStringLiteral("ORVEX"));
    QApplication::setApplicationVersion(QString::number(ORVEX_VERSION_MAJOR));
    QApplication::setOrganizationName(QLatin1String(ORGANISATION_NAME));
    QApplication::setOrganizationDomain(QLatin1String(ORGANISATION_DOMAIN));
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // Only debug and info lines are silenced; warnings and errors still appear.
    if (!mainHasArgument(argc, argv, DEBUG_OPTION)) // diagnostic lines only when asked for
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    BreakpadQt::instance().setDumpPath(QStringLiteral("tmp"));
    BreakpadQt::instance().setReporter(QStringLiteral("reporter"));
    registerPageAreas();
    // Needs the application, which becomes the notifier's parent. Outside a batch run SIGINT is
    // left alone.
    if (mainIsBatchRun(argc, argv))
        catchBatchInterrupt(&application);
    // The platform name is known only once the application exists. It also catches a run that was
    // sent offscreen by "-platform" or the environment without "-b".
    setUnattendedRun(mainIsBatchRun(argc, argv) ||
                     QGuiApplication::platformName() == QLatin1String(OFFSCREEN_PLATFORM)); // no one sees a box
    // The inner block destroys the window, and with it whatever its destructor still stores,
    // before endSettingsBatch runs and while the application is still alive.
    int result = 0;
    {
        MainWindow window(QApplication::arguments());
        window.setAppcastUrl(mainReleaseFeed(options.developFeed));
        window.show();
        // The UTF-8 bytes live only until the end of this statement, which suffices because the
        // checker copies them into a QString. The address is set before win_sparkle_init, as the
        // interactive check starts answering after that.
        win_sparkle_set_appcast_url(window.appcastUrl().toUtf8().constData());
        win_sparkle_init();
        result = QApplication::exec();
        win_sparkle_cleanup();
    }
    endSettingsBatch(); // what the close and the pages' ends kept
    ORVEX_EndWithoutWaiting(result); // a math-kit call a stop left running ends with the process
    return result;
}
