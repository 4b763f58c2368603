// The preferences dialog's tests: a fixture over a fresh store, settings file and profile store, the probe
// into the dialog's pages, and a driver for the modal dialogs the code under test opens.
// Not a test of its own.
#pragma once

#include "common/appsettings.h"
#include "model/graphicsutil.h"
#include "properties/graphpreferences.h"
#include "preferences/orvexpreferences.h"
#include "preferences/preferencesdata.h"
#include "nextmodal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <functional>
#include <memory>

struct OrvexPreferencesProbe {
    static QWidget* field(OrvexPreferences& d, int preference) { return d.prefFields.value(preference); }
    static QList<int> fieldKeys(OrvexPreferences& d) { return d.prefFields.keys(); }
    static QListWidget* pageList(OrvexPreferences& d) { return d.pageList; }
    static QStackedWidget* pageStack(OrvexPreferences& d) { return d.pageStack; }
    static QComboBox* profileCombo(OrvexPreferences& d) { return d.gfxProfileCombo; }
    static QPushButton* deleteButton(OrvexPreferences& d) { return d.gfxDeleteProfileButton; }
    static QListWidget* sections(OrvexPreferences& d) { return d.gfxSectionList; }
    static QStackedWidget* sectionStack(OrvexPreferences& d) { return d.gfxSectionStack; }
    static QListWidget* levels(OrvexPreferences& d) { return d.gfxColorLevelList; }
    static QLabel* contourExample(OrvexPreferences& d) { return d.gfxContourExampleLabel; }
    static GraphicsPropertyManager& manager(OrvexPreferences& d) { return d.gfxPropertyManager; }
    static QString activeKey(OrvexPreferences& d) { return d.gfxActiveProfileKey; }
    static const QMap<QString, GraphProfile>& profiles(OrvexPreferences& d) { return d.gfxProfiles; }
    static qwtGraph* addProfile(OrvexPreferences& d, const QString& name, const QString& theme, const QString& source)
    {
        return d.addGfxProfile(name, theme, source);
    }
};

// Every test starts from an empty settings file, the store's defaults and plotcore's built-in profiles.
class PreferencesDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Kept for the whole process: a map destroyed at exit would leave its records unreachable.
        static const auto* builtIns = new QMap<QString, GraphProfile>(copies(GraphPreferencesData::instance().profiles()));
        settings()->clear();
        PreferencesData::instance().setValues({});
        PreferencesData::instance().restoreDefaults(-1);
        GraphPreferencesData::instance().setProfiles(copies(*builtIns));
    }

    static SettingsHandle settings() { return createSettings(); }

    static QByteArray settingsBytes()
    {
        QFile file(settings()->fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QVariant stored(int preference)
    {
        const char* name = PreferencesData::preferenceTable().at(preference - 1).name;
        return settings()->value(QStringLiteral("25/x64/Preferences/") + QLatin1String(name));
    }

    static QMap<QString, GraphProfile> copies(const QMap<QString, GraphProfile>& profiles)
    {
        QMap<QString, GraphProfile> out;
        for (auto it = profiles.cbegin(); it != profiles.cend(); ++it) {
            GraphProfile p = *it;
            p.graph = nullptr;
            GraphicsUtil::copyGraph(&p.graph, it->graph);
            out.insert(it.key(), p);
        }
        return out;
    }

    // Shows page index of dialog as the page list would.
    static void showPage(OrvexPreferences& d, int page) { OrvexPreferencesProbe::pageList(d)->setCurrentRow(page); }
};
