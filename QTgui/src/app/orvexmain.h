// The desktop program's start: the options read before the application exists, the release feed,
// and the whole run from the application object to the end of the event loop.
// Not the main window's own argument processing (the rest of the command line).
#pragma once

#include <QString>
#include <QVector>

#include <Qt>

struct StartOptions {
    QVector<Qt::ApplicationAttribute> attributes; // in command-line order
    bool developFeed = false;
};

// The arguments from the second on, compared exactly (case and dashes count).
StartOptions mainStartOptions(int argc, char** argv);

// The public release feed, or the development feed.
QString mainReleaseFeed(bool developFeed);

// One of the arguments from the second on equals argument exactly.
bool mainHasArgument(int argc, char** argv, const char* argument);

// "--help" prints the version and the options, "--version" the version, to standard output;
// true when either was given, and the program ends.
bool mainPrintRequested(int argc, char** argv);

// The command line asks for a batch run ("-b" not cancelled by "--edit").
bool mainIsBatchRun(int argc, char** argv);

// Where the window goes: the display or platform the environment or "-platform" names; without
// one, a batch run goes offscreen and anything else cannot start.
enum class DisplayChoice { Given, Offscreen, Missing };
DisplayChoice mainDisplayChoice(int argc, char** argv);

// The first option that is none of the program's or Qt's own: a "--" name (a value after '='
// aside), or one dash before a name that is no start option nor Qt's and letters outside the
// option letters; the values of the options that take one are skipped. nullptr when there is none.
const char* mainUnknownOption(int argc, char** argv);

// An unknown option named, with the options, on standard error.
void mainPrintUnknownOption(const char* option);

int orvexMain(int argc, char** argv);
