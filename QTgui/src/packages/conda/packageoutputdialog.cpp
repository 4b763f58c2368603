// The conda output dialog: read-only text, Copy, and Cancel that turns into Close when conda has ended.
// Not the runner: the runner connects cancel to stopping conda and calls setState at the end.
#include "packages/conda/packageoutputdialog.h"

#include "preferences/preferencesdata.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr int kFontPoints = 10;
constexpr int kDemiBold = 63; // QFont::DemiBold
constexpr int kNormal = 50;   // QFont::Normal

// conda's JSON-escaped line break as it sometimes reaches its plain output.
QString packageOutputText(QString text) { return text.replace(QStringLiteral("\\n\\x1b"), QStringLiteral("\n")); }

} // namespace

PackageOutputDialog::PackageOutputDialog(QWidget* parent) : QDialog(parent)
{
    resize(kWidth, kHeight);
    text_ = new QTextEdit(this);
    text_->setReadOnly(true);
    text_->setFont(PreferencesData::sourceCodeFont(kFontPoints));
    auto* copy = new QPushButton(tr("&Copy"), this);
    closeButton_ = new QPushButton(tr("&Cancel"), this);
    closeButton_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addLayout(buttons);
    connect(copy, &QPushButton::clicked, this, &PackageOutputDialog::copyToClipboard);
    connect(closeButton_, &QPushButton::clicked, this, &PackageOutputDialog::closeDialog);
}

void PackageOutputDialog::setState(int state)
{
    if (state == state_)
        return;
    state_ = static_cast<State>(state);
    if (state_ == Finished)
        closeButton_->setText(tr("&Close"));
}

QString PackageOutputDialog::plainText() const { return text_->toPlainText(); }

void PackageOutputDialog::append(const QString& text) { text_->append(packageOutputText(text)); }

void PackageOutputDialog::appendBold(const QString& text)
{
    text_->setFontWeight(kDemiBold);
    text_->append(packageOutputText(text));
    text_->moveCursor(QTextCursor::End);
    text_->ensureCursorVisible();
    text_->setTextColor(Qt::black);
    text_->setFontWeight(kNormal);
}

void PackageOutputDialog::clear() { text_->clear(); }

void PackageOutputDialog::closeDialog()
{
    if (state_ == Running)
        emit cancel();
    else
        accept();
}

void PackageOutputDialog::reject()
{
    if (state_ == Running)
        emit cancel();
    QDialog::reject();
}

void PackageOutputDialog::copyToClipboard() { QApplication::clipboard()->setText(text_->toPlainText()); }
