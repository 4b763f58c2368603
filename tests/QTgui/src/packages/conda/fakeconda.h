// The fixture of the conda tests: a conda folder with a fake conda, a shell script that records its
// arguments and environment and prints what each test asks; the log captured; modal dialogs watched.
// Not conda: nothing here solves or downloads packages.
#pragma once

#include "common/appsettings.h"
#include "packages/conda/condautils.h"
#include "preferences/preferencesdata.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

constexpr int kPollMs = 20; // how often the test looks for the modal dialog

inline QMutex logLock;
inline QStringList logLines;

inline void captureLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    QMutexLocker lock(&logLock);
    logLines << message;
}

inline QString loggedText()
{
    QMutexLocker lock(&logLock);
    return logLines.join('\n');
}

class FakeConda : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // the account goes to the user-only file
        CondaUtils::setCredentials(QString(), QString());
        QDir(home_.path()).mkpath("condabin");
        PreferencesData::instance().setValue(PreferencesData::OptCondaHome, home_.path());
        setLimits(5000, 20000);
        clearLog();
        previous_ = qInstallMessageHandler(captureLog);
    }
    void clearLog()
    {
        QMutexLocker lock(&logLock);
        logLines.clear();
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous_);
        CondaUtils::setCredentials(QString(), QString());
        SettingsHandle settings = createSettings();
        settings->remove(settingsKey(CondaUtils::kStartTimeoutKey));
        settings->remove(settingsKey(CondaUtils::kFinishTimeoutKey));
    }

    static void setLimits(int startMs, int finishMs)
    {
        SettingsHandle settings = createSettings();
        settings->setValue(settingsKey(CondaUtils::kStartTimeoutKey), startMs);
        settings->setValue(settingsKey(CondaUtils::kFinishTimeoutKey), finishMs);
    }

    // The fake conda: records arguments and environment, then runs body.
    void writeConda(const QString& body)
    {
        QFile file(home_.filePath("condabin/conda"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$CONDA_PREFIX/args.txt\"\nenv > \"$CONDA_PREFIX/env.txt\"\n"
                    + body + "\n").toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Prints answer as conda's standard output.
    void answer(const QByteArray& text)
    {
        QFile file(home_.filePath("answer.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        writeConda("cat \"$CONDA_PREFIX/answer.txt\"");
    }
    QStringList recorded(const QString& name) const
    {
        QFile file(home_.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir home_;
    QtMessageHandler previous_ = nullptr;
};

// Runs action on every modal dialog of type T that shows up while the test's call runs.
template <typename T> class ModalWatch
{
public:
    explicit ModalWatch(std::function<void(T*)> action)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, action] {
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                ++seen_;
                action(dialog);
            }
        });
        timer_.start(kPollMs);
    }
    int seen() const { return seen_; }

private:
    QTimer timer_;
    int seen_ = 0;
};

