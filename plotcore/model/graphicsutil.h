// Graph categories, style defaults, record copies and colour and axis helpers of the graph
// library. Not the property mapping (properties/) nor the preference profiles (properties/graphpreferences.h).
#pragma once

#include "graphrecords.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QVariant>

class GraphicsUtil {
public:
    enum Category {
        NoCategory = -1,
        Bar = 1,
        Scatter = 2,
        Box = 3,
        Polar = 4,
        Area = 5,
        XY = 6,
        Surface = 7,
        Contour = 8,
    };

    // Graph types that the charts draw in a way of their own.
    enum GraphType {
        HistogramPercentType = 10,
        HistogramType = 11,
        LogLogType = 14,
        LogXType = 15,
        LogYType = 16,
        ErrorBarType = 22,
        TimeSeriesLogType = 23,
        HorizontalBarType = 26,
        // reference marks across the plot area: bands at x, at y; lines at x, at y
        ReferenceXBandType = 27,
        ReferenceYBandType = 28,
        ReferenceXLineType = 29,
        ReferenceYLineType = 30,
    };

    // The legend placement values of a graph record.
    enum LegendVertical { LegendTop = 0, LegendMiddle = 1, LegendBottom = 2 };
    enum LegendHorizontal { LegendRight = 0, LegendCentre = 1, LegendLeft = 2 };
    enum LegendMode { LegendInside = 0, LegendOutside = 1, LegendAtData = 2 };
    enum LegendOrientation { LegendChosen = -1, LegendStacked = 0, LegendRow = 1 }; // chosen by the place
    // The gap between a legend inside and the plot area's edges it is placed at, a fraction of the scene.
    static constexpr double LegendMargin = 0.02;

    // Defaults of a category's curves.
    struct StyleSymbolInfo {
        int lineStyle;
        int lineWidth;
        int symbol;
    };

    static Category graphCategory(int graphType);
    static Category graphCategoryFromTheme(const QString& theme);
    static QString graphProfileThemeFromType(int graphType);
    static StyleSymbolInfo graphStyleSymbolInfo(Category category);

    // True when the curves of graph may not join the window that shows windowGraph.
    static bool validateGraphCompatibility(const qwtGraph* graph, const qwtGraph* windowGraph);
    static int countGraphAttributeOffset(const qwtGraph* graph, int n);

    // A zero-filled record with curveCount zero-filled curves; freed with clearGraph.
    static qwtGraph* createGraph(int curveCount);
    static void copyGraph(qwtGraph** target, const qwtGraph* source);
    static void copyCurves(qwtGraph* target, const qwtGraph* source, int first);
    static void clearGraph(qwtGraph* graph);

    // Copies text into a fixed field of fieldSize bytes, cut at fieldSize - 1 bytes on a UTF-8
    // character boundary, zero-filling the rest.
    static void copyText(char* field, std::size_t fieldSize, const QByteArray& text);
    static char* duplicateText(const char* text, std::size_t limit);

    static bool safeLessThanEqual(double a, double b);
    static Qt::Alignment curveAlignmentX(int axis);
    static Qt::Alignment curveAlignmentY(int axis);
    static const QList<Qt::Alignment> X_AXIS_ALIGNMENTS;
    static const QList<Qt::Alignment> Y_AXIS_ALIGNMENTS;
    // The axis alignments that the record's curves use, x then y, each once.
    static QList<Qt::Alignment> graphAlignments(const qwtGraph* graph);
    // The graph types drawn filled.
    static const QList<int> FILLABLE_GRAPH_TYPES;
    // The name of a graph type's category, shown after a curve's name; empty for an unknown type.
    static QString graphTypeDisplayName(int graphType);

    static QColor getColor(const char* latin1, const QColor& fallback);
    // The colour at t (0 to 1) along a list of colour names, between its neighbouring colours.
    static QColor paletteColour(const QStringList& palette, double t);
    // A font given as a QFont or as QFont::toString text; an empty face stays empty.
    static QFont fontFromVariant(const QVariant& value);
    // The font as drawn: an empty face is the application's.
    static QFont shownFont(QFont font);
    // The font of a record's text as drawn: its face and size, the application's where the record
    // leaves them empty.
    static QFont recordFont(const plotText& text);
};
