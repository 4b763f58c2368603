// The preferences dialog's frame: construction, the page list, the buttons, loading, applying and restoring
// pages, colour buttons and the locators of the configuration file and of conda.
// Not the pages' widgets (preferencepages.cpp, graphicspage.cpp) nor the profiles (graphprofiles.cpp).
#include "preferences/orvexpreferences.h"

#include "common/guiutils.h"
#include "icons/iconfactory.h"
#include "preferences/preferencesdata.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <QStackedWidget>
#include <QVBoxLayout>

using P = PreferencesData;

// loadPages and applyPages compare a page with this index to decide whether the graph profiles are
// concerned.
int gfxPreferencePageIndex = OrvexPreferences::GraphicsPage;

namespace {

constexpr int kPageIconSize = 24;
constexpr int kPageListSpacing = 2;
constexpr int kDialogWidth = 620;
constexpr int kDialogHeight = 490;
constexpr int kColorButtonWidth = 32;
constexpr int kTitlePoints = 14;
// The major version in the titles of message boxes.
const char* const kConfigName = "orvex.cfg";
// The package manager runs condabin/conda below the stored folder.
const char* const kCondaBinFolder = "condabin";
const QString kCondaProgram = QStringLiteral("conda");
const QString kColorSheet = QStringLiteral("border: 1px solid #000; background-color:");

struct PageEntry {
    const char* text;
    IconFactory::IconId icon;
};

// In page index order; the icon factory stands in for the main window's mode icons, which it does not hold yet.
const PageEntry kPages[] = {
    {"Command", IconFactory::Command}, {"Edit", IconFactory::EditFilelist},  {"Data", IconFactory::DataPage},
    {"Debug", IconFactory::Debug}, {"Graphics", IconFactory::Graph}, {"Advanced", IconFactory::Advancedsettings},
};

// The preferences that show a number in a line edit.
bool prefShowsNumber(int preference)
{
    return preference == P::SrcTabSize || preference == P::SrcAutocompleteThreshold || preference == P::MtxPrecision;
}

// Preferences are numbered from 1 and table rows from 0, so preference 1 is row 0. The row's group
// equals the page index.
int prefPageOf(int preference) { return P::preferenceTable().at(preference - 1).group; }

// The colour at the end of a style sheet or a colour text; invalid when it names none.
QColor prefSheetColor(const QString& text)
{
    // Only the text after the last colon is parsed, so "background-color:#ff102030" gives
    // "#ff102030". Without a colon lastIndexOf returns -1, the start becomes 0 and the whole text
    // is taken.
    return QColor(text.mid(text.lastIndexOf(QLatin1Char(':')) + 1).trimmed());
}

} // namespace

