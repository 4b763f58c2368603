// The package windows against the fake conda: the channels dialog's writes and their undoing, the
// repository window's version choice and information box, the installed window's actions on the row
// shown, its filter, cache clearing and refreshes. Not the models' cells: their tests are beside these.
#include "packages/conda/packageoutputdialog.h"
#include "packages/windows/installedpackagesmodel.h"
#include "packages/windows/managereposdialog.h"
#include "packages/windows/packagemaindialog.h"
#include "packages/windows/packagerepodialog.h"
#include "packages/windows/repopackagesmodel.h"

#include "packagefixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest/QTest>

namespace {

// The channel configuration as a file of lines: remove-key empties it, an append adds a line, and
// the append numbered failAt (0: none) fails.
QByteArray statefulConfig(int failAt)
{
    // The arguments are matched as one string, and "$5" is the channel after "config --env
    // --append channels". A missing count file counts as 0, so the first append is number 1 and
    // failAt 0 never matches. The failing append leaves before its line is written. Emptying the
    // list does not reset the count, so just one append fails and later ones work again.
    return "case \"$*\" in\n"
           "  'config --env --remove-key channels -q --json') : > \"$D/state.txt\"; echo '{\"success\": true}'; exit 0;;\n"
           "  'config --env --append channels '*) n=$(( $(cat \"$D/count.txt\" 2>/dev/null || echo 0) + 1 ));"
           " echo $n > \"$D/count.txt\"; if [ $n -eq " + QByteArray::number(failAt) + " ]; then echo '{\"success\": false}'; exit 1; fi;"
           " echo \"$5\" >> \"$D/state.txt\"; echo '{\"success\": true}'; exit 0;;\n"
           "esac";
}

// Closes every output dialog of a package change once conda's run has ended.
std::unique_ptr<ModalWatch<PackageOutputDialog>> closeOutputDialogs()
{
    // The caller keeps the watch in a local variable around the call that opens the dialog, since
    // that call does not return before the dialog is closed.
    return std::make_unique<ModalWatch<PackageOutputDialog>>([](PackageOutputDialog* dialog) {
        // A dialog whose run goes on is left open, as closing it early would cut into the change
        // under test.
        if (dialog->state() == PackageOutputDialog::Finished)
            dialog->closeDialog();
    });
}

// Answers every text-input dialog with text (OK).
std::unique_ptr<ModalWatch<QInputDialog>> answerInput(const QString& text)
{
    // The text is captured by value, because the lambda runs after this function has returned.
    return std::make_unique<ModalWatch<QInputDialog>>([text](QInputDialog* dialog) {
        // The text has to be in place before accept(), which ends the dialog with the value it
        // then holds.
        dialog->setTextValue(text);
        dialog->accept();
    });
}

// Reads column 0 of the model it is given. A table's own model gives the rows shown, while the
// installed window's model() also holds those the filter hides.
QStringList tableNames(const QAbstractItemModel* model)
{
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << modelDisplayData(model, row, 0);
    return names;
}

} // namespace

class ChannelsDialog : public PackageWindows
{
protected:
    // Takes channels separated by commas and serves them both as conda's JSON answer and as the
    // starting lines of state.txt, so a test can compare the list before and after. "a,b" gives
    // ["a", "b"] and the two lines a and b.
    void serveChannels(const QByteArray& channels, int failAt)
    {
        QByteArray json = "{\"success\": true, \"get\": {\"channels\": [";
        QByteArray lines;
        for (const QByteArray& channel : channels.split(',')) {
            // No lines yet means that this is the first channel, which takes no comma before it.
            json += (lines.isEmpty() ? "\"" : ", \"") + channel + "\"";
            lines += channel + "\n";
        }
        put("channels.json", json + "]}}");
        put("state.txt", lines);
        serveAll(statefulConfig(failAt));
    }
    QStringList state() const { return recorded("state.txt"); }
};

