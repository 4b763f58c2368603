// The repository packages model and its per-channel metadata cache.
// Not the download: CondaUtils::fetchChannelData bounds and reads each file.
#include "packages/windows/repopackagesmodel.h"

#include "packages/conda/condautils.h"
#include "packages/windows/installedpackagesmodel.h"

#include <QColor>
#include <QPointer>

namespace {

// Serves the repository packages as a flat table and joins each row with the metadata of its
// channel. New rows appear at once, while each channel not yet cached is fetched once, however
// many packages come from it. The answers fill a cache under a lock and count down; the last one
// refreshes the description column and announces that loading is over. Until then, or after a
// failed fetch, the description cell shows an error text instead.
const char* const kHeaders[] = {QT_TRANSLATE_NOOP("RepoPackagesModel", "Name"),
                                QT_TRANSLATE_NOOP("RepoPackagesModel", "Version"),
                                QT_TRANSLATE_NOOP("RepoPackagesModel", "Description"),
                                QT_TRANSLATE_NOOP("RepoPackagesModel", "Channel")};

QString channelOf(const QJsonObject& package) { return package.value(QStringLiteral("channel")).toString(); }

} // namespace

void RepoPackagesModel::setPackages(const QJsonArray& packages)
{
    beginResetModel();
    packages_ = packages;
    endResetModel();
    const QStringList roots = channelsToFetch();
    {
        QMutexLocker locker(&lock_);
        // Set to the full number before the first fetch starts. Counting up inside the loop could
        // let an early answer reach zero while other channels were still to be requested.
        pending_ = roots.size();
    }
    if (roots.isEmpty()) {
        // With all channels cached no answer will come, so the end of loading is announced here.
        emit loadedMetadata();
        return;
    }
    // An answer may arrive after the dialog and its model are gone; the guarded pointer is then
    // null and the answer is dropped.
    QPointer<RepoPackagesModel> self(this);
    for (const QString& root : roots)
        CondaUtils::fetchChannelData(root, [self, root](const QJsonDocument& document, const QString& error) {
            if (self)
                self->storeChannelData(root, document, error);
        });
}

QStringList RepoPackagesModel::channelsToFetch() const
{
    QStringList roots;
    for (const QJsonValue& value : packages_) {
        if (!value.isObject())
            continue;
        const QString root = CondaUtils::channelRoot(channelOf(value.toObject()));
        if (!channelCache_.contains(root) && !roots.contains(root))
            roots << root;
    }
    return roots;
}

void RepoPackagesModel::storeChannelData(const QString& root, const QJsonDocument& document, const QString& error)
{
    QMutexLocker locker(&lock_);
    // A failed channel is not cached, so the next setPackages tries it again, but it still counts
    // as answered below.
    if (error.isEmpty())
        channelCache_.insert(root, document);
    // With two channels pending, the first answer leaves 1 and returns, the second reaches 0 and
    // goes on. An answer that arrives at 0 is stored without a second announcement.
    if (pending_ <= 0 || --pending_ > 0)
        return;
    // Released before the signals, because a view reacting to them calls data(), which takes lock_
    // again in channelMetadata.
    locker.unlock();
    if (!packages_.isEmpty()) // the descriptions change; the rows and the current row stay
        emit dataChanged(index(0, DescriptionColumn), index(packages_.size() - 1, DescriptionColumn));
    emit loadedMetadata();
}

// Writes error only on failure, so callers pass in an empty string and test it afterwards. The two
// texts tell a channel without data from a channel that does not list the package.
QJsonObject RepoPackagesModel::channelMetadata(const QJsonObject& package, QString* error) const
{
    QMutexLocker locker(&lock_);
    const QJsonDocument document = channelCache_.value(CondaUtils::channelRoot(channelOf(package)));
    if (document.isEmpty()) {
        if (error)
            *error = tr("Error processing channeldata.json");
        return {};
    }
    // toObject() on a missing value gives an empty object, so a gap at any level ends in empty
    // metadata without separate checks.
    const QJsonObject metadata = document.object()
                                     .value(QStringLiteral("packages"))
                                     .toObject()
                                     .value(package.value(QStringLiteral("name")).toString())
                                     .toObject();
    if (metadata.isEmpty() && error)
        *error = tr("Package metadata not found in channeldata.json");
    return metadata;
}

QJsonObject RepoPackagesModel::packageMetadata(int row) const
{
    // at() needs a row inside the list; displayPackageInfoText turns away -1 before calling.
    return channelMetadata(packages_.at(row).toObject(), nullptr);
}

void RepoPackagesModel::clearChannelCache()
{
    QMutexLocker locker(&lock_);
    // Emits nothing and fetches nothing; the data comes back with the next setPackages.
    channelCache_.clear();
}

int RepoPackagesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : packages_.size(); }

int RepoPackagesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString RepoPackagesModel::cellText(const QJsonObject& package, int column) const
{
    switch (column) {
    case NameColumn: return package.value(QStringLiteral("name")).toString();
    case VersionColumn: return package.value(QStringLiteral("version")).toString();
    case DescriptionColumn: {
        QString error;
        const QString summary = channelMetadata(package, &error).value(QStringLiteral("summary")).toString();
        return error.isEmpty() ? summary : error;
    }
    default: return channelOf(package);
    }
}

QVariant RepoPackagesModel::data(const QModelIndex& index, int role) const
{
    // An entry that is not an object still counts as a row but shows empty cells.
    if (!index.isValid() || !packages_.at(index.row()).isObject())
        return {};
    const QJsonObject package = packages_.at(index.row()).toObject();
    switch (role) {
    case Qt::DisplayRole: return cellText(package, index.column());
    case Qt::ToolTipRole: return plainToolTip(cellText(package, index.column()));
    case Qt::TextAlignmentRole:
        if (index.column() == VersionColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        if (package.value(QStringLiteral("installed_local")).toBool())
            return QColor::fromRgbF(0, 1, 0, 0.2);
        return {};
    default: return {};
    }
}

QVariant RepoPackagesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return packageHeaderData(kHeaders, "RepoPackagesModel", section, orientation, role);
}
