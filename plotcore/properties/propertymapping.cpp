// Where each graph property lives in a graph record, and how its value is read and written; the
// moves between a record and the registered editors. Not the defaults and profiles.
#include "properties/graphicspropertymanager.h"

#include "properties/graphpreferences.h"

#include <QFont>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

using GPM = GraphicsPropertyManager;

namespace {

// The form decides which C type readField and writeField cast the address to, so it must agree
// with the record member the address was taken from.
enum class Form { None, Text, Int32, Int16, Double, IntInDouble, Font, AxisFont, ZCount, ZValues, ZColors, FormatLetter };

// One field of a record: its form and address; size is the byte size of a text field, fontSize
// the point size beside a font face.
struct Field {
    // None marks a field that was not found: readField then gives an invalid value and writeField
    // gives false.
    Form form = Form::None;
    void* at = nullptr;
    std::size_t size = 0;
    int32_t* fontSize = nullptr;
};

Field text(char* f, std::size_t size) { return {Form::Text, f, size}; }
// Face and point size are handled as one property. The size is kept as a pointer into the record,
// so writeFont can update both members through the same Field.
Field font(plotText& t, Form form = Form::Font) { return {form, t.fontFace, sizeof t.fontFace, &t.fontSize}; }
Field int32(int32_t& v) { return {Form::Int32, &v}; }
Field int16(int16_t& v) { return {Form::Int16, &v}; }
Field real(double& v) { return {Form::Double, &v}; }
// For options that the record holds as a double although they are whole numbers: reading truncates
// to int and writing converts the int back.
Field choice(double& v) { return {Form::IntInDouble, &v}; }

// Axis properties in the order of their values from an axis group's first property.
Field axisField(plotAxis& a, int offset) {
    // fieldOf gets the offset by subtracting the group's first property, so XAxisLabel + 6 reaches
    // the colour of the numbers. A property inserted in the middle of the X or Y group shifts all
    // later cases, which must then be renumbered here.
    switch (offset) {
    case 0: return text(a.label.text, sizeof a.label.text);
    case 1: return int32(a.show);
    case 2: return font(a.label, Form::AxisFont);
    case 3: return text(a.label.color, sizeof a.label.color);
    case 4: return int32(a.label.interpreter);
    case 5: return font(a.numbers, Form::AxisFont);
    case 6: return text(a.numbers.color, sizeof a.numbers.color);
    case 7: return int32(a.axisLine.style);
    case 8: return real(a.axisLine.width);
    case 9: return text(a.axisLine.color, sizeof a.axisLine.color);
    case 10: return int32(a.tickPosition);
    case 11: return int32(a.gridLine.style);
    case 12: return real(a.gridLine.width);
    case 13: return text(a.gridLine.color, sizeof a.gridLine.color);
    case 14: return int32(a.minorGridLine.style);
    case 15: return real(a.minorGridLine.width);
    case 16: return text(a.minorGridLine.color, sizeof a.minorGridLine.color);
    case 17: return text(a.tickLabelFormat, sizeof a.tickLabelFormat);
    case 18: return int32(a.tickLabelAngle);
    default: return {};
    }
}

Field zAxisField(plotAxis& a, int property) {
    // The Z properties do not follow the offsets of the X and Y groups, so each is translated by
    // name; ZAxisLabelColor, for instance, goes to offset 3. The default result of form None is
    // what lets fieldOf use this function as a test for Z properties.
    switch (property) {
    case GPM::ZAxisLabel: return axisField(a, 0);
    case GPM::ZAxisLabelFont: return axisField(a, 2);
    case GPM::ZAxisLabelColor: return axisField(a, 3);
    case GPM::ZAxisGridLineStyle: return axisField(a, 11);
    case GPM::ZAxisGridLineColor: return axisField(a, 13);
    case GPM::ZAxisTicLabelFormat: return axisField(a, 17);
    case GPM::ZAxisTicLabelAngle: return axisField(a, 18);
    case GPM::ZAxisRangeMin: return real(a.rangeMin);
    case GPM::ZAxisRangeMax: return real(a.rangeMax);
    default: return {};
    }
}

Field curveField(qwtCurve& c, int property) {
    switch (property) {
    case GPM::CurveLabel: return text(c.legText, sizeof c.legText);
    case GPM::CurveLineColor: return text(c.lineColor, sizeof c.lineColor);
    case GPM::CurveFillColor: return text(c.fillColor, sizeof c.fillColor);
    case GPM::CurveFillOpacity: return int16(c.fillOpacity);
    case GPM::CurveFillPattern: return int16(c.fillPattern);
    case GPM::CurveLineWidth: return int16(c.lineThickness);
    case GPM::CurveLineStyle: return int16(c.lineStyle);
    case GPM::CurveSymbol: return int16(c.symbol);
    case GPM::CurveSymbolWidth: return int16(c.symbolSize);
    case GPM::CurveSymbolLineWidth: return int16(c.symbolThickness);
    case GPM::CurveSymbolLineColor: return text(c.symbolLineColor, sizeof c.symbolLineColor);
    case GPM::CurveBarStacked: return int16(c.barStacked);
    case GPM::CurveBarWidth: return real(c.barWidth);
    case GPM::CurveJitterRange: return real(c.jitterRange);
    case GPM::CurveBoxGroupSpacing: return real(c.boxGroupSpacing);
    default: return {};
    }
}

Field generalField(qwtGraph& g, int property) {
    switch (property) {
    case GPM::GeneralBGColor: return text(g.bgColor, sizeof g.bgColor);
    case GPM::TitleCaption: return text(g.title.text, sizeof g.title.text);
    case GPM::TitleFont: return font(g.title);
    case GPM::TitleColor: return text(g.title.color, sizeof g.title.color);
    case GPM::TitleInterpreter: return int32(g.title.interpreter);
    case GPM::LegendEnabled: return choice(g.legendEnabled);
    case GPM::LegendFont: return font(g.legendItems);
    case GPM::LegendColor: return text(g.legendItems.color, sizeof g.legendItems.color);
    case GPM::LegendBGColor: return text(g.legendBgColor, sizeof g.legendBgColor);
    case GPM::LegendOpacity: return int32(g.legendOpacity);
    case GPM::LegendPositionVertical: return choice(g.legendVertical);
    case GPM::LegendPositionHorizontal: return choice(g.legendHorizontal);
    case GPM::LegendPositionInside: return choice(g.legendMode);
    case GPM::LegendPositionOrientation: return choice(g.legendOrientation);
    case GPM::LegendInterpreter: return int32(g.legendItems.interpreter);
    case GPM::LegendBorderStyle: return int32(g.legendBorder.style);
    case GPM::LegendBorderColor: return text(g.legendBorder.color, sizeof g.legendBorder.color);
    case GPM::LegendBorderWidth: return real(g.legendBorder.width);
    case GPM::LegendTitleCaption: return text(g.legendTitle.text, sizeof g.legendTitle.text);
    case GPM::LegendTitleFont: return font(g.legendTitle);
    case GPM::LegendTitleColor: return text(g.legendTitle.color, sizeof g.legendTitle.color);
    case GPM::LegendTitleInterpreter: return int32(g.legendTitle.interpreter);
    // These three fields are handled with the whole record at hand, because a count, an array and
    // a colour list depend on each other. For values and colours the address is that of the
    // pointer member, not of the array.
    case GPM::ZLevelCount: return {Form::ZCount, &g.zLevelCount};
    case GPM::ZLevelValues: return {Form::ZValues, &g.zLevels};
    case GPM::ZLevelColors: return {Form::ZColors, &g.zColors};
    case GPM::ContourLabelsShow: return int32(g.contourLabelsShown);
    case GPM::ContourLabelsFormat: return {Form::FormatLetter, &g.contourLabelFormat};
    case GPM::ContourLabelsPrecision: return int32(g.contourLabelPrecision);
    case GPM::ContourLabelsFont:
        // This font is not held in a plotText, so its face, face size and point size are given one
        // by one.
        return {Form::Font, g.contourLabelFontFace, sizeof g.contourLabelFontFace, &g.contourLabelFontSize};
    case GPM::SurfaceWireframeShow: return int32(g.surfaceWireframe);
    case GPM::SurfaceLighting: return real(g.surfaceLighting);
    case GPM::SurfaceCameraAngle: return int32(g.surfaceCamera);
    case GPM::SurfaceZoomLevel: return real(g.surfaceZoom);
    default: return {};
    }
}

constexpr int AXES_PER_DIRECTION = 2;

// The field of (property, index), or none when the index lies outside the record.
Field fieldOf(qwtGraph& g, int property, int index) {
    // Only the X, Y and curve branches look at the index. Z axis and general properties exist once
    // per graph and give the same field for any index.
    const bool axisIndexOk = index >= 0 && index < AXES_PER_DIRECTION;
    if (property >= GPM::XAxisLabel && property <= GPM::XAxisTicLabelAngle)
        return axisIndexOk ? axisField(g.xAxis[index], property - GPM::XAxisLabel) : Field{};
    if (property >= GPM::YAxisLabel && property <= GPM::YAxisTicLabelAngle)
        return axisIndexOk ? axisField(g.yAxis[index], property - GPM::YAxisLabel) : Field{};
    // The range limits lie outside the contiguous axis groups, so the offset arithmetic above
    // cannot reach them and they are tested on their own.
    if (property == GPM::XAxisRangeMin || property == GPM::XAxisRangeMax)
        return axisIndexOk ? real(property == GPM::XAxisRangeMin ? g.xAxis[index].rangeMin : g.xAxis[index].rangeMax) : Field{};
    if (property == GPM::YAxisRangeMin || property == GPM::YAxisRangeMax)
        return axisIndexOk ? real(property == GPM::YAxisRangeMin ? g.yAxis[index].rangeMin : g.yAxis[index].rangeMax) : Field{};
    if (Field z = zAxisField(g.zAxis, property); z.form != Form::None) return z;
    // Both the curve array and the index are checked before the element is touched. A graph with 3
    // curves has fields for indices 0 to 2; index 3 gives no field.
    if (property >= GPM::CurveLabel && property <= GPM::CurveBoxGroupSpacing)
        return g.curves && index >= 0 && index < g.curveCount ? curveField(g.curves[index], property) : Field{};
    return generalField(g, property);
}

int truncatedInt(double v) {
    // The test is written as a negated "less than" so that NaN, for which every comparison is
    // false, also ends in 0. Thus 2.9 gives 2, -2.9 gives -2, and 1e12 gives 0 instead of an
    // undefined conversion.
    if (!(std::fabs(v) < static_cast<double>(std::numeric_limits<int>::max()))) return 0;
    return static_cast<int>(v);
}

QFont fontOf(const Field& f) {
    QFont font;
    font.setFamily(GraphPreferencesData::fromEncoding(static_cast<const char*>(f.at)));
    // A size of zero or less is no valid point size, so the default size of QFont stays.
    if (*f.fontSize > 0) font.setPointSize(*f.fontSize);
    return font;
}

QVariant zColorList(const qwtGraph& g) {
    QStringList names;
    // The list ends at the count or at the first null entry, whichever comes first. A record
    // without colours gives an empty list.
    for (int i = 0; g.zColors && i < g.zColorCount && g.zColors[i]; ++i) names << QString::fromLatin1(g.zColors[i]);
    return names;
}

// The two font forms differ only here: Font is returned as the text of QFont::toString and
// AxisFont as a QFont. Both are written by writeFont, which accepts either through
// fontFromVariant.
QVariant readField(const qwtGraph& g, const Field& f) {
    switch (f.form) {
    case Form::Text: return GraphPreferencesData::fromEncoding(static_cast<const char*>(f.at));
    case Form::Int32: case Form::ZCount: return *static_cast<const int32_t*>(f.at);
    case Form::Int16: return int(*static_cast<const int16_t*>(f.at));
    case Form::Double: return *static_cast<const double*>(f.at);
    case Form::IntInDouble: return truncatedInt(*static_cast<const double*>(f.at));
    case Form::Font: return fontOf(f).toString();
    case Form::AxisFont: return fontOf(f);
    case Form::ZColors: return zColorList(g);
    case Form::FormatLetter: return QString(QLatin1Char(*static_cast<const char*>(f.at)));
    // The level array is not handed out through this function; asking for it gives an invalid
    // value.
    case Form::ZValues: case Form::None: break;
    }
    return {};
}

void writeFont(const Field& f, const QVariant& value) {
    const QFont font = GraphicsUtil::fontFromVariant(value);
    // A font sized in pixels reports the point size -1. That is what the record then holds, and
    // fontOf answers it on reading with the default size.
    GraphicsUtil::copyText(static_cast<char*>(f.at), f.size, GraphPreferencesData::toEncoding(font.family()));
    *f.fontSize = font.pointSize();
}

// Resets the pointer and the count together, so the record describes an empty list afterwards and
// a second call has nothing left to release.
void freeZColors(qwtGraph& g) {
    for (int i = 0; g.zColors && i < g.zColorCount; ++i) std::free(g.zColors[i]);
    std::free(g.zColors);
    g.zColors = nullptr;
    g.zColorCount = 0;
}

bool writeZColors(qwtGraph& g, const QVariant& value) {
    // The old list goes first, so an empty value simply clears the colours, and a failed
    // allocation leaves null with a count of 0 rather than a count without an array.
    freeZColors(g);
    const QStringList names = value.toStringList();
    if (names.isEmpty()) return true;
    // calloc matches the std::free in freeZColors; memory from new could not be released there.
    // The count starts at 0 after freeZColors and grows with each name stored, so three names end
    // at 3.
    g.zColors = static_cast<char**>(std::calloc(static_cast<std::size_t>(names.size()), sizeof(char*)));
    if (!g.zColors) return false;
    for (const QString& n : names)
        g.zColors[g.zColorCount++] = GraphicsUtil::duplicateText(n.toLatin1().constData(), GRAPH_NAME_SIZE - 1);
    return true;
}

// The record takes the array; the one it held before is released.
void writeZValues(qwtGraph& g, const QVariant& value) {
    // Only a variant holding a void pointer is taken as an array; a value of another type drops
    // the levels and leaves null. The array must come from the malloc family, since it is later
    // released with std::free, and its length is not checked against zLevelCount.
    auto* levels = value.userType() == QMetaType::VoidStar ? static_cast<double*>(value.value<void*>()) : nullptr;
    // Writing back the array the record already holds must not free it, or the record would keep a
    // dangling pointer.
    if (levels != g.zLevels) std::free(g.zLevels);
    g.zLevels = levels;
}

// An option index of the contour format list becomes its letter; a text gives its first character.
bool writeFormatLetter(char* at, const QVariant& value) {
    const QStringList& formats = GraphPreferencesData::SCI_FORMAT_FLAGS;
    // The type of the variant decides, not its content: the int 2 picks the first letter of the
    // third format, while the text "2" stores the character 2 itself.
    if (value.userType() != QMetaType::QString && value.userType() != QMetaType::QByteArray) {
        bool ok = false;
        const int i = value.toInt(&ok);
        // A value that is no number or lies outside the list is refused, and the record keeps its
        // letter.
        if (!ok || i < 0 || i >= formats.size()) return false;
        *at = formats[i].at(0).toLatin1();
        return true;
    }
    // An empty text stores the null character as the format.
    const QString t = value.toString();
    *at = t.isEmpty() ? '\0' : t.at(0).toLatin1();
    return true;
}

// False means that nothing usable was written: no such field, a refused count or format index, or
// no memory for the colours. Numbers are converted by QVariant, so a text that is no number is
// stored as 0 and still counts as success.
bool writeField(qwtGraph& g, const Field& f, const QVariant& value) {
    switch (f.form) {
    case Form::Text:
        GraphicsUtil::copyText(static_cast<char*>(f.at), f.size, GraphPreferencesData::toEncoding(value.toString()));
        return true;
    case Form::Int32: *static_cast<int32_t*>(f.at) = value.toInt(); return true;
    // The record member is narrower than the int in the variant, so values have to lie between
    // -32768 and 32767 to be kept as they are.
    case Form::Int16: *static_cast<int16_t*>(f.at) = static_cast<int16_t>(value.toInt()); return true;
    case Form::Double: *static_cast<double*>(f.at) = value.toDouble(); return true;
    case Form::IntInDouble: *static_cast<double*>(f.at) = value.toInt(); return true;
    case Form::Font: case Form::AxisFont: writeFont(f, value); return true;
    case Form::ZCount: {
        const int n = value.toInt();
        // Zero and negative counts are refused before anything changes, so the levels in the
        // record survive them.
        if (n <= 0) return false;
        g.zLevelCount = n;
        // The old array was sized for the old count and would be read past its end after a larger
        // one. It is dropped even if the count is unchanged, so the count has to be written before
        // the values: in the other order the new values would be lost.
        std::free(g.zLevels);
        g.zLevels = nullptr;
        return true;
    }
    case Form::ZValues: writeZValues(g, value); return true;
    case Form::ZColors: return writeZColors(g, value);
    case Form::FormatLetter: return writeFormatLetter(static_cast<char*>(f.at), value);
    case Form::None: break;
    }
    return false;
}

bool isUngroupedBox(const qwtCurve& c) { return c.graphType == 2 && c.groupingBehavior == 0; }

} // namespace

