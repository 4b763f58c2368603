// The rows of the graph settings tree and the values they show, as plain lists built from
// plotcore's accessors: a graph window, a scene's canvas, a shape, a text box; and the check of
// text typed into a row. Not the tree widget that shows them (graphsettingswidget.h).
#pragma once

#include "windows/gfxwindow.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class OVGraphShape;
class OVGraphTextItem;
class OVUnitGraphicsView;
struct qwtGraph;

// The editor of a tree row; rows without one are edited in place as text.
enum SettingEditorKind {
    NoSettingEditor = 0,
    SliderSettingEditor = 1,
    FontSettingEditor = 2,
    ChoiceSettingEditor = 3,
    ColorSettingEditor = 4,
    RichTextSettingEditor = 5,
    CheckSettingEditor = 6,
};

struct SettingRow {
    enum Kind { CategoryRow, PropertyRow, SeparatorRow, ButtonRow };
    Kind kind = PropertyRow;
    bool topLevel = false; // categories and the text box's content row
    QString label;
    int property = 0;
    int index = 0;        // axis number, curve index, else 0
    SettingEditorKind editor = NoSettingEditor;
    QStringList choices;  // a choice row with none is left out
    int offset = 0;       // added to a choice's position to give its value
    int divisor = 1;      // a slider's value is its position over this
    bool collapsed = false;
};

struct SettingValue {
    int property;
    int index;
    QVariant value;
};

using SettingRows = QVector<SettingRow>;
using SettingValues = QVector<SettingValue>;

// usedAlignments: the axis alignments that carry a series, for collapsing the unused axes of a
// 2-D chart; chart2D false leaves every axis expanded.
SettingRows graphSettingRows(const qwtGraph* graph, const QList<Qt::Alignment>& usedAlignments, bool chart2D);
SettingRows canvasSettingRows();
SettingRows shapeSettingRows(bool isLine);
SettingRows textItemSettingRows();

SettingValues graphSettingValues(const GfxWindow& window);
SettingValues canvasSettingValues(const OVUnitGraphicsView& view, const QColor& background);
SettingValues shapeSettingValues(const OVGraphShape& shape);
SettingValues textItemSettingValues(const OVGraphTextItem& item);

// Whether a curve of graph is listed: one entry per group id when its grouping behaviour is 0.
bool graphSettingCurveListed(const qwtGraph* graph, int curve);
// Whether text typed into the row of property may be applied.
bool graphSettingTextValid(int property, const QString& text);
// The camera presets of the 3-D surface, in preset order, as the tree lists them.
QStringList graphSettingCameraNames();
// "Curve %1" with curve + 1.
QString graphSettingCurveName(int curve);