TEST_F(ChannelsDialog, DefaultsAppendedOnlyWhenAbsent)
{
    // Accepting adds "defaults" at the end when it is missing; when it is there already, it keeps
    // its place, here the first.
    const struct {
        QByteArray before;
        QStringList after;
    } cases[] = {
        {"https://one.test/c", {"https://one.test/c", "defaults"}},
        {"defaults,https://one.test/c", {"defaults", "https://one.test/c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.toStdString());
        // Writes state.txt anew, so the second case does not start from the first one's result.
        serveChannels(c.before, 0);
        ManageReposDialog dialog;
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(state(), c.after);
    }
}

TEST_F(ChannelsDialog, AFailedAppendPutsTheOldListBack)
{
    // Two old channels and one added make three, so the third append fails when two lines are
    // already written. Appends made to undo the change would be number 4 and up, and they succeed.
    serveChannels("https://one.test/c,https://two.test/c", 3);
    CondaUtils::setCredentials("before", "secret");
    ManageReposDialog dialog;
    {
        // The watch lives only for this block, so that it answers the prompt of addChannel() and
        // nothing later.
        auto input = answerInput("https://three.test/c");
        dialog.addChannel();
    }
    // findChild gives the first line edit it meets, which has to be the user name field; another
    // one placed before it would be changed instead.
    dialog.findChild<QLineEdit*>()->setText("after");
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(state(), (QStringList{"https://one.test/c", "https://two.test/c"}));
    // The credentials belong to the same change as the channels: when the write fails, the new
    // user name must not be kept.
    EXPECT_EQ(CondaUtils::credentials().userName, "before");
}

TEST_F(ChannelsDialog, DuplicateAddCancelAndEditToAnotherEntry)
{
    serveChannels("https://one.test/c,https://two.test/c", 0);
    CondaUtils::setCredentials("ann", "secret");
    ManageReposDialog dialog;
    ASSERT_EQ(dialog.channelEntries(), (QStringList{"https://one.test/c", "https://two.test/c"}));
    auto* list = dialog.findChild<QListWidget*>();
    {
        // One answer serves both prompts. Adding a channel that is listed already changes nothing,
        // while editing the first entry to the same text is accepted and leaves it there twice.
        auto input = answerInput("https://two.test/c");
        dialog.addChannel();
        list->setCurrentRow(0);
        dialog.editSelectedChannel();
    }
    EXPECT_EQ(dialog.channelEntries(), (QStringList{"https://two.test/c", "https://two.test/c"}));
    // Drops the calls made while the dialog loaded, so that an empty record below proves that
    // cancelling runs no conda command.
    clearCalls();
    dialog.findChild<QLineEdit*>()->setText("bob");
    dialog.reject();
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(state(), (QStringList{"https://one.test/c", "https://two.test/c"}));
    EXPECT_EQ(CondaUtils::credentials().userName, "ann");
    EXPECT_EQ(CondaUtils::credentials().password, "secret");
}

class RepoWindow : public PackageWindows
{
protected:
    // The window after its first search, its channel files arrived.
    std::unique_ptr<PackageRepoDialog> openWindow()
    {
        auto dialog = std::make_unique<PackageRepoDialog>();
        // The spy is connected after the window is built, which is early enough because the
        // channel files arrive only while the event loop runs in the wait below.
        QSignalSpy loaded(dialog->model(), &RepoPackagesModel::loadedMetadata);
        EXPECT_TRUE(QTest::qWaitFor([&] { return loaded.count() > 0; }, kWaitMs));
        return dialog;
    }
    static void select(PackageRepoDialog& dialog, const QString& name)
    {
        // Looked up in the table's own model, so the row number fits selectRow even when rows are
        // sorted or hidden.
        const int row = tableNames(dialog.table()->model()).indexOf(name);
        // A failed ASSERT returns from this helper only; the calling test goes on with the old
        // selection.
        ASSERT_GE(row, 0) << name.toStdString();
        dialog.table()->selectRow(row);
    }
};

TEST_F(RepoWindow, VersionChoiceGivesTheSpecification)
{
    auto dialog = openWindow();
    ASSERT_EQ(tableNames(dialog->table()->model()), (QStringList{"ovgone", "ovsolo", "ovtools"}));
    EXPECT_FALSE(dialog->installButton()->isEnabled());
    select(*dialog, "ovsolo");
    EXPECT_TRUE(dialog->installButton()->isEnabled());
    // With a single version there is nothing to choose, so the specification stays the bare name.
    EXPECT_FALSE(dialog->selectVersion()->isEnabled());
    EXPECT_EQ(dialog->selectedSpecification(), "ovsolo");
    select(*dialog, "ovtools");
    ASSERT_TRUE(dialog->selectVersion()->isEnabled());
    EXPECT_EQ(dialog->versionList()->count(), 2);
    dialog->selectVersion()->click();
    EXPECT_TRUE(dialog->versionList()->isEnabled());
    EXPECT_EQ(dialog->selectedSpecification(), "ovtools"); // the newest: the bare name
    // The list runs from the oldest version to the newest, with the newest chosen at first. Index
    // 0 is therefore 1.2.0, and only such an older choice adds "=version" to the name.
    dialog->versionList()->setCurrentIndex(0);
    EXPECT_EQ(dialog->selectedSpecification(), "ovtools=1.2.0");
    QSignalSpy installed(dialog.get(), &PackageRepoDialog::packageInstalled);
    {
        auto close = closeOutputDialogs();
        dialog->installSelectedPackage();
    }
    ASSERT_EQ(installed.count(), 1);
    // The signal carries the bare name, although conda was asked for a fixed version.
    EXPECT_EQ(installed[0][0].toString(), "ovtools");
    EXPECT_TRUE(calls().filter(QRegularExpression("^install ovtools=1\\.2\\.0 -y ")).size() == 1) << calls().join('\n').toStdString();
    // Leaving the row and coming back must drop the version choice, or a version picked for one
    // package could carry over to another.
    select(*dialog, "ovsolo");
    select(*dialog, "ovtools");
    EXPECT_FALSE(dialog->selectVersion()->isChecked());
    EXPECT_FALSE(dialog->versionList()->isEnabled());
}

TEST_F(RepoWindow, InformationIsPlainTextAndFollowsLateMetadata)
{
    // Set before the window opens, because opening it starts the first fetch.
    server_.replies["/chan/channeldata.json"] = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    auto dialog = openWindow();
    select(*dialog, "ovtools");
    // Formatted here in the same way and time zone as in the box, so the test does not depend on
    // where it runs.
    const QString epoch = QDateTime::fromSecsSinceEpoch(0).toString();
    // Without metadata the summary, version and URL lines are empty and the time is zero, which
    // shows as the epoch.
    EXPECT_EQ(dialog->infoBox()->toPlainText(), "\nVersion\n\nURL\n\n" + epoch);
    EXPECT_EQ(modelDisplayData(dialog->model(), 2, 2), "Error processing channeldata.json");
    server_.replies["/chan/channeldata.json"] = ok(canned("channeldata.json"));
    QSignalSpy loaded(dialog->model(), &RepoPackagesModel::loadedMetadata);
    dialog->refreshPackages(); // the failed channel is fetched again; its answer comes later
    // The refresh returns before the answer is in. The row selected next thus shows the empty text
    // first, and the box must change by itself once the metadata arrives.
    ASSERT_EQ(loaded.count(), 0);
    select(*dialog, "ovtools");
    EXPECT_EQ(dialog->infoBox()->toPlainText(), "\nVersion\n\nURL\n\n" + epoch);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() > 0; }, kWaitMs));
    const QString text = dialog->infoBox()->toPlainText();
    // The tags of the summary appear as typed, which shows that the box did not take them as
    // markup.
    EXPECT_TRUE(text.startsWith("Tools <b>bold</b> <a href=\"https://evil.test\">link</a>\nVersion\n1.3.0\nURL\n"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QDateTime::fromSecsSinceEpoch(1700000000).toString()));
    // Escaped text would hold "&lt;a" in the HTML, so a literal "<a href" could only come from a
    // real link.
    EXPECT_FALSE(dialog->infoBox()->toHtml().contains("<a href"));
}

