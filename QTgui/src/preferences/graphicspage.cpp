// The Graphics page of the preferences dialog: what happens to new graphs, the profile chooser, the Graph
// Settings frame and its sections, and the property-widget factory over the dialog's own property manager.
// Not the profile operations (graphprofiles.cpp).
#include "preferences/orvexpreferences.h"

#include "common/doubleslider.h"
#include "preferences/colorlevels.h"
#include "preferences/preferencesdata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaEnum>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <type_traits>

using GPM = GraphicsPropertyManager;
using GU = GraphicsUtil;
using P = PreferencesData;

namespace {

// Widths of the factory's editors and of the frame's parts, in pixels.
constexpr int kFactoryLineEdit = 32;
constexpr int kFactoryCombo = 150;
// Serves as both the width in pixels and the upper end of the range for the factory's sliders and
// the legend opacity, so changing it changes the values a user can pick.
constexpr int kFactorySlider = 100;
constexpr int kSectionListWidth = 130;
constexpr int kSectionSpacing = 20;
constexpr int kSectionTitlePoints = 12;
constexpr int kProfileContentsLength = 20;
constexpr int kCaptionEdit = 250;
constexpr int kLabelEdit = 150;
constexpr int kMiscEdit = 60;
constexpr int kLevelCountEdit = 100;
constexpr int kPrecisionMaxWidth = 100;
// The contour label precision has at most two digits.
constexpr int kPrecisionLength = 2;
// Within the opacity slider's range of 0 to 100.
constexpr int kLegendOpacityStart = 75;
constexpr double kLightingMin = 1;
constexpr double kLightingMax = 10;
constexpr double kZoomMax = 100;

// Indexed by section key in createGfxSectionPage, so the order must follow the values of the
// section constants. Series sections have no entry; their titles are built from the series number.
const char* const kSectionTitles[] = {"General", "Title", "Legend", "X-Axis", "Y-Axis", "Z-Axis", "Colors",
                                      "Contour Only", "Surface Only"};

// The shared set-up of both slider kinds. Being a template, it calls setRange on the slider's own
// type and returns that type.
template <class S>
S* gfxSetUpSlider(GPM& manager, S* slider, GPM::GraphicsProperty property, int index, double min, double max,
                  int width)
{
    // A width of 0 or less leaves the slider free to be sized by its layout.
    if (width > 0)
        slider->setFixedWidth(width);
    // Without tracking, valueChanged comes when the handle is released, not at every step of a
    // drag.
    slider->setTracking(false);
    // The limits are cut to whole numbers, so a fractional limit such as 0.5 would become 0.
    slider->setRange(static_cast<int>(min), static_cast<int>(max));
    manager.registerComponent(property, index, slider);
    return slider;
}

QGroupBox* gfxGroup(const QString& title, const QVector<FormRow>& rows)
{
    return createFormGroupBox(rows, new QGroupBox(title));
}

} // namespace

QSlider* createSlider(GPM& manager, GPM::GraphicsProperty property, int index, double min, double max, int width,
                      Qt::Orientation orientation)
{
    return gfxSetUpSlider(manager, new QSlider(orientation), property, index, min, max, width);
}

// The same as createSlider but over a DoubleSlider, which callers see only as a QSlider.
QSlider* createDoubleSlider(GPM& manager, GPM::GraphicsProperty property, int index, double min, double max,
                            int width, Qt::Orientation orientation)
{
    return gfxSetUpSlider(manager, new DoubleSlider(orientation), property, index, min, max, width);
}

