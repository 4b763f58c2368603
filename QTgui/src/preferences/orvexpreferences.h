// The preferences dialog: six pages of preference widgets, the buttons OK, Cancel, Apply and Restore Defaults,
// and the editor of graph preference profiles. Not the store (PreferencesData) nor the profile store (plotcore).
#pragma once

#include "preferences/preferencelayout.h"
#include "properties/graphicspropertymanager.h"
#include "properties/graphpreferences.h"

#include <QDialog>
#include <QHash>
#include <QMap>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollArea;
class QSlider;
class QStackedWidget;
class QWidget;

// The position of the Graphics page in the dialog's page stack, set when the page is built.
extern int gfxPreferencePageIndex;

class OrvexPreferences : public QDialog
{
    Q_OBJECT

public:
    enum AxisName { XAxis = 0, YAxis = 1 };
    Q_ENUM(AxisName)

    // The preference pages in stack order; the index is the store's group of a preference.
    enum PageIndex { CommandPage = 0, EditorPage = 1, DataPage = 2, DebugPage = 3, GraphicsPage = 4, AdvancedPage = 5 };

    explicit OrvexPreferences(QWidget* parent = nullptr);
    ~OrvexPreferences() override;

    // Put a colour into a colour button and read it back as #aarrggbb; a text naming no colour changes nothing.
    static void setButtonColor(QPushButton* button, const QString& colour);
    static QString buttonColor(const QPushButton* button);

signals:
    void pagePreferencesChanged();

public slots:
    void accept() override;
    void restoreDefaultValues();
    Q_INVOKABLE void setCmdOrvexHome(const QString& path = QString());
    Q_INVOKABLE void setOptCondaHome(const QString& path = QString());

private slots:
    void updateGfxLegendOptions(bool enabled);
    void updateGraphLayout(GraphicsUtil::Category category);
    void changePage(QListWidgetItem* current, QListWidgetItem* previous);
    void changeGfxPage(QListWidgetItem* current, QListWidgetItem* previous);
    void applyPreferences();
    void chooseColor();
    void chooseFont();
    void updateGfxContourExample();
    void addColorLevel();
    void deleteColorLevel();
    void editColorLevel();
    void moveLevelColorUp();
    void moveLevelColorDown();
    void setGfxActiveProfile(int index);
    void gfxNewProfile();
    void gfxDeleteProfile();
    void gfxCopyProfile();

private:
    friend struct OrvexPreferencesProbe; // the tests' view of the pages

    // The sections of the profile editor, by the key their list items carry.
    enum GfxSectionKey {
        GfxGeneralSection = 0, GfxTitleSection, GfxLegendSection, GfxXAxisSection, GfxYAxisSection, GfxZAxisSection,
        GfxColorsSection, GfxContourSection, GfxSurfaceSection, GfxFirstSeriesSection,
        GfxLastSeriesSection = GfxFirstSeriesSection + GraphPreferencesData::CURVE_COUNT - 1,
    };

    void loadPages(int page);
    void applyPages(int page);
    void loadField(int preference, QWidget* widget);
    void applyField(int preference, QWidget* widget);
    QPushButton* createColorButton();

    // General pages (preferencepages.cpp).
    void createGeneralPage(int page);
    QWidget* createGeneralField(int preference);
    QWidget* commandHomeWidgets();
    QWidget* condaPathRow();
    void connectAutoLoad();

    // Graphics page and its sections (graphicspage.cpp).
    void createGraphicsPage();
    QListWidgetItem* addGfxSectionPage(const QString& title, int key, QWidget* page);
    QListWidgetItem* createGfxSectionPage(int key, GraphicsUtil::Category category, int seriesIndex);
    QWidget* createGfxGeneralPage(GraphicsUtil::Category category);
    QWidget* createGfxTitlePage();
    QWidget* createGfxLegendPage();
    QWidget* createGfxAxisPage(AxisName axis);
    QWidget* createGfxZAxisPage();
    QWidget* createGfxColorsPage();
    QWidget* createGfxContourPage();
    QWidget* createGfxSurfacePage();
    QWidget* createGfxSeriesPage(GraphicsUtil::Category category, int series);
    QWidget* createGfxSyncRow(GraphicsPropertyManager::GraphicsProperty property,
                              GraphicsPropertyManager::GraphicsProperty sync, const QString& text, int series);
    QLineEdit* createGfxLineEdit(GraphicsPropertyManager::GraphicsProperty property, int index, int width);

    // Profiles (graphprofiles.cpp).
    void loadGfxProfiles();
    void freeGfxProfiles();
    int addGfxProfileItem(const QString& name);
    qwtGraph* addGfxProfile(const QString& name, const QString& theme, const QString& source);
    void loadGfxProfileWidgets(const QString& key);
    void saveGfxProfileWidgets(const QString& key);
    void applyGfxProfiles(bool reload);
    void restoreGfxProfileDefaults();
    GraphicsUtil::Category activeGfxProfileCategory() const;
    void clearGfxSections();

    QListWidget* pageList;
    QStackedWidget* pageStack;
    QLabel* pageTitle;
    // The widget of each preference that a page edits, by PreferenceProperty.
    QHash<int, QWidget*> prefFields;

    QComboBox* gfxTabBehaviorCombo = nullptr;
    QComboBox* gfxNotificationCombo = nullptr;
    QCheckBox* gfxUndockCheck = nullptr;
    QCheckBox* gfxTiffCompressionCheck = nullptr;
    QComboBox* gfxProfileCombo = nullptr;
    QPushButton* gfxCopyProfileButton = nullptr;
    QPushButton* gfxDeleteProfileButton = nullptr;
    QLabel* gfxSectionTitle = nullptr;
    QListWidget* gfxColorLevelList = nullptr;
    QLabel* gfxContourExampleLabel = nullptr;
    QStackedWidget* gfxSectionStack = nullptr;
    QListWidget* gfxSectionList = nullptr;
    QHash<int, QScrollArea*> gfxSectionPages;
    GraphicsPropertyManager gfxPropertyManager;

    QMap<QString, GraphProfile> gfxProfiles;
    QString gfxActiveProfileKey;
};

// The folder with a trailing "/" of a configuration file named orvex.cfg in any letter case; empty for another.
QString configFolderOf(const QString& file);
// The conda installation for a chosen folder: the folder itself, or the parent of a chosen condabin folder.
QString condaHomeOf(const QString& folder);

// The editor of one graph property from the manager's editor kinds; null for none and custom kinds, and for a
// QCheckBox result when the editor is no check box.
template <class T>
T* createPropertyWidget(GraphicsPropertyManager& manager, GraphicsPropertyManager::GraphicsProperty property,
                        int index);
QSlider* createSlider(GraphicsPropertyManager& manager, GraphicsPropertyManager::GraphicsProperty property, int index,
                      double min, double max, int width, Qt::Orientation orientation);
QSlider* createDoubleSlider(GraphicsPropertyManager& manager, GraphicsPropertyManager::GraphicsProperty property,
                            int index, double min, double max, int width, Qt::Orientation orientation);
