// The option dialogs built from plain widgets; the notifications follow the controls' signals.
// Not their effects on the picture: the frame redraws after View Options.
#include "dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "palette.h"

namespace {

// Nine characters give at most 999999999, which still fits an int, so the number parsed in
// pensEdited cannot overflow.
constexpr int PEN_COUNT_DIGITS = 9; // characters of the pen count edit that are read
constexpr int PEN_LIST_MAX = 1000;  // entries of the pen list at most, so a huge count cannot stall the dialog

// Adding a widget to the box's layout makes the box its parent. That gives the unparented widgets
// an owner, and it makes radio buttons exclusive only within their own box, since Qt groups them
// by parent.
QGroupBox* group(const char* title, std::initializer_list<QWidget*> widgets) {
    auto* box = new QGroupBox(QString::fromLatin1(title));
    auto* layout = new QVBoxLayout(box);
    for (QWidget* w : widgets) layout->addWidget(w);
    return box;
}

QRadioButton* radio(const char* text) { return new QRadioButton(QString::fromLatin1(text)); }

// QDialog::accept is virtual, so OK reaches the accept override of the derived dialog, which
// stores the working copy. Cancel goes to the plain reject and stores nothing.
void addButtons(QDialog* d, QBoxLayout* layout) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    layout->addWidget(buttons);
}

// The number at the start of text read as "%d"; none when it does not start with one.
bool leadingNumber(const QString& text, int& out) { return std::sscanf(text.toLatin1().constData(), "%d", &out) == 1; }

} // namespace

// Items are added in palette order, so an item's row is its palette index. The dialogs rely on
// this when they store currentIndex() in a colour map or use it as a subscript.
QComboBox* tkfColourCombo(QWidget* parent) {
    auto* c = new QComboBox(parent);
    for (const TkfPaletteEntry& e : tkfPalette) c->addItem(QString::fromLatin1(e.name));
    return c;
}

// ---- colour map

CCustClrMapDlg::CCustClrMapDlg(TkfColourMap& map, QWidget* parent) : QDialog(parent), target_(map) {
    // All editing happens in working_; the caller's array is written in accept() alone, so Cancel
    // needs no undo.
    std::memcpy(working_, map, sizeof working_);
    setWindowTitle(QStringLiteral("Color Map"));
    convertColour = tkfColourCombo(this);
    toColour = tkfColourCombo(this);
    set = new QPushButton(QStringLiteral("&Set"), this);
    set->setEnabled(false);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Convert color"), convertColour);
    form->addRow(QStringLiteral("To"), toColour);
    form->addRow(set);
    auto* box = new QGroupBox(QStringLiteral("Select and Set each color pair"));
    box->setLayout(form);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    addButtons(this, layout);
    // A filled combo box starts at row 0, so the target shown first must be the one mapped for
    // colour 0.
    toColour->setCurrentIndex(working_[0]);
    // The activated signal comes from user choices only. Moving toColour from code here therefore
    // does not enable Set, which stays off until the user picks a target.
    connect(convertColour, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
        toColour->setCurrentIndex(working_[i]);
        set->setEnabled(false);
    });
    connect(toColour, QOverload<int>::of(&QComboBox::activated), this, [this] { set->setEnabled(true); });
    connect(set, &QPushButton::clicked, this, [this] {
        // With colour 3 selected and colour 5 as target this stores working_[3] = 5. A target that
        // was picked but not confirmed with Set is dropped when another source colour is chosen or
        // the dialog closes.
        working_[convertColour->currentIndex()] = uint16_t(toColour->currentIndex());
        set->setEnabled(false);
    });
}

// The target may itself be a working copy: opened from View Options it is that dialog's map_, so
// the new map reaches the settings only when View Options is accepted as well.
void CCustClrMapDlg::accept() {
    std::memcpy(target_, working_, sizeof working_);
    QDialog::accept();
}

// ---- view options

