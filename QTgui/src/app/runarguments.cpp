// The command-line walk of the desktop program and the remote argument fields.
// Not the executor or the opener that act on the result.
#include "app/runarguments.h"

#include "common/appconstants.h"

#include <QDir>
#include <QFileInfo>

// Turns the argument list into a RunArgumentPlan and unpacks the arguments another process sends.
// planRunArguments walks the list once, giving clusters to runOptionCluster and other names to
// runResolveFile; option letters take their values out of the same list, so a value is never met
// again as a file. Nothing is executed or opened here, but file names are checked against the
// disk. The two letter lists also serve main's option check and must agree with the switch in
// runOptionCluster.
const char* const RUN_OPTION_LETTERS = "blLetT"; // the letters runOptionCluster takes
const char* const RUN_VALUE_LETTERS = "lLe";

namespace {

// Read by main before the window exists; never option clusters or files here.
const QStringList START_OPTIONS = {QStringLiteral("-gles"),       QStringLiteral("-software"),
                                   QStringLiteral("-desktop"),    QStringLiteral("-no-scaling"),
                                   QStringLiteral("-develop"),    QStringLiteral("--debug")};

const QString REMOTE_SEPARATOR = QStringLiteral("|");
const QString LOG_BASE_NAME = QStringLiteral("orvex.log");

// Looks in the process's current folder, then under startDir, then asks the resolver, which may be
// empty. A name found nowhere comes back unchanged.
QString runResolveFile(const QString& name, const QString& startDir, const RunFileResolver& resolve)
{
    if (QFileInfo::exists(name)) return name;
    const QFileInfo underStart(QDir(startDir), name);
    if (underStart.exists()) return underStart.absoluteFilePath();
    const QString found = resolve ? resolve(name) : QString();
    return found.isEmpty() ? name : found;
}

// "l" and "L": the next element becomes the log, unless it is a program file, which stays an argument.
void runTakeLog(QStringList& args, int pos, bool empty, RunArgumentPlan& plan)
{
    // Set even when no name follows or the name is refused; runArgumentsLogFile then falls back to
    // the default name.
    plan.logRequested = true;
    if (pos >= args.size()) return;
    if (runArgumentIsProgramFile(args.at(pos))) {
        plan.refusedLogs.append(args.at(pos));
        return;
    }
    // Removal moves the next argument to pos, ready for the next letter. With "-lL a b", 'l' takes
    // a and 'L' then takes b, so the log is b and is emptied.
    plan.logFile = args.takeAt(pos);
    plan.emptyLog = empty;
}

void runOptionCluster(const QString& cluster, QStringList& args, int pos, RunArgumentPlan& plan)
{
    for (const QChar letter : cluster.mid(1)) {
        switch (letter.unicode()) {
        case 'b': plan.steps.append({RunStep::Batch, {}, true}); plan.batch = true; break;
        case 'l': runTakeLog(args, pos, false, plan); break;
        case 'L': runTakeLog(args, pos, true, plan); break;
        case 'e':
            // An 'e' with nothing after it adds no step.
            if (pos < args.size()) plan.steps.append({RunStep::Expression, args.takeAt(pos), false});
            break;
        case 't': plan.steps.append({RunStep::Translate, {}, false}); break;
        case 'T': plan.steps.append({RunStep::Translate, {}, true}); break;
        default: break; // main refuses other letters before the window exists
        }
    }
}

} // namespace

bool runArgumentIsStartOption(const QString& argument) { return START_OPTIONS.contains(argument); }

bool runArgumentIsProgramFile(const QString& name)
{
    const QFileInfo info(name);
    if (!info.exists()) return false;
    // Lower case, so "RUN.OCG" counts as well.
    const QString suffix = info.suffix().toLower();
    return sourceFileSuffixes.contains(suffix) || suffix == QLatin1String("ocg");
}

RunArgumentPlan planRunArguments(QStringList& args, const QString& startDir, const RunFileResolver& resolve)
{
    RunArgumentPlan plan;
    for (int pos = 0; pos < args.size();) {
        // pos moves on first, so the cluster finds its values at pos. For "-bl run.log sim", pos
        // is 1, run.log is taken out, and the walk goes on with sim. The loop reads the size anew
        // each round because the list shrinks.
        const QString arg = args.at(pos++);
        if (runArgumentIsStartOption(arg)) continue;
        if (arg == QLatin1String("--edit")) plan.editMode = true;
        else if (arg.startsWith(QLatin1Char('-')) && !arg.startsWith(QLatin1String("--")))
            runOptionCluster(arg, args, pos, plan);
        else
            plan.files.append(runResolveFile(arg, startDir, resolve));
    }
    // Decided after the walk, so the order of the two options does not matter. The Batch step
    // stays in plan.steps; batch is the field that tells whether the run is one.
    if (plan.batch && plan.editMode) plan.batch = false; // "--edit" cancels batch mode
    return plan;
}

QString runArgumentsLogFile(const RunArgumentPlan& plan, const QString& tempDir, qint64 pid)
{
    if (!plan.batch || !plan.logRequested) return QString();
    if (!plan.logFile.isEmpty()) return plan.logFile;
    // Process id 4321 gives "orvex.log4321" in tempDir.
    return QDir::fromNativeSeparators(QDir(tempDir).filePath(LOG_BASE_NAME + QString::number(pid)));
}

QStringList argumentsAfterMarker(const QStringList& list, const QString& marker)
{
    QStringList values;
    const int at = list.indexOf(marker);
    if (at < 0) return values;
    for (int i = at + 1; i < list.size() && !list.at(i).startsWith(QLatin1Char(':')); ++i) values.append(list.at(i));
    return values;
}

RemoteArguments parseRemoteArguments(const QString& serialized)
{
    RemoteArguments remote;
    if (serialized.isEmpty()) return remote;
    // ":pwd|/data|:arguments|a|b" gives the folder /data and the files a and b. Keeping empty
    // fields lets ":pwd||:arguments|a" mean an empty folder, for which remoteFilesAbsolute uses
    // currentDir.
    const QStringList fields = serialized.split(REMOTE_SEPARATOR); // empty fields kept
    const QStringList pwd = argumentsAfterMarker(fields, QStringLiteral(":pwd"));
    if (!pwd.isEmpty()) remote.workingDirectory = pwd.first();
    remote.files = argumentsAfterMarker(fields, QStringLiteral(":arguments"));
    return remote;
}

QStringList remoteFilesAbsolute(const RemoteArguments& remote, const QString& currentDir)
{
    const QDir base(remote.workingDirectory.isEmpty() ? currentDir : remote.workingDirectory);
    QStringList files;
    for (const QString& file : remote.files)
        files.append(QFileInfo(file).isRelative() ? base.absoluteFilePath(file) : file);
    return files;
}
