// The document tests' engine, files and message-box answers.
// Not a test of its own.
#include "docfixture.h"

#include "enginefixture.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

WorkspaceHandle* documentEngine() { return startedMainWorkspace(); }

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void answerNextMessageBox(int button)
{
    QTimer::singleShot(0, [button] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                box->done(button);
                return;
            }
        answerNextMessageBox(button); // not open yet
    });
}
