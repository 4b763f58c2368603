// The graph profile editor of the preferences dialog: working copies of plotcore's profiles, the profile
// chooser, copy, new and delete, moving values between a profile and the editor, colour levels, the contour
// example, and the hand-over to the profile store. Not the section widgets (graphicspage.cpp).
#include "preferences/orvexpreferences.h"

#include "preferences/colorlevels.h"
#include "preferences/gfxnewprofiledialog.h"
#include "preferences/preferencesdata.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

using GPM = GraphicsPropertyManager;
using GU = GraphicsUtil;
using P = PreferencesData;

namespace {

// QString::number formats at most this many significant digits faithfully.
constexpr int kExamplePrecisionCap = 16;
const double kExampleValues[] = {1.2345678e-7, 1.23456789876543, -0.000123456789, -1.234567777777};
constexpr int kKeyRole = Qt::UserRole + 1;

bool gfxHasLevels(GU::Category c) { return c == GU::Surface || c == GU::Contour; }

// Case is ignored because callers pass display names as well as lower-cased keys.
bool gfxIsReservedTheme(const QString& name) { return GraphPreferencesData::RESERVED_THEMES.contains(name, Qt::CaseInsensitive); }

// A deep copy of a profile's record, or a zeroed record of the profile's curve count.
qwtGraph* gfxCopyRecord(const qwtGraph* source)
{
    // The caller owns the result, which has to end in GU::clearGraph or go to the profile store
    // with the map.
    if (!source)
        return GU::createGraph(GraphPreferencesData::CURVE_COUNT);
    qwtGraph* copy = nullptr;
    GU::copyGraph(&copy, source);
    return copy;
}

void gfxRefuse(QWidget* parent, const char* text)
{
    QMessageBox::critical(parent, QStringLiteral("Validation Error"), QString::fromLatin1(text), QMessageBox::Ok);
}

} // namespace

// The map holds raw pointers, so the records are released before the entries go. It must contain
// only the dialog's own copies here; records already handed to the store would be freed under it.
void OrvexPreferences::freeGfxProfiles()
{
    for (const GraphProfile& p : std::as_const(gfxProfiles))
        GU::clearGraph(p.graph);
    gfxProfiles.clear();
}

// Rebuilds the working copies from the store, so edits not yet handed over are lost. Each record
// is duplicated, which lets the editor change or free its own without touching the stored ones.
void OrvexPreferences::loadGfxProfiles()
{
    freeGfxProfiles();
    gfxProfileCombo->clear();
    const QMap<QString, GraphProfile> stored = GraphPreferencesData::instance().profiles();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        gfxProfiles.insert(it.key(), {it->name, it->theme, gfxCopyRecord(it->graph), GU::graphCategoryFromTheme(it->theme)});
        addGfxProfileItem(it->name);
    }
    // The key is set before setGfxActiveProfile runs: with equal keys that method skips its save,
    // so values left in the editor cannot overwrite a freshly loaded record.
    gfxActiveProfileKey = P::instance().stringValue(P::GfxActiveTheme, QStringLiteral("XY")).toLower();
    // An active theme without an item makes findData return -1, and max turns that into row 0. The
    // keys then differ, but the save under the unknown key finds no profile and does nothing.
    if (gfxProfileCombo->count() > 0)
        setGfxActiveProfile(std::max(0, gfxProfileCombo->findData(gfxActiveProfileKey, kKeyRole, Qt::MatchExactly)));
}

// The profile must already be in gfxProfiles, since its theme is looked up there. A profile "Mine"
// of theme "XY" is listed as "Mine (XY)".
int OrvexPreferences::addGfxProfileItem(const QString& name)
{
    const QString key = name.toLower();
    const QString theme = gfxProfiles.value(key).theme;
    const QString text = gfxIsReservedTheme(name) ? name + QStringLiteral(" (Default)")
                                                  : QStringLiteral("%1 (%2)").arg(name, theme);
    // The first item added to an empty combo becomes current and emits a signal; blocking it
    // leaves the switch to setGfxActiveProfile, after both roles are set.
    const QSignalBlocker block(gfxProfileCombo);
    const int index = gfxProfileCombo->count();
    gfxProfileCombo->addItem(text);
    gfxProfileCombo->setItemData(index, name, Qt::UserRole);
    gfxProfileCombo->setItemData(index, key, kKeyRole);
    return index;
}