class InstalledWindow : public PackageWindows
{
protected:
    void SetUp() override
    {
        PackageWindows::SetUp();
        PreferencesData::instance().setValue(PreferencesData::OptCondaAutoClearCache, false);
        // The flag belongs to the class and outlives each window, so without this reset the result
        // would depend on which tests ran before.
        PackageMainDialog::resetCacheClearedForTest();
    }
    std::unique_ptr<PackageMainDialog> openWindow()
    {
        auto dialog = std::make_unique<PackageMainDialog>();
        // The wait looks at the whole model, not at the filtered table. If it times out the test
        // is marked failed but still gets the window.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->model()->rowCount() > 0; }, kWaitMs));
        return dialog;
    }
    // The prefix goes into a regular expression, so characters special there need escaping. It is
    // matched at the start of each recorded conda call.
    int count(const QString& prefix) const { return calls().filter(QRegularExpression("^" + prefix)).size(); }
};

TEST_F(InstalledWindow, FilterSearchAndTheActionsOnTheRowShown)
{
    auto dialog = openWindow();
    EXPECT_EQ(tableNames(dialog->table()->model()), (QStringList{"ovtools", "ovplot", "ov.x", "ovxyz"}));
    dialog->filterAction()->trigger();
    // The filter is on at first and hides numpy; triggering the action switches it off, and once
    // more switches it back on.
    EXPECT_EQ(tableNames(dialog->table()->model()), (QStringList{"ovtools", "ovplot", "numpy", "ov.x", "ovxyz"}));
    dialog->filterAction()->trigger();
    dialog->searchField()->setText("OV.X");
    EXPECT_EQ(tableNames(dialog->table()->model()), (QStringList{"ov.x"}));
    EXPECT_FALSE(dialog->removeAction()->isEnabled());
    dialog->table()->selectRow(0);
    EXPECT_TRUE(dialog->removeAction()->isEnabled());
    EXPECT_FALSE(dialog->updateAction()->isEnabled());
    QSignalSpy removed(dialog.get(), &PackageMainDialog::packageRemoved);
    // Cleared so that the removal is the first call on record and the one "list" after it is the
    // refresh.
    clearCalls();
    {
        auto close = closeOutputDialogs();
        dialog->removeAction()->trigger();
    }
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][0].toString(), "ov.x");
    EXPECT_EQ(calls().first(), "remove ov.x -y");
    EXPECT_EQ(count("list"), 1); // the removal refreshed the list
    // The refresh leaves no row selected, so an action cannot hit whatever package moved into the
    // removed one's place.
    EXPECT_FALSE(dialog->removeAction()->isEnabled());
    const struct {
        const char* search;
        bool update; // ovplot's update differs from its version only in letter case
    } cases[] = {{"ovplot", false}, {"ovtools", true}};
    for (const auto& c : cases) {
        dialog->searchField()->setText(c.search);
        // The search has left the wanted package in the first row.
        dialog->table()->selectRow(0);
        EXPECT_EQ(dialog->updateAction()->isEnabled(), c.update) << c.search;
    }
    QSignalSpy updated(dialog.get(), &PackageMainDialog::packageUpdated);
    QSignalSpy all(dialog.get(), &PackageMainDialog::allPackagesUpdated);
    clearCalls();
    {
        auto close = closeOutputDialogs();
        // Acts on ovtools, the row selected by the last case above. The update of all packages
        // follows under the same watch, and each of the two must emit its own signal only.
        dialog->updateAction()->trigger();
        dialog->updateAllPackages();
    }
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(all.count(), 1);
    EXPECT_EQ(count("update ovtools -y "), 1);
    EXPECT_EQ(count("update --all -y "), 1);
}

