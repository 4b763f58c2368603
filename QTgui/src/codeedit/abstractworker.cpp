// The life of a background job: start and end events to the owner, cancellation, and its one deletion.
// Not the jobs' work: subclasses implement doWork.
#include "codeedit/abstractworker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMutexLocker>
#include <QSet>
#include <QThreadPool>

namespace {

QMutex liveMutex;
bool allCancelled = false; // under liveMutex: the program ends, a job made from now on starts cancelled
QSet<AbstractWorker*>& liveJobs()
{
    static QSet<AbstractWorker*> jobs;
    return jobs;
}

} // namespace

AbstractWorker::AbstractWorker(QObject* ownerObject) : owner(ownerObject)
{
    setAutoDelete(false);
    QMutexLocker lock(&liveMutex);
    liveJobs().insert(this);
    if (allCancelled) {
        cancelled = true;
        keepAfterCancel = 1;
    }
}

AbstractWorker::~AbstractWorker()
{
    QMutexLocker lock(&liveMutex);
    liveJobs().remove(this);
}

void AbstractWorker::cancelAll()
{
    QMutexLocker lock(&liveMutex);
    allCancelled = true;
    for (AbstractWorker* job : qAsConst(liveJobs())) {
        QMutexLocker state(&job->stateMutex);
        if (!job->cancelled) job->keepAfterCancel = 1; // an earlier cancel keeps its own choice
        job->cancelled = true;
        job->cancelledCondition.wakeAll();
    }
}

void AbstractWorker::run()
{
    if (!beginRun()) return;
    notifyOwner(StartedEvent);
    doWork();
    endRun();
}

// A job released after the pool took it from its queue but before it began deletes itself unrun.
bool AbstractWorker::beginRun()
{
    QMutexLocker lock(&runMutex);
    if (released) {
        deleteLater();
        return false;
    }
    running = true;
    return true;
}

// The finished event is posted under runMutex with running cleared: a release that comes at any moment
// either sees the job running (and this end deletes it) or sees it finished (and deletes it itself).
void AbstractWorker::endRun()
{
    const bool forDeletion = cancelledForDeletion();
    QMutexLocker lock(&runMutex);
    if (forDeletion || released) {
        deleteLater(); // running stays true: the job is gone for its owner
        return;
    }
    running = false;
    finished = true;
    notifyOwner(FinishedEvent);
}

bool AbstractWorker::cancelledForDeletion()
{
    QMutexLocker lock(&stateMutex);
    return cancelled && !keepAfterCancel;
}

bool AbstractWorker::isRunning()
{
    QMutexLocker lock(&runMutex);
    return running;
}

bool AbstractWorker::isCancelled()
{
    QMutexLocker lock(&stateMutex);
    return cancelled;
}

void AbstractWorker::cancel(bool keep)
{
    QMutexLocker lock(&stateMutex);
    cancelled = true;
    keepAfterCancel = keep ? 1 : 0;
    cancelledCondition.wakeAll();
}

bool AbstractWorker::waitCancelled(int timeoutMs)
{
    QMutexLocker lock(&stateMutex);
    if (!cancelled) cancelledCondition.wait(&stateMutex, QDeadlineTimer(timeoutMs));
    return cancelled;
}

void AbstractWorker::release()
{
    {
        QMutexLocker lock(&runMutex);
        if (released) return;
        released = true;
        if (!running) {
            // Still queued, or finished: gone now. Taken from the queue by a starting thread: beginRun deletes it.
            if (finished || QThreadPool::globalInstance()->tryTake(this)) deleteLater();
            return;
        }
    }
    cancel(false); // the running doWork sees isCancelled; endRun deletes the job
}

void AbstractWorker::notifyOwner(int type)
{
    if (QObject* o = owner.data()) QCoreApplication::postEvent(o, new QEvent(QEvent::Type(type)));
}
