// The editor widgets of the graph property manager: creating and registering them, reading and
// showing values, colour buttons and font labels. Not the record fields (propertymapping.cpp).
#include "properties/graphicspropertymanager.h"

#include "icons/iconfactory.h"
#include "properties/graphpreferences.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

using GPM = GraphicsPropertyManager;

namespace {

// Editors of one property hold curve indices 0 to this less one.
constexpr int EDITOR_INDEX_MODULUS = GraphPreferencesData::CURVE_COUNT;
constexpr int COLOR_BUTTON_WIDTH = 32;
const QSize SYNC_ICON_SIZE(32, 16);

// Stores with each item the value comboDataValue gives for its position. editorValue and
// setPropertyValue work through that data, not through the visible text, so the items may be
// relabelled freely but not reordered.
void fillComboBox(const GPM& m, QComboBox* box, GPM::GraphicsProperty property, const QStringList& items) {
    for (int i = 0; i < items.size(); ++i) box->addItem(QIcon(), items[i], m.comboDataValue(property, i));
}

// Finds the label by position: createFontLabel adds it to the layout before the button, so it has
// to remain item 0. A null container, one with no layout, an empty layout or a first item of
// another class all give null.
QLabel* fontEditorLabel(QWidget* container) {
    if (!container || !container->layout() || container->layout()->count() < 1) return nullptr;
    return qobject_cast<QLabel*>(container->layout()->itemAt(0)->widget());
}

} // namespace

// A second widget under the same property and index replaces the first entry. A null widget is
// ignored and leaves an earlier entry in place.
void GPM::registerComponent(GraphicsProperty property, int index, QWidget* widget) {
    if (widget) registry_[property][index] = widget;
}

// constFind is used because operator[] on the registry would insert an empty entry for each
// property merely asked about. Null means that nothing is registered under this pair.
QWidget* GPM::propertyWidget(GraphicsProperty property, int index) const {
    const auto p = registry_.constFind(property);
    if (p == registry_.constEnd()) return nullptr;
    const auto w = p->constFind(index);
    return w == p->constEnd() ? nullptr : w->data();
}

QComboBox* GPM::propertyComboBox(GraphicsProperty property, int index) const {
    return qobject_cast<QComboBox*>(propertyWidget(property, index));
}

// With the registry empty, loadSetting returns early and saveSetting reports success without
// writing, until editors are registered again.
void GPM::clear() { registry_.clear(); }

QCheckBox* GPM::createCheckBox(GraphicsProperty property, int index, const QString& text) {
    auto* box = new QCheckBox(text);
    registerComponent(property, index, box);
    // The clicked signal comes from the user and not from setChecked, so filling the box from a
    // record through setPropertyValue does not run checkSyncCheckBox.
    if (syncBySyncProperty_.contains(property))
        connect(box, &QCheckBox::clicked, this, [this, property](bool checked) { checkSyncCheckBox(property, checked); });
    return box;
}

QPushButton* GPM::createColorButton(GraphicsProperty property, int index) {
    auto* button = new QPushButton(QStringLiteral("  "));
    button->setFixedWidth(COLOR_BUTTON_WIDTH);
    // One slot serves all colour buttons: chooseColor learns from sender() which one was pressed.
    connect(button, &QPushButton::clicked, this, &GPM::chooseColor);
    registerComponent(property, index, button);
    return button;
}

QComboBox* GPM::createComboBox(GraphicsProperty property, int index, const QStringList& options, int width) {
    auto* box = new QComboBox;
    registerComponent(property, index, box);
    if (width > 0) box->setFixedWidth(width);
    // An empty option list stands for the property's default options.
    fillComboBox(*this, box, property, options.isEmpty() ? comboPropertyDefaultOptions(property) : options);
    return box;
}

QWidget* GPM::createFontLabel(GraphicsProperty property, int index) {
    auto* label = new QLabel(QStringLiteral("Verdana"));
    auto* button = new QPushButton(QStringLiteral("Change"));
    // The label travels as a void pointer in a dynamic property. chooseFont casts it back to
    // QLabel*, so both places must name the same type.
    button->setProperty("label", QVariant::fromValue(static_cast<void*>(label)));
    connect(button, &QPushButton::clicked, this, &GPM::chooseFont);
    auto* container = new QWidget;
    auto* layout = new QHBoxLayout(container);
    layout->setAlignment(Qt::AlignTop);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label, 0, Qt::AlignLeft);
    layout->addWidget(button, 0, Qt::AlignRight);
    // The container is what gets registered, so code that needs the label must go through
    // fontEditorLabel.
    registerComponent(property, index, container);
    return container;
}