void OrvexPreferences::setGfxActiveProfile(int index)
{
    if (index < 0)
        return;
    {
        const QSignalBlocker block(gfxProfileCombo);
        gfxProfileCombo->setCurrentIndex(index);
    }
    const QString key = gfxProfileCombo->itemData(index, kKeyRole).toString();
    if (key.compare(gfxActiveProfileKey, Qt::CaseInsensitive) != 0) {
        // The editor still shows the profile being left, so it is saved under the old key before
        // the key changes and the load below replaces the values.
        saveGfxProfileWidgets(gfxActiveProfileKey);
        gfxActiveProfileKey = key;
    }
    gfxDeleteProfileButton->setEnabled(!gfxIsReservedTheme(key));
    loadGfxProfileWidgets(key);
}

void OrvexPreferences::loadGfxProfileWidgets(const QString& key)
{
    const auto it = gfxProfiles.constFind(key.toLower());
    if (it == gfxProfiles.constEnd() || !it->graph)
        return;
    // The category decides which sections exist, so they are rebuilt before loadAll fills them.
    // The contour example follows because it reads its precision and format back from the property
    // manager.
    updateGraphLayout(it->category);
    gfxPropertyManager.loadAll(it->graph, it->category);
    if (it->category == GU::Contour)
        updateGfxContourExample();
    if (gfxHasLevels(it->category) && gfxColorLevelList)
        colorLevelFill(gfxColorLevelList, GPM::readSetting(it->graph, GPM::ZLevelColors, 0).toStringList(), true);
}

void OrvexPreferences::saveGfxProfileWidgets(const QString& key)
{
    const auto it = gfxProfiles.constFind(key.toLower());
    if (it == gfxProfiles.constEnd() || !it->graph)
        return;
    // The const iterator protects only the map entry; graph is a pointer, so the values go into
    // the working record it refers to.
    gfxPropertyManager.saveAll(it->graph, it->category);
    if (gfxHasLevels(it->category) && gfxColorLevelList)
        GPM::writeSetting(it->graph, colorLevelColors(gfxColorLevelList), GPM::ZLevelColors, 0);
}

void OrvexPreferences::updateGraphLayout(GU::Category category)
{
    // The section's key is remembered, not its row, because rows shift between categories: the X
    // axis is row 3 for a contour profile but row 2 for a surface one, which has no legend.
    const QListWidgetItem* current = gfxSectionList->currentItem();
    const int remembered = current ? current->data(Qt::UserRole).toInt() : -1;
    clearGfxSections();
    QList<int> keys = {GfxGeneralSection, GfxTitleSection};
    if (category != GU::Surface)
        keys << GfxLegendSection;
    keys << GfxXAxisSection << GfxYAxisSection;
    if (category == GU::Surface)
        keys << GfxZAxisSection << GfxColorsSection << GfxSurfaceSection;
    else if (category == GU::Contour)
        keys << GfxColorsSection << GfxContourSection;
    else
        for (int key = GfxFirstSeriesSection; key <= GfxLastSeriesSection; ++key)
            keys << key;
    // The series index is the distance from GfxFirstSeriesSection, so that key itself gives 0 and
    // the next one 1; other sections get -1.
    for (int key : std::as_const(keys))
        createGfxSectionPage(key, category, key >= GfxFirstSeriesSection ? key - GfxFirstSeriesSection : -1);
    // If the new category lacks the remembered section, indexOf returns -1 and the first row is
    // selected.
    gfxSectionList->setCurrentRow(std::max(0, keys.indexOf(remembered)));
}

qwtGraph* OrvexPreferences::addGfxProfile(const QString& name, const QString& theme, const QString& source)
{
    const QString key = name.toLower();
    if (gfxProfiles.contains(key))
        return nullptr; // a profile already has the key: Copy refuses it too
    const auto from = gfxProfiles.constFind(source.toLower());
    qwtGraph* record = gfxCopyRecord(!source.isEmpty() && from != gfxProfiles.constEnd() ? from->graph : nullptr);
    // The entry has to exist before addGfxProfileItem reads its theme and setGfxActiveProfile
    // loads its record.
    gfxProfiles.insert(key, {name, theme, record, GU::graphCategoryFromTheme(theme)});
    setGfxActiveProfile(addGfxProfileItem(name));
    return record;
}

void OrvexPreferences::gfxCopyProfile()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Copy Profile"), QStringLiteral("New Name"),
                                               QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return;
    if (name.isEmpty())
        return gfxRefuse(this, "Empty profile names are not allowed");
    if (gfxIsReservedTheme(name))
        return gfxRefuse(this, "Reserved profile names are not allowed");
    if (gfxProfiles.contains(name.toLower()))
        return gfxRefuse(this, "Profile name already exists");
    addGfxProfile(name, gfxProfiles.value(gfxActiveProfileKey).theme, gfxActiveProfileKey);
}

