// The application installation wizard, and the entry points the main window calls.
// Not the main window's actions: it calls runAppInstallWizard and runPackageManager.
#include "packages/windows/appinstallwizard.h"

#include "engine/orvex.h"
#include "execution/orvexthread.h"
#include "libtool/ovlibutil.h"
#include "packages/orvexpkg/manager.h"
#include "packages/windows/packagemaindialog.h"
#include "preferences/preferencesdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Leads the user from an introduction through a choice of ZIP archives to a page where they are
// installed, and offers two modal entry points. The pages share state through wizard fields: the
// second page fills "file", and the installation reads it and writes "status" on the third. The
// work starts when that third page becomes current; it runs on the GUI thread with a manager that
// lives only for that call, whose signals become log output, status text and a list of errors. The
// library paths are reloaded afterwards, in the package manager's case only when a package
// changed.
const char* const kIcon = ":/images/orvex11_appicon.png";

void wizardWriteError(const QString& text)
{
    ORVEX_WriteError(PreferencesData::instance().fromUnicode(text).constData());
}

void wizardWriteOutput(const QString& text)
{
    ORVEX_WriteOutput(PreferencesData::instance().fromUnicode(text).constData());
}

} // namespace

AppInstallWizard::AppInstallWizard(QWidget* parent) : QWizard(parent)
{
    setWindowTitle(tr("ORVEX Application Installation"));
    setWindowIcon(QIcon(QLatin1String(kIcon)));
    setPage(IntroPage, buildIntroPage());
    setPage(InstallPage, buildInstallPage());
    setPage(InstallingPage, buildInstallingPage());
    // This signal comes for every page shown, so the slot itself picks out the installing page by
    // its id.
    connect(this, &QWizard::currentIdChanged, this, &AppInstallWizard::installApplication);
}

AppInstallWizardPage* AppInstallWizard::buildIntroPage()
{
    auto* page = new AppInstallWizardPage;
    page->setTitle(tr("Introduction"));
    page->setPixmap(WatermarkPixmap, QPixmap(QLatin1String(kIcon)));
    page->setPixmap(LogoPixmap, QPixmap(QLatin1String(kIcon)));
    auto* label = new QLabel(tr("This wizard will help you install a ORVEX Application."));
    label->setWordWrap(true);
    (new QVBoxLayout(page))->addWidget(label);
    return page;
}

AppInstallWizardPage* AppInstallWizard::buildInstallPage()
{
    auto* page = new AppInstallWizardPage;
    page->setTitle(tr("Installation"));
    page->setSubTitle(tr("Choose the application ZIP file(s) to install, for example app_myapp_1.0.0.zip."));
    // Set on the page, not on the wizard, so Next reads "Install" only where pressing it starts
    // the installation.
    page->setButtonText(NextButton, tr("&Install"));
    fileEdit_ = new QLineEdit;
    fileEdit_->setPlaceholderText(tr("A path typed here, or Choose...; several separated by ';'"));
    auto* label = new QLabel(tr("File:"));
    label->setBuddy(fileEdit_);
    auto* choose = new QPushButton(tr("Choose..."));
    connect(choose, &QPushButton::clicked, this, &AppInstallWizard::selectApplicationZip);
    auto* row = new QHBoxLayout(page);
    row->addWidget(label);
    row->addWidget(fileEdit_);
    row->addWidget(choose);
    // The asterisk makes the field mandatory: the Install button stays disabled while the edit is
    // empty. It is not part of the name, so setField and field use plain "file".
    page->registerField(QStringLiteral("file*"), fileEdit_);
    return page;
}

AppInstallWizardPage* AppInstallWizard::buildInstallingPage()
{
    auto* page = new AppInstallWizardPage;
    page->setTitle(tr("Installing..."));
    page->setPixmap(WatermarkPixmap, QPixmap(QLatin1String(kIcon)));
    page->setPixmap(LogoPixmap, QPixmap(QLatin1String(kIcon)));
    statusEdit_ = new QLabel;
    statusEdit_->setWordWrap(true); // a reason names a path: shown whole, not cut at the page's edge
    // Messages can hold characters such as "<"; as plain text they are shown as they are and not
    // read as markup.
    statusEdit_->setTextFormat(Qt::PlainText);
    statusEdit_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    (new QVBoxLayout(page))->addWidget(statusEdit_);
    // The property is named because QWizard has no default one for a QLabel. With no asterisk the
    // field does not hold back the Finish button.
    page->registerField(QStringLiteral("status"), statusEdit_, "text");
    return page;
}

