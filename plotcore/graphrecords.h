// The graph records that the interpreter's plot built-ins fill and the graph library draws:
// plain fixed-layout structs, zero-filled when created. Not the operations on them (model/).
#pragma once

#include <cstddef>
#include <cstdint>

// Sizes of the fixed character fields; a text written into one keeps its last byte for the zero.
constexpr std::size_t GRAPH_NAME_SIZE = 32;    // colours, font faces
constexpr std::size_t GRAPH_FORMAT_SIZE = 64;  // axis number formats
constexpr std::size_t GRAPH_TEXT_SIZE = 512;   // captions, axis labels, legend texts
// Characters of a text box that are drawn: a longer text is cut (its layout takes seconds).
constexpr std::size_t GRAPH_TEXT_BOX_MAX = 10000;
constexpr int GRAPH_SYMBOL_KINDS = 15;          // a curve's symbol kinds, from 0

// A text setting: title, legend entries, axis labels and numbers.
struct plotText {
    int32_t fontSize;
    char fontFace[GRAPH_NAME_SIZE];
    char color[GRAPH_NAME_SIZE];
    char text[GRAPH_TEXT_SIZE];
    int32_t interpreter; // index into GraphPreferencesData::TEXT_INTERPRETERS
};

// The text interpreter that draws a text as typed (TEXT_INTERPRETERS: HTML, plain, LaTeX).
constexpr int32_t PLOT_TEXT_PLAIN = 1;

// A line setting: legend border, axis and grid lines.
struct plotLine {
    int32_t style; // index into GraphPreferencesData::XY_STYLES
    double width;
    char color[GRAPH_NAME_SIZE];
};

struct plotAxis {
    int32_t show; // index into GraphPreferencesData::AXIS_ENABLE_OPTIONS
    double rangeMin;
    double rangeMax;
    double tickInterval;
    int32_t majorTicks;
    int32_t minorTicks;
    int32_t tickLabelAngle;
    double firstLabel;
    char tickLabelFormat[GRAPH_FORMAT_SIZE];
    plotText label;
    plotText numbers;
    plotLine axisLine;
    plotLine gridLine;
    plotLine minorGridLine;
    int32_t tickPosition; // index into GraphPreferencesData::AXIS_TICS_DISPLAY_OPTIONS
};

// The x or y data of a curve: numbers, or zero-terminated UTF-8 labels when the curve's
// string-labels flag of that axis is set.
union plotData {
    double* values;
    char** labels;
};

struct qwtCurve {
    int32_t graphType; // GraphicsUtil::graphCategory gives its category
    int16_t groupId;
    char fillColor[GRAPH_NAME_SIZE];
    int16_t fillOpacity;
    int16_t fillPattern;
    char lineColor[GRAPH_NAME_SIZE];
    int16_t lineThickness;
    int16_t lineStyle;
    char symbolLineColor[GRAPH_NAME_SIZE];
    int16_t symbol; // index into XY_SYMBOLS less one: -1 is no symbol; GRAPH_SYMBOL_KINDS drawn kinds
    int16_t symbolSize;
    int16_t symbolThickness;
    int16_t barStacked;
    double barWidth;
    double jitterRange;
    double boxGroupSpacing;
    int16_t showMissingGap;
    int16_t timeSeriesUnit;
    int16_t yAxis; // 0 left, 1 right
    int16_t xAxis; // 0 bottom, 1 top
    int16_t stringLabelsX;
    int16_t stringLabelsY;
    int16_t groupingBehavior; // 0: curves of one group id form one entry
    char legText[GRAPH_TEXT_SIZE];
    int64_t xLength;
    int64_t yLength;
    int64_t zLength;
    plotData x;
    plotData y;
    double* z;
    int64_t vLength;
    double* v;
};

