// The channels dialog: the list is written as a whole or the list conda had is put back.
// Not the channel arguments of the conda runs: CondaUtils builds those from the configuration.
#include "packages/windows/managereposdialog.h"

#include "common/textinputdialog.h"
#include "icons/iconfactory.h"
#include "packages/conda/condautils.h"
#include "packages/windows/installedpackagesmodel.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Edits conda's channel list and the download account in widgets and writes them only when OK is
// pressed. The constructor reads the configured channels as a copy to fall back on, and separately
// the channels to show; adding, editing and removing touch only the list widget. Accepting clears
// the stored key and appends the channels one by one. If that fails, the dialog stays open and the
// earlier list is appended again where it is known. The account is stored after the channels, so a
// failed write of the list leaves it untouched.
constexpr int kWidth = 500;
constexpr int kHeight = 300;
constexpr int kGroupSpacing = 15;
const char* const kChannelsKey = "channels";
const char* const kDefaultsChannel = "defaults";

QLineEdit* accountField(QLineEdit::EchoMode echo)
{
    auto* field = new QLineEdit;
    // PasswordEchoOnEdit, used for the password, shows the characters while they are typed and
    // masks them otherwise.
    field->setEchoMode(echo);
    field->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    return field;
}

} // namespace

ManageReposDialog::ManageReposDialog(QWidget* parent)
    : QDialog(parent), userName_(accountField(QLineEdit::Normal)),
      password_(accountField(QLineEdit::PasswordEchoOnEdit)), channelList_(new QListWidget)
{
    setWindowTitle(tr("Manage Channels"));
    resize(kWidth, kHeight);
    addAction_ = new QAction(IconFactory::icon(IconFactory::Plus56), tr("&Add Channel"), this);
    removeAction_ = new QAction(IconFactory::icon(IconFactory::Minus), tr("&Remove Channel"), this);
    editAction_ = new QAction(IconFactory::icon(IconFactory::Pen), tr("&Edit Channel"), this);
    connect(addAction_, &QAction::triggered, this, &ManageReposDialog::addChannel);
    connect(removeAction_, &QAction::triggered, this, &ManageReposDialog::removeSelectedChannel);
    connect(editAction_, &QAction::triggered, this, &ManageReposDialog::editSelectedChannel);
    connect(channelList_, &QListWidget::currentRowChanged, this, &ManageReposDialog::updateActions);
    // Needs the three actions, which go into the tool bar, so it follows their creation.
    buildLayout();
    // The flag is filled through the pointer; accept puts this list back only when it is true.
    previousChannels_ = CondaUtils::configuredChannels(&previousKnown_);
    channelList_->addItems(CondaUtils::channels(false, false));
    const CondaCredentials account = CondaUtils::credentials();
    userName_->setText(account.userName);
    password_->setText(account.password);
    // Filling the list need not make a row current, so no signal may have come: this call sets the
    // first state of the buttons.
    updateActions();
}

void ManageReposDialog::buildLayout()
{
    auto* accountBox = new QGroupBox(tr("Download Account"));
    auto* form = new QFormLayout(accountBox);
    form->addRow(tr("Username:"), userName_);
    form->addRow(tr("Password:"), password_);
    QToolBar* toolBar = packageToolColumn({addAction_, removeAction_, editAction_});
    auto* channelBox = new QGroupBox(tr("Additional Repositories"));
    auto* channelRow = new QHBoxLayout(channelBox);
    channelRow->addWidget(channelList_, 4);
    channelRow->addWidget(toolBar, 0, Qt::AlignTop);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Connected to this class's accept, which can return without closing the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &ManageReposDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ManageReposDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(accountBox);
    layout->addSpacing(kGroupSpacing);
    layout->addWidget(channelBox);
    layout->addWidget(buttons);
}

void ManageReposDialog::updateActions()
{
    // The row is -1 when none is current. Adding needs no row, so its action is left alone.
    const bool current = channelList_->currentRow() >= 0;
    removeAction_->setEnabled(current);
    editAction_->setEnabled(current);
}

// Top to bottom as shown; accept appends the channels in this order.
QStringList ManageReposDialog::channelEntries() const
{
    QStringList entries;
    for (int row = 0; row < channelList_->count(); ++row)
        entries << channelList_->item(row)->text();
    return entries;
}

void ManageReposDialog::addChannel()
{
    const QString channel = getTextInput(this, tr("Add Channel"), tr("Enter Channel URL"), kTextInputWidth,
                                         kTextInputHeight, QLineEdit::Normal, QString());
    // Empty text adds nothing. The duplicate check is exact, letter case included.
    if (channel.isEmpty() || channelEntries().contains(channel))
        return;
    channelList_->addItem(channel);
}

void ManageReposDialog::editSelectedChannel()
{
    QListWidgetItem* item = channelList_->currentItem();
    if (!item)
        return;
    // The input starts with the old text, so the text alone cannot tell a confirmed entry from a
    // cancelled one; the flag does.
    bool ok = false;
    const QString channel = getTextInput(this, tr("Edit Channel"), tr("Enter Channel URL"), kTextInputWidth,
                                         kTextInputHeight, QLineEdit::Normal, item->text(), &ok);
    if (ok && !channel.isEmpty())
        item->setText(channel);
}

void ManageReposDialog::removeSelectedChannel()
{
    // Deleting an item also takes it out of its list widget, and with no current item this deletes
    // null, which does nothing.
    delete channelList_->currentItem();
    // Called once the item is gone, so the buttons follow the row that is current in the end.
    updateActions();
}

// Stops at the first failure and leaves the channels appended before it in the configuration; the
// caller has to clear them. An empty list succeeds.
bool ManageReposDialog::appendChannels(const QStringList& list)
{
    for (const QString& channel : list)
        if (!CondaUtils::configAppend(QLatin1String(kChannelsKey), channel))
            return false;
    return true;
}

void ManageReposDialog::accept()
{
    QStringList list = channelEntries();
    // Added only to the list being written, not to the one shown: "conda-forge" alone is written
    // as "conda-forge", then "defaults".
    if (!list.contains(QLatin1String(kDefaultsChannel)))
        list << QLatin1String(kDefaultsChannel);
    // Cleared first because appending adds to what is already there. If clearing fails, nothing is
    // appended and the dialog stays open.
    if (!CondaUtils::configRemoveKey(QLatin1String(kChannelsKey)))
        return;
    if (!appendChannels(list)) {
        // If the third of three channels fails, the first two are already stored, so the key is
        // cleared again before the earlier channels go back. With no earlier list known, this
        // second clearing is skipped.
        if (previousKnown_ && CondaUtils::configRemoveKey(QLatin1String(kChannelsKey))) // no partial list stays
            appendChannels(previousChannels_);
        // Returning without QDialog::accept keeps the dialog open with the user's entries, ready
        // for another try.
        return;
    }
    CondaUtils::setCredentials(userName_->text(), password_->text());
    QDialog::accept();
}