void OrvexPreferences::gfxNewProfile()
{
    GfxNewProfileDialog dialog(GraphPreferencesData::RESERVED_THEMES, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (gfxProfiles.contains(dialog.profileName().toLower()))
        return gfxRefuse(this, "Profile name already exists");
    addGfxProfile(dialog.profileName(), dialog.graphType(), dialog.graphType());
    // The new profile is active by now, so with the Graphics page in front this puts its
    // category's defaults into the editor; the record takes them at the next save.
    restoreDefaultValues();
}

void OrvexPreferences::gfxDeleteProfile()
{
    const auto it = gfxProfiles.find(gfxActiveProfileKey);
    if (it == gfxProfiles.end() || gfxIsReservedTheme(gfxActiveProfileKey))
        return;
    GU::clearGraph(it->graph);
    gfxProfiles.erase(it);
    // The row is looked up while the key is still known. With the key cleared before removeItem, a
    // switch to another row finds no old profile to save.
    const int index = gfxProfileCombo->findData(gfxActiveProfileKey, kKeyRole, Qt::MatchExactly);
    gfxActiveProfileKey.clear(); // the editor's values belong to no profile now
    gfxProfileCombo->removeItem(index);
}

void OrvexPreferences::applyGfxProfiles(bool reload)
{
    // loadGfxProfiles reads this value back to restore the selection after a reload.
    P::instance().setValue(P::GfxActiveTheme, gfxActiveProfileKey);
    // Edits of the active profile live only in the editor until this save, so it has to come
    // before the hand-over.
    saveGfxProfileWidgets(gfxActiveProfileKey);
    GraphPreferencesData::instance().setProfiles(gfxProfiles);
    gfxProfiles.clear(); // the store owns the records now
    if (reload)
        loadGfxProfiles();
}

void OrvexPreferences::restoreGfxProfileDefaults()
{
    const GU::Category category = activeGfxProfileCategory();
    gfxPropertyManager.resetDefaultValues(category);
    if (gfxHasLevels(category) && gfxColorLevelList)
        colorLevelFill(gfxColorLevelList, GPM::propertyDefaultValue(GPM::ZLevelColors, category, 0).toStringList(),
                       false);
}

GU::Category OrvexPreferences::activeGfxProfileCategory() const
{
    const auto it = gfxProfiles.constFind(gfxActiveProfileKey);
    return it != gfxProfiles.constEnd() ? it->category : GU::graphCategoryFromTheme(QString());
}

void OrvexPreferences::updateGfxContourExample()
{
    if (!gfxContourExampleLabel)
        return;
    const int precision = std::min(kExamplePrecisionCap,
                                   gfxPropertyManager.propertyValue(GPM::ContourLabelsPrecision, 0, false).toInt());
    const int formatIndex = gfxPropertyManager.propertyValue(GPM::ContourLabelsFormat, 0, false).toInt();
    // A format index outside the list gives an empty flag and falls back to 'g'. With 'g' and
    // precision 4 the first example value reads 1.235e-07 and the second 1.235.
    const QString flag = GraphPreferencesData::SCI_FORMAT_FLAGS.value(formatIndex);
    const char format = flag.isEmpty() ? 'g' : flag.at(0).toLatin1();
    QStringList lines;
    for (double v : kExampleValues)
        lines << QString::number(v, format, precision);
    gfxContourExampleLabel->setText(QStringLiteral("<html><head/><body>") + lines.join(QStringLiteral("<br/>")) +
                                    QStringLiteral("</body></html>"));
}

void OrvexPreferences::updateGfxLegendOptions(bool enabled)
{
    for (GPM::GraphicsProperty p : {GPM::LegendPositionVertical, GPM::LegendPositionHorizontal,
                                    GPM::LegendPositionInside, GPM::LegendPositionOrientation})
        gfxPropertyManager.setPropertyWidgetEnabled(p, enabled, 0);
}

// Changes to the level list reach the profile's record only when saveGfxProfileWidgets reads the
// list back.
void OrvexPreferences::addColorLevel()
{
    if (gfxColorLevelList)
        colorLevelAdd(gfxColorLevelList, this);
}

void OrvexPreferences::deleteColorLevel()
{
    if (gfxColorLevelList)
        colorLevelDelete(gfxColorLevelList);
}

void OrvexPreferences::editColorLevel()
{
    if (gfxColorLevelList)
        colorLevelEdit(gfxColorLevelList, this);
}

void OrvexPreferences::moveLevelColorUp()
{
    if (gfxColorLevelList)
        colorLevelMove(gfxColorLevelList, -1);
}

void OrvexPreferences::moveLevelColorDown()
{
    if (gfxColorLevelList)
        colorLevelMove(gfxColorLevelList, 1);
}