struct qwtGraph {
    plotText title;
    // The legend block, copied whole from graph to graph: legendTitle to legendBorder.
    plotText legendTitle;
    plotText legendItems;
    char legendBgColor[GRAPH_NAME_SIZE];
    int32_t legendOpacity; // percent
    plotLine legendBorder;
    plotAxis xAxis[2]; // bottom, top
    plotAxis yAxis[2]; // left, right
    plotAxis zAxis;
    char bgColor[GRAPH_NAME_SIZE];
    int32_t curveCount;
    int32_t newTab;
    int32_t usePreferences;
    double legendEnabled;
    double legendVertical;   // 0 top, 1 middle, 2 bottom; x data coordinate in legend mode 2
    double legendHorizontal; // 0 right, 1 centre, 2 left; y data coordinate in legend mode 2
    double legendMode;       // 0 inside, 1 outside, 2 at data coordinates
    double legendOrientation; // -1 automatic, 0 vertical, 1 horizontal
    qwtCurve* curves;
    qwtCurve* attributeCurves;
    int32_t attributeCurveCount;
    int32_t applySettingsOnAdd;
    char** zColors; // Latin-1 names of at most 31 characters
    int32_t zColorCount;
    int32_t contourLabelsShown;
    char contourLabelFormat; // a number-format letter
    int32_t contourLabelPrecision;
    int32_t contourLabelFontSize;
    char contourLabelFontFace[GRAPH_NAME_SIZE];
    double* zLevels;
    int32_t zLevelCount;
    int32_t surfaceWireframe;
    double surfaceLighting;
    int32_t surfaceCamera; // a GraphicsPropertyManager::CameraPreset
    double surfaceZoom;
    int32_t canvasUnits; // 0 inherit, 1 fill, 2 pixels, 3 millimetres, 4 inches
    double canvasWidth;
    double canvasHeight;
    double canvasDpi;
    // The layout block, copied whole when curves join a window: subPlotType to layoutHeight.
    int32_t subPlotType; // 0 replaces the graphs of other groups, 1 only those it overlaps
    double layoutX;
    double layoutY;
    double layoutWidth;
    double layoutHeight;
};

// A batch of shapes or text boxes for the scene.
struct plotAnnotation {
    plotText text;
    char bgColor[GRAPH_NAME_SIZE];
    int32_t opacity; // percent
    int32_t lineStyle;  // negative when not given
    double lineWidth;   // negative when not given
    char lineColor[GRAPH_NAME_SIZE];
    int32_t arrowStartSize;
    int32_t arrowEndSize;
    int32_t kind;      // 0 rectangle, 1 ellipse, 2 line or arrow, 3 text box
    int32_t coordMode; // 0 data coordinates of the graph, else fractions of the scene
    int32_t axes[2];   // x-axis choice, y-axis choice
    int32_t alignment; // negative when not given
    int32_t count;
    char** texts;      // count texts in the local 8-bit encoding
    double* starts;    // count points x, y
    double* ends;
    int32_t coordTypes[2]; // x, y
    int32_t textOrigin[2]; // horizontal, vertical, 0 to 2
};

// The layout is shared by the interpreter and the graph library in one process; these pin it.
static_assert(sizeof(plotText) == 584 && offsetof(plotText, text) == 68 &&
              offsetof(plotText, interpreter) == 580);
static_assert(sizeof(plotLine) == 48 && offsetof(plotLine, color) == 16);
static_assert(sizeof(plotAxis) == 1440 && offsetof(plotAxis, tickLabelFormat) == 56 &&
              offsetof(plotAxis, label) == 120 && offsetof(plotAxis, axisLine) == 1288 &&
              offsetof(plotAxis, tickPosition) == 1432);
static_assert(sizeof(qwtCurve) == 736 && offsetof(qwtCurve, fillColor) == 6 &&
              offsetof(qwtCurve, barWidth) == 120 && offsetof(qwtCurve, legText) == 158 &&
              offsetof(qwtCurve, xLength) == 672 && offsetof(qwtCurve, v) == 728);
static_assert(offsetof(qwtGraph, legendBgColor) == 1752 && offsetof(qwtGraph, legendBorder) == 1792 &&
              offsetof(qwtGraph, xAxis) == 1840 && offsetof(qwtGraph, zAxis) == 7600 &&
              offsetof(qwtGraph, curveCount) == 9072 && offsetof(qwtGraph, curves) == 9128 &&
              offsetof(qwtGraph, zLevels) == 9216 && offsetof(qwtGraph, subPlotType) == 9288 &&
              sizeof(qwtGraph) == 9328);
static_assert(sizeof(plotAnnotation) == 736 && offsetof(plotAnnotation, texts) == 696);
