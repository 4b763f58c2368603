// The installed packages window. Names reach conda as one argument each, never through a shell.
// Not the package table's looks: the model and view own those.
#include "packages/windows/packagemaindialog.h"

#include "common/appsettings.h"
#include "icons/iconfactory.h"
#include "packages/conda/condainstaller.h"
#include "packages/conda/condautils.h"
#include "packages/windows/installedpackagesmodel.h"
#include "packages/windows/packagerepodialog.h"
#include "preferences/preferencesdata.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

// Shows conda's installed packages in a table and runs removal, update and installation on them.
// Rows pass from the package model through the search filter and then the channel filter to the
// table, so a table index has to be mapped back through the same chain before the model is read. A
// successful operation emits a signal, and the signal triggers a refresh that asks conda again
// instead of patching rows. Conda's package list and the repository dialog's output also go to the
// log pane.
const char* const PackageMainDialog::kPublicChannelHostKey = "PackageManager/PublicChannelHost";
const char* const PackageMainDialog::kDefaultPublicChannelHost = "repo.anaconda.com";

namespace {

constexpr int kWidth = 700;
constexpr int kHeight = 600;
constexpr int kIndicatorDelayMs = 1000; // short phases show no indicator

bool cacheClearTried = false; // the automatic cache clearing runs at most once a process

// Read when the dialog is constructed, so a changed setting takes effect with the next dialog. The
// default applies while the key is absent.
QString publicChannelHost()
{
    SettingsHandle settings = createSettings();
    return settings->value(settingsKey(QLatin1String(PackageMainDialog::kPublicChannelHostKey)),
                           QLatin1String(PackageMainDialog::kDefaultPublicChannelHost))
        .toString();
}

// Accepts a channel text only when the fragment occurs nowhere in it.
QRegularExpression channelExclusion(const QString& fragment)
{
    // The lookahead is tested before each character, so a single occurrence anywhere makes the
    // match fail. With the default fragment, a channel text holding repo.anaconda.com is hidden
    // and conda-forge passes. Without the escape, each dot in the host name would match any
    // character.
    return QRegularExpression(QStringLiteral("^((?!%1).)*$").arg(QRegularExpression::escape(fragment)),
                              QRegularExpression::CaseInsensitiveOption);
}

// Every package gains "latest_version": the update conda offers, else the installed version text.
QJsonArray withLatestVersions(const QJsonArray& packages, const QMap<QString, QString>& updates)
{
    // toObject() returns a copy, so the extended objects go into a new array. If updates maps
    // numpy to 1.26 and the list has numpy 1.24, the row gets 1.26; a package absent from updates
    // gets its own version text. Names are matched case-sensitively.
    QJsonArray result;
    for (const QJsonValue& value : packages) {
        QJsonObject package = value.toObject();
        const QString name = package.value(QStringLiteral("name")).toString();
        package.insert(QStringLiteral("latest_version"), updates.value(name, installedVersionText(package)));
        result.append(package);
    }
    return result;
}

} // namespace

PackageMainDialog::PackageMainDialog(QWidget* parent)
    : QDialog(parent), LoadingIndicator(this, tr("Processing..."), kIndicatorDelayMs), search_(new QLineEdit),
      model_(new InstalledPackagesModel(this)), filter_(new PackageFilterProxyModel(this)),
      channelFilter_(new QSortFilterProxyModel(this)), table_(new InstalledPackagesView), log_(new QPlainTextEdit)
{
    setWindowTitle(tr("Installed Packages"));
    resize(kWidth, kHeight);
    search_->setPlaceholderText(tr("Type to search"));
    filter_->setSourceModel(model_);
    channelFilter_->setSourceModel(filter_);
    channelFilter_->setFilterKeyColumn(InstalledPackagesModel::ChannelColumn);
    // The table starts on the channel filter, matching the checked state createActions gives
    // filterAction_. That setChecked emits toggled, not triggered, so it does not call
    // toggleFilterPackages.
    channelFilter_->setFilterRegularExpression(channelExclusion(publicChannelHost()));
    table_->setModel(channelFilter_);
    log_->setReadOnly(true);
    log_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    log_->hide();
    createActions();
    buildLayout();
    connect(search_, &QLineEdit::textChanged, filter_, &PackageFilterProxyModel::setSearchText);
    connect(model_, &QAbstractItemModel::modelReset, table_, &QTableView::resizeColumnsToContents);
    connect(table_, &InstalledPackagesView::selected, this, &PackageMainDialog::handlePackageSelected);
    // These connections are made in the constructor, so the refresh runs before the slots that
    // outside receivers connect later to the same signals.
    connect(this, &PackageMainDialog::packageRemoved, this, &PackageMainDialog::refreshPackages);
    connect(this, &PackageMainDialog::packageUpdated, this, &PackageMainDialog::refreshPackages);
    connect(this, &PackageMainDialog::allPackagesUpdated, this, &PackageMainDialog::refreshPackages);
    // Deferred to the event loop because init can block on conda, open the installer and reject
    // the dialog, none of which belongs inside a constructor.
    QTimer::singleShot(0, this, &PackageMainDialog::init);
}

