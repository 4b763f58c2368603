// The base of the desktop's cancellable background jobs: runs once on Qt's global thread pool and posts its
// start and end to its owner. Not a thread or a pool: owners start jobs with QThreadPool::globalInstance().
#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QRunnable>
#include <QWaitCondition>

class AbstractWorker : public QRunnable, public QObject
{
public:
    // Event types posted to the owner, outside Qt's own range.
    enum EventType { StartedEvent = 2012, FinishedEvent = 2013 };

    explicit AbstractWorker(QObject* owner);
    ~AbstractWorker() override;

    void run() final;
    bool isRunning();
    bool isCancelled();
    void cancel(bool keepAfterCancel);
    // The owner gives the job up: deleted now if still queued or finished, else when doWork returns. Only for
    // a job handed to the global pool: one that never was cannot be told from one a pool thread is starting.
    void release();
    // For the program's end: every live job, and every job made later, is cancelled as cancel(true) does,
    // so that a pool waited for then is not held by a job that waits for something else (a busy workspace).
    static void cancelAll();

protected:
    virtual void doWork() = 0;
    void notifyOwner(int type);
    // Waits up to timeoutMs unless or until the job is cancelled; whether it is.
    bool waitCancelled(int timeoutMs);

private:
    bool cancelledForDeletion();
    bool beginRun();
    void endRun();

    QPointer<QObject> owner;
    QMutex stateMutex; // cancelled, keepAfterCancel
    QWaitCondition cancelledCondition;
    QMutex runMutex;   // running
    bool cancelled = false;
    bool running = false;
    int keepAfterCancel = 0;
    // Under runMutex, so that the job's one deletion is decided in one place: release was called (the job is
    // or will be deleted), and run has ended with its finished event posted.
    bool released = false;
    bool finished = false;
};