// Builds the editor that suits the property's type and registers it under property and index. The
// result is null when the type has no editor here, or when the editor made isn't a T, so a caller
// asking for a specific type has to know the property's type.
template <class T>
T* createPropertyWidget(GPM& manager, GPM::GraphicsProperty property, int index)
{
    QWidget* w = nullptr;
    switch (GPM::propertyType(property)) {
    case GPM::GraphicsLineEditProperty: w = manager.createLineEdit(property, index, kFactoryLineEdit); break;
    case GPM::GraphicsComboBoxProperty: w = manager.createComboBox(property, index, {}, kFactoryCombo); break;
    case GPM::GraphicsCheckBoxProperty: w = manager.createCheckBox(property, index, QString()); break;
    case GPM::GraphicsSliderProperty:
        // Fixed at 0 to 100. A property with other limits needs a direct call to createSlider or
        // createDoubleSlider, as the surface page does for its lighting.
        w = createSlider(manager, property, index, 0, kFactorySlider, kFactorySlider, Qt::Horizontal);
        break;
    case GPM::GraphicsColorProperty: w = manager.createColorButton(property, index); break;
    case GPM::GraphicsFontProperty: w = manager.createFontLabel(property, index); break;
    default: break;
    }
    // For a plain QWidget there is nothing to cast, and null passes straight through.
    if constexpr (std::is_same_v<T, QWidget>) {
        return w;
    } else {
        // Casting null gives null, and the delete below then does nothing.
        T* typed = qobject_cast<T*>(w);
        if (!typed)
            delete w; // no caller would own it; the registry's pointer clears itself
        return typed;
    }
}

// The template's body is in this source file, so other source files can link only against the
// types listed here. Using a new T elsewhere needs another line.
template QWidget* createPropertyWidget<QWidget>(GPM&, GPM::GraphicsProperty, int);
template QCheckBox* createPropertyWidget<QCheckBox>(GPM&, GPM::GraphicsProperty, int);

// Builds the fixed parts of the page. The section list and the stack start empty:
// addGfxSectionPage fills them and clearGfxSections empties them again.
void OrvexPreferences::createGraphicsPage()
{
    gfxTabBehaviorCombo = new QComboBox;
    gfxTabBehaviorCombo->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    // Each entry carries its enum value as item data, so the wording and order can change without
    // changing what an entry means.
    gfxTabBehaviorCombo->addItem(QStringLiteral("Reuse existing tab"), P::GraphTabReuseTab);
    gfxTabBehaviorCombo->addItem(QStringLiteral("Open a new tab"), P::GraphTabOpenNewTab);
    gfxNotificationCombo = new QComboBox;
    gfxNotificationCombo->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    gfxNotificationCombo->addItem(QStringLiteral("Change to graphics page"), P::GraphNotificationSwitchPages);
    gfxNotificationCombo->addItem(QStringLiteral("Show a notification"), P::GraphNotificationAlert);
    gfxNotificationCombo->addItem(QStringLiteral("Do nothing"), P::GraphNotificationNone);
    // The label ends in "then" because the sentence goes on in the notification combo on the next
    // row, which has no caption for that reason.
    auto* tabRow = withoutMargins(createHBoxWidget({gfxTabBehaviorCombo, new QLabel(QStringLiteral(" then"))}));
    gfxUndockCheck = new QCheckBox;
    gfxTiffCompressionCheck = new QCheckBox(this); // never laid out: the preference passes through
    gfxTiffCompressionCheck->hide();
    // Pairs each preference with its widget. The hidden TIFF check box is entered like the visible
    // fields.
    prefFields.insert(P::GfxNewGraphTabBehavior, gfxTabBehaviorCombo);
    prefFields.insert(P::GfxNewGraphNotification, gfxNotificationCombo);
    prefFields.insert(P::GfxNewGraphUndockPage, gfxUndockCheck);
    prefFields.insert(P::GfxTiffCompression, gfxTiffCompressionCheck);
    QGroupBox* general = gfxGroup(QStringLiteral("General"), {{tr("When a graph is added:"), tabRow},
                                                              {QString(), gfxNotificationCombo},
                                                              {tr("Undock page if debugging:"), gfxUndockCheck}});

    gfxSectionStack = new QStackedWidget;
    gfxSectionList = new QListWidget;
    gfxSectionList->setFixedWidth(kSectionListWidth);
    // The slot uses the title label and the stack. The label is created just below, which is early
    // enough because the list has no items yet and can't change its current one.
    connect(gfxSectionList, &QListWidget::currentItemChanged, this, &OrvexPreferences::changeGfxPage);
    gfxSectionTitle = new QLabel(QStringLiteral("General"));
    gfxSectionTitle->setFont(QFont(QStringLiteral("Verdana"), kSectionTitlePoints, QFont::Bold, false));
    auto* settings = new QGroupBox(QStringLiteral("Graph Settings"));
    auto* settingsLayout = new QHBoxLayout(settings);
    settingsLayout->setSpacing(kSectionSpacing);
    settingsLayout->addWidget(gfxSectionList);
    auto* sectionColumn = new QVBoxLayout;
    sectionColumn->addWidget(gfxSectionTitle);
    sectionColumn->addWidget(gfxSectionStack);
    settingsLayout->addLayout(sectionColumn);
    // There is no colours page until createGfxColorsPage makes one.
    gfxColorLevelList = nullptr;

    auto* profiles = new QGroupBox(QStringLiteral("Profiles"));
    auto* profilesLayout = new QHBoxLayout(profiles);
    profilesLayout->setAlignment(Qt::AlignRight | Qt::AlignTop);
    gfxProfileCombo = new QComboBox;
    gfxProfileCombo->setMinimumContentsLength(kProfileContentsLength);
    // Connected while the combo is empty. Adding the first entry to an empty combo makes it
    // current, so filling it also calls setGfxActiveProfile unless its signals are blocked.
    connect(gfxProfileCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &OrvexPreferences::setGfxActiveProfile);
    gfxCopyProfileButton = new QPushButton(QStringLiteral("&Copy..."));
    connect(gfxCopyProfileButton, &QPushButton::clicked, this, &OrvexPreferences::gfxCopyProfile);
    gfxDeleteProfileButton = new QPushButton(QStringLiteral("&Delete"));
    connect(gfxDeleteProfileButton, &QPushButton::clicked, this, &OrvexPreferences::gfxDeleteProfile);
    profilesLayout->addWidget(gfxProfileCombo, 3, Qt::AlignLeft);
    profilesLayout->addWidget(gfxCopyProfileButton, 0, Qt::AlignRight);
    profilesLayout->addWidget(gfxDeleteProfileButton, 0, Qt::AlignRight);

    // The profile chooser and the settings frame share a tab.
    QTabWidget* page = createTabWidget({{tr("General"), {general}}, {tr("Profiles"), {profiles, settings}}});
    // The page's index in the dialog's stack is kept so the page can be found again.
    gfxPreferencePageIndex = pageStack->addWidget(page);
}

