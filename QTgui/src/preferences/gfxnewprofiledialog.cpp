// The new-profile dialog and the reserved-name rule it checks.
// Not the copy of profiles, which the preferences dialog validates itself.
#include "preferences/gfxnewprofiledialog.h"

#include "properties/graphpreferences.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The blank before the buttons, so they sit under the fields.
constexpr int kButtonRowIndent = 75;

} // namespace

// Letter case is ignored in both tests, so "Hist" is refused like "hist". The second compares the
// whole name: "hist2" doesn't match it.
bool gfxIsReservedProfileName(const QString& name)
{
    return GraphPreferencesData::RESERVED_THEMES.contains(name, Qt::CaseInsensitive) ||
           name.compare(QLatin1String("hist"), Qt::CaseInsensitive) == 0;
}

GfxNewProfileDialog::GfxNewProfileDialog(const QStringList& graphTypes, QWidget* parent)
    : QDialog(parent), nameEdit_(new QLineEdit), typeCombo_(new QComboBox)
{
    setWindowTitle(QStringLiteral("Create New Profile"));
    setWindowIcon(QIcon(QStringLiteral(":/images/orvex11_appicon.png")));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), nameEdit_);
    form->addRow(QStringLiteral("Graph Type"), typeCombo_);
    auto* ok = new QPushButton(QStringLiteral("&OK"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"));
    // Return in the name field presses OK, and so runs the same checks as a click.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &GfxNewProfileDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addSpacing(kButtonRowIndent);
    buttons->addWidget(ok, 0, Qt::AlignRight);
    buttons->addWidget(cancel, 0, Qt::AlignRight);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The types go in before the size is fixed below, because the combo's contents count towards
    // the size hint.
    for (const QString& type : graphTypes)
        typeCombo_->addItem(type);
    adjustSize();
    setFixedSize(sizeHint());
}

// The text as typed, with no trimming.
QString GfxNewProfileDialog::profileName() const { return nameEdit_->text(); }

QString GfxNewProfileDialog::graphType() const { return typeCombo_->currentText(); }

// Closes the dialog only for an acceptable name. Otherwise it shows the reason and leaves the
// dialog open with its input, so a caller that sees QDialog::Accepted has a name that passed both
// checks.
void GfxNewProfileDialog::accept()
{
    const QString name = nameEdit_->text();
    const char* refusal = nullptr;
    // Emptiness is tested first so that it gets its own message.
    if (name.isEmpty())
        refusal = "Profile name is a required field";
    else if (gfxIsReservedProfileName(name))
        refusal = "Profile name is reserved. Please select another.";
    if (!refusal) {
        // The qualified call reaches the base class; a plain accept() would call this method
        // again.
        QDialog::accept();
        return;
    }
    QMessageBox::critical(this, QStringLiteral("Validation Error"), QString::fromLatin1(refusal), QMessageBox::Ok);
}
