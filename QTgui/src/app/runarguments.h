// The desktop program's command line as a plan (batch, log, expressions, translation, files to
// open or run, edit mode) and the serialized arguments another process sends.
// Not their execution: the main window hands the plan to the executor and the file opener.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// One effect of an option letter, in command-line order.
struct RunStep
{
    enum Kind { Batch, Expression, Translate };
    Kind kind;
    QString text;   // Expression: the statements
    bool on = false; // Translate: data-loop translation on or off
};

struct RunArgumentPlan
{
    QVector<RunStep> steps;
    bool batch = false;        // after "--edit" cancelled it
    bool editMode = false;
    bool logRequested = false;
    QString logFile;           // named by -l/-L; the default is chosen by runArgumentsLogFile
    bool emptyLog = false;     // -L named the log: empty it before use
    QStringList files;
    QStringList refusedLogs;   // program files -l/-L did not take as their log
};

// Where a name that is neither a file nor one under the start folder is looked for (the source
// search path); empty when not found.
using RunFileResolver = std::function<QString(const QString&)>;

// The letters of an option cluster ("-bT"), and those of them that take the next argument.
extern const char* const RUN_OPTION_LETTERS;
extern const char* const RUN_VALUE_LETTERS;

// The start options the program reads before the window exists; skipped here.
bool runArgumentIsStartOption(const QString& argument);

// true when an existing file's suffix names a source or compiled program.
bool runArgumentIsProgramFile(const QString& name);

// The walk over the arguments after the program path; consumed elements are removed from args.
RunArgumentPlan planRunArguments(QStringList& args, const QString& startDir, const RunFileResolver& resolve);

// The engine log of a batch run with a requested log: the named file, else "orvex.log" followed
// by the process id in the folder tempDir (the folder of the files of runs); empty when no log
// applies.
QString runArgumentsLogFile(const RunArgumentPlan& plan, const QString& tempDir, qint64 pid);

// The elements after the first one equal to marker, up to the next beginning with ":".
QStringList argumentsAfterMarker(const QStringList& list, const QString& marker);

struct RemoteArguments
{
    QString workingDirectory;
    QStringList files;
};

// "|"-separated fields: ":pwd" then the folder, ":arguments" then the files. Empty text: nothing.
RemoteArguments parseRemoteArguments(const QString& serialized);

// Relative names taken under workingDirectory, or under currentDir when that is empty.
QStringList remoteFilesAbsolute(const RemoteArguments& remote, const QString& currentDir);