// Adds a section as a list entry and a scrollable page, tied together by key. The page passes to
// the scroll area and the area to the stack, so deleting the area deletes the page and its
// editors.
QListWidgetItem* OrvexPreferences::addGfxSectionPage(const QString& title, int key, QWidget* page)
{
    auto* item = new QListWidgetItem(title, gfxSectionList);
    // Leaves out the editable and drag flags, so sections can't be renamed or reordered by the
    // user.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // changeGfxPage reads this key back to find the page; the row number plays no part.
    item->setData(Qt::UserRole, key);
    auto* area = new QScrollArea;
    area->setWidget(page);
    // Lets the page grow with the frame; otherwise it would keep its own size inside the area.
    area->setWidgetResizable(true);
    area->setAutoFillBackground(true);
    gfxSectionStack->addWidget(area);
    // A second page under the same key replaces the first. The new area is already in the stack,
    // and the old one is taken out before it is deleted.
    if (QScrollArea* earlier = gfxSectionPages.value(key); earlier && earlier != area) {
        gfxSectionStack->removeWidget(earlier);
        delete earlier;
    }
    // Comes after the lookup above, which needs the old entry; the insert then overwrites it.
    gfxSectionPages.insert(key, area);
    return item;
}

// Shows the page of the selected section and puts its name in the title.
void OrvexPreferences::changeGfxPage(QListWidgetItem* current, QListWidgetItem* previous)
{
    // The current item is null when the list loses its selection, and the title and page then
    // follow the previous item. With neither there is nothing to show.
    QListWidgetItem* item = current ? current : previous;
    if (!item)
        return;
    gfxSectionTitle->setText(item->text());
    // An unknown key yields null, and the stack then stays on the page it shows.
    if (QScrollArea* area = gfxSectionPages.value(item->data(Qt::UserRole).toInt()))
        gfxSectionStack->setCurrentWidget(area);
}

