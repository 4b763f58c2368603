// One child process of the package manager run to its end on a pool thread: the time limits, cancel.
// Not what is run: the conda runner and the installer give the program and read its output.
#pragma once

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>

// Milliseconds to start and to finish; a negative finish limit waits without one.
struct CondaLimits {
    int startMs;
    int finishMs;
};

enum class CondaRunEnd { Finished = 0, StartFailed = 1, FinishFailed = 2 };

// The limits of a conda run, read from the settings (tests shorten them).
CondaLimits condaLimits();

// Starts program with the argument vector in the process's folder and environment and waits within
// the limits; a set cancelled flag ends the wait early. Anything but Finished (a normal exit) leaves
// the process killed and reaped.
CondaRunEnd condaRunProcess(QProcess& process, const QString& program, const QStringList& arguments,
                            const CondaLimits& limits, const std::atomic<bool>* cancelled);

// The interpreter's home folder: the working folder of every child process.
QString condaHomeFolder();

// Waits for a pool task on the GUI thread, events of the given kinds processed meanwhile.
template <typename T> T condaAwait(const QFuture<T>& future, QEventLoop::ProcessEventsFlags flags)
{
    QFutureWatcher<T> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<T>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec(flags);
    return future.result();
}
