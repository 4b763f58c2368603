// The package error dialog's layout: command preformatted, error in red beside the critical icon.
// Not a message box: the command is kept as conda was given it, blanks and line breaks included.
#include "packages/conda/packageerrordialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 64;
constexpr int kIconGap = 5;
constexpr int kIconStretch = 1;
constexpr int kTextStretch = 10;

QLabel* packageErrorLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

PackageErrorDialog::PackageErrorDialog(const QString& command, const QString& error, QWidget* parent)
    : QDialog(parent), command_(command), error_(error)
{
    setWindowTitle(tr("Package Error"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("While executing command:"), this));
    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(packageErrorLabel(QStringLiteral("<pre>%1</pre>").arg(command.toHtmlEscaped()), this));
    layout->addLayout(commandRow);
    layout->addWidget(new QLabel(tr("The following error occurred:"), this));
    auto* errorRow = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(kIconSize, kIconSize));
    errorRow->addWidget(icon, kIconStretch, Qt::AlignLeft | Qt::AlignTop);
    errorRow->addSpacing(kIconGap);
    const QString html = error.toHtmlEscaped().replace(QStringLiteral("\n"), QStringLiteral("<br>"));
    errorRow->addWidget(packageErrorLabel(QStringLiteral("<div style='color: red'>%1</div>").arg(html), this),
                        kTextStretch, Qt::AlignLeft);
    layout->addLayout(errorRow);
    auto* ok = new QPushButton(tr("&OK"), this);
    layout->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    adjustSize();
}
