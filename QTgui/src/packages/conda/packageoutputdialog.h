// The modal dialog that shows a running conda command's output and its closing verdict.
// Not the runner: it only shows text and asks, through cancel, for the run to stop.
#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTextEdit;

class PackageOutputDialog : public QDialog
{
    Q_OBJECT

public:
    enum State { Running = 0, Finished = 1 };

    explicit PackageOutputDialog(QWidget* parent = nullptr);

    State state() const { return state_; }
    Q_INVOKABLE void setState(int state);
    QString plainText() const;

signals:
    void cancel();

public slots:
    void append(const QString& text);
    void appendBold(const QString& text);
    void clear();
    void closeDialog();
    // Escape and the window frame: a running operation is stopped as by Cancel, then the dialog closes.
    void reject() override;

private:
    void copyToClipboard();

    QTextEdit* text_;
    QPushButton* closeButton_;
    State state_ = Running;
};