void AppInstallWizard::selectApplicationZip()
{
    const QStringList files = QFileDialog::getOpenFileNames(this, tr("Select ORVEX Application package(s)"), QString(),
                                                            tr("ORVEX Applications (*.zip)"));
    // A cancelled file dialog gives an empty list, and a path already typed then stays.
    if (files.isEmpty())
        return;
    QStringList native;
    for (const QString& file : files)
        native << QDir::toNativeSeparators(file);
    // Replaces the whole text: /a/x.zip and /a/y.zip become "/a/x.zip;/a/y.zip", which
    // installApplication splits at the same character.
    setField(QStringLiteral("file"), native.join(QLatin1Char(';')));
}

void AppInstallWizard::installApplication(int id)
{
    if (id != InstallingPage)
        return;
    // Empty parts are dropped, so "x.zip;;y.zip;" gives two archives.
    const QStringList archives = field(QStringLiteral("file")).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QString status = QStringLiteral("status");
    QStringList errors; // each reason, named again on the last page
    {
        // Declared before the manager and so destroyed after it: it is in place for every message
        // of the run and for the path reload.
        installDirectOutputCallbacks hooks(false);
        orvexpkg::Manager manager;
        // The lambdas capture `errors` and `status` by reference. Both are declared outside this
        // block, so they outlive the manager and its connections.
        connect(&manager, &orvexpkg::Manager::error, this, [&](const QString& text) {
            wizardWriteError(QStringLiteral("orvexpkg [error]: %1\n").arg(text));
            setField(status, tr("Error: %1").arg(text));
            errors << text;
        });
        // A warning is logged and shown but not added to `errors`, so a run with warnings alone
        // still ends as a success.
        connect(&manager, &orvexpkg::Manager::warning, this, [&](const QString& text) {
            wizardWriteError(QStringLiteral("orvexpkg [warning]: %1\n").arg(text));
            setField(status, tr("Warning: %1").arg(text));
        });
        connect(&manager, &orvexpkg::Manager::info, this, [&](const QString& text) {
            wizardWriteOutput(QStringLiteral("orvexpkg [info]: %1\n").arg(text));
            setField(status, text);
            // The installation occupies the GUI thread, so the label is repainted only if events
            // are handled here. User input is left out, which keeps a click from reaching the
            // wizard in the middle of the run.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        manager.installPackages(archives);
        // The outcome is judged by the error signals alone: one is enough for the whole run to
        // count as failed.
        const bool failed = !errors.isEmpty();
        setField(status, failed ? tr("An error occurred while installing the application(s): %1")
                                      .arg(errors.join(QLatin1Char(' ')))
                                : tr("All applications were successfully extracted. Building libraries..."));
        // Done after a failure too, since an error about one archive does not mean that no other
        // was installed.
        OVLibUtil::instance()->reloadPaths();
        // After a failure the collected reasons stay on the page as its last text.
        if (!failed)
            setField(status, tr("All applications were successfully installed"));
        page(InstallingPage)->setTitle(tr("Complete"));
    }
}

// The result tells how the wizard was closed, not how the installation went.
bool runAppInstallWizard(QWidget* parent)
{
    AppInstallWizard wizard(parent);
    return wizard.exec() == QDialog::Accepted;
}

bool runPackageManager(QWidget* parent)
{
    PackageMainDialog dialog(parent);
    // Set by the dialog's signals and not by its result, so a change counts however the window is
    // closed.
    bool changed = false;
    QObject::connect(&dialog, &PackageMainDialog::packageAdded, [&changed] { changed = true; });
    QObject::connect(&dialog, &PackageMainDialog::packageRemoved, [&changed] { changed = true; });
    dialog.exec();
    if (changed)
        OVLibUtil::instance()->reloadPaths();
    return changed;
}
