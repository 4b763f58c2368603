// The application installation wizard: choose application archives, install them with the package
// library on the GUI thread, show the progress and refresh the library tool's paths.
// Not the archive reading or the library builds: orvexpkg::Manager does both.
#pragma once

#include <QWizard>
#include <QWizardPage>

class QLabel;
class QLineEdit;

class AppInstallWizardPage : public QWizardPage
{
    Q_OBJECT
public:
    using QWizardPage::QWizardPage;
    using QWizardPage::registerField;
};

class AppInstallWizard : public QWizard
{
    Q_OBJECT
public:
    enum PageId { IntroPage = 0, InstallPage = 1, InstallingPage = 2 };

    explicit AppInstallWizard(QWidget* parent = nullptr);

    QLineEdit* fileEdit() const { return fileEdit_; }
    QLabel* statusEdit() const { return statusEdit_; }

public slots:
    void selectApplicationZip();
    void installApplication(int id);

private:
    AppInstallWizardPage* buildIntroPage();
    AppInstallWizardPage* buildInstallPage();
    AppInstallWizardPage* buildInstallingPage();

    QLineEdit* fileEdit_ = nullptr;
    QLabel* statusEdit_ = nullptr;
};

// Runs the wizard modally (the main window opens it only while no program runs); true when accepted.
bool runAppInstallWizard(QWidget* parent);
// Runs the package manager window modally; true when a package was added or removed, after which
// the library tool's paths have been reloaded.
bool runPackageManager(QWidget* parent);
