// The project browser's tests: real folders and files in a temporary folder, a fresh settings file and
// preference store, the working directory inside the temporary folder, and waits for scans and passes.
// Not a test of its own.
#pragma once

#include "common/appsettings.h"
#include "preferences/preferencesdata.h"
#include "nextmodal.h"
#include "project/filetreemodel.h"
#include "project/projectview.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The import suffixes of the data import's formats, in their registry's order.
inline const QStringList& testImportSuffixes()
{
    static const QStringList suffixes = {"xls", "xlsx", "xlsm", "csv", "tsv", "txt", "fmt",
                                         "fst", "dat", "odat", "sas7bdat", "por", "sav", "dta"};
    return suffixes;
}

// Waits for up to this long for work that the event loop finishes (scans, passes); never a fixed sleep.
constexpr int WaitLimitMs = 20000;

class ProjectFixture : public testing::Test
{
protected:
    using P = PreferencesData;

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        createSettings()->clear();
        P::instance().setValues({});
        P::instance().restoreDefaults(-1);
        previousDir = QDir::currentPath();
        mkdir("cwd");
        QDir::setCurrent(path("cwd"));
    }

    void TearDown() override
    {
        view.reset();
        QDir::setCurrent(previousDir);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr); // every scan's wait cursor was taken back
    }

    // A path below the temporary folder.
    QString path(const QString& relative) const { return tmp.path() + QLatin1Char('/') + relative; }

    QString mkdir(const QString& relative) const
    {
        EXPECT_TRUE(QDir().mkpath(path(relative))) << qPrintable(relative);
        return path(relative);
    }

    QString touch(const QString& relative, const QByteArray& text = "x\n") const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(relative);
        file.write(text);
        return path(relative);
    }

    static void setPreference(int key, const QVariant& value) { P::instance().setValue(key, value); }

    static void setSetting(const char* name, const QVariant& value)
    {
        createSettings()->setValue(settingsKey(QStringLiteral("Projects/") + name), value);
    }

    static QVariant setting(const char* name)
    {
        return createSettings()->value(settingsKey(QStringLiteral("Projects/") + name));
    }

    // A view without the working-directory row unless asked, over no library folders.
    std::unique_ptr<ProjectView> makeView(bool showWorkingDir = false, const QStringList& libraries = {})
    {
        setPreference(P::SrcProjectViewShowCurrentWorkingDir, showWorkingDir);
        auto view = std::make_unique<ProjectView>(testImportSuffixes());
        view->setLibraryFolders([libraries] { return libraries; });
        view->updateLocateSourcePaths();
        waitForLocate(*view);
        return view;
    }

    static void waitForLocate(ProjectView& view)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view.locateRunning(); }, WaitLimitMs));
    }

    static FileTreeItem* top(ProjectView& view, int row) { return view.fileModel()->rootItem()->child(row); }

    static QStringList childNames(const FileTreeItem* item)
    {
        QStringList names;
        for (int i = 0; i < item->childCount(); ++i) names << item->child(i)->name();
        return names;
    }

    static QString currentPath(const ProjectView& view)
    {
        const FileTreeItem* item = FileTreeModel::itemOf(view.currentIndex());
        return item ? item->path() : QString();
    }

    // Answers the next message box with button and keeps its text.
    static void answerNextMessage(QMessageBox::StandardButton button, QString* text)
    {
        onNextModal<QMessageBox>([button, text](QMessageBox* box) {
            if (text) *text = box->text();
            box->button(button)->click(); // the static boxes answer by the button clicked
        });
    }

    QTemporaryDir tmp;
    QString previousDir;
    std::unique_ptr<ProjectView> view; // a fixture's own view, gone before the checks of TearDown
};