// Empties the Graph Settings frame, leaving the list, the stack and the title label in place for
// the next set of sections. Pointers to editors on the old pages are invalid afterwards.
void OrvexPreferences::clearGfxSections()
{
    // The pages go with their scroll areas; the registry forgets their editors.
    while (QWidget* w = gfxSectionStack->widget(0)) {
        // removeWidget doesn't delete, so the delete is needed too. Each pass takes out the first
        // page, and widget(0) returns null once none is left, which ends the loop.
        gfxSectionStack->removeWidget(w);
        delete w;
    }
    gfxSectionList->clear();
    gfxSectionPages.clear();
    gfxPropertyManager.clear();
    // Sections are built one by one, so a set without a colours or contour section leaves these
    // two null. Code that uses them has to allow for that.
    gfxColorLevelList = nullptr; // deleted with their pages
    gfxContourExampleLabel = nullptr;
}

// Builds the page for key and adds it to the frame. For a fixed section key also picks the title
// and seriesIndex is unused; for a series section the caller has to pass the seriesIndex that
// belongs to the key, as neither is derived from the other. Returns null, with nothing added, for
// a key outside both groups.
QListWidgetItem* OrvexPreferences::createGfxSectionPage(int key, GU::Category category, int seriesIndex)
{
    QWidget* page = nullptr;
    switch (key) {
    case GfxGeneralSection: page = createGfxGeneralPage(category); break;
    case GfxTitleSection: page = createGfxTitlePage(); break;
    case GfxLegendSection: page = createGfxLegendPage(); break;
    case GfxXAxisSection: page = createGfxAxisPage(XAxis); break;
    case GfxYAxisSection: page = createGfxAxisPage(YAxis); break;
    case GfxZAxisSection: page = createGfxZAxisPage(); break;
    case GfxColorsSection: page = createGfxColorsPage(); break;
    case GfxContourSection: page = createGfxContourPage(); break;
    case GfxSurfaceSection: page = createGfxSurfacePage(); break;
    default:
        if (key < GfxFirstSeriesSection || key > GfxLastSeriesSection)
            return nullptr;
        page = createGfxSeriesPage(category, seriesIndex);
        // Indexes count from 0 and titles from 1: seriesIndex 0 is shown as "Series 1".
        return addGfxSectionPage(QStringLiteral("Series %1").arg(seriesIndex + 1), key, page);
    }
    // Reached only by the keys handled above, each of which must have an entry in kSectionTitles.
    return addGfxSectionPage(QString::fromLatin1(kSectionTitles[key]), key, page);
}

// For fields whose width differs from the factory's 32 pixels, or whose caller needs the QLineEdit
// itself. The editor is registered just as the factory's are.
QLineEdit* OrvexPreferences::createGfxLineEdit(GPM::GraphicsProperty property, int index, int width)
{
    return gfxPropertyManager.createLineEdit(property, index, width);
}

// The background colour applies to every category; bar and box graphs add a group of their own.
QWidget* OrvexPreferences::createGfxGeneralPage(GU::Category category)
{
    GPM& m = gfxPropertyManager;
    QList<QWidget*> parts = {
        createFormWidget({{tr("Background Color:"), createPropertyWidget<QWidget>(m, GPM::GeneralBGColor, 0)}})};
    if (category == GU::Bar)
        parts << gfxGroup(QStringLiteral("Bar Misc"),
                          {{tr("Bar Behavior:"), m.createComboBox(GPM::CurveBarStacked, 0, {}, kFactoryCombo)},
                           {tr("Bar Width:"), createGfxLineEdit(GPM::CurveBarWidth, 0, kMiscEdit)}});
    // Bar and box graphs both edit CurveBarWidth at index 0, under different captions. A graph has
    // one category, so only one of the two editors is made.
    if (category == GU::Box)
        parts << gfxGroup(QStringLiteral("Box Misc"),
                          {{tr("Box Width:"), createGfxLineEdit(GPM::CurveBarWidth, 0, kMiscEdit)},
                           {tr("Jitter Range:"), createGfxLineEdit(GPM::CurveJitterRange, 0, kMiscEdit)},
                           {tr("Box Group Spacing:"), createGfxLineEdit(GPM::CurveBoxGroupSpacing, 0, kMiscEdit)}});
    return createVBoxWidget(parts);
}

