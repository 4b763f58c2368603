// The conda installer dialog against an HTTP server inside the test that serves fake installer
// scripts: the checksum test, the installer run and its failures, .condarc, the account, Cancel.
// Not Miniconda: the fake installer only creates a fake conda.
#include "packages/conda/condainstaller.h"

#include "cannedserver.h"
#include "fakeconda.h"

#include <QCryptographicHash>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest/QTest>

namespace {

constexpr int kWaitMs = 30000; // a local download and a shell script

// Records its arguments beside itself in record, then runs body.
QByteArray fakeInstaller(const QString& record, const QByteArray& body)
{
    return "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.toUtf8() + "'\n" + body + "\n";
}

const QByteArray kInstallsConda = "mkdir -p \"$3/condabin\"\nprintf '#!/bin/sh\\necho fake conda \"$@\"\\n' > \"$3/condabin/conda\"\n"
                                  "chmod +x \"$3/condabin/conda\"\necho \"installed into $3\"";

QString sha256(const QByteArray& bytes) { return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()); }

class CondaInstallerTest : public FakeConda
{
protected:
    void SetUp() override
    {
        FakeConda::SetUp();
        ASSERT_TRUE(scratch_.isValid());
        QDir(scratch_.path()).mkpath("tmp");
        previousTmp_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", scratch_.filePath("tmp").toLocal8Bit());
        PreferencesData::instance().setValue(PreferencesData::OptCondaHome, QString());
    }
    void TearDown() override
    {
        qputenv("TMPDIR", previousTmp_);
        SettingsHandle settings = createSettings();
        for (const char* key : {CondaInstaller::kInstallerUrlKey, CondaInstaller::kInstallerSha256Key,
                                CondaInstaller::kInstallerShellKey})
            settings->remove(settingsKey(key));
        FakeConda::TearDown();
    }
    // Serves the installer at /installer.sh and pins its checksum.
    void serveInstaller(const QByteArray& body)
    {
        const QByteArray script = fakeInstaller(scratch_.filePath("installer-args.txt"), body);
        server_.replies["/installer.sh"] = ok(script);
        SettingsHandle settings = createSettings();
        settings->setValue(settingsKey(CondaInstaller::kInstallerUrlKey), server_.url("/installer.sh"));
        settings->setValue(settingsKey(CondaInstaller::kInstallerSha256Key), sha256(script));
    }
    template <typename T> static T* child(CondaInstaller& dialog, const char* name) { return dialog.findChild<T*>(name); }
    // Presses Install and waits until the log shows text.
    static bool installUntil(CondaInstaller& dialog, const QString& text)
    {
        dialog.install();
        return QTest::qWaitFor([&] { return dialog.logText().contains(text); }, kWaitMs);
    }
    QStringList leftInstallers() const
    {
        return QDir(scratch_.filePath("tmp")).entryList({"miniconda_installer_*"}, QDir::Files);
    }
    QStringList installerArguments() const
    {
        QFile file(scratch_.filePath("installer-args.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                              : QStringList();
    }

    QTemporaryDir scratch_{QDir::tempPath() + "/condainstaller-XXXXXX"}; // no blank: the folders are tested for one
    CannedServer server_;
    QByteArray previousTmp_;
};

} // namespace

TEST_F(CondaInstallerTest, OpensWithTheAdvancedSettingsHidden)
{
    CondaInstaller dialog;
    auto* toggle = child<QPushButton>(dialog, "toggle");
    EXPECT_EQ(dialog.windowTitle(), "Install Package Manager");
    EXPECT_EQ(toggle->text(), "Show &Advanced");
    EXPECT_TRUE(child<QWidget>(dialog, "advanced")->isHidden());
    toggle->click();
    EXPECT_EQ(toggle->text(), "Hide &Advanced");
    EXPECT_FALSE(child<QWidget>(dialog, "advanced")->isHidden());
    EXPECT_TRUE(dialog.logText().startsWith("Select 'Install' to automatically download"));
    EXPECT_EQ(child<QLineEdit>(dialog, "url")->text(), CondaInstaller::installerUrl());
    EXPECT_EQ(child<QLineEdit>(dialog, "checksum")->text().size(), 64);
    const QString folder = child<QLineEdit>(dialog, "folder")->text();
    EXPECT_TRUE(folder.endsWith("/conda") && !folder.contains("//")) << folder.toStdString();
}

TEST_F(CondaInstallerTest, FullInstallationAgainstTheLocalServer)
{
    serveInstaller(kInstallsConda);
    CondaUtils::setCredentials("old user", "old password");
    const QString folder = scratch_.filePath("conda");
    CondaInstaller dialog;
    child<QLineEdit>(dialog, "folder")->setText(folder);
    ModalWatch<QMessageBox> confirm([](QMessageBox* box) {
        EXPECT_EQ(box->text(), "Installation succeeded");
        box->accept();
    });
    dialog.install();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.result() == QDialog::Accepted; }, kWaitMs)) << dialog.logText().toStdString();
    const QString log = dialog.logText();
    EXPECT_EQ(log.count("Progress:"), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("Progress: 100% complete"));
    EXPECT_TRUE(log.contains("installed into " + folder));
    EXPECT_TRUE(log.contains("Running command: /bin/sh " + scratch_.filePath("tmp/miniconda_installer_")));
    EXPECT_TRUE(log.endsWith("Success. Continuing to package manager...\n"));
    EXPECT_EQ(installerArguments(), (QStringList{"-b", "-p", folder}));
    EXPECT_FALSE(child<QPushButton>(dialog, "install")->isEnabled());
    EXPECT_EQ(PreferencesData::instance().stringValue(PreferencesData::OptCondaHome, QString()), folder);
    QFile condarc(folder + "/.condarc");
    ASSERT_TRUE(condarc.open(QIODevice::ReadOnly));
    EXPECT_EQ(condarc.readAll(), "channels: \n  - https://" + CondaUtils::standardChannelLocation().toUtf8()
                                     + "\n\nallow_other_channels: False\n\nshow_channel_urls: True\n");
    const CondaCredentials account = CondaUtils::credentials(); // empty fields clear the stored account
    EXPECT_EQ(account.userName, QString());
    EXPECT_EQ(account.password, QString());
    EXPECT_TRUE(CondaUtils::isInstalled());
    EXPECT_EQ(CondaUtils::raw({"info"}, CondaUtils::kCondarc), "fake conda info\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return leftInstallers().isEmpty(); }, kWaitMs));
}

