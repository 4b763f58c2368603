// The repository packages window: the newest version of every package of the channels, its
// description, an older version to choose, installation, the cache and the channel settings.
// Not the search or the installation: CondaUtils runs conda.
#pragma once

#include "common/loadingindicator.h"

#include <QDialog>
#include <QJsonDocument>
#include <QMap>
#include <QModelIndex>
#include <QStringList>

class InstalledPackagesView;
class PackageFilterProxyModel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;
class RepoPackagesModel;

class PackageRepoDialog : public QDialog, public LoadingIndicator
{
    Q_OBJECT
public:
    explicit PackageRepoDialog(QWidget* parent = nullptr);

    // The argument installSelectedPackage hands conda: the name, or name=version for an older version.
    QString selectedSpecification() const;

    RepoPackagesModel* model() const { return model_; }
    InstalledPackagesView* table() const { return table_; }
    QTextEdit* infoBox() const { return info_; }
    QCheckBox* selectVersion() const { return selectVersion_; }
    QComboBox* versionList() const { return versions_; }
    QPushButton* installButton() const { return install_; }
    QLineEdit* searchField() const { return search_; }

signals:
    void packageInstalled(const QString& name);
    void condaOutput(const QJsonDocument& document);

public slots:
    void showCurrentPackageInfo();
    void refreshPackages();
    void installSelectedPackage();
    void manageRepositories();
    void showPackageInfo(const QModelIndex& index);
    void displayPackageInfoText(const QModelIndex& index);
    void clearCache();

private:
    void buildLayout();
    QWidget* buildInfoPanel();
    int sourceRow(const QModelIndex& index) const;

    QLineEdit* search_;
    RepoPackagesModel* model_;
    PackageFilterProxyModel* filter_;
    InstalledPackagesView* table_;
    QTextEdit* info_;
    QCheckBox* selectVersion_;
    QComboBox* versions_;
    QPushButton* install_;
    QPushButton* settings_;
    QPushButton* clearCache_;
    QPushButton* close_;
    QMap<QString, QStringList> packageVersions_;
};
