// Graph categories, style defaults, compatibility, attribute offsets, texts, colours and axis
// alignments. Not the deep copies of records (graphcopy.cpp).
#include "model/graphicsutil.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// |a - b| at or below this counts as equal in safeLessThanEqual.
constexpr double LESS_EQUAL_TOLERANCE = 1e-12;

struct ThemeName {
    GraphicsUtil::Category category;
    const char* name;
};
constexpr ThemeName THEME_NAMES[] = {
    {GraphicsUtil::Bar, "Bar"},         {GraphicsUtil::Scatter, "Scatter"},
    {GraphicsUtil::Box, "Box"},         {GraphicsUtil::Polar, "Polar"},
    {GraphicsUtil::Area, "Area"},       {GraphicsUtil::XY, "XY"},
    {GraphicsUtil::Surface, "Surface"}, {GraphicsUtil::Contour, "Contour"},
};

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest prefix of text within limit bytes that ends on a UTF-8 character boundary.
std::size_t utf8PrefixLength(const char* text, std::size_t length, std::size_t limit) {
    if (length <= limit) return length;
    std::size_t n = limit;
    while (n > 0 && isContinuationByte(text[n])) --n;
    return n;
}

} // namespace

const QList<Qt::Alignment> GraphicsUtil::X_AXIS_ALIGNMENTS = {Qt::AlignBottom, Qt::AlignTop};
const QList<Qt::Alignment> GraphicsUtil::Y_AXIS_ALIGNMENTS = {Qt::AlignLeft, Qt::AlignRight};

GraphicsUtil::Category GraphicsUtil::graphCategory(int graphType) {
    switch (graphType) {
    case 1: case 10: case 11: case 12: case 26: case 27: case 28: return Bar;
    case 13: return Scatter;
    case 2: return Box;
    case 6: return Polar;
    case 21: return Area;
    case 8: case 14: case 15: case 16: case 20: case 22: case 23: case 24: case 29: case 30:
        return XY;
    case 7: case 25: return Surface;
    case 3: return Contour;
    default: return NoCategory;
    }
}

GraphicsUtil::Category GraphicsUtil::graphCategoryFromTheme(const QString& theme) {
    for (const ThemeName& t : THEME_NAMES)
        if (theme == QLatin1String(t.name)) return t.category;
    return NoCategory;
}

QString GraphicsUtil::graphProfileThemeFromType(int graphType) {
    const Category c = graphCategory(graphType);
    for (const ThemeName& t : THEME_NAMES)
        if (t.category == c) return QString::fromLatin1(t.name);
    return QString();
}

GraphicsUtil::StyleSymbolInfo GraphicsUtil::graphStyleSymbolInfo(Category category) {
    const int width = (category == Bar || category == Box) ? 1 : 2;
    const int symbol = (category == Polar || category == XY) ? -1 : 0;
    return {1, width, symbol};
}

bool GraphicsUtil::validateGraphCompatibility(const qwtGraph* graph, const qwtGraph* windowGraph) {
    if (!graph || !windowGraph || graph->curveCount < 1 || windowGraph->curveCount < 1) return false;
    const int t = graph->curves[0].graphType;
    const int w = windowGraph->curves[0].graphType;
    return (t == 6 || t == 7) && w != t;
}

int GraphicsUtil::countGraphAttributeOffset(const qwtGraph* graph, int n) {
    if (!graph || !graph->curves || graph->curveCount < 1) return 0;
    const Category first = graphCategory(graph->curves[0].graphType);
    QSet<int> boxGroups;
    int count = 0;
    for (int i = 0; i < graph->curveCount; ++i) {
        const qwtCurve& c = graph->curves[i];
        const Category cat = graphCategory(c.graphType);
        if (n >= 0 && cat != first) continue;
        if (first == Box && cat == Box && c.groupingBehavior == 0) {
            if (boxGroups.contains(c.groupId)) continue;
            boxGroups.insert(c.groupId);
        }
        ++count;
    }
    return count;
}

void GraphicsUtil::copyText(char* field, std::size_t fieldSize, const QByteArray& text) {
    const std::size_t n = utf8PrefixLength(text.constData(), static_cast<std::size_t>(text.size()),
                                           fieldSize - 1);
    std::memcpy(field, text.constData(), n);
    std::memset(field + n, 0, fieldSize - n);
}

char* GraphicsUtil::duplicateText(const char* text, std::size_t limit) {
    const std::size_t n = utf8PrefixLength(text, std::strlen(text), limit);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

bool GraphicsUtil::safeLessThanEqual(double a, double b) {
    return std::fabs(a - b) <= LESS_EQUAL_TOLERANCE || a < b;
}

Qt::Alignment GraphicsUtil::curveAlignmentX(int axis) { return axis != 0 ? Qt::AlignTop : Qt::AlignBottom; }

Qt::Alignment GraphicsUtil::curveAlignmentY(int axis) { return axis != 0 ? Qt::AlignRight : Qt::AlignLeft; }

const QList<int> GraphicsUtil::FILLABLE_GRAPH_TYPES = {1, 26, 11, 12, 10, 27, 28, 21, 2};

QList<Qt::Alignment> GraphicsUtil::graphAlignments(const qwtGraph* graph) {
    QList<Qt::Alignment> xs, ys;
    if (!graph || !graph->curves) return xs;
    for (int i = 0; i < graph->curveCount; ++i) {
        const Qt::Alignment x = curveAlignmentX(graph->curves[i].xAxis), y = curveAlignmentY(graph->curves[i].yAxis);
        if (!xs.contains(x)) xs.append(x);
        if (!ys.contains(y)) ys.append(y);
    }
    return xs + ys;
}

QString GraphicsUtil::graphTypeDisplayName(int graphType) { return graphProfileThemeFromType(graphType); }

QColor GraphicsUtil::paletteColour(const QStringList& palette, double t) {
    if (palette.isEmpty()) return Qt::black;
    const double at = std::clamp(t, 0.0, 1.0) * (palette.size() - 1);
    const int i = std::min(int(at), int(palette.size()) - 1), j = std::min(i + 1, int(palette.size()) - 1);
    const QColor a(palette[i]), b(palette[j]);
    const double f = at - i;
    return QColor::fromRgbF(a.redF() + f * (b.redF() - a.redF()), a.greenF() + f * (b.greenF() - a.greenF()),
                            a.blueF() + f * (b.blueF() - a.blueF()));
}

QColor GraphicsUtil::getColor(const char* latin1, const QColor& fallback) {
    const QString name = QString::fromLatin1(latin1 ? latin1 : "");
    return QColor::isValidColor(name) ? QColor(name) : fallback;
}

QFont GraphicsUtil::fontFromVariant(const QVariant& value) {
    if (value.userType() == QMetaType::QFont) return value.value<QFont>();
    QString text = value.toString();
    QFont font;
    if (text.isEmpty()) return font;
    const bool noFace = text.startsWith(QLatin1Char(',')); // toString of a font without a family
    if (noFace) text.prepend(QStringLiteral("face"));
    font.fromString(text);
    if (noFace) font.setFamily(QString());
    return font;
}

QFont GraphicsUtil::shownFont(QFont font) {
    if (font.family().isEmpty()) font.setFamily(QFont().family()); // an empty face matches any font, symbols too
    return font;
}

QFont GraphicsUtil::recordFont(const plotText& text) {
    QFont font(QString::fromLatin1(text.fontFace, int(strnlen(text.fontFace, sizeof text.fontFace))));
    if (text.fontSize > 0) font.setPointSize(text.fontSize);
    return shownFont(font);
}
