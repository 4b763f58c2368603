// The dialog that tells the user a conda command failed: the command and conda's error text.
// Not the masking of passwords: the caller passes the command already masked.
#pragma once

#include <QDialog>
#include <QString>

class PackageErrorDialog : public QDialog
{
    Q_OBJECT

public:
    PackageErrorDialog(const QString& command, const QString& error, QWidget* parent = nullptr);

    QString command() const { return command_; }
    QString error() const { return error_; }

private:
    QString command_;
    QString error_;
};
