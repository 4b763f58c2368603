// The catalogue of editable graph settings, the registry of their editor widgets, the mapping of
// each setting to a field of a graph record, and its defaults and settings profiles.
// Not the graph windows that apply the settings.
#pragma once

#include "model/graphicsutil.h"

#include <QFlags>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QScopedPointer>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Works on two sides that stay separate: the editors, reached through the registry by property and
// index, and graph records, handled by static functions that need no editor. Properties that do
// not belong to a curve use index 0.
class GraphicsPropertyManager : public QObject {
    Q_OBJECT
public:
    // The numeric values carry meaning, because apply and several range tests compare them. The
    // names do too: settings keys are built from them, so renaming an enumerator makes values
    // stored under the old name unreachable.
    enum GraphicsProperty {
#define GRAPHICS_PROPERTY(name, value, kind, options) name = value,
#include "properties/graphicsproperties.def"
#undef GRAPHICS_PROPERTY
    };
    // Makes the names available at run time for propertyFromString and for the settings keys.
    Q_ENUM(GraphicsProperty)

    enum GraphicsPropertyType {
        // Also the answer for a value without a catalogue row, and the kind that apply passes over
        // in its groups.
        GraphicsUnknownProperty = 0,
        GraphicsLineEditProperty = 1,
        GraphicsComboBoxProperty = 2,
        GraphicsCheckBoxProperty = 3,
        GraphicsSliderProperty = 4,
        GraphicsColorProperty = 5,
        GraphicsFontProperty = 6,
        GraphicsCustomProperty = 7,
    };
    Q_ENUM(GraphicsPropertyType)

    enum GraphicsApplyTarget {
        // Powers of two, so that a set of groups can be combined in one flags value.
        GeneralTarget = 1,
        XAxisTarget = 2,
        YAxisTarget = 4,
        General3DTarget = 8,
        ContourTarget = 16,
        SurfaceTarget = 32,
        // Not in the group table of apply. It is handled last, because it repeats its range for
        // each curve.
        CurveTarget = 64,
    };
    Q_DECLARE_FLAGS(GraphicsApplyTargets, GraphicsApplyTarget)

    enum CameraPreset {
        // Lies outside the option list, so a profile value of -1 is accepted for the camera
        // although no entry shows it.
        CameraPresetNone = -1,
        // From here on the value equals the position in the preset list. Presets must be added
        // without gaps, and inserting one in the middle shifts the meaning of stored numbers.
        CameraPresetFrontLow = 0,
        CameraPresetFront,
        CameraPresetFrontHigh,
        CameraPresetLeftLow,
        CameraPresetLeft,
        CameraPresetLeftHigh,
        CameraPresetRightLow,
        CameraPresetRight,
        CameraPresetRightHigh,
        CameraPresetBehindLow,
        CameraPresetBehind,
        CameraPresetBehindHigh,
        CameraPresetIsometricLeft,
        CameraPresetIsometricLeftHigh,
        CameraPresetIsometricRight,
        CameraPresetIsometricRightHigh,
        CameraPresetDirectlyAbove,
        CameraPresetDirectlyAboveCW45,
        CameraPresetDirectlyAboveCCW45,
        CameraPresetFrontBelow,
        CameraPresetLeftBelow,
        CameraPresetRightBelow,
        CameraPresetBehindBelow,
        CameraPresetDirectlyBelow,
    };
    // The combo-box texts are derived from these names, so renaming a preset changes what the user
    // reads.
    Q_ENUM(CameraPreset)

    // A check box that makes property report syncValue while it is checked.
    struct SyncPropertyInfo {
        // The check box itself, for example CurveSyncLineColor, which governs CurveLineColor with
        // CurveFillColor as its partner.
        int syncProperty;
        int property;
        int partner;
        // Compared with the governed property's value on curve 0 to decide whether the box is
        // checked.
        QVariant syncValue;
    };

    using PropertyFunction = std::function<void(GraphicsProperty, int)>;

    static GraphicsPropertyManager* instance();
    // The second argument given to function is the curve index, or 0 for properties outside the
    // curve range. A negative curveCount stands for the five profile curves.
    static void apply(const PropertyFunction& function, GraphicsApplyTargets targets, int curveCount);
    static GraphicsApplyTargets targets(GraphicsUtil::Category category, bool withCurves);
    static GraphicsPropertyType propertyType(GraphicsProperty property);
    static bool isSingletonProperty(GraphicsProperty property);

    explicit GraphicsPropertyManager(QObject* parent = nullptr);
    ~GraphicsPropertyManager() override;