// An invalid value results both for a null graph and for a property or index that has no field.
QVariant GPM::readSetting(const qwtGraph* graph, GraphicsProperty property, int index) {
    if (!graph) return {};
    auto& g = const_cast<qwtGraph&>(*graph); // fieldOf only locates; nothing is written here
    return readField(g, fieldOf(g, property, index));
}

bool GPM::writeSetting(qwtGraph* graph, const QVariant& value, GraphicsProperty property, int index) {
    if (!graph) return false;
    if (property >= CurveLabel && property <= CurveBoxGroupSpacing && graph->curves && index >= 0) {
        // A value written to an ungrouped box plot reaches the rest of its run of such curves.
        int last = index;
        // The run is followed only forwards. If curves 3, 4 and 5 are ungrouped boxes and curve 6
        // is not, writing to index 4 gives last = 5, so 5 and then 4 are written while 3 keeps its
        // value. The check against curveCount keeps the look at the next curve inside the array.
        while (last + 1 < graph->curveCount && isUngroupedBox(graph->curves[last]) &&
               isUngroupedBox(graph->curves[last + 1]))
            ++last;
        for (int i = last; i > index; --i) writeField(*graph, fieldOf(*graph, property, i), value);
    }
    // The returned result is that of the addressed curve alone; the results for the followers in
    // the loop are not kept.
    return writeField(*graph, fieldOf(*graph, property, index), value);
}

