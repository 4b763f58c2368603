// Starting and watching one child process with a start limit, a finish limit and a cancel flag.
// Not a shell: the program gets its argument vector as given.
#include "packages/conda/condaprocess.h"

#include "common/appsettings.h"
#include "engine/orvex.h"
#include "packages/conda/condautils.h"

#include <QDeadlineTimer>

#include <memory>

namespace {
constexpr int kDefaultStartMs = 30000;   // conda's Python start-up on a cold disk
constexpr int kDefaultFinishMs = 600000; // a large environment solve and download
constexpr int kCancelPollMs = 50;        // how soon a cancel request reaches the waiting task
constexpr int kReapMs = 30000;           // waiting for a killed process to go
constexpr int kHomeBuffer = 2048;        // more than the engine's longest home folder
} // namespace

QString condaHomeFolder()
{
    char home[kHomeBuffer] = "";
    ORVEX_GetHome(home);
    return QString::fromLocal8Bit(home);
}

CondaLimits condaLimits()
{
    SettingsHandle settings = createSettings();
    return {settings->value(settingsKey(CondaUtils::kStartTimeoutKey), kDefaultStartMs).toInt(),
            settings->value(settingsKey(CondaUtils::kFinishTimeoutKey), kDefaultFinishMs).toInt()};
}

CondaRunEnd condaRunProcess(QProcess& process, const QString& program, const QStringList& arguments,
                            const CondaLimits& limits, const std::atomic<bool>* cancelled)
{
    process.start(program, arguments, QIODevice::ReadWrite);
    process.closeWriteChannel();
    CondaRunEnd end = process.waitForStarted(limits.startMs) ? CondaRunEnd::Finished : CondaRunEnd::StartFailed;
    if (end == CondaRunEnd::Finished) {
        const QDeadlineTimer deadline = limits.finishMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                            : QDeadlineTimer(limits.finishMs);
        while (!process.waitForFinished(cancelled ? kCancelPollMs : limits.finishMs)) {
            if (process.state() == QProcess::NotRunning)
                break;
            if (deadline.hasExpired() || (cancelled && cancelled->load())) {
                end = CondaRunEnd::FinishFailed;
                break;
            }
        }
    }
    if (end == CondaRunEnd::Finished && process.exitStatus() != QProcess::NormalExit)
        end = CondaRunEnd::FinishFailed;
    if (end != CondaRunEnd::Finished) {
        process.kill();
        process.waitForFinished(kReapMs);
    }
    return end;
}
