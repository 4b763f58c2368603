// The life of a background job: start and end events to the owner, cancellation, and its one deletion.
// Not the jobs' work: subclasses implement doWork.
#include "codeedit/abstractworker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutexLocker>
#include <QThreadPool>

AbstractWorker::AbstractWorker(QObject* ownerObject) : owner(ownerObject) { setAutoDelete(false); }

AbstractWorker::~AbstractWorker() = default;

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
