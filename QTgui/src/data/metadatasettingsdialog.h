// The frame of the column metadata dialogs (date format, type conversion, category mapping): the
// hidden column chooser with its checked new name, the button box and its Apply rule, the layout
// around the concrete dialog's body. Not the bodies, which each dialog builds.
#pragma once

#include <QAbstractButton>
#include <QButtonGroup>
#include <QColor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/expandinglineedit.h"
#include "data/columnsettingswidget.h"
#include "data/reservednamevalidator.h"

// Dialog is the concrete dialog; it calls setupUi first in its constructor and answers
// createBodyLayout with its body (null for none).
template <class Dialog>
class AbstractMetadataSettingsDialog : public QDialog
{
public:
    QWidget* columnChooser = nullptr;
    QRadioButton* overwriteColumnButton = nullptr;
    QRadioButton* newColumnButton = nullptr;
    ExpandingLineEdit* newColumnNameEdit = nullptr;
    ReservedNameValidator* nameValidator = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void updateApplyButton()
    {
        QPushButton* apply = buttonBox->button(QDialogButtonBox::Apply);
        if (!apply) return;
        apply->setEnabled(!newColumnButton->isChecked()
                          || (!newColumnNameEdit->text().isEmpty() && newColumnNameEdit->hasAcceptableInput()));
    }

    void setNewColumnNameEnabled(bool on)
    {
        newColumnNameEdit->setEnabled(on);
        newColumnNameEdit->setStyleSheet(
            on ? QString()
               : QStringLiteral("background-color: %1")
                     .arg(newColumnNameEdit->palette().color(QPalette::Disabled, QPalette::Window).name()));
    }

protected:
    explicit AbstractMetadataSettingsDialog(QWidget* parent) : QDialog(parent) {}

    void setupUi()
    {
        auto* group = new QButtonGroup(this);
        overwriteColumnButton = new QRadioButton;
        newColumnButton = new QRadioButton;
        group->addButton(overwriteColumnButton);
        group->addButton(newColumnButton);
        newColumnNameEdit = new ExpandingLineEdit;
        newColumnNameEdit->setPlaceholderText(QStringLiteral("New Column Name"));
        setNewColumnNameEnabled(false);
        nameValidator = new ReservedNameValidator(this);
        newColumnNameEdit->setValidator(nameValidator);
        columnChooser = buildFormWidget({{tr("Overwrite Existing Column:"), overwriteColumnButton},
                                         {tr("Create New Column:"), newNameRow()}});
        buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        connectChooser();
        overwriteColumnButton->setChecked(true);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(buttonBox, 0, Qt::AlignRight);
        auto* outer = new QVBoxLayout(this);
        outer->addWidget(columnChooser);
        if (QLayout* body = static_cast<Dialog*>(this)->createBodyLayout()) outer->addLayout(body);
        outer->addLayout(buttons);
        columnChooser->hide();
    }

private:
    QWidget* newNameRow()
    {
        auto* row = new QWidget;
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layout->addWidget(newColumnButton);
        layout->addWidget(newColumnNameEdit);
        return row;
    }

    void connectChooser()
    {
        QObject::connect(buttonBox, &QDialogButtonBox::clicked, this, [this](QAbstractButton* b) { onButton(b); });
        QObject::connect(newColumnNameEdit, &QLineEdit::textChanged, this, [this] { updateApplyButton(); });
        QObject::connect(newColumnButton, &QAbstractButton::toggled, this, [this](bool on) {
            setNewColumnNameEnabled(on);
            updateApplyButton();
        });
    }

    void onButton(QAbstractButton* button)
    {
        const QDialogButtonBox::ButtonRole role = buttonBox->buttonRole(button);
        if (role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::ApplyRole) accept();
        else if (role == QDialogButtonBox::RejectRole) reject();
    }
};