OrvexPreferences::OrvexPreferences(QWidget* parent)
    : QDialog(parent), pageList(new QListWidget), pageStack(new QStackedWidget), pageTitle(new QLabel)
{
    setWindowTitle(tr("Preferences"));
    setWindowIcon(QIcon(QStringLiteral(":/images/orvex11_appicon.png")));
    pageList->setViewMode(QListView::ListMode);
    pageList->setIconSize(QSize(kPageIconSize, kPageIconSize));
    pageList->setSpacing(kPageListSpacing);
    // changePage uses an item's row as the index into pageStack, so these items and the pages
    // built below must both keep the PageIndex order.
    for (const PageEntry& p : kPages) {
        auto* item = new QListWidgetItem(IconFactory::icon(p.icon), tr(p.text), pageList);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    // Twice the widest row plus spacing and frame on both sides: a hint of 100, spacing 2 and
    // frame 1 give 2 * (100 + 6) = 212.
    pageList->setMinimumWidth(2 * (pageList->sizeHintForColumn(0) + 2 * (pageList->spacing() + pageList->frameWidth())));
    // Connected before setCurrentRow below, whose signal brings up the first page and its title.
    connect(pageList, &QListWidget::currentItemChanged, this, &OrvexPreferences::changePage);
    pageTitle->setFont(QFont(QStringLiteral("Verdana"), kTitlePoints, QFont::Bold));
    for (int page = CommandPage; page <= DebugPage; ++page)
        createGeneralPage(page);
    createGraphicsPage();
    createGeneralPage(AdvancedPage);
    pageList->setCurrentRow(CommandPage);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply |
                                         QDialogButtonBox::RestoreDefaults);
    connect(buttons, &QDialogButtonBox::clicked, this, [this, buttons](QAbstractButton* b) {
        switch (buttons->buttonRole(b)) {
        case QDialogButtonBox::AcceptRole: accept(); break;
        case QDialogButtonBox::RejectRole: reject(); break;
        case QDialogButtonBox::ResetRole: restoreDefaultValues(); break;
        case QDialogButtonBox::ApplyRole: applyPreferences(); break;
        default: break;
        }
    });
    auto* right = new QVBoxLayout;
    right->addWidget(pageTitle);
    right->addWidget(pageStack);
    right->addWidget(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(pageList, 1);
    layout->addLayout(right, 3);
    resize(kDialogWidth, kDialogHeight);
    // Loading comes last because it fills the field widgets and the profile editor, which the page
    // calls above create.
    loadPages(-1);
}

// After Cancel the working copies are still here and are freed; after OK applyGfxProfiles has
// handed them over and left the map empty.
OrvexPreferences::~OrvexPreferences() { freeGfxProfiles(); }

void OrvexPreferences::accept()
{
    applyPages(-1);
    QDialog::accept();
}

void OrvexPreferences::applyPreferences()
{
    applyPages(pageStack->currentIndex());
    emit pagePreferencesChanged();
}

void OrvexPreferences::restoreDefaultValues()
{
    const int page = pageStack->currentIndex();
    // The store serves as a vehicle: its values are set aside, the page's defaults are loaded
    // through it into the widgets, and the old values are put back. Defaults thus reach the store
    // for good only through Apply or OK, and Cancel drops them.
    const QHash<int, QVariant> saved = P::instance().values();
    P::instance().restoreDefaults(page);
    loadPages(page);
    P::instance().setValues(saved);
}

void OrvexPreferences::loadPages(int page)
{
    for (auto it = prefFields.cbegin(); it != prefFields.cend(); ++it)
        if (page < 0 || prefPageOf(it.key()) == page)
            loadField(it.key(), it.value());
    // A negative page means all pages, with the profiles copied afresh from the store. For the
    // Graphics page alone only the active profile's editor is reset, which keeps unapplied changes
    // to other profiles.
    if (page < 0)
        loadGfxProfiles();
    else if (page == gfxPreferencePageIndex)
        restoreGfxProfileDefaults();
}

void OrvexPreferences::applyPages(int page)
{
    for (auto it = prefFields.cbegin(); it != prefFields.cend(); ++it)
        if (page < 0 || prefPageOf(it.key()) == page)
            applyField(it.key(), it.value());
    // After applying one page the dialog stays open and needs new working copies; after applying
    // all, accept closes it, so none are made.
    if (page < 0 || page == gfxPreferencePageIndex)
        applyGfxProfiles(page >= 0);
    P::instance().writeSettings();
}

void OrvexPreferences::loadField(int preference, QWidget* widget)
{
    const P& store = P::instance();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(prefShowsNumber(preference) ? QString::number(store.intValue(preference, 0))
                                                  : store.stringValue(preference, QString()));
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        check->setChecked(store.boolValue(preference, false));
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        // setButtonColor ignores a text that names no colour, so the default set first stays
        // visible when the stored text is unusable.
        setButtonColor(button, P::preferenceTable().at(preference - 1).defaultValue.toString()); // for a bad text
        setButtonColor(button, store.stringValue(preference, QString()));
    } else if (auto* combo = qobject_cast<QComboBox*>(widget); combo && preference == P::SrcDefaultTextEncoding) {
        // The encoding is matched by item text and falls back to the first entry when the stored
        // name is not listed; other combos are matched by the number in their item data.
        combo->setCurrentIndex(std::max(0, combo->findText(store.stringValue(preference, QString()), Qt::MatchExactly)));
    } else if (combo) {
        combo->setCurrentIndex(combo->findData(store.intValue(preference, 0), Qt::UserRole, Qt::MatchExactly));
    }
}

// The widget tests mirror those of loadField, and the two have to change together: the encoding
// combo is stored by its text, other combos by their item data, and line edits as text even for
// numbers.
void OrvexPreferences::applyField(int preference, QWidget* widget)
{
    P& store = P::instance();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        store.setValue(preference, edit->text());
    else if (auto* check = qobject_cast<QCheckBox*>(widget))
        store.setValue(preference, check->isChecked());
    else if (auto* button = qobject_cast<QPushButton*>(widget))
        store.setValue(preference, buttonColor(button));
    else if (auto* combo = qobject_cast<QComboBox*>(widget); combo && preference == P::SrcDefaultTextEncoding)
        store.setValue(preference, combo->currentText());
    else if (combo)
        store.setValue(preference, combo->currentData(Qt::UserRole));
}

QPushButton* OrvexPreferences::createColorButton()
{
    auto* button = new QPushButton(QStringLiteral("  "));
    button->setFixedWidth(kColorButtonWidth);
    connect(button, &QPushButton::clicked, this, &OrvexPreferences::chooseColor);
    return button;
}