QWidget* OrvexPreferences::createGfxTitlePage()
{
    GPM& m = gfxPropertyManager;
    // Made directly because a caption needs 250 pixels and a placeholder, neither of which the
    // factory provides.
    QLineEdit* caption = createGfxLineEdit(GPM::TitleCaption, 0, kCaptionEdit);
    caption->setPlaceholderText(QStringLiteral("Enter graph caption"));
    return createFormWidget({{tr("Label:"), caption},
                             {tr("Font:"), createPropertyWidget<QWidget>(m, GPM::TitleFont, 0)},
                             {tr("Color:"), createPropertyWidget<QWidget>(m, GPM::TitleColor, 0)},
                             {tr("Interpreter:"), createPropertyWidget<QWidget>(m, GPM::TitleInterpreter, 0)}});
}

// Spreads the legend's properties over four tabs. All of them use index 0, as a graph has one
// legend.
QWidget* OrvexPreferences::createGfxLegendPage()
{
    GPM& m = gfxPropertyManager;
    auto factory = [&m](GPM::GraphicsProperty p) { return createPropertyWidget<QWidget>(m, p, 0); };
    // Asked for as a QCheckBox because the connection below needs its toggled signal.
    QCheckBox* enabled = createPropertyWidget<QCheckBox>(m, GPM::LegendEnabled, 0);
    connect(enabled, &QCheckBox::toggled, this, &OrvexPreferences::updateGfxLegendOptions);
    // The same slider the factory would make, built directly to get a QSlider whose value can be
    // set.
    QSlider* opacity = createSlider(m, GPM::LegendOpacity, 0, 0, kFactorySlider, kFactorySlider, Qt::Horizontal);
    // The value shown until another one is loaded into the slider.
    opacity->setValue(kLegendOpacityStart);
    auto* tabs = new QTabWidget;
    tabs->addTab(createFormWidget({{tr("Enabled:"), enabled},
                                   {tr("Font:"), factory(GPM::LegendFont)},
                                   {tr("Color:"), factory(GPM::LegendColor)},
                                   {tr("BG Color:"), factory(GPM::LegendBGColor)},
                                   {tr("Opacity:"), opacity},
                                   {tr("Interpreter:"), factory(GPM::LegendInterpreter)}}),
                 QStringLiteral("General"));
    tabs->addTab(createFormWidget({{tr("Label:"), createGfxLineEdit(GPM::LegendTitleCaption, 0, kCaptionEdit)},
                                   {tr("Font:"), factory(GPM::LegendTitleFont)},
                                   {tr("Color:"), factory(GPM::LegendTitleColor)},
                                   {tr("Interpreter:"), factory(GPM::LegendTitleInterpreter)}}),
                 QStringLiteral("Title"));
    tabs->addTab(createFormWidget({{tr("Vertical Pos:"), factory(GPM::LegendPositionVertical)},
                                   {tr("Horizontal Pos:"), factory(GPM::LegendPositionHorizontal)},
                                   {tr("Inside/Outside:"), factory(GPM::LegendPositionInside)},
                                   {tr("Orientation:"), factory(GPM::LegendPositionOrientation)}}),
                 QStringLiteral("Position"));
    tabs->addTab(createFormWidget({{tr("Border Style:"), factory(GPM::LegendBorderStyle)},
                                   {tr("Border Color:"), factory(GPM::LegendBorderColor)},
                                   {tr("Border Width:"), factory(GPM::LegendBorderWidth)}}),
                 QStringLiteral("Border"));
    return tabs;
}