    // Returns UnknownProperty for a name that is not in the enum.
    GraphicsProperty propertyFromString(const QString& name) const;
    void registerComponent(GraphicsProperty property, int index, QWidget* widget);
    QCheckBox* createCheckBox(GraphicsProperty property, int index, const QString& text);
    QPushButton* createColorButton(GraphicsProperty property, int index);
    QComboBox* createComboBox(GraphicsProperty property, int index, const QStringList& options, int width);
    QWidget* createFontLabel(GraphicsProperty property, int index);
    QLineEdit* createLineEdit(GraphicsProperty property, int index, int width);
    // Registry lookups; neither creates an entry.
    QWidget* propertyWidget(GraphicsProperty property, int index) const;
    QComboBox* propertyComboBox(GraphicsProperty property, int index) const;

    QVariant propertyValue(GraphicsProperty property, int index, bool useSync) const;
    bool setPropertyValue(GraphicsProperty property, const QVariant& value, int index);
    // Valid for CurveSymbol alone, whose stored values are one lower than the option index.
    QVariant comboDataValue(GraphicsProperty property, int optionIndex) const;
    QStringList comboPropertyDefaultOptions(GraphicsProperty property) const;
    void resetPropertyWidget(GraphicsProperty property, int index);

    // Works out the rule without applying it. updatePropertyWidgetEnabled passes the result on to
    // the editor.
    bool isPropertyEnabled(GraphicsProperty property, GraphicsUtil::Category category, int index) const;
    bool isPropertyWidgetEnabled(GraphicsProperty property, int index) const;
    void setPropertyWidgetEnabled(GraphicsProperty property, bool enabled, int index);
    void updatePropertyWidgetEnabled(GraphicsProperty property, GraphicsUtil::Category category, int index);
    void updateCurveWidgetsEnabled(GraphicsUtil::Category category);
    void clear();

    // Graph records: one field per property (propertymapping.cpp).
    static QVariant readSetting(const qwtGraph* graph, GraphicsProperty property, int index);
    static bool writeSetting(qwtGraph* graph, const QVariant& value, GraphicsProperty property, int index);
    void loadSetting(const qwtGraph* graph, GraphicsProperty property, int index);
    bool saveSetting(qwtGraph* graph, GraphicsProperty property, int index);
    void loadAll(const qwtGraph* graph, GraphicsUtil::Category category);
    bool saveAll(qwtGraph* graph, GraphicsUtil::Category category);

    // Built-in defaults and settings profiles (propertydefaults.cpp).
    static QVariant propertyDefaultValue(GraphicsProperty property, GraphicsUtil::Category category, int index);
    // Puts the defaults into the editors and leaves graph records alone, whereas
    // loadBaseFromSettings writes them into a record and leaves the editors alone.
    void resetDefaultValues(GraphicsUtil::Category category);
    // Reads no settings, despite its name: the values come from propertyDefaultValue. The category
    // is taken from the type of curve 0, which must therefore be set beforehand.
    static void loadBaseFromSettings(qwtGraph* graph);
    // A missing or malformed entry is replaced by its default, so one bad value does not spoil the
    // rest of the profile. The prefix is put directly before the property name, so any separator
    // has to be part of it.
    static void loadFromSettings(qwtGraph* graph, const QScopedPointer<QSettings>& settings, const QString& prefix);
    static void saveToSettings(const qwtGraph* graph, QScopedPointer<QSettings>& settings, const QString& prefix);

private slots:
    void chooseColor();
    void chooseFont();

private:
    // Called by the constructor for each pair; the two sync hashes are filled here and nowhere
    // else in the class's setup.
    void addSyncProperty(int syncProperty, int property, int partner, const QVariant& syncValue);
    void checkSyncCheckBox(GraphicsProperty syncProperty, bool checked);
    // Checks the sync boxes whose governed property on curve 0 holds the sync value.
    void checkSyncBoxes(const std::function<QVariant(GraphicsProperty)>& curve0Value);
    QVariant editorValue(GraphicsProperty property, int index) const;
    void getColorChoice(QPushButton* button, const QString& title);
    static QString getButtonBGColor(QPushButton* button);
    static void setButtonBGColor(QPushButton* button, const QString& colour);
    static void refreshColorButton(QPushButton* button);
    static void setLabelFont(QLabel* label, const QFont& font);

    // Property value, then index, then editor. The registry does not own the widgets: a QPointer
    // turns null when its widget is destroyed, so an entry can outlive its editor.
    QHash<int, QHash<int, QPointer<QWidget>>> registry_;
    // The same records under two keys, the check box here and the governed property below. Both
    // must be filled together.
    QHash<int, SyncPropertyInfo> syncBySyncProperty_;
    QHash<int, SyncPropertyInfo> syncByProperty_;
};

// Has to stand outside the class. Without it, joining two targets with | would give an int, which
// does not convert to the flags type.
Q_DECLARE_OPERATORS_FOR_FLAGS(GraphicsPropertyManager::GraphicsApplyTargets)