void OrvexPreferences::setButtonColor(QPushButton* button, const QString& colour)
{
    if (colour.isEmpty() || !prefSheetColor(colour).isValid())
        return;
    // A text with a colon is taken as a complete style sheet, while "#ff102030" is appended to
    // kColorSheet. Either way the colour ends the sheet, where prefSheetColor looks for it.
    const bool wholeSheet = colour.indexOf(QLatin1Char(':')) > 0;
    button->setStyleSheet(wholeSheet ? colour : kColorSheet + colour);
    button->setToolTip(colour);
}

QString OrvexPreferences::buttonColor(const QPushButton* button)
{
    const QString sheet = button->styleSheet();
    // HexArgb writes the alpha first, so a sheet ending in "#ff0000" reads back as "#ffff0000".
    return sheet.isEmpty() ? QString() : prefSheetColor(sheet).name(QColor::HexArgb);
}

void OrvexPreferences::chooseColor()
{
    // sender() identifies the clicked button, so one slot serves all buttons from
    // createColorButton; without a signal behind the call it is null and nothing happens.
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button)
        return;
    const QColor colour = QColorDialog::getColor(QColor(buttonColor(button)), nullptr, QStringLiteral("Select Color"),
                                                 QColorDialog::ShowAlphaChannel);
    if (colour.isValid())
        setButtonColor(button, colour.name(QColor::HexArgb));
}

void OrvexPreferences::chooseFont()
{
    auto* button = qobject_cast<QPushButton*>(sender());
    const QVariant target = button ? button->property("label") : QVariant();
    // The "label" property carries the label as a void pointer, and the cast cannot check it, so
    // the pointer stored there must really be a QLabel. An unset property gives null.
    auto* label = static_cast<QLabel*>(target.value<void*>());
    if (!label)
        return;
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, fontWithFaceStyle(label->font()), nullptr, QString());
    if (!ok)
        return;
    label->setFont(font);
    label->setText(font.family());
}

void OrvexPreferences::changePage(QListWidgetItem* current, QListWidgetItem* previous)
{
    // When the list loses its current item, current is null and the previous page stays shown.
    QListWidgetItem* item = current ? current : previous;
    if (!item)
        return;
    pageStack->setCurrentIndex(pageList->row(item));
    pageTitle->setText(item->text());
}

void OrvexPreferences::setCmdOrvexHome(const QString& path)
{
    auto* edit = qobject_cast<QLineEdit*>(prefFields.value(P::CmdOrvexHome));
    // A given path is entered as it stands; only a file picked in the dialog goes through
    // configFolderOf. The store changes when the page is applied.
    if (!path.isEmpty()) {
        edit->setText(path);
        return;
    }
    const QString chosen = QFileDialog::getOpenFileName(this, tr("Please locate orvex.cfg"), edit->text(),
                                                        tr("ORVEX Config (*.cfg)"));
    if (chosen.isEmpty())
        return;
    const QString folder = configFolderOf(chosen);
    if (folder.isEmpty()) {
        QMessageBox::critical(this, orvexTitle(),
                              tr("File doesn't exist or is not named orvex.cfg"), QMessageBox::Ok);
        return;
    }
    edit->setText(folder);
}

void OrvexPreferences::setOptCondaHome(const QString& path)
{
    auto* edit = qobject_cast<QLineEdit*>(prefFields.value(P::OptCondaHome));
    if (!path.isEmpty()) {
        edit->setText(path);
        return;
    }
    const QString chosen = QFileDialog::getExistingDirectory(this, tr("Select Conda Installation"), edit->text(),
                                                             QFileDialog::ShowDirsOnly);
    if (!chosen.isEmpty())
        edit->setText(condaHomeOf(chosen));
}

QString configFolderOf(const QString& file)
{
    const QFileInfo info(file);
    // The file name is lower-cased before the comparison, so an existing /opt/Orvex.CFG yields
    // "/opt/". A folder or a missing file fails isFile and yields an empty string.
    if (!info.isFile() || info.fileName().toLower() != QLatin1String(kConfigName))
        return QString();
    return info.absolutePath() + QLatin1Char('/');
}

QString condaHomeOf(const QString& folder)
{
    // Cleaning first resolves "." and "..", so that dirName is the real last folder.
    const QDir chosen(QDir::cleanPath(folder));
    // /opt/conda/condabin with conda in it becomes /opt/conda, while a condabin folder without
    // that program is kept as chosen.
    const bool isCondabin = chosen.dirName() == QLatin1String(kCondaBinFolder) && chosen.exists(kCondaProgram);
    const QString home = isCondabin ? QDir::cleanPath(chosen.absoluteFilePath(QStringLiteral(".."))) : chosen.path();
    return QDir::toNativeSeparators(home);
}
