// The package manager window: the packages of the conda installation, refresh, install from the
// channels, remove, update, update all, the channel filter and the log of conda's answers.
// Not conda's runs: CondaUtils runs every operation.
#pragma once

#include "common/loadingindicator.h"

#include <QDialog>
#include <QJsonDocument>
#include <QModelIndex>

class InstalledPackagesModel;
class InstalledPackagesView;
class PackageFilterProxyModel;
class QAction;
class QLineEdit;
class QPlainTextEdit;
class QSortFilterProxyModel;

class PackageMainDialog : public QDialog, public LoadingIndicator
{
    Q_OBJECT
public:
    // The setting of the host-name fragment whose channels the filter leaves out.
    static const char* const kPublicChannelHostKey;
    static const char* const kDefaultPublicChannelHost;

    explicit PackageMainDialog(QWidget* parent = nullptr);

    // The name of the package in the table's current row, lower case; "" when no row is current.
    QString selectedPackageName() const;
    // Lets a test start again as a new process would: the cache is cleared at the next opening.
    static void resetCacheClearedForTest();

    InstalledPackagesModel* model() const { return model_; }
    InstalledPackagesView* table() const { return table_; }
    QLineEdit* searchField() const { return search_; }
    QAction* removeAction() const { return removeAction_; }
    QAction* updateAction() const { return updateAction_; }
    QAction* filterAction() const { return filterAction_; }
    QPlainTextEdit* log() const { return log_; }

signals:
    void packageAdded(const QString& name);
    void packageRemoved(const QString& name);
    void packageUpdated(const QString& name);
    void allPackagesUpdated();

public slots:
    void init();
    void refreshPackages();
    void deleteSelectedPackage();
    void updateSelectedPackage();
    void toggleFilterPackages(bool checked);
    void updateAllPackages();
    void showRepoDialog();
    void handlePackageSelected(const QModelIndex& index);
    void appendLog(const QJsonDocument& document);

private:
    void createActions();
    void buildLayout();
    int sourceRow(const QModelIndex& index) const;
    void setLogShown(bool shown);

    QLineEdit* search_;
    InstalledPackagesModel* model_;
    PackageFilterProxyModel* filter_;
    QSortFilterProxyModel* channelFilter_;
    InstalledPackagesView* table_;
    QPlainTextEdit* log_;
    QAction* refreshAction_ = nullptr;
    QAction* installAction_ = nullptr;
    QAction* removeAction_ = nullptr;
    QAction* updateAction_ = nullptr;
    QAction* updateAllAction_ = nullptr;
    QAction* filterAction_ = nullptr;
    QAction* copyLogAction_ = nullptr;
    QAction* clearLogAction_ = nullptr;
    QAction* showLogAction_ = nullptr;
    QAction* hideLogAction_ = nullptr;
};