void GPM::loadSetting(const qwtGraph* graph, GraphicsProperty property, int index) {
    // Without an editor there is nothing to fill, so the record is not even read.
    if (!propertyWidget(property, index)) return;
    QVariant value = readSetting(graph, property, index);
    if (property == ContourLabelsFormat) {
        // The editor holds the option index of the record's format letter.
        const QString letter = value.toString();
        // Starts at -1 for a letter that no format begins with. The loop does not stop at a match,
        // so if two formats shared a first letter the later one would be chosen. Each format must
        // have at least one character for at(0).
        int option = -1;
        for (int i = 0; !letter.isEmpty() && i < GraphPreferencesData::SCI_FORMAT_FLAGS.size(); ++i)
            if (GraphPreferencesData::SCI_FORMAT_FLAGS[i].at(0) == letter.at(0)) option = i;
        value = option;
    }
    setPropertyValue(property, value, index);
}

bool GPM::saveSetting(qwtGraph* graph, GraphicsProperty property, int index) {
    // A property without an editor is no failure: the record keeps what it holds, and saveAll is
    // not turned to false by editors that a dialog never created.
    if (!propertyWidget(property, index)) return true;
    // Reading with sync on means that a property governed by a checked box is saved with the fixed
    // sync value and not with the content of its own editor.
    return writeSetting(graph, propertyValue(property, index, true), property, index);
}

void GPM::loadAll(const qwtGraph* graph, GraphicsUtil::Category category) {
    apply([&](GraphicsProperty p, int i) { loadSetting(graph, p, i); }, targets(category, true),
          GraphPreferencesData::CURVE_COUNT);
    if (category == GraphicsUtil::Surface) return;
    // The sync boxes are judged by what the record holds at index 0, not by the editors just
    // filled. Reading the editors through propertyValue could return the sync value of a box whose
    // state is still to be decided.
    checkSyncBoxes([&](GraphicsProperty governed) { return readSetting(graph, governed, 0); });
}

bool GPM::saveAll(qwtGraph* graph, GraphicsUtil::Category category) {
    bool ok = true;
    // saveSetting stands before the && so that it still runs after an earlier failure. With the
    // operands swapped, the first false would skip all remaining properties.
    apply([&](GraphicsProperty p, int i) { ok = saveSetting(graph, p, i) && ok; }, targets(category, true),
          GraphPreferencesData::CURVE_COUNT);
    return ok;
}