TEST_F(InstalledWindow, AnEmptyRefreshKeepsTheRowsAndAFailedChangeEmitsNothing)
{
    auto dialog = openWindow();
    // Replaced after the window has loaded its five rows, so only the refresh sees the empty list.
    put("list.json", "[]");
    // Makes the package change end with status 3; the output dialog still opens and has to be
    // closed.
    put("change.sh", "echo failed; exit 3");
    dialog->refreshPackages();
    EXPECT_EQ(dialog->model()->rowCount(), 5);
    dialog->table()->selectRow(0);
    QSignalSpy removed(dialog.get(), &PackageMainDialog::packageRemoved);
    {
        auto close = closeOutputDialogs();
        dialog->deleteSelectedPackage();
    }
    EXPECT_EQ(removed.count(), 0);
    // This is how Qt writes an empty array with indentation: the empty answer did arrive and was
    // logged, yet the rows were kept.
    EXPECT_TRUE(dialog->log()->toPlainText().contains("[\n]"));
}

TEST_F(RepoWindow, ClearCacheFetchesTheChannelsAgain)
{
    auto dialog = openWindow();
    // Both spies start after the first load, so they count only what clearing the cache brings.
    QSignalSpy output(dialog.get(), &PackageRepoDialog::condaOutput);
    QSignalSpy loaded(dialog->model(), &RepoPackagesModel::loadedMetadata);
    dialog->clearCache();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() > 0; }, kWaitMs));
    ASSERT_EQ(output.count(), 1);
    EXPECT_TRUE(CondaUtils::isSuccess(output[0][0].value<QJsonDocument>()));
    // The server's record is not emptied in between: the two requests cover the opening and the
    // fetch after the clearing.
    EXPECT_EQ(server_.requests.size(), 2);
}

TEST_F(InstalledWindow, TheCacheIsClearedOnlyAtTheFirstOpening)
{
    PreferencesData::instance().setValue(PreferencesData::OptCondaAutoClearCache, true);
    // The returned window is destroyed at the end of the statement, so the second one opens after
    // the first is gone. A single "clean" call shows that the memory of it is not tied to a
    // window.
    openWindow();
    openWindow();
    EXPECT_EQ(count("clean -a -y"), 1);
    // The preferences are shared by the whole process, so the setting is turned off again for
    // tests that follow.
    PreferencesData::instance().setValue(PreferencesData::OptCondaAutoClearCache, false);
}
