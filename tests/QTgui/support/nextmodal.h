// A driver for the modal dialogs that code under test opens: the action runs on the next one of a type.
// Not a dialog fixture: callers say what to do with the dialog.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs action once on the next modal dialog of type D, when the event loop of the call that opened it runs.
template <class D>
void onNextModal(std::function<void(D*)> action)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        action(dialog);
    });
    poll->start();
}
