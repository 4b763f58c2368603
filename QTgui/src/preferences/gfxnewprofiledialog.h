// The "Create New Profile" dialog: the name and graph type of a new graph preference profile.
// Not the profile store: whether the name is taken is the caller's check.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;

class GfxNewProfileDialog : public QDialog
{
    Q_OBJECT

public:
    GfxNewProfileDialog(const QStringList& graphTypes, QWidget* parent = nullptr);

    QString profileName() const;
    QString graphType() const;

public slots:
    // Refuses an empty name and a reserved one ("hist" included).
    void accept() override;

private:
    QLineEdit* nameEdit_;
    QComboBox* typeCombo_;
};

// True for a name that a built-in profile has, or "hist", in any letter case.
bool gfxIsReservedProfileName(const QString& name);
