// The repository packages table: the newest entry of every package conda's search found, with the
// summary from its channel's "channeldata.json", fetched once per channel and cached.
// Not the search itself nor the window: the window hands the array in.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

class RepoPackagesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NameColumn = 0, VersionColumn = 1, DescriptionColumn = 2, ChannelColumn = 3, ColumnCount = 4 };

    explicit RepoPackagesModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setPackages(const QJsonArray& packages);
    // The package's object from its channel's cached file; error, when given, says why it is empty.
    QJsonObject channelMetadata(const QJsonObject& package, QString* error) const;
    QJsonObject packageMetadata(int row) const;
    void clearChannelCache();
    int pendingChannels() const { return pending_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void loadedMetadata();

private:
    void storeChannelData(const QString& root, const QJsonDocument& document, const QString& error);
    QStringList channelsToFetch() const;
    QString cellText(const QJsonObject& package, int column) const;

    QJsonArray packages_;
    QHash<QString, QJsonDocument> channelCache_;
    int pending_ = 0;
    mutable QMutex lock_;
};