// Serves both the X and the Y axis by building property names from the axis name. The Z axis has
// fewer properties and its own page.
QWidget* OrvexPreferences::createGfxAxisPage(AxisName axis)
{
    GPM& m = gfxPropertyManager;
    // The enumerator's own name is the prefix: XAxis with "LineStyle" gives "XAxisLineStyle",
    // which propertyFromString looks up. Renaming an enumerator or a property therefore breaks the
    // lookup at run time, not at compile time.
    const QString a = QString::fromLatin1(QMetaEnum::fromType<AxisName>().valueToKey(axis));
    auto prop = [&](const char* suffix) { return m.propertyFromString(a + QLatin1String(suffix)); };
    auto factory = [&](const char* suffix) { return createPropertyWidget<QWidget>(m, prop(suffix), 0); };
    // Created before the category is known because every category shows it; the rest is built only
    // when it will be laid out.
    QLineEdit* label = createGfxLineEdit(prop("Label"), 0, kLabelEdit);
    const GU::Category category = activeGfxProfileCategory();
    // Surface graphs offer only the axis label here, without tabs.
    if (category == GU::Surface)
        return gfxGroup(QStringLiteral("General"), {{tr("Label:"), label}});
    QVector<FormRow> line = {{tr("Style:"), factory("LineStyle")},
                             {tr("Color:"), factory("LineColor")},
                             {tr("Width (px):"), factory("LineWidth")}};
    // Polar graphs get no choice of tick display.
    if (category != GU::Polar)
        line.append({tr("Display Tics:"), factory("LineTicksDisplay")});
    TabPages pages = {
        {QStringLiteral("General"),
         {gfxGroup(QStringLiteral("General"), {{tr("Show Axis:"), m.createComboBox(prop("Show"), 0, {}, kLabelEdit)},
                                               {tr("Label:"), label}}),
          gfxGroup(QStringLiteral("Caption"), {{tr("Font:"), factory("LabelFont")},
                                               {tr("Color:"), factory("LabelColor")},
                                               {tr("Interpreter:"), factory("LabelInterpreter")}})}},
        {QStringLiteral("Numbers / Line"),
         {gfxGroup(QStringLiteral("Numbers"), {{tr("Font:"), factory("NumberFont")},
                                               {tr("Color:"), factory("NumberColor")}}),
          gfxGroup(QStringLiteral("Line"), line)}},
        {QStringLiteral("Grid Lines"),
         {gfxGroup(QStringLiteral("Major Grid Lines"), {{tr("Grid Style:"), factory("GridLineStyle")},
                                                        {tr("Grid Color:"), factory("GridLineColor")},
                                                        {tr("Grid Width (px):"), factory("GridLineWidth")}}),
          gfxGroup(QStringLiteral("Minor Grid Lines"),
                   {{tr("Minor Grid Style:"), factory("MinorGridLineStyle")},
                    {tr("Minor Grid Color:"), factory("MinorGridLineColor")},
                    {tr("Minor Grid Width (px):"), factory("MinorGridLineWidth")}})}},
    };
    return createTabWidget(pages);
}

// A single column without tabs, as there are only five editors. The properties are named directly,
// not built from the axis name.
QWidget* OrvexPreferences::createGfxZAxisPage()
{
    GPM& m = gfxPropertyManager;
    return createVBoxWidget(
        {gfxGroup(QStringLiteral("General"), {{tr("Label:"), createGfxLineEdit(GPM::ZAxisLabel, 0, kLabelEdit)}}),
         gfxGroup(QStringLiteral("Caption"), {{tr("Font:"), createPropertyWidget<QWidget>(m, GPM::ZAxisLabelFont, 0)},
                                              {tr("Color:"), createPropertyWidget<QWidget>(m, GPM::ZAxisLabelColor, 0)}}),
         gfxGroup(QStringLiteral("Grid Lines"),
                  {{tr("Grid Style:"), createPropertyWidget<QWidget>(m, GPM::ZAxisGridLineStyle, 0)},
                   {tr("Grid Color:"), createPropertyWidget<QWidget>(m, GPM::ZAxisGridLineColor, 0)}})});
}