CDlgClr::CDlgClr(TkfSettings& s, const PrinterCaps& caps, QWidget* parent)
    : QDialog(parent), settings_(s), conversion_(s.vectorColorConversion) {
    std::memcpy(map_, s.vectorColorMap, sizeof map_);
    setWindowTitle(QStringLiteral("View Options"));
    white = radio("White"), black = radio("Black"), fileColour = radio("Use Color in TKF File");
    noConversion = radio("Don't Convert colors"), allBlack = radio("Convert all colors to black");
    customMap = radio("Use Custom color map");
    colourMap = new QPushButton(QStringLiteral("Color Map..."));
    tekUnits = radio("Tek Units"), screenPixels = radio("Screen Pixels");
    vectorPrint = radio("Vector hi-res (normal)"), bitmapPrint = radio("Bitmap draft (faster)");
    note = new QLabel;
    whiteToBlack = new QCheckBox(QStringLiteral("Convert White lines to Black"));
    minLineWidth = new QLineEdit;
    auto* width = new QWidget;
    auto* widthRow = new QHBoxLayout(width);
    widthRow->addWidget(new QLabel(QStringLiteral("Minimum Line Width:")));
    widthRow->addWidget(minLineWidth);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group("Background Color (video screen only)", {white, black, fileColour}));
    layout->addWidget(group("Vector Color Conversion", {noConversion, allBlack, customMap, colourMap}));
    layout->addWidget(group("Cursor Coordinates", {tekUnits, screenPixels}));
    layout->addWidget(group("Printing", {vectorPrint, bitmapPrint, note, whiteToBlack, width}));
    addButtons(this, layout);

    (s.coordinateUnits == 2 ? tekUnits : screenPixels)->setChecked(true);
    (s.backgroundColor == 0 ? white : s.backgroundColor == 2 ? fileColour : black)->setChecked(true);
    (conversion_ == 0 ? noConversion : conversion_ == 1 ? allBlack : customMap)->setChecked(true);
    // Bitmap printing needs a printer that can stretch bitmaps. Without that the choice and its
    // note are greyed, and the vector button is the one checked below.
    bitmapPrint->setEnabled(caps.stretchDib);
    note->setEnabled(caps.stretchDib);
    if (caps.stretchDib && !caps.largeBitmaps) note->setText(QStringLiteral("Printer is limited to 64k bitmaps"));
    (caps.stretchDib && s.printMode != PRINT_MODE_VECTOR ? bitmapPrint : vectorPrint)->setChecked(true);
    whiteToBlack->setChecked(s.printCvtWhiteToBlack);
    minLineWidth->setText(QString::number(s.printerMinLineWidth));
    // setChecked does not emit clicked, so the dependent controls must be set once by hand for the
    // initial choice.
    enableControls();

    // Pairs each button with the value kept in vectorColorConversion: 0 leaves colours alone, 1
    // makes them black, 2 uses the custom map.
    const std::pair<QRadioButton*, uint32_t> conversions[] = {{noConversion, 0}, {allBlack, 1}, {customMap, 2}};
    for (auto [button, value] : conversions)
        connect(button, &QRadioButton::clicked, this, [this, value = value] {
            conversion_ = value;
            enableControls();
        });
    for (QRadioButton* b : {vectorPrint, bitmapPrint}) connect(b, &QRadioButton::clicked, this, [this] { enableControls(); });
    // Runs modally on this dialog's own map_, so the temporary object lives until the user has
    // closed it.
    connect(colourMap, &QPushButton::clicked, this, [this] { CCustClrMapDlg(map_, this).exec(); });
}

// Disabling a control does not clear it: the white-to-black box keeps its check mark under bitmap
// printing, and accept() stores it all the same.
void CDlgClr::enableControls() {
    colourMap->setEnabled(customMap->isChecked());
    whiteToBlack->setEnabled(vectorPrint->isChecked());
}

