// The conda installer dialog: layout, the download with its progress line, the checksum test, the
// installer run on a pool thread, .condarc and the account. Not conda's commands: those are CondaUtils'.
#include "packages/conda/condainstaller.h"

#include "common/appsettings.h"
#include "common/filedownloader.h"
#include "common/guiutils.h"
#include "framework/utils/fileutils.h"
#include "packages/conda/condautils.h"
#include "preferences/preferencesdata.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <cmath>
#include <memory>
#include <utility>

const char* const CondaInstaller::kInstallerUrlKey = "PackageManager/InstallerUrl";
const char* const CondaInstaller::kInstallerSha256Key = "PackageManager/InstallerSha256";
const char* const CondaInstaller::kInstallerShellKey = "PackageManager/InstallerShell";

namespace {

const char* const kDefaultInstallerUrl = "https://repo.anaconda.com/miniconda/Miniconda3-py312_24.4.0-0-Linux-x86_64.sh";
// The published SHA-256 of the installer above; a changed address needs its own checksum.
const char* const kDefaultInstallerSha256 = "b6597785e6b071f1ca69cf7be6d0161015b96340b9a9e132215d5713408c3a7c";
const char* const kDefaultArguments = "-b -p %1";
const char* const kInstallerShell = "/bin/sh";
const char* const kInstallerTemplate = "miniconda_installer_XXXXXX.sh";
const char* const kProgressMarker = "Progress:";
const char* const kSupportContact = "support@orvex.org";
constexpr int kDialogWidth = 640;
constexpr int kDialogHeight = 480;
constexpr int kSha256HexDigits = 64;

QString condaSetting(const char* key, const char* fallback)
{
    SettingsHandle settings = createSettings();
    return settings->value(settingsKey(QLatin1String(key)), QLatin1String(fallback)).toString();
}

bool condaHasBlank(const QString& path) { return path.contains(QLatin1Char(' ')); }

QString condaFileSha256(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// The lowest place marker of the text replaced by folder, then split into arguments.
QStringList condaInstallArguments(const QString& text, const QString& folder)
{
    static const QRegularExpression marker(QStringLiteral("%\\d"));
    return QProcess::splitCommand(text.contains(marker) ? text.arg(folder) : text);
}

} // namespace

QString CondaInstaller::installerUrl() { return condaSetting(kInstallerUrlKey, kDefaultInstallerUrl); }

QString CondaInstaller::installerSha256() { return condaSetting(kInstallerSha256Key, kDefaultInstallerSha256); }

QByteArray CondaInstaller::condarcText()
{
    return "channels: \n  - https://" + CondaUtils::standardChannelLocation().toUtf8()
         + "\n\nallow_other_channels: False\n\nshow_channel_urls: True\n";
}

CondaInstaller::CondaInstaller(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Install Package Manager"));
    resize(kDialogWidth, kDialogHeight);
    buildLayout();
    toggleButton_->setChecked(true);
    toggleButton_->toggle();
    appendLog(tr("Select 'Install' to automatically download and install the package manager. By default, "
                 "this will install to your ORVEX Home directory."));
}

CondaInstaller::~CondaInstaller()
{
    stopInstaller_->store(true);
    if (downloader_) {
        downloader_->disconnect(this);
        downloader_->abort();
        QApplication::restoreOverrideCursor();
    }
}

void CondaInstaller::buildLayout()
{
    folderEdit_ = new QLineEdit(nativeDirPath(condaHomeFolder() + QStringLiteral("/conda/")));
    browseButton_ = new QPushButton(tr("&Browse"));
    auto* folderBox = new QGroupBox(tr("Installation Directory"));
    auto* folderRow = new QHBoxLayout(folderBox);
    folderRow->setContentsMargins(0, 0, 0, 0);
    folderRow->addWidget(folderEdit_);
    folderRow->addWidget(browseButton_, 0, Qt::AlignRight);

    userEdit_ = new QLineEdit;
    passwordEdit_ = new QLineEdit;
    passwordEdit_->setEchoMode(QLineEdit::Password);
    auto* accountBox = new QGroupBox(tr("Download Account Credentials (Optional)"));
    auto* accountForm = new QFormLayout(accountBox);
    accountForm->addRow(tr("Username:"), userEdit_);
    accountForm->addRow(tr("Password:"), passwordEdit_);
    auto* note = new QLabel(tr("These are the user name and password of the account with which ORVEX add-on "
                               "applications are downloaded. For help, write to %1.")
                                .arg(QLatin1String(kSupportContact)));
    note->setWordWrap(true);
    accountForm->addRow(note);

    log_ = new QTextEdit;
    log_->setReadOnly(true);
    toggleButton_ = new QPushButton;
    toggleButton_->setCheckable(true);
    cancelButton_ = new QPushButton(tr("&Cancel"));
    installButton_ = new QPushButton(tr("&Install"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(toggleButton_);
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    buttons->addWidget(installButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(folderBox);
    layout->addWidget(accountBox);
    layout->addWidget(log_);
    layout->addLayout(buttons);
    layout->addWidget(buildAdvancedSettings());

    for (auto [widget, name] : std::initializer_list<std::pair<QWidget*, const char*>>{
             {folderEdit_, "folder"}, {browseButton_, "browse"}, {userEdit_, "user"}, {passwordEdit_, "password"},
             {log_, "log"}, {toggleButton_, "toggle"}, {cancelButton_, "cancel"}, {installButton_, "install"},
             {urlEdit_, "url"}, {checksumEdit_, "checksum"}, {argumentsEdit_, "arguments"}, {advanced_, "advanced"}})
        widget->setObjectName(QLatin1String(name)); // how tests and style sheets find them
    connect(toggleButton_, &QPushButton::toggled, this, &CondaInstaller::toggleSettings);
    connect(browseButton_, &QPushButton::clicked, this, &CondaInstaller::browseInstallDir);
    connect(cancelButton_, &QPushButton::clicked, this, &CondaInstaller::cancel);
    connect(installButton_, &QPushButton::clicked, this, &CondaInstaller::install);
}

QWidget* CondaInstaller::buildAdvancedSettings()
{
    urlEdit_ = new QLineEdit(installerUrl());
    checksumEdit_ = new QLineEdit(installerSha256());
    argumentsEdit_ = new QLineEdit(QLatin1String(kDefaultArguments));
    advanced_ = new QWidget;
    auto* form = new QFormLayout(advanced_);
    form->addRow(new QLabel(tr("<div style='color: red; font-weight: bold'>Modify values at your own risk. Doing so "
                               "can prevent successful installation</div>")));
    form->addRow(tr("Miniconda URL:"), urlEdit_);
    form->addRow(tr("SHA-256 Checksum:"), checksumEdit_);
    form->addRow(tr("Install Arguments:"), argumentsEdit_);
    return advanced_;
}

QString CondaInstaller::logText() const { return log_->toPlainText(); }

void CondaInstaller::toggleSettings(bool checked)
{
    advanced_->setVisible(checked);
    toggleButton_->setText((checked ? tr("Hide") : tr("Show")) + tr(" &Advanced"));
}

void CondaInstaller::appendLog(const QString& text)
{
    log_->moveCursor(QTextCursor::End);
    log_->append(text + QLatin1Char('\n'));
    log_->ensureCursorVisible();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CondaInstaller::setBusy(bool busy, const QString& message)
{
    for (QWidget* control : std::initializer_list<QWidget*>{urlEdit_, checksumEdit_, argumentsEdit_, folderEdit_,
                                                             browseButton_, userEdit_, passwordEdit_, installButton_})
        control->setEnabled(!busy);
    appendLog(message);
}

void CondaInstaller::browseInstallDir()
{
    for (;;) {
        const QString answer = QFileDialog::getSaveFileName(this, tr("Select Directory"), folderEdit_->text(), QString(),
                                                            nullptr, QFileDialog::ShowDirsOnly);
        if (answer.isEmpty())
            return; // cancelled: the folder stays
        if (!condaHasBlank(answer)) {
            folderEdit_->setText(nativeDirPath(answer));
            return;
        }
        QMessageBox::critical(this, orvexTitle(), tr("Please select a directory that does not contain spaces"),
                              QMessageBox::Ok);
    }
}

void CondaInstaller::install()
{
    log_->clear();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const QString folder = nativeFilePath(folderEdit_->text());
    const QString checksum = checksumEdit_->text().trimmed().toLower();
    const bool checksumValid = checksum.size() == kSha256HexDigits
                               && QRegularExpression(QStringLiteral("^[0-9a-f]+$")).match(checksum).hasMatch();
    if (condaHasBlank(folder) || !checksumValid) {
        QApplication::restoreOverrideCursor();
        setBusy(false, condaHasBlank(folder)
                           ? tr("Installation aborted. Please select a directory that does not contain spaces")
                           : tr("Installation aborted. The SHA-256 checksum must be 64 hexadecimal digits"));
        return;
    }
    stopInstaller_->store(false);
    setBusy(true, tr("Downloading file %1").arg(urlEdit_->text()));
    const QStringList arguments = condaInstallArguments(argumentsEdit_->text(), folder);
    downloader_ = new FileDownloader(QUrl(urlEdit_->text()));
    connect(downloader_, &FileDownloader::downloadProgress, this, &CondaInstaller::showProgress);
    connect(downloader_, &FileDownloader::downloaded, this,
            [this, arguments, folder] { runDownloadedInstaller(arguments, folder); });
    connect(downloader_, &FileDownloader::finished, this, [this] {
        QApplication::restoreOverrideCursor();
        downloader_ = nullptr;
    });
    downloader_->get();
}

void CondaInstaller::showProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    const QTextCursor found = log_->document()->find(QLatin1String(kProgressMarker));
    QTextCursor cursor(log_->document());
    cursor.movePosition(QTextCursor::End);
    if (!found.isNull()) {
        cursor.setPosition(found.block().position(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.deletePreviousChar(); // the line break before the old progress line
    }
    if (bytesTotal > 0)
        appendLog(tr("Progress: %1% complete").arg(std::lround(100.0 * bytesReceived / bytesTotal)));
    else
        appendLog(tr("Progress: %1 bytes received").arg(bytesReceived));
}

QString CondaInstaller::savedInstaller(FileDownloader* downloader)
{
    if (closing_ || downloader->error() != QNetworkReply::NoError)
        return QString();
    const QString temp = QDir::tempPath();
    const QString folder = condaHasBlank(temp) ? condaHomeFolder() : temp;
    const QString saved = downloader->saveToTemporaryFile(QDir(folder).filePath(QLatin1String(kInstallerTemplate)));
    return saved.isEmpty() ? QString() : nativeFilePath(saved);
}

void CondaInstaller::runDownloadedInstaller(const QStringList& installArguments, const QString& installFolder)
{
    FileDownloader* downloader = downloader_;
    const QString installer = savedInstaller(downloader);
    if (installer.isEmpty())
        return setBusy(false, tr("Download failed: %1").arg(downloader->errorString()));
    const QString sha256 = condaFileSha256(installer);
    if (sha256 != checksumEdit_->text().trimmed().toLower()) {
        QFile::remove(installer);
        return setBusy(false, tr("Download refused: the SHA-256 checksum of the file is %1, not %2. The file was removed.")
                                  .arg(sha256, checksumEdit_->text().trimmed()));
    }
    appendLog(tr("Download succeeded. Running installer '%1'").arg(installer));
    appendLog(tr("Running command: %1")
                  .arg((QStringList{QLatin1String(kInstallerShell), installer} + installArguments).join(QLatin1Char(' '))));
    int exitCode = 0;
    const InstallerStatus status = runInstaller(installer, installArguments, &exitCode);
    if (status == InstallerStatus::StartFailed)
        setBusy(false, tr("Could not start installer"));
    else if (status == InstallerStatus::FinishFailed || closing_) // also an end that came with Cancel
        setBusy(false, tr("Installer could not finish"));
    else if (exitCode != 0)
        setBusy(false, tr("Installation failed."));
    else
        finishInstallation(installFolder);
}

CondaInstaller::InstallerStatus CondaInstaller::runInstaller(const QString& installer, const QStringList& installArguments,
                                                             int* exitCode)
{
    const CondaLimits limits{condaLimits().startMs, -1}; // an installation takes as long as it takes
    const std::shared_ptr<std::atomic<bool>> stop = stopInstaller_;
    const QString shell = condaSetting(kInstallerShellKey, kInstallerShell);
    auto task = [this, shell, installer, installArguments, limits, stop] {
        QProcess process;
        process.setWorkingDirectory(condaHomeFolder());
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this, &process] {
            const QString text = QString::fromUtf8(process.readAllStandardOutput());
            QMetaObject::invokeMethod(this, [this, text] { appendLog(text); }, Qt::QueuedConnection);
        });
        QObject::connect(&process, &QProcess::readyReadStandardError, [this, &process] {
            const QString text = QStringLiteral("STDERR: ") + QString::fromUtf8(process.readAllStandardError());
            QMetaObject::invokeMethod(this, [this, text] { appendLog(text); }, Qt::QueuedConnection);
        });
        const InstallerStatus status =
            condaRunProcess(process, shell, QStringList{installer} + installArguments, limits, stop.get());
        return std::make_pair(status, process.exitCode());
    };
    const auto [status, code] = condaAwait(QtConcurrent::run(task), QEventLoop::AllEvents);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); // the last output lines
    *exitCode = code;
    return status;
}

void CondaInstaller::finishInstallation(const QString& installFolder)
{
    appendLog(tr("Installation succeeded. Writing .condarc file"));
    PreferencesData::instance().setValue(PreferencesData::OptCondaHome, installFolder);
    PreferencesData::instance().writeSettings();
    const QString condarc = installFolder + QStringLiteral("/.condarc");
    Utils::FileSaver saver(condarc);
    saver.write(condarcText());
    if (!saver.finalize())
        return setBusy(false, tr("Unable to open file '%1' for writing.").arg(condarc));
    setBusy(true, tr("Success. Continuing to package manager..."));
    QMessageBox::information(this, orvexTitle(), tr("Installation succeeded"), QMessageBox::Ok);
    CondaUtils::setCredentials(userEdit_->text(), passwordEdit_->text());
    QTimer::singleShot(0, this, &QDialog::accept);
}

void CondaInstaller::cancel() { reject(); }

void CondaInstaller::reject()
{
    closing_ = true;
    cancelButton_->setEnabled(false);
    stopInstaller_->store(true);
    if (downloader_)
        downloader_->abort(); // its handler reports the download as failed
    QDialog::reject();
}
