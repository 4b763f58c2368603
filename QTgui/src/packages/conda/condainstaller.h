// The dialog that installs conda: downloads the Miniconda shell installer, runs it only when its
// SHA-256 checksum matches, writes .condarc and makes the folder the conda installation folder.
// Not the package windows: they show this dialog while conda is missing.
#pragma once

#include "packages/conda/condaprocess.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

class FileDownloader;
class QLineEdit;
class QPushButton;
class QTextEdit;

class CondaInstaller : public QDialog
{
    Q_OBJECT

public:
    using InstallerStatus = CondaRunEnd;

    // The settings of the installer's address and its pinned SHA-256 checksum (hexadecimal).
    static const char* const kInstallerUrlKey;
    static const char* const kInstallerSha256Key;
    // The setting of the shell that runs the installer script.
    static const char* const kInstallerShellKey;
    static QString installerUrl();
    static QString installerSha256();
    // The .condarc written after a successful installation.
    static QByteArray condarcText();

    explicit CondaInstaller(QWidget* parent = nullptr);
    ~CondaInstaller() override;

    QString logText() const;

public slots:
    void toggleSettings(bool checked);
    void install();
    void browseInstallDir();
    void cancel();
    // Escape and the window frame stop a download or a running installer as Cancel does.
    void reject() override;

private:
    void buildLayout();
    void appendLog(const QString& text);
    void setBusy(bool busy, const QString& message);
    void showProgress(qint64 bytesReceived, qint64 bytesTotal);
    void runDownloadedInstaller(const QStringList& installArguments, const QString& installFolder);
    QString savedInstaller(FileDownloader* downloader);
    InstallerStatus runInstaller(const QString& installer, const QStringList& installArguments, int* exitCode);
    void finishInstallation(const QString& installFolder);
    QWidget* buildAdvancedSettings();

    QLineEdit* urlEdit_;
    QLineEdit* checksumEdit_;
    QLineEdit* argumentsEdit_;
    QLineEdit* folderEdit_;
    QLineEdit* userEdit_;
    QLineEdit* passwordEdit_;
    QPushButton* browseButton_;
    QPushButton* installButton_;
    QPushButton* cancelButton_;
    QPushButton* toggleButton_;
    QWidget* advanced_;
    QTextEdit* log_;
    QPointer<FileDownloader> downloader_;
    std::shared_ptr<std::atomic<bool>> stopInstaller_ = std::make_shared<std::atomic<bool>>(false);
    bool closing_ = false;
};
