// The graph preference store: the option lists of graph settings, default colours, and one
// built-in profile per graph category. Not the editors of the profiles (graphicspropertymanager.h).
#pragma once

#include "model/graphicsutil.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

struct GraphProfile {
    QString name;
    QString theme;
    qwtGraph* graph = nullptr; // CURVE_COUNT curves; shared, not copied with the profile
    GraphicsUtil::Category category = GraphicsUtil::NoCategory;
};

class GraphPreferencesData {
public:
    static GraphPreferencesData& instance();

    static QByteArray toEncoding(const QString& text);
    static QString fromEncoding(const char* text);

    // Profiles by lower-case name; their records stay the store's.
    QMap<QString, GraphProfile> profiles() const;
    // Takes profiles and their records, freeing the records it held before.
    void setProfiles(const QMap<QString, GraphProfile>& profiles);
    // Writes the named profile (empty: the theme of the first curve's type) into graph; curve n
    // takes the profile's curve (seriesOffset + n) modulo CURVE_COUNT. 0, GUI_UNKNOWN_PROFILE, or
    // 1 for a null record.
    int applyGraphPreferences(qwtGraph* graph, const QString& profile, int seriesOffset);

    static const QStringList TEXT_INTERPRETERS;
    static const QStringList TEXT_ORIGIN_HORIZONTAL_POSITIONS;
    static const QStringList TEXT_ORIGIN_VERTICAL_POSITIONS;
    static const QStringList XY_STYLES;
    static const QStringList XY_SYMBOLS;
    static const QStringList FILL_PATTERNS;
    static const QStringList AXIS_ENABLE_OPTIONS;
    static const QStringList AXIS_TICS_DISPLAY_OPTIONS;
    static const QStringList SCI_FORMAT_FLAGS;
    static const QStringList BAR_STACKED_OPTIONS;
    static const QStringList DEFAULT_COLORS;
    static const QStringList VIRIDIS_COLOR_MAP;
    static const QStringList RESERVED_THEMES;
    static constexpr int CURVE_COUNT = 5;

    GraphPreferencesData(const GraphPreferencesData&) = delete;
    GraphPreferencesData& operator=(const GraphPreferencesData&) = delete;

private:
    GraphPreferencesData();
    ~GraphPreferencesData();

    QMap<QString, GraphProfile> profiles_;
};