QLineEdit* GPM::createLineEdit(GraphicsProperty property, int index, int width) {
    auto* edit = new QLineEdit;
    if (width > 0) edit->setFixedWidth(width);
    registerComponent(property, index, edit);
    return edit;
}

// Rebuilds the list from the default options, also when createComboBox was given others. The
// earlier selection is lost, because clearing empties the box and the first item added becomes
// current.
void GPM::resetPropertyWidget(GraphicsProperty property, int index) {
    QComboBox* box = propertyComboBox(property, index);
    if (propertyType(property) != GraphicsComboBoxProperty || !box) return;
    box->clear();
    fillComboBox(*this, box, property, comboPropertyDefaultOptions(property));
}

QVariant GPM::propertyValue(GraphicsProperty property, int index, bool useSync) const {
    // A singleton has one editor, at index 0. The redirect passes true for useSync, so index 3
    // with useSync false still honours the sync box, while index 0 with false does not.
    if (isSingletonProperty(property) && index > 0) return propertyValue(property, 0, true);
    if (useSync) {
        const auto it = syncByProperty_.constFind(property);
        if (it != syncByProperty_.constEnd()) {
            // The governing check box is looked up at index 0 whatever index was asked for. While
            // it is enabled and checked, its fixed syncValue hides what the property's own editor
            // shows; a disabled box has no such effect.
            const auto* box = qobject_cast<QCheckBox*>(propertyWidget(GraphicsProperty(it->syncProperty), 0));
            if (box && box->isEnabled() && box->isChecked()) return it->syncValue;
        }
    }
    // Indices past the last editor wrap round: CURVE_COUNT reads editor 0 and CURVE_COUNT + 1
    // reads editor 1. Only reading wraps; setPropertyValue uses the index as given.
    return editorValue(property, index % EDITOR_INDEX_MODULUS);
}

// The result is an invalid QVariant when no editor is registered or when its class does not fit
// the property type.
QVariant GPM::editorValue(GraphicsProperty property, int index) const {
    QWidget* w = propertyWidget(property, index);
    switch (propertyType(property)) {
    case GraphicsLineEditProperty:
        if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
        break;
    case GraphicsComboBoxProperty:
        if (auto* b = qobject_cast<QComboBox*>(w)) {
            const QVariant data = b->currentData(Qt::UserRole);
            // An item without data is represented by its index, which setPropertyValue accepts in
            // turn as its fallback.
            return data.isNull() ? QVariant(b->currentIndex()) : data;
        }
        break;
    case GraphicsCheckBoxProperty:
        if (auto* c = qobject_cast<QCheckBox*>(w)) return c->isChecked() ? 1 : 0;
        break;
    case GraphicsSliderProperty:
        if (auto* s = qobject_cast<QSlider*>(w)) return s->value();
        break;
    case GraphicsColorProperty:
        if (auto* b = qobject_cast<QPushButton*>(w)) return getButtonBGColor(b);
        break;
    case GraphicsFontProperty:
        if (QLabel* l = fontEditorLabel(w)) return l->font().toString();
        break;
    default: break;
    }
    return {};
}