// The colours have no entry in the property manager: the list itself holds them, and the dialog's
// level methods work on it through gfxColorLevelList.
QWidget* OrvexPreferences::createGfxColorsPage()
{
    gfxColorLevelList = new QListWidget;
    // The callbacks are matched by position to add, remove, edit, moveUp and moveDown. They all
    // have the same type, so a swapped pair would compile and put the wrong action behind a
    // button.
    return colorLevelCreateEditor(gfxColorLevelList, this, {[this] { addColorLevel(); }, [this] { deleteColorLevel(); },
                                                             [this] { editColorLevel(); }, [this] { moveLevelColorUp(); },
                                                             [this] { moveLevelColorDown(); }});
}

// Besides the contour properties, this page shows an example label that is refreshed when the
// format or the precision changes.
QWidget* OrvexPreferences::createGfxContourPage()
{
    GPM& m = gfxPropertyManager;
    QComboBox* format = m.createComboBox(GPM::ContourLabelsFormat, 0, {}, kFactoryCombo);
    // currentIndexChanged also fires when code sets the format, so loading a different one
    // refreshes the example.
    connect(format, qOverload<int>(&QComboBox::currentIndexChanged), this, &OrvexPreferences::updateGfxContourExample);
    // Width 0 here, because the field gets a range of 32 to 100 pixels below instead of a fixed
    // width.
    QLineEdit* precision = m.createLineEdit(GPM::ContourLabelsPrecision, 0, 0);
    precision->setMinimumWidth(kFactoryLineEdit);
    precision->setMaximumWidth(kPrecisionMaxWidth);
    precision->setMaxLength(kPrecisionLength);
    // textEdited fires for typing only, not for setText, so code that loads a precision has to
    // refresh the example itself.
    connect(precision, &QLineEdit::textEdited, this, &OrvexPreferences::updateGfxContourExample);
    gfxContourExampleLabel = new QLabel;
    gfxContourExampleLabel->setWordWrap(true);
    // The line width is a curve property, edited here at index 0.
    return createFormWidget({{tr("Level Count:"), createGfxLineEdit(GPM::ZLevelCount, 0, kLevelCountEdit)},
                             {tr("Line Width (px):"), createGfxLineEdit(GPM::CurveLineWidth, 0, kFactoryLineEdit)},
                             {tr("Show Labels:"), createPropertyWidget<QWidget>(m, GPM::ContourLabelsShow, 0)},
                             {tr("Label Font:"), createPropertyWidget<QWidget>(m, GPM::ContourLabelsFont, 0)},
                             {tr("Label Format:"), format},
                             {tr("Label Precision:"), precision},
                             {tr("Label Example:"), gfxContourExampleLabel}});
}

// Lighting runs from 1 to 10 and zoom from 0 to 100. Both use the double slider, which the factory
// doesn't make, so they are built directly.
QWidget* OrvexPreferences::createGfxSurfacePage()
{
    GPM& m = gfxPropertyManager;
    return createFormWidget(
        {{tr("Show Wireframe:"), createPropertyWidget<QWidget>(m, GPM::SurfaceWireframeShow, 0)},
         {tr("Lighting:"), createDoubleSlider(m, GPM::SurfaceLighting, 0, kLightingMin, kLightingMax, kFactorySlider,
                                              Qt::Horizontal)},
         {tr("Camera Angle:"), createPropertyWidget<QWidget>(m, GPM::SurfaceCameraAngle, 0)},
         {tr("Zoom Level:"),
          createDoubleSlider(m, GPM::SurfaceZoomLevel, 0, 0, kZoomMax, kFactorySlider, Qt::Horizontal)}});
}

