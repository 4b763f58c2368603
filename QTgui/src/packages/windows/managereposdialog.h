// The channels dialog: the download account and the additional channels of conda's configuration.
// Not the account's storage (CondaUtils and the secret store) nor conda's configuration format.
#pragma once

#include <QDialog>
#include <QStringList>

class QAction;
class QLineEdit;
class QListWidget;

class ManageReposDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ManageReposDialog(QWidget* parent = nullptr);

    QStringList channelEntries() const;

public slots:
    void accept() override;
    void addChannel();
    void removeSelectedChannel();
    void editSelectedChannel();

private:
    void buildLayout();
    void updateActions();
    // Appends list to the "channels" key; false at the first append conda did not confirm.
    static bool appendChannels(const QStringList& list);

    QLineEdit* userName_;
    QLineEdit* password_;
    QListWidget* channelList_;
    QAction* addAction_;
    QAction* removeAction_;
    QAction* editAction_;
    QStringList previousChannels_; // conda's list when the dialog opened, restored after a failed write
    bool previousKnown_ = false;
};