// True means that the property type is handled, not that a widget took the value: a missing editor
// also gives true. For an unknown type the result tells whether nothing is registered.
bool GPM::setPropertyValue(GraphicsProperty property, const QVariant& value, int index) {
    QWidget* w = propertyWidget(property, index);
    switch (propertyType(property)) {
    case GraphicsUnknownProperty: return w == nullptr;
    case GraphicsLineEditProperty:
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(value.toString());
        break;
    case GraphicsComboBoxProperty:
        if (auto* b = qobject_cast<QComboBox*>(w)) {
            // Item data is matched first, and only then is the value taken as an index. If no item
            // carries the data 2, the value 2 selects the third item. An index outside the list,
            // such as the -1 loadSetting passes for an unmatched letter, keeps the selection.
            int i = b->findData(value, Qt::UserRole, Qt::MatchExactly);
            if (i < 0) i = value.toInt();
            if (i >= 0 && i < b->count()) {
                b->setCurrentIndex(i);
                b->setToolTip(b->currentText());
            }
        }
        break;
    case GraphicsCheckBoxProperty:
        if (auto* c = qobject_cast<QCheckBox*>(w)) c->setChecked(value.toBool());
        break;
    case GraphicsSliderProperty:
        if (auto* s = qobject_cast<QSlider*>(w)) s->setValue(value.toInt());
        break;
    case GraphicsColorProperty:
        if (auto* b = qobject_cast<QPushButton*>(w)) setButtonBGColor(b, value.toString());
        break;
    case GraphicsFontProperty:
        if (QLabel* l = fontEditorLabel(w)) {
            setLabelFont(l, GraphicsUtil::shownFont(GraphicsUtil::fontFromVariant(value)));
        }
        break;
    case GraphicsCustomProperty: break;
    }
    return true;
}

bool GPM::isPropertyWidgetEnabled(GraphicsProperty property, int index) const {
    QWidget* w = propertyWidget(property, index);
    return w && w->isEnabled();
}

void GPM::setPropertyWidgetEnabled(GraphicsProperty property, bool enabled, int index) {
    QWidget* w = propertyWidget(property, index);
    if (!w) return;
    w->setEnabled(enabled);
    // refreshColorButton picks its look from isEnabled(), so it has to run after setEnabled.
    if (auto* b = qobject_cast<QPushButton*>(w); b && propertyType(property) == GraphicsColorProperty)
        refreshColorButton(b);
}

void GPM::chooseColor() {
    if (auto* button = qobject_cast<QPushButton*>(sender())) getColorChoice(button, QStringLiteral("Select Color"));
}

void GPM::getColorChoice(QPushButton* button, const QString& title) {
    const QColor c = QColorDialog::getColor(QColor(getButtonBGColor(button)), nullptr, title,
                                            QColorDialog::ShowAlphaChannel);
    // A cancelled dialog returns an invalid colour, and the button then keeps the one it has.
    if (c.isValid()) setButtonBGColor(button, c.name(QColor::HexArgb));
}

void GPM::chooseFont() {
    auto* button = qobject_cast<QPushButton*>(sender());
    // A sender without the "label" property yields a null pointer here, and the slot ends without
    // opening a dialog.
    auto* label = button ? static_cast<QLabel*>(button->property("label").value<void*>()) : nullptr;
    if (!label) return;
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, label->font(), nullptr, QString());
    if (ok) setLabelFont(label, font);
}

QString GPM::getButtonBGColor(QPushButton* button) {
    return QColor(button->property("color").toString()).name(QColor::HexArgb);
}

void GPM::setButtonBGColor(QPushButton* button, const QString& colour) {
    const QColor parsed(colour);
    if (!parsed.isValid()) return; // a text that names no colour keeps the button's colour
    // The property is the button's real value and the style sheet only displays it. Names are
    // stored with alpha first, so "red" becomes "#ffff0000".
    button->setProperty("color", parsed.name(QColor::HexArgb));
    refreshColorButton(button);
}

// The disabled look replaces the style sheet and tooltip but not the "color" property, so
// getButtonBGColor still returns the chosen colour and enabling the button shows it again.
void GPM::refreshColorButton(QPushButton* button) {
    const QString name = button->property("color").toString();
    if (button->isEnabled()) {
        button->setIcon(QIcon());
        button->setStyleSheet(QStringLiteral("border: 1px solid #000; background-color:") + name);
        button->setToolTip(name);
        return;
    }
    button->setIconSize(SYNC_ICON_SIZE);
    button->setIcon(IconFactory::icon(IconFactory::ProjectLinkicon));
    button->setToolTip(QStringLiteral("Sync'd with a different value"));
    button->setStyleSheet(QStringLiteral("border: 1px solid #c2c2c2; opacity: 0.2; background-color:") +
                          QColor(Qt::gray).name());
}

void GPM::setLabelFont(QLabel* label, const QFont& font) {
    label->setFont(font);
    // The text shows family and size, as in "Verdana 10"; a font sized in pixels has the point
    // size -1.
    label->setText(QStringLiteral("%1 %2").arg(font.family()).arg(font.pointSize()));
}