void CDlgClr::accept() {
    // The stored codes are 0 for white, 2 for the file's colour and 1 for black, matching the test
    // in the constructor.
    settings_.backgroundColor = white->isChecked() ? 0 : fileColour->isChecked() ? 2 : 1;
    settings_.vectorColorConversion = conversion_;
    std::memcpy(settings_.vectorColorMap, map_, sizeof map_);
    settings_.coordinateUnits = tekUnits->isChecked() ? 2 : 1;
    settings_.printCvtWhiteToBlack = whiteToBlack->isChecked();
    settings_.printMode = vectorPrint->isChecked() ? PRINT_MODE_VECTOR : PRINT_MODE_BITMAP;
    int width = 0;
    // Text that does not start with a number leaves the old width in place; "12abc" stores 12.
    if (leadingNumber(minLineWidth->text(), width)) settings_.printerMinLineWidth = uint32_t(width);
    QDialog::accept();
}

// ---- HPGL pens

CHpglClr::CHpglClr(TkfSettings& s, QWidget* parent) : QDialog(parent), settings_(s), pens_(s.hpglPens) {
    std::memcpy(map_, s.hpglColorMap, sizeof map_);
    setWindowTitle(QStringLiteral("HPGL Pen Configuration"));
    pens = new QLineEdit(this);
    forColour = tkfColourCombo(this);
    usePen = new QComboBox(this);
    set = new QPushButton(QStringLiteral("Set"), this);
    set->setEnabled(false);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("For Color:"), forColour);
    form->addRow(QStringLiteral("Use Pen:"), usePen);
    form->addRow(set);
    auto* mapBox = new QGroupBox(QStringLiteral("Pen Color Map"));
    mapBox->setLayout(form);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group("Number of Pens", {pens}));
    layout->addWidget(mapBox);
    addButtons(this, layout);
    // Connected before setText on purpose: setting the text emits textChanged, and that first call
    // of pensEdited fills the pen list. map_, forColour and usePen must already be set up by then.
    connect(pens, &QLineEdit::textChanged, this, &CHpglClr::pensEdited);
    pens->setText(QString::number(pens_));
    connect(forColour, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
        usePen->setCurrentIndex(map_[i]);
        set->setEnabled(false);
    });
    connect(usePen, QOverload<int>::of(&QComboBox::activated), this, [this] { set->setEnabled(true); });
    connect(set, &QPushButton::clicked, this, [this] {
        // The index can be -1: pick a pen, then change the count to 0, and the list is empty while
        // Set is still enabled. Pens are stored from zero, so "Pen 1" is saved as 0.
        if (usePen->currentIndex() >= 0) map_[forColour->currentIndex()] = uint16_t(usePen->currentIndex());
        set->setEnabled(false);
    });
}

// Runs on each change of the count and rebuilds the pen list. "12x" counts as 12, while empty text
// or "-3" counts as 0 and leaves the list empty.
void CHpglClr::pensEdited(const QString& text) {
    int n = 0;
    if (!leadingNumber(text.left(PEN_COUNT_DIGITS), n) || n < 0) n = 0;
    // The full count is kept even where the list is cut: 5000 is stored as 5000 pens, though only
    // 1000 can be picked.
    pens_ = uint32_t(n);
    usePen->clear();
    for (int i = 1; i <= std::min(n, PEN_LIST_MAX); ++i) usePen->addItem(QStringLiteral("Pen %1").arg(i));
    // A colour mapped to index 7 shows "Pen 8" when there are 8 pens and no selection when there
    // are 6. map_ is not changed, so raising the count again brings the old choice back.
    usePen->setCurrentIndex(map_[forColour->currentIndex()] < usePen->count() ? map_[forColour->currentIndex()] : -1);
}

void CHpglClr::accept() {
    settings_.hpglPens = pens_;
    std::memcpy(settings_.hpglColorMap, map_, sizeof map_);
    QDialog::accept();
}