// An editor with a check box beside it that ties the property to another one, such as a fill
// colour that follows the line colour. Both are registered under the same series.
QWidget* OrvexPreferences::createGfxSyncRow(GPM::GraphicsProperty property, GPM::GraphicsProperty sync,
                                            const QString& text, int series)
{
    QWidget* editor = createPropertyWidget<QWidget>(gfxPropertyManager, property, series);
    return withoutMargins(createHBoxWidget({editor, gfxPropertyManager.createCheckBox(sync, series, text)}));
}

// Builds the page of series i, registering its editors under that index so that the series stay
// apart. The category decides which rows and groups appear. For a scatter graph they are legend
// text and jitter; line colour and width; symbol fill; and symbol type and size.
QWidget* OrvexPreferences::createGfxSeriesPage(GU::Category category, int i)
{
    GPM& m = gfxPropertyManager;
    auto factory = [&](GPM::GraphicsProperty p) { return createPropertyWidget<QWidget>(m, p, i); };
    const bool bar = category == GU::Bar;
    const bool scatter = category == GU::Scatter;
    // For scatter graphs jitter is set per series; box graphs have one value for the whole graph
    // on the general page.
    QVector<FormRow> general = {{tr("Legend Text:"), createGfxLineEdit(GPM::CurveLabel, i, kLabelEdit)}};
    if (scatter)
        general.append({tr("Jitter Range:"), createGfxLineEdit(GPM::CurveJitterRange, i, kMiscEdit)});
    // In bar graphs the line colour can follow the fill; in the other categories the fill can
    // follow the line. Only one of the two sync boxes is created, so the colours can't be made to
    // follow each other.
    QVector<FormRow> line = {
        {tr("Color:"), bar ? createGfxSyncRow(GPM::CurveLineColor, GPM::CurveSyncLineColor, tr("Use Fill Color"), i)
                           : factory(GPM::CurveLineColor)},
        {tr("Width (px):"), factory(GPM::CurveLineWidth)}};
    // Scatter graphs get no line style.
    if (!scatter)
        line.append({tr("Style:"), factory(GPM::CurveLineStyle)});
    const QVector<FormRow> fill = {
        {tr("Color:"), bar ? factory(GPM::CurveFillColor)
                           : createGfxSyncRow(GPM::CurveFillColor, GPM::CurveSyncFillColor, tr("Use Line Color"), i)},
        {tr("Opacity:"), factory(GPM::CurveFillOpacity)},
        {tr("Pattern:"), factory(GPM::CurveFillPattern)}};
    // In scatter and XY graphs the fill properties are captioned as the symbols' fill. Only the
    // heading changes; the properties are the same.
    const bool symbolFill = scatter || category == GU::XY;
    QList<QWidget*> groups = {gfxGroup(QStringLiteral("General"), general), gfxGroup(QStringLiteral("Line"), line),
                              gfxGroup(symbolFill ? QStringLiteral("Symbol Fill") : QStringLiteral("Fill"), fill)};
    // Bar and area series have no symbols, so the page ends with the fill group.
    if (bar || category == GU::Area)
        return createVBoxWidget(groups);
    QVector<FormRow> symbol = {{tr("Symbol:"), factory(GPM::CurveSymbol)},
                               {tr("Size (px):"), factory(GPM::CurveSymbolWidth)}};
    // Outline colour and thickness can each follow the line's. Scatter graphs leave both rows out.
    if (!scatter) {
        symbol.append({tr("Outline Color:"), createGfxSyncRow(GPM::CurveSymbolLineColor,
                                                              GPM::CurveSymbolSyncSymbolLineColor,
                                                              tr("Use Line Color"), i)});
        symbol.append({tr("Thickness (px):"), createGfxSyncRow(GPM::CurveSymbolLineWidth,
                                                               GPM::CurveSymbolSyncSymbolLineWidth,
                                                               tr("Use Line Width"), i)});
    }
    // For box graphs the symbol group is headed "Outliers".
    groups << gfxGroup(category == GU::Box ? QStringLiteral("Outliers") : QStringLiteral("Symbol"), symbol);
    return createVBoxWidget(groups);
}
