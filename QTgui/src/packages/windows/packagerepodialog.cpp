// The repository packages window. Package texts from conda and the channel files are shown as plain
// text. Not the channel download: the model fetches and caches the files.
#include "packages/windows/packagerepodialog.h"

#include "icons/iconfactory.h"
#include "packages/conda/condautils.h"
#include "packages/windows/installedpackagesmodel.h"
#include "packages/windows/managereposdialog.h"
#include "packages/windows/repopackagesmodel.h"
#include "scene/ovgraphshape.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Lists the newest packages of the channels, shows the description of the selected one and
// installs it, optionally in an older version. A refresh searches conda, marks the entries that
// are already installed and gives them to the model, which fetches the channel descriptions on its
// own and reports when they are there. The current table row, the checkbox and the version list
// together form the argument for the installation. After an installation, a successful cache
// clearing or accepted channel settings, the list is read again.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kIndicatorDelayMs = 1000; // short phases show no indicator
constexpr int kLegendWidth = 30;
constexpr int kLegendOpacity = 51;

// Asks conda for the list at each call. The set makes the lookup cheap for the many search results
// it is tested against; an answer that is not an array gives an empty set, and no package is
// marked.
QSet<QString> installedNames()
{
    QSet<QString> names;
    for (const QJsonValue& entry : CondaUtils::list().array())
        names.insert(entry.toObject().value(QStringLiteral("name")).toString());
    return names;
}

} // namespace

PackageRepoDialog::PackageRepoDialog(QWidget* parent)
    : QDialog(parent), LoadingIndicator(this, tr("Processing..."), kIndicatorDelayMs), search_(new QLineEdit),
      model_(new RepoPackagesModel(this)), filter_(new PackageFilterProxyModel(this)), table_(new InstalledPackagesView),
      info_(new QTextEdit), selectVersion_(new QCheckBox(tr("Select version"))), versions_(new QComboBox),
      install_(new QPushButton(tr("&Install Package"))), settings_(new QPushButton(tr("&Settings"))),
      clearCache_(new QPushButton(tr("&Clear Cache"))), close_(new QPushButton(tr("&Close")))
{
    setWindowTitle(tr("Repository Packages"));
    resize(kWidth, kHeight);
    search_->setPlaceholderText(tr("Type to search"));
    filter_->setSourceModel(model_);
    table_->setModel(filter_);
    info_->setReadOnly(true);
    selectVersion_->setEnabled(false);
    versions_->setEnabled(false);
    install_->setEnabled(false);
    buildLayout();
    connect(search_, &QLineEdit::textChanged, filter_, &PackageFilterProxyModel::setSearchText);
    connect(model_, &QAbstractItemModel::modelReset, table_, &QTableView::resizeColumnsToContents);
    // Descriptions can arrive after the user has already selected a row, so the panel is filled
    // again once they are loaded.
    connect(model_, &RepoPackagesModel::loadedMetadata, this, &PackageRepoDialog::showCurrentPackageInfo);
    connect(table_, &InstalledPackagesView::selected, this, [this](const QModelIndex& index) {
        showPackageInfo(index);
        install_->setEnabled(index.isValid());
    });
    // clicked reports user clicks only. The setChecked(false) in showPackageInfo does not emit it,
    // which is why that method disables the version list itself.
    connect(selectVersion_, &QCheckBox::clicked, versions_, &QComboBox::setEnabled);
    connect(install_, &QPushButton::clicked, this, &PackageRepoDialog::installSelectedPackage);
    connect(settings_, &QPushButton::clicked, this, &PackageRepoDialog::manageRepositories);
    connect(clearCache_, &QPushButton::clicked, this, &PackageRepoDialog::clearCache);
    connect(close_, &QPushButton::clicked, this, &PackageRepoDialog::accept);
    // Connected in the constructor, so this dialog reloads before the receivers that its opener
    // connects to packageInstalled.
    connect(this, &PackageRepoDialog::packageInstalled, this, &PackageRepoDialog::refreshPackages);
    QTimer::singleShot(0, this, &PackageRepoDialog::refreshPackages);
}

QWidget* PackageRepoDialog::buildInfoPanel()
{
    auto* legendBox = new OVGraphRect;
    legendBox->setFixedWidth(kLegendWidth);
    // The same green that RepoPackagesModel::data paints behind installed rows; change both
    // together or the legend stops matching the table.
    legendBox->setBGColor(QColor(0, 255, 0));
    legendBox->setOpacity(kLegendOpacity);
    legendBox->setToolTip(tr("Package is installed on your machine"));
    auto* legend = new QGroupBox(tr("Legend"));
    auto* form = new QFormLayout(legend);
    form->setFormAlignment(Qt::AlignBottom);
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(tr("Package Installed"), legendBox);
    auto* versionRow = new QHBoxLayout;
    versionRow->addWidget(selectVersion_);
    versionRow->addWidget(versions_);
    versionRow->setAlignment(Qt::AlignLeft);
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(info_);
    layout->addLayout(versionRow);
    layout->addWidget(legend);
    return panel;
}

void PackageRepoDialog::buildLayout()
{
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(table_);
    splitter->addWidget(buildInfoPanel());
    splitter->setStretchFactor(0, 5);
    splitter->setStretchFactor(1, 3);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(install_);
    bottom->addWidget(settings_);
    bottom->addWidget(clearCache_);
    bottom->addStretch();
    bottom->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(search_);
    layout->addWidget(splitter, 10);
    layout->addLayout(bottom);
}