TEST_F(CondaInstallerTest, OnlyTheFileWithThePinnedChecksumRuns)
{
    serveInstaller(kInstallsConda);
    server_.replies["/tampered.sh"] = ok(fakeInstaller(scratch_.filePath("installer-args.txt"), kInstallsConda) + "echo evil\n");
    const struct {
        const char* name;
        QString path;
    } cases[] = {{"tampered file at the pinned address", "/installer.sh"}, {"edited address", "/tampered.sh"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.path == "/installer.sh")
            server_.replies["/installer.sh"] = server_.replies["/tampered.sh"];
        CondaInstaller dialog;
        child<QLineEdit>(dialog, "folder")->setText(scratch_.filePath("conda"));
        child<QLineEdit>(dialog, "url")->setText(server_.url(c.path));
        ASSERT_TRUE(installUntil(dialog, "Download refused")) << dialog.logText().toStdString();
        EXPECT_TRUE(dialog.logText().contains("The file was removed."));
        EXPECT_TRUE(leftInstallers().isEmpty());
        EXPECT_TRUE(installerArguments().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(scratch_.filePath("conda")));
        EXPECT_TRUE(child<QPushButton>(dialog, "install")->isEnabled());
    }
    CondaInstaller dialog;
    child<QLineEdit>(dialog, "checksum")->setText("abc");
    dialog.install();
    EXPECT_TRUE(dialog.logText().contains("Installation aborted. The SHA-256 checksum must be 64 hexadecimal digits"));
    EXPECT_EQ(server_.requests.size(), 2);
}

TEST_F(CondaInstallerTest, FailuresLeaveThePreferenceAlone)
{
    const struct {
        const char* name;
        QByteArray body;
        QString shell; // empty: the default
        QString path;
        QString message;
    } cases[] = {
        {"download", kInstallsConda, "", "/absent.sh", "Download failed: "},
        {"start", kInstallsConda, "/nonexistent/sh", "/installer.sh", "Could not start installer"},
        {"exit code", "echo failing >&2\nexit 3", "", "/installer.sh", "Installation failed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serveInstaller(c.body);
        SettingsHandle settings = createSettings();
        settings->setValue(settingsKey(CondaInstaller::kInstallerShellKey), c.shell.isEmpty() ? "/bin/sh" : c.shell);
        CondaInstaller dialog;
        child<QLineEdit>(dialog, "folder")->setText(scratch_.filePath("conda"));
        child<QLineEdit>(dialog, "url")->setText(server_.url(c.path));
        ASSERT_TRUE(installUntil(dialog, c.message)) << dialog.logText().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QApplication::overrideCursor(); }, kWaitMs));
        EXPECT_TRUE(child<QPushButton>(dialog, "install")->isEnabled());
        EXPECT_EQ(PreferencesData::instance().stringValue(PreferencesData::OptCondaHome, QString()), QString());
        if (c.body.startsWith("echo failing")) {
            EXPECT_TRUE(dialog.logText().contains("STDERR: failing"));
        }
    }
}