// Has to run before buildLayout, which hands these action pointers to the tool columns.
void PackageMainDialog::createActions()
{
    const auto make = [this](IconFactory::IconId icon, const QString& text, auto slot) {
        auto* action = new QAction(IconFactory::icon(icon), text, this);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    refreshAction_ = make(IconFactory::Refresh, tr("Refresh &Packages"), &PackageMainDialog::refreshPackages);
    installAction_ = make(IconFactory::Plus56, tr("&Install Package"), &PackageMainDialog::showRepoDialog);
    removeAction_ = make(IconFactory::Minus, tr("&Remove Package"), &PackageMainDialog::deleteSelectedPackage);
    updateAction_ = make(IconFactory::Update, tr("&Update Package"), &PackageMainDialog::updateSelectedPackage);
    updateAllAction_ = make(IconFactory::UpdateAll, tr("Update &All Packages"), &PackageMainDialog::updateAllPackages);
    filterAction_ = make(IconFactory::Filter, tr("&Filter ORVEX Packages"), &PackageMainDialog::toggleFilterPackages);
    copyLogAction_ = make(IconFactory::Copy49, tr("&Copy Log"), [this] {
        QApplication::clipboard()->setText(log_->toPlainText());
    });
    clearLogAction_ = make(IconFactory::Clearwindow, tr("C&lear Log"), [this] { log_->clear(); });
    showLogAction_ = make(IconFactory::ExpandDown, tr("&Show Log"), [this] { setLogShown(true); });
    hideLogAction_ = make(IconFactory::CollapseUp, tr("&Hide Log"), [this] { setLogShown(false); });
    removeAction_->setEnabled(false);
    updateAction_->setEnabled(false);
    filterAction_->setCheckable(true);
    filterAction_->setChecked(true);
    hideLogAction_->setVisible(false);
}

void PackageMainDialog::buildLayout()
{
    auto* left = new QWidget;
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(search_);
    column->addWidget(table_);
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(left);
    splitter->addWidget(log_);
    auto* tools = new QVBoxLayout;
    tools->addWidget(packageToolColumn({refreshAction_, installAction_, removeAction_, updateAction_, updateAllAction_,
                                 filterAction_}),
                     0, Qt::AlignTop);
    tools->addStretch();
    tools->addWidget(packageToolColumn({copyLogAction_, clearLogAction_, showLogAction_, hideLogAction_}), 0, Qt::AlignBottom);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(splitter, 4);
    layout->addLayout(tools);
}

// Keeps exactly one of the two actions visible. The constructor and createActions set up the
// matching initial state: log hidden, "Show Log" offered.
void PackageMainDialog::setLogShown(bool shown)
{
    showLogAction_->setVisible(!shown);
    hideLogAction_->setVisible(shown);
    log_->setVisible(shown);
}

void PackageMainDialog::resetCacheClearedForTest() { cacheClearTried = false; }

void PackageMainDialog::init()
{
    if (CondaUtils::isInstalled() && !cacheClearTried) {
        // Set before the preference is read, so switching the option on later has no effect until
        // the next process. While conda is missing the flag stays false and a later opening can
        // still try.
        cacheClearTried = true;
        if (PreferencesData::instance().value(PreferencesData::OptCondaAutoClearCache, false).toBool()) {
            setActive(true, tr("Clearing cache"));
            CondaUtils::clean();
            setActive(false);
        }
    }
    refreshPackages();
}

// Blocks on conda twice, for the updates and for the list, then merges both into the rows. Closes
// the whole window when conda is missing and the user declines to install it; that exit comes
// before the indicator is switched on, so nothing is left active.
void PackageMainDialog::refreshPackages()
{
    if (!CondaUtils::isInstalled()) {
        CondaInstaller installer(this);
        if (installer.exec() != QDialog::Accepted) {
            reject();
            return;
        }
    }
    setActive(true, tr("Loading installed packages"));
    const QMap<QString, QString> updates = CondaUtils::availableUpdates();
    const QJsonDocument listed = CondaUtils::list();
    appendLog(listed);
    const QJsonArray packages = withLatestVersions(listed.array(), updates);
    // array() is empty when the answer is not an array, for example when it is an object. The
    // former rows and action states then stay, and the answer can be read in the log.
    if (!packages.isEmpty()) {
        model_->setPackages(packages);
        removeAction_->setEnabled(false);
        updateAction_->setEnabled(false);
    }
    setActive(false);
}

int PackageMainDialog::sourceRow(const QModelIndex& index) const
{
    if (!index.isValid())
        return -1;
    QModelIndex searched = index;
    // mapToSource accepts only indexes of its own proxy. With the channel filter switched off the
    // table shows filter_ directly, so the first mapping has to be left out.
    if (table_->model() == channelFilter_)
        searched = channelFilter_->mapToSource(index);
    return filter_->mapToSource(searched).row();
}

QString PackageMainDialog::selectedPackageName() const
{
    // currentIndex() belongs to whichever proxy the table shows, which sourceRow accounts for. The
    // empty result for -1 is what the remove and update slots test before running conda.
    const int row = sourceRow(table_->currentIndex());
    return row < 0 ? QString() : modelDisplayData(model_, row, InstalledPackagesModel::NameColumn).toLower();
}

void PackageMainDialog::handlePackageSelected(const QModelIndex& index)
{
    const int row = sourceRow(index);
    removeAction_->setEnabled(row >= 0);
    // The row test comes first so that the model is not read at row -1. The texts are compared for
    // difference, not order: 1.24 against 1.26 enables the update, 1.26 against 1.26 does not.
    const bool differs =
        row >= 0
        && modelDisplayData(model_, row, InstalledPackagesModel::VersionColumn).toLower()
               != modelDisplayData(model_, row, InstalledPackagesModel::LatestColumn).toLower();
    updateAction_->setEnabled(differs);
}

void PackageMainDialog::deleteSelectedPackage()
{
    const QString name = selectedPackageName();
    // The signal, and with it the refresh, follows only exit code 0; after a failure the table
    // stays as it was.
    if (!name.isEmpty() && CondaUtils::remove(name, this) == 0)
        emit packageRemoved(name);
}

void PackageMainDialog::updateSelectedPackage()
{
    const QString name = selectedPackageName();
    if (name.isEmpty())
        return;
    const QModelIndex current = table_->currentIndex();
    if (CondaUtils::update(name, this) != 0)
        return;
    // Done before the emission, because the refresh that runs within it can replace the rows, and
    // a QModelIndex must not be used after a model reset.
    table_->setCurrentIndex(current);
    emit packageUpdated(name);
}

void PackageMainDialog::updateAllPackages()
{
    if (CondaUtils::updateAll(this) == 0)
        emit allPackagesUpdated();
}

void PackageMainDialog::toggleFilterPackages(bool checked)
{
    // The cast gives both branches one common pointer type. A new model brings a new selection
    // model, so no row is current afterwards until the user picks one.
    table_->setModel(checked ? static_cast<QAbstractItemModel*>(channelFilter_) : filter_);
}

void PackageMainDialog::showRepoDialog()
{
    PackageRepoDialog dialog(this);
    // The refresh is connected before packageAdded, so receivers of packageAdded find the table
    // already reloaded. Both run at each installation, while the repository dialog is still open.
    connect(&dialog, &PackageRepoDialog::packageInstalled, this, &PackageMainDialog::refreshPackages);
    connect(&dialog, &PackageRepoDialog::packageInstalled, this, &PackageMainDialog::packageAdded);
    connect(&dialog, &PackageRepoDialog::condaOutput, this, &PackageMainDialog::appendLog);
    dialog.exec();
}

void PackageMainDialog::appendLog(const QJsonDocument& document)
{
    // insertPlainText writes at the cursor, which a click in the log may have moved, so the cursor
    // goes to the end first.
    log_->moveCursor(QTextCursor::End);
    log_->insertPlainText(QString::fromUtf8(document.toJson(QJsonDocument::Indented)) + QLatin1Char('\n'));
    log_->ensureCursorVisible();
}