int PackageRepoDialog::sourceRow(const QModelIndex& index) const
{
    return index.isValid() ? filter_->mapToSource(index).row() : -1;
}

void PackageRepoDialog::refreshPackages()
{
    setActive(true, tr("Retrieving packages"));
    const CondaSearchResult found = CondaUtils::search();
    // Stored before the model gets its rows, so that a row selected from the new list finds its
    // versions.
    packageVersions_ = found.versions;
    const QSet<QString> installed = installedNames();
    QJsonArray entries;
    for (const QJsonValue& value : found.latestEntries) {
        QJsonObject entry = value.toObject();
        // Sets the mark that RepoPackagesModel::data turns into the row's background. The entry is
        // a copy, so it has to be appended to the new array to take effect.
        if (installed.contains(entry.value(QStringLiteral("name")).toString()))
            entry.insert(QStringLiteral("installed_local"), true);
        entries.append(entry);
    }
    model_->setPackages(entries);
    setActive(false);
}

// Starts the version choice afresh at each call, including the one made when the channel metadata
// arrives: checkbox off, list disabled, last entry current.
void PackageRepoDialog::showPackageInfo(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    selectVersion_->setChecked(false);
    versions_->setEnabled(false);
    versions_->clear();
    info_->setPlainText(tr("Fetching..."));
    // packageVersions_ is looked up by the lower-case name. A name without an entry gives an empty
    // list, which leaves the checkbox disabled.
    const QString name = modelDisplayData(model_, sourceRow(index), RepoPackagesModel::NameColumn).toLower();
    versions_->addItems(packageVersions_.value(name));
    displayPackageInfoText(index);
    selectVersion_->setEnabled(versions_->count() > 1);
    // The last entry counts as the newest. With 1.0, 1.1 and 2.0 the count is 3 and index 2,
    // version 2.0, becomes current; an empty list gives -1, meaning no selection.
    versions_->setCurrentIndex(versions_->count() - 1);
}

void PackageRepoDialog::showCurrentPackageInfo()
{
    if (table_->currentIndex().isValid())
        showPackageInfo(table_->currentIndex());
}

void PackageRepoDialog::displayPackageInfoText(const QModelIndex& index)
{
    const int row = sourceRow(index);
    if (row < 0)
        return;
    const QJsonObject metadata = model_->packageMetadata(row);
    const QDateTime time = QDateTime::fromSecsSinceEpoch(metadata.value(QStringLiteral("timestamp")).toVariant().toLongLong());
    // Going through QVariant turns numbers into text too, and a missing member into an empty
    // string, so absent metadata leaves blank paragraphs under the headings.
    const auto member = [&metadata](const char* name) { return metadata.value(QLatin1String(name)).toVariant().toString(); };
    const QList<std::pair<QString, bool>> paragraphs{{member("summary"), false}, {tr("Version"), true},
                                                     {member("version"), false}, {tr("URL"), true},
                                                     {member("home"), false},    {time.toString(), false}};
    info_->clear();
    QTextCursor cursor(info_->document()); // inserted as text: channel metadata carries no markup
    for (const auto& [text, heading] : paragraphs) {
        // Compares addresses to recognise the first paragraph, which gets no block break and so no
        // blank line above it. This works only while text is bound by reference to the list's own
        // element.
        if (&text != &paragraphs.first().first)
            cursor.insertBlock();
        QTextCharFormat format;
        format.setFontWeight(heading ? QFont::Bold : QFont::Normal);
        cursor.insertText(text, format);
    }
}

QString PackageRepoDialog::selectedSpecification() const
{
    const int row = sourceRow(table_->currentIndex());
    if (row < 0)
        return QString();
    QString specification = modelDisplayData(model_, row, RepoPackagesModel::NameColumn).toLower();
    // The version is added only for an entry other than the last. With 1.0, 1.1 and 2.0 and the
    // box checked, index 1 gives "numpy=1.1" and index 2 gives plain "numpy", which leaves the
    // choice to conda.
    if (selectVersion_->isChecked() && versions_->currentIndex() != versions_->count() - 1)
        specification += QLatin1Char('=') + versions_->currentText();
    return specification;
}

void PackageRepoDialog::installSelectedPackage()
{
    const QString specification = selectedSpecification();
    if (specification.isEmpty())
        return;
    // Receivers expect the bare name: "numpy=1.1" becomes "numpy", and a text without "=" stays
    // whole.
    const QString name = specification.section(QLatin1Char('='), 0, 0);
    if (CondaUtils::install(specification, this) == 0)
        emit packageInstalled(name);
}

void PackageRepoDialog::clearCache()
{
    setActive(true, tr("Clearing cache"));
    // Emptied before the refresh, so that the model finds no cached channel and fetches each one
    // again. It stays emptied even when conda's own cleaning fails.
    model_->clearChannelCache();
    const QJsonDocument answer = CondaUtils::clean();
    emit condaOutput(answer);
    // On success refreshPackages switches the indicator off at its end; only the failure path has
    // to do it here.
    if (CondaUtils::isSuccess(answer))
        refreshPackages();
    else
        setActive(false);
}

void PackageRepoDialog::manageRepositories()
{
    ManageReposDialog dialog(this);
    // A cancelled dialog skips the refresh and its conda search.
    if (dialog.exec() == QDialog::Accepted)
        refreshPackages();
}