TEST_F(CondaInstallerTest, UnwritableCondarcAfterTheFolderIsSet)
{
    serveInstaller("mkdir -p \"$3/.condarc\""); // a folder where the file should go
    const QString folder = scratch_.filePath("conda");
    CondaInstaller dialog;
    child<QLineEdit>(dialog, "folder")->setText(folder);
    ASSERT_TRUE(installUntil(dialog, "Unable to open file '" + folder + "/.condarc' for writing."))
        << dialog.logText().toStdString();
    EXPECT_EQ(PreferencesData::instance().stringValue(PreferencesData::OptCondaHome, QString()), folder);
    EXPECT_TRUE(child<QPushButton>(dialog, "install")->isEnabled());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(CondaInstallerTest, ArgumentsAndFolders)
{
    serveInstaller("exit 3");
    const QString folder = scratch_.filePath("conda");
    const struct {
        QString arguments;
        QStringList recorded;
    } cases[] = {
        {"-b -p %1", {"-b", "-p", folder}},
        {"-b -p %1 -t %1", {"-b", "-p", folder, "-t", folder}},
        {"-b -p /fixed", {"-b", "-p", "/fixed"}},
    };
    for (const auto& c : cases) {
        CondaInstaller dialog;
        child<QLineEdit>(dialog, "folder")->setText(folder);
        child<QLineEdit>(dialog, "arguments")->setText(c.arguments);
        ASSERT_TRUE(installUntil(dialog, "Installation failed."));
        EXPECT_EQ(installerArguments(), c.recorded);
    }
    CondaInstaller blank;
    child<QLineEdit>(blank, "folder")->setText(scratch_.filePath("with blank"));
    blank.install();
    EXPECT_TRUE(blank.logText().contains("Installation aborted. Please select a directory that does not contain spaces"));
    EXPECT_TRUE(child<QPushButton>(blank, "install")->isEnabled());
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(CondaInstallerTest, BrowsingAsksAgainForAFolderWithABlank)
{
    QDir(scratch_.path()).mkpath("chosen");
    QDir(scratch_.path()).mkpath("with blank");
    QStringList answers{scratch_.filePath("with blank/x"), scratch_.filePath("chosen/x")};
    ModalWatch<QFileDialog> files([&](QFileDialog* dialog) {
        if (answers.isEmpty())
            return;
        dialog->selectFile(answers.first());
        if (QFileInfo(dialog->selectedFiles().value(0)).path() != QFileInfo(answers.first()).path())
            return; // the dialog has not taken the folder yet: again at the next poll
        answers.removeFirst();
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own accept checks the answer
    });
    int refusals = 0;
    ModalWatch<QMessageBox> refused([&](QMessageBox* box) {
        refusals += box->text() == "Please select a directory that does not contain spaces";
        box->accept();
    });
    CondaInstaller dialog;
    dialog.browseInstallDir();
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(child<QLineEdit>(dialog, "folder")->text(), scratch_.filePath("chosen"));
}

TEST_F(CondaInstallerTest, TemporaryFolderWithABlankGivesTheHomeFolder)
{
    serveInstaller("exit 3");
    QDir(scratch_.path()).mkpath("t b");
    qputenv("TMPDIR", scratch_.filePath("t b").toLocal8Bit());
    CondaInstaller dialog;
    child<QLineEdit>(dialog, "folder")->setText(scratch_.filePath("conda"));
    ASSERT_TRUE(installUntil(dialog, "Installation failed."));
    EXPECT_TRUE(dialog.logText().contains("Running installer '" + QDir(condaHomeFolder()).absoluteFilePath("miniconda_installer_")))
        << dialog.logText().toStdString();
}

TEST_F(CondaInstallerTest, EscapeWhileTheInstallerRunsStopsIt)
{
    serveInstaller("echo started\nexec sleep 600");
    CondaInstaller dialog;
    child<QLineEdit>(dialog, "folder")->setText(scratch_.filePath("conda"));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (dialog.logText().contains("started"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    poll.start(20);
    ASSERT_TRUE(installUntil(dialog, "Installer could not finish")) << dialog.logText().toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(child<QPushButton>(dialog, "cancel")->isEnabled());
    EXPECT_EQ(PreferencesData::instance().stringValue(PreferencesData::OptCondaHome, QString()), QString());
}

TEST_F(CondaInstallerTest, CancelWhileDownloadingReportsTheFailedDownload)
{
    serveInstaller(kInstallsConda);
    server_.hold = true;
    CondaInstaller dialog;
    child<QLineEdit>(dialog, "folder")->setText(scratch_.filePath("conda"));
    server_.onRequest = [&] { QTimer::singleShot(0, [&] { child<QPushButton>(dialog, "cancel")->click(); }); };
    ASSERT_TRUE(installUntil(dialog, "Download failed: ")) << dialog.logText().toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(leftInstallers().isEmpty());
    EXPECT_FALSE(QApplication::overrideCursor());
}
