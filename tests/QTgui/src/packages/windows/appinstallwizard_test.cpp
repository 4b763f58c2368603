// The application wizard and the package manager's entry point with the interpreter started on a
// home copy: archives installed on the GUI thread, messages in the command window, the library
// tool's paths reloaded. Not the archive installer's own cases: orvexpkg's tests hold those.
#include "packages/windows/appinstallwizard.h"

#include "execution_fixture.h"
#include "packagefixture.h"
#include "packages/conda/packageoutputdialog.h"
#include "packages/windows/installedpackagesmodel.h"
#include "packages/windows/packagemaindialog.h"
#include "pkgfixture.h"
#include "libtool/ovlibutil.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

TempHome& home()
{
    static TempHome h; // removed at exit
    return h;
}

// The interpreter starts once, on the home copy.
void startOnHome()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    qputenv("ORVEXHOME25", home().path().toLocal8Bit());
    CommandAction::instance()->output = &ExecutionHost::instance().output;
    ASSERT_EQ(CommandAction::instance()->startInterpreter(), 0);
}

class Wizard : public ExecutionTest
{
protected:
    static void SetUpTestSuite() { startOnHome(); }
    // The wizard after its installing page came up with the archives chosen.
    void install(AppInstallWizard& wizard, const QStringList& archives)
    {
        wizard.setField("file", archives.join(';'));
        wizard.next();
        wizard.next();
        ASSERT_EQ(wizard.currentId(), AppInstallWizard::InstallingPage);
    }
    QString archive(const QString& name, const QList<ZipEntry>& entries)
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(writeZip(path, entries));
        return path;
    }
};

} // namespace

TEST_F(Wizard, InstallStaysDisabledUntilAFileIsChosen)
{
    AppInstallWizard wizard;
    wizard.show();
    wizard.next();
    ASSERT_EQ(wizard.currentId(), AppInstallWizard::InstallPage);
    EXPECT_EQ(wizard.button(QWizard::NextButton)->text(), "&Install");
    EXPECT_FALSE(wizard.button(QWizard::NextButton)->isEnabled());
    wizard.setField("file", "/data/app_demo_1.0.zip");
    EXPECT_TRUE(wizard.button(QWizard::NextButton)->isEnabled());
    // A path typed into the File box is taken as a chosen one.
    wizard.setField("file", QString());
    EXPECT_FALSE(wizard.button(QWizard::NextButton)->isEnabled());
    QLineEdit* box = nullptr;
    for (QLabel* label : wizard.currentPage()->findChildren<QLabel*>())
        if (label->text() == "File:") box = qobject_cast<QLineEdit*>(label->buddy());
    ASSERT_TRUE(box);
    QTest::keyClicks(box, "/data/app_typed_1.0.zip");
    EXPECT_EQ(wizard.field("file").toString(), "/data/app_typed_1.0.zip");
    EXPECT_TRUE(wizard.button(QWizard::NextButton)->isEnabled());
}

TEST_F(Wizard, ABrokenArchiveFirstStillInstallsTheSecond)
{
    const QString broken = archive("app_broken_1.0.zip", {{"package.json", "{not json"}});
    const QString good = archive("app_good_1.0.zip", {{"package.json", R"({"name": "good", "version": "1.0"})"}});
    QSignalSpy reloaded(OVLibUtil::instance(), &OVLibUtil::libraryPathsUpdated);
    AppInstallWizard wizard;
    wizard.show();
    install(wizard, {broken, good});
    EXPECT_TRUE(wizard.statusEdit()->text().startsWith("An error occurred while installing the application(s): "))
        << wizard.statusEdit()->text().toStdString();
    EXPECT_TRUE(wizard.statusEdit()->text().contains("app_broken_1.0.zip")) << wizard.statusEdit()->text().toStdString();
    EXPECT_EQ(wizard.currentPage()->title(), "Complete");
    EXPECT_TRUE(output().contains("orvexpkg [error]: ")) << output().toStdString();
    EXPECT_TRUE(output().contains("orvexpkg [info]: "));
    EXPECT_TRUE(QFile::exists(home().packages() + "/good/package.json"));
    EXPECT_GE(reloaded.count(), 1);
}

// A path that names no file: the last page gives the reason, not only the command window behind it.
TEST_F(Wizard, AMissingArchiveIsNamedWithItsReason)
{
    const QString missing = folder.filePath("nosuch.zip");
    AppInstallWizard wizard;
    wizard.show();
    install(wizard, {missing});
    const QString shown = wizard.statusEdit()->text();
    EXPECT_TRUE(shown.startsWith("An error occurred while installing the application(s): ")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Package '%1' does not exist.").arg(missing))) << shown.toStdString();
}

// What the wizard installed is found by name in the desktop's own interpreter with the shipped
// configuration: `library NAME;` after "All applications were successfully installed".
TEST_F(Wizard, AnInstalledPackageIsLoadedByName)
{
    const QString app = archive("app_wizstat_1.0.zip",
                                {{"package.json", R"({"name": "wizstat", "version": "1.0", "src": ["wizstat.src"]})"},
                                 {"src/wizstat.src", "proc (1) = wizsq(x);\n    retp(x * x);\nendp;\n"}});
    AppInstallWizard wizard;
    wizard.show();
    install(wizard, {app});
    ASSERT_EQ(wizard.statusEdit()->text(), "All applications were successfully installed") << output().toStdString();
    ASSERT_TRUE(runToEnd("library wizstat; print wizsq(7);"));
    EXPECT_TRUE(output().contains("49.000000")) << output().toStdString();
    EXPECT_FALSE(output().contains("Library not found"));
}

TEST_F(Wizard, AnArchiveWithoutMetadataGoesToTheHomeFolder)
{
    const QString plain = archive("app_plain_1.0.zip", {{"plainwizard/readme.txt", "hello"}});
    AppInstallWizard wizard;
    wizard.show();
    install(wizard, {plain});
    EXPECT_EQ(wizard.statusEdit()->text(), "All applications were successfully installed");
    EXPECT_TRUE(QFile::exists(home().file("plainwizard/readme.txt")));
    EXPECT_FALSE(output().contains("orvexpkg [error]"));
}

class PackageManagerEntry : public PackageWindows
{
};

TEST_F(PackageManagerEntry, ARemovedPackageReloadsTheLibraryTool)
{
    startOnHome(); // the interpreter behind the library tool
    PreferencesData::instance().setValue(PreferencesData::OptCondaAutoClearCache, false);
    QSignalSpy reloaded(OVLibUtil::instance(), &OVLibUtil::libraryPathsUpdated);
    ModalWatch<PackageOutputDialog> closeOutput([](PackageOutputDialog* dialog) {
        if (dialog->state() == PackageOutputDialog::Finished)
            dialog->closeDialog();
    });
    bool removing = false;
    ModalWatch<PackageMainDialog> act([&removing](PackageMainDialog* dialog) {
        if (dialog->model()->rowCount() == 0)
            return;
        if (removing) {
            dialog->accept();
            return;
        }
        removing = true;
        dialog->table()->selectRow(0);
        dialog->removeAction()->trigger();
    });
    EXPECT_TRUE(runPackageManager(nullptr));
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(calls().filter(QRegularExpression("^remove ovtools -y$")).size(), 1);
}
