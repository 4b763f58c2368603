// Writing and reading the graph objects of a .plot file. Not the container's top-level procedure.
#include "io/graphjson.h"

#include "model/graphicsutil.h"
#include "properties/graphpreferences.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The interpreter's missing value: high word 0x7FFFFFFF, low word 0.
double graphJsonMissing() {
    // Shifting 0x7FFFFFFF into the high word gives the bits 0x7FFFFFFF00000000: exponent all ones
    // and a nonzero fraction, so a NaN. numbersArray therefore sees it as one and writes null, and
    // readData turns null back into exactly these bits. They are copied with memcpy, as a cast
    // would convert the integer's value instead.
    const uint64_t bits = uint64_t{0x7FFFFFFF} << 32;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Text in a record's fixed char fields is in the interpreter's encoding, not plain UTF-8; this and
// readField are the two directions and must stay a pair.
QString fieldText(const char* field) { return GraphPreferencesData::fromEncoding(field); }

// N is deduced from the array itself, so the copy is bounded by the field's real size; passing a
// pointer would not compile. A missing key or a value that is no string arrives here as an empty
// string.
template <std::size_t N> void readField(char (&field)[N], const QJsonValue& v) {
    GraphicsUtil::copyText(field, N, GraphPreferencesData::toEncoding(v.toString()));
}

// Integer keys: a non-number or a fractional number gives the fallback.
int readInt(const QJsonObject& o, const char* key, int fallback) {
    // JSON numbers are doubles, so the value is tested before the cast: 3.0 gives 3, while 2.5,
    // "3" and 1e12 give the fallback. A missing key yields an undefined value, which is no double
    // either.
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble()) return fallback;
    const double d = v.toDouble();
    // The range is checked while the value is still a double, because casting one that does not
    // fit in an int is undefined behaviour.
    if (d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(d);
}

// Like readInt but with no test for whole numbers; a string or null under the key gives the
// fallback.
double readNumber(const QJsonObject& o, const char* key, double fallback) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : fallback;
}

// Separates an absent key, which leaves the record's present value alone, from a key with a wrong
// type, which sets the reader's fallback.
bool has(const QJsonObject& o, const char* key) { return o.contains(QLatin1String(key)); }

QJsonObject textObject(const plotText& t) {
    QJsonObject o{{"font-face", fieldText(t.fontFace)}, {"font-size", t.fontSize},
                  {"color", fieldText(t.color)}, {"interpreter", t.interpreter}};
    // An empty text is left out, so reading the object back does not touch the text the record
    // already has.
    if (t.text[0]) o["text"] = fieldText(t.text);
    return o;
}

// Changes just the fields whose keys are present, so it can be laid over defaults or over an
// earlier call; readGraphAxes depends on that when it applies shared settings first and each
// axis's own afterwards.
void readText(plotText& t, const QJsonObject& o) {
    if (has(o, "font-face")) readField(t.fontFace, o["font-face"]);
    if (has(o, "font-size")) t.fontSize = readInt(o, "font-size", 0);
    if (has(o, "color")) readField(t.color, o["color"]);
    if (has(o, "interpreter")) t.interpreter = readInt(o, "interpreter", 0);
    if (has(o, "text")) readField(t.text, o["text"]);
}

QJsonObject lineObject(const plotLine& l) {
    return QJsonObject{{"style", l.style}, {"width", l.width}, {"color", fieldText(l.color)}};
}

// Partial like readText: a missing key keeps the line's present style, width or colour.
void readLine(plotLine& l, const QJsonObject& o) {
    if (has(o, "style")) l.style = readInt(o, "style", 0);
    if (has(o, "width")) l.width = readNumber(o, "width", 0);
    if (has(o, "color")) readField(l.color, o["color"]);
}

// The type and index are what axisFor uses to find the record again; a changed spelling here has
// to be changed there too.
QJsonObject axisObject(const plotAxis& a, const char* type, int index) {
    return QJsonObject{{"type", type}, {"index", index}, {"showAxis", a.show}, {"ticInterval", a.tickInterval},
                       {"ticMajor", a.majorTicks}, {"ticMinor", a.minorTicks}, {"ticLabelAngle", a.tickLabelAngle},
                       {"firstLabeled", a.firstLabel}, {"ticLabelFormat", fieldText(a.tickLabelFormat)},
                       {"rangeMin", a.rangeMin}, {"rangeMax", a.rangeMax}, {"ticsPosition", a.tickPosition},
                       {"label", textObject(a.label)}, {"numbers", textObject(a.numbers)},
                       {"line", lineObject(a.axisLine)}, {"gridLine", lineObject(a.gridLine)},
                       {"minorGridline", lineObject(a.minorGridLine)}};
}

void readAxis(plotAxis& a, const QJsonObject& o) {
    // The keys down to rangeMax are read without a test, so an axis object that lacks one resets
    // that field to 0 or to empty text; the keys after them leave the field as it was when
    // missing.
    a.show = readInt(o, "showAxis", 0);
    a.tickInterval = readNumber(o, "ticInterval", 0);
    a.majorTicks = readInt(o, "ticMajor", 0);
    a.minorTicks = readInt(o, "ticMinor", 0);
    a.tickLabelAngle = readInt(o, "ticLabelAngle", 0);
    a.firstLabel = readNumber(o, "firstLabeled", 0);
    readField(a.tickLabelFormat, o["ticLabelFormat"]);
    a.rangeMin = readNumber(o, "rangeMin", 0);
    a.rangeMax = readNumber(o, "rangeMax", 0);
    // A bare "text" on the axis sets the label's text before the "label" object is read, so a text
    // inside "label" wins when both are there.
    if (has(o, "text")) readField(a.label.text, o["text"]);
    if (has(o, "ticsPosition")) a.tickPosition = readInt(o, "ticsPosition", 0);
    if (has(o, "label")) readText(a.label, o["label"].toObject());
    if (has(o, "numbers")) readText(a.numbers, o["numbers"].toObject());
    if (has(o, "line")) readLine(a.axisLine, o["line"].toObject());
    if (has(o, "gridLine")) readLine(a.gridLine, o["gridLine"].toObject());
    if (has(o, "minorGridline")) readLine(a.minorGridLine, o["minorGridline"].toObject());
}

// The axis record an axis object names, or null when the reader skips it.
plotAxis* axisFor(qwtGraph& g, const QJsonObject& o) {
    const QString type = o["type"].toString();
    // There is one z axis, so its index is not looked at.
    if (type == "z-axis") return &g.zAxis;
    // The index is used on two-element arrays, so anything but 0 or 1 is refused; a missing or
    // fractional index becomes -1 and the axis is skipped.
    const int index = readInt(o, "index", -1);
    if (index != 0 && index != 1) return nullptr;
    if (type == "x-axis") return &g.xAxis[index];
    if (type == "y-axis") return &g.yAxis[index];
    return nullptr;
}

// JSON has no NaN, so a NaN is written as null and its place in the array is kept. With {1,
// missing, 3} the result is [1,null,3], which readData turns back into three elements.
QJsonArray numbersArray(const double* values, int64_t length) {
    QJsonArray a;
    for (int64_t i = 0; i < length; ++i)
        a.append(std::isnan(values[i]) ? QJsonValue() : QJsonValue(values[i]));
    return a;
}

QJsonObject dataObject(const double* values, char* const* labels, int64_t length) {
    // The length is written even when neither pointer is set; readXY then finds no "data" and
    // takes the vector as empty.
    QJsonObject o{{"length", static_cast<int32_t>(length)}};
    if (labels) {
        QJsonArray a;
        // A null label is written as an empty string, so the labels after it keep their positions.
        for (int64_t i = 0; i < length; ++i) a.append(QString::fromUtf8(labels[i] ? labels[i] : ""));
        o["data"] = a;
    } else if (values) {
        o["data"] = numbersArray(values, length);
    }
    return o;
}

QJsonObject curveObject(const qwtCurve& c) {
    QJsonObject o{{"graphType", c.graphType}, {"groupId", c.groupId}, {"legText", fieldText(c.legText)},
                  {"lineColor", fieldText(c.lineColor)}, {"fillColor", fieldText(c.fillColor)},
                  {"fillPattern", c.fillPattern}, {"fillOpacity", c.fillOpacity}, {"lineThick", c.lineThickness},
                  {"lineStyle", c.lineStyle}, {"lineSymbol", c.symbol}, {"symbolSize", c.symbolSize},
                  {"symbolLineColor", fieldText(c.symbolLineColor)}, {"symbolThick", c.symbolThickness},
                  {"barStacked", c.barStacked}, {"barWidth", c.barWidth}, {"jitterRange", c.jitterRange},
                  {"boxGroupSpacing", c.boxGroupSpacing}, {"showMissGap", c.showMissingGap},
                  {"tsTimeUnit", c.timeSeriesUnit}, {"whichYAxis", c.yAxis}, {"whichXAxis", c.xAxis},
                  {"useStringLabelsX", c.stringLabelsX}, {"useStringLabelsY", c.stringLabelsY},
                  {"groupingBehavior", c.groupingBehavior}};
    // The string-label flag decides which member of the vector is valid, so the other one is
    // passed as null and never read through the wrong type. An empty vector gets no key at all,
    // and the reader gives it length 0.
    if (c.xLength) o["x"] = dataObject(c.stringLabelsX ? nullptr : c.x.values, c.stringLabelsX ? c.x.labels : nullptr, c.xLength);
    if (c.yLength) o["y"] = dataObject(c.stringLabelsY ? nullptr : c.y.values, c.stringLabelsY ? c.y.labels : nullptr, c.yLength);
    if (c.zLength) o["z"] = dataObject(c.z, nullptr, c.zLength);
    if (c.vLength) o["v"] = dataObject(c.v, nullptr, c.vLength);
    return o;
}

int16_t readShort(const QJsonObject& o, const char* key, int fallback) {
    return static_cast<int16_t>(readInt(o, key, fallback));
}

// x and y: "length" cut to the elements present; labels when the curve's flag says so.
void readXY(plotData& data, int64_t& length, const QJsonObject& o, bool labels,
            double* (*numbers)(const QJsonArray&), char** (*texts)(const QJsonArray&)) {
    // A negative length counts as 0.
    length = std::max(0, readInt(o, "length", 0));
    if (!o.contains("data")) { length = 0; return; } // no array: nothing to index
    const QJsonArray a = o["data"].toArray();
    // The smaller of the two counts wins: length 5 with 3 elements gives 3, and length 2 with 5
    // elements gives 2. The stored length therefore does not exceed the elements that are there to
    // copy.
    length = std::min<int64_t>(length, a.size());
    QJsonArray used;
    for (int64_t i = 0; i < length; ++i) used.append(a[static_cast<int>(i)]);
    // The flag must match the one stored in the curve, since later users of the record,
    // curveObject among them, choose the member by it.
    if (labels) data.labels = texts(used); else data.values = numbers(used);
}

double* readZV(int64_t& length, const QJsonObject& o, double* (*numbers)(const QJsonArray&)) {
    // The null pointer and length 0 go together here. With an array present its own size is the
    // length, and a "length" key is not consulted.
    if (!o.contains("data")) { length = 0; return nullptr; }
    const QJsonArray a = o["data"].toArray();
    length = a.size();
    return numbers(a);
}

} // namespace

QVariant GraphJSONLoader::objectValue(const QJsonObject& object, const QString& key, const QVariant& defaultValue) {
    // A key present with a null value does not give the default; that applies to an absent key
    // alone.
    return object.contains(key) ? object.value(key).toVariant() : defaultValue;
}

double* GraphJSONLoader::readData(const QJsonArray& array) {
    // Null for an empty array as well as for a failed allocation, so a caller that keeps a count
    // has to check the pointer, as readGraphs does. Otherwise the result is a malloc block that
    // passes to the caller.
    if (array.isEmpty()) return nullptr;
    auto* d = static_cast<double*>(std::malloc(sizeof(double) * array.size()));
    if (!d) return nullptr;
    // Each element fills its own slot whatever its type: null becomes the missing value, and a
    // string or an object becomes 0, so later values do not shift.
    for (int i = 0; i < array.size(); ++i)
        d[i] = array[i].isNull() ? graphJsonMissing() : array[i].isDouble() ? array[i].toDouble() : 0.0;
    return d;
}

char** GraphJSONLoader::readLabels(const QJsonArray& array) {
    if (array.isEmpty()) return nullptr;
    // Zeroed at the start, so a label whose own allocation fails stays null; graphJsonWrite and
    // dataObject accept such an entry and write an empty string for it.
    auto** t = static_cast<char**>(std::calloc(array.size(), sizeof(char*)));
    if (!t) return nullptr;
    for (int i = 0; i < array.size(); ++i) {
        const QByteArray u = array[i].toString().toUtf8();
        t[i] = static_cast<char*>(std::malloc(u.size() + 1));
        // The extra byte copied is the zero that QByteArray keeps after its data.
        if (t[i]) std::memcpy(t[i], u.constData(), u.size() + 1);
    }
    return t;
}

void graphJsonWrite(const qwtGraph& g, QJsonObject& o) {
    o["bkgColor"] = fieldText(g.bgColor);
    // The reader takes the smaller of this count and the number of objects in "curves".
    o["curveCount"] = g.curveCount;
    QJsonObject font{{"font-face", fieldText(g.contourLabelFontFace)}, {"font-size", g.contourLabelFontSize}};
    // The format character is stored as its code, 'g' as 103. Going through unsigned char keeps a
    // character above 127 from becoming a negative number; readGraphHeader casts the code back to
    // char.
    o["contour"] = QJsonObject{{"contourLabelsShow", g.contourLabelsShown},
                               {"contourLabelsFormat", static_cast<int>(static_cast<unsigned char>(g.contourLabelFormat))},
                               {"contourLabelsPrecision", g.contourLabelPrecision}, {"contourLabelsFont", font}};
    o["zLevelCount"] = g.zLevelCount;
    // Both the pointer and the count are tested, because a record can hold a count without levels:
    // readGraphHeader sets one from "zLevelCount" even if the file has no "zLevels".
    if (g.zLevels && g.zLevelCount > 0) o["zLevels"] = numbersArray(g.zLevels, g.zLevelCount);
    o["surface"] = QJsonObject{{"surfaceWireframeShow", g.surfaceWireframe}, {"surfaceLighting", g.surfaceLighting},
                               {"surfaceCameraAngle", g.surfaceCamera}, {"surfaceZoomLevel", g.surfaceZoom}};
    if (g.zColors && g.zColorCount > 0) {
        QJsonArray colors;
        for (int i = 0; i < g.zColorCount; ++i) colors.append(QString::fromLatin1(g.zColors[i] ? g.zColors[i] : ""));
        o["zColors"] = colors;
    }
    o["title"] = textObject(g.title);
    o["legend"] = QJsonObject{{"title", textObject(g.legendTitle)}, {"item", textObject(g.legendItems)},
                              {"border", lineObject(g.legendBorder)},
                              {"background", QJsonObject{{"color", fieldText(g.legendBgColor)}, {"opacity", g.legendOpacity}}},
                              {"orientation", static_cast<int>(g.legendOrientation)}};
    QJsonArray axes;
    // The reader finds each record by type and index, so the order of the array does not matter to
    // it.
    for (int i = 0; i < 2; ++i) {
        axes.append(axisObject(g.xAxis[i], "x-axis", i));
        axes.append(axisObject(g.yAxis[i], "y-axis", i));
    }
    axes.append(axisObject(g.zAxis, "z-axis", 0));
    o["axes"] = axes;
    QJsonArray curves;
    // Without a curve array the loop does not run and "curves" is written as an empty array,
    // whatever the count says.
    for (int i = 0; g.curves && i < g.curveCount; ++i) curves.append(curveObject(g.curves[i]));
    o["curves"] = curves;
}

QByteArray graphJsonDocument(const QJsonObject& root) {
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

namespace {

// Whether path names a device, pipe or socket (links followed).
bool isSpecialFile(const QByteArray& path) {
    struct stat st{};
    // A path that does not exist, a regular file and a folder all give false and go on to
    // QSaveFile, which creates, replaces or refuses them.
    return ::stat(path.constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// Writes data into such a file where it is: a pipe only when a reader has it open (no wait for
// one), the writes then waiting for the reader.
bool graphFileWriteInPlace(const QByteArray& path, const QByteArray& data, QString* error, bool* opened) {
    // Without O_NONBLOCK, opening a pipe that has no reader would block; with it the open fails at
    // once and the error is reported. O_NOCTTY keeps a terminal device from becoming the program's
    // controlling terminal.
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const int flags = fd >= 0 ? fcntl(fd, F_GETFL) : -1;
    // The flag was wanted for the open alone. Left on, a write to a full pipe would fail instead
    // of waiting for the reader.
    const bool open = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
    if (opened) *opened = open;
    if (!open) {
        // The text is made before close, which may change errno.
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return false;
    }
    QFile file;
    // Once the open succeeds the QFile owns the descriptor and closes it; if it fails the
    // descriptor is still ours, hence the two branches at the end.
    const bool taken = file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    // The flush pushes out QFile's buffer, so that a write error shows here and not in close,
    // whose result is not looked at.
    const bool ok = taken && file.write(data) == data.size() && file.flush();
    if (!ok && error) *error = file.errorString();
    if (taken) file.close();
    else ::close(fd);
    return ok;
}

} // namespace

namespace {

QString errnoText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// All of data through the descriptor, then to the disk: a full disk shows at the write or the sync.
bool writeAndSync(int fd, const QByteArray& data, int* err) {
    const char* p = data.constData();
    // A write may take part of the data, so the pointer and the rest move on by what was taken: of
    // 10 bytes with 4 written, the next call gets the last 6. An interrupted call is simply
    // repeated.
    for (qint64 left = data.size(); left > 0;) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing sets no errno, so it is reported as a full disk; without this
        // case the loop would never end.
        if (n <= 0) {
            *err = n < 0 ? errno : ENOSPC;
            return false;
        }
        p += n, left -= n;
    }
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) { // EINVAL, EROFS: a file that has no sync
        *err = errno;
        return false;
    }
    return true;
}

} // namespace

// For ordinary files the target keeps its old contents until commit renames the finished temporary
// over it, so a failure before that loses nothing. The opened flag tells the caller which of
// graphFileWriteMessage's two wordings fits.
bool graphFileWriteAtomic(const QString& path, const QByteArray& data, QString* error, bool* opened) {
    const QByteArray native = QFile::encodeName(path);
    if (isSpecialFile(native)) return graphFileWriteInPlace(native, data, error, opened); // never renamed over
    QSaveFile file(path); // temporary beside the target with its permissions, renamed over it on commit
    // Unbuffered because writeAndSync writes to the descriptor directly, past QFile's own buffer.
    const bool open = file.open(QIODevice::Unbuffered | QIODevice::WriteOnly);
    if (opened) *opened = open;
    if (!open) {
        // The message shows the folder as the caller wrote it, while the test uses the absolute
        // path. The cases run from an existing folder (the open's own error), through a path that
        // is something else, to one that does not exist.
        const QString folder = QFileInfo(path).path();
        const QFileInfo place(QFileInfo(path).absolutePath());
        if (error)
            *error = place.isDir()    ? file.errorString()
                     : place.exists() ? QStringLiteral("'%1' is not a folder").arg(folder)
                                      : QStringLiteral("the folder '%1' does not exist").arg(folder);
        return false;
    }
    int err = 0;
    if (!writeAndSync(int(file.handle()), data, &err)) {
        if (error) *error = errnoText(err);
        // Marks the temporary to be thrown away, so the half-written data cannot replace the
        // target.
        file.cancelWriting();
        return false;
    }
    // Cleared so that a nonzero value after a failed commit comes from the commit and not from an
    // earlier call; if it is still 0, Qt's own text is used.
    errno = 0;
    if (!file.commit()) {
        if (error) *error = errno != 0 ? errnoText(errno) : file.errorString();
        return false;
    }
    return true;
}

// The reason is the text that graphFileWriteAtomic left in its error argument, and opened is the
// flag it set.
QString graphFileWriteMessage(const QString& path, const QString& reason, bool opened) {
    return opened ? QStringLiteral("Can't write file '%1': %2").arg(path, reason)
                  : QStringLiteral("Can't open file '%1' for writing: %2").arg(path, reason);
}

namespace {

void readGraphHeader(qwtGraph& g, const QJsonObject& o) {
    readField(g.bgColor, o["bkgColor"]);
    // This count stands when the file has no "zLevels" array; otherwise readGraphs replaces it
    // with the array's size, which is why the header is read first.
    g.zLevelCount = readInt(o, "zLevelCount", 0);
    // A missing "contour" becomes an empty object, so the three fallbacks below apply: labels
    // shown, format 'g', precision 3.
    const QJsonObject contour = o["contour"].toObject();
    g.contourLabelsShown = readInt(contour, "contourLabelsShow", 1);
    g.contourLabelFormat = static_cast<char>(readInt(contour, "contourLabelsFormat", 'g'));
    g.contourLabelPrecision = readInt(contour, "contourLabelsPrecision", 3);
    if (contour.contains("contourLabelsFont")) {
        const QJsonObject f = contour["contourLabelsFont"].toObject();
        if (has(f, "font-face")) readField(g.contourLabelFontFace, f["font-face"]);
        if (has(f, "font-size")) g.contourLabelFontSize = readInt(f, "font-size", 0);
    }
}

void readGraphSurface(qwtGraph& g, const QJsonObject& o) {
    // A missing "surface" also reads as an empty object and gives the fallbacks 1, 5, 12 and 70.
    const QJsonObject s = o["surface"].toObject();
    g.surfaceWireframe = readInt(s, "surfaceWireframeShow", 1);
    g.surfaceLighting = readNumber(s, "surfaceLighting", 5);
    g.surfaceCamera = readInt(s, "surfaceCameraAngle", 12);
    g.surfaceZoom = readNumber(s, "surfaceZoomLevel", 70);
}

void readGraphLegend(qwtGraph& g, const QJsonObject& o) {
    const QJsonObject l = o["legend"].toObject();
    if (has(l, "title")) readText(g.legendTitle, l["title"].toObject());
    if (has(l, "item")) readText(g.legendItems, l["item"].toObject());
    if (has(l, "border")) readLine(g.legendBorder, l["border"].toObject());
    if (has(l, "background")) {
        const QJsonObject b = l["background"].toObject();
        if (has(b, "color")) readField(g.legendBgColor, b["color"]);
        if (has(b, "opacity")) g.legendOpacity = readInt(b, "opacity", 0);
    }
    // Read without a test, unlike the parts above: a legend without an orientation, or no legend
    // at all, sets 0.
    g.legendOrientation = readInt(l, "orientation", 0);
}

void readGraphAxes(qwtGraph& g, const QJsonObject& o) {
    // All five axes, since the shared "axes..." keys of the graph apply to each of them.
    plotAxis* all[] = {&g.xAxis[0], &g.yAxis[0], &g.xAxis[1], &g.yAxis[1], &g.zAxis};
    for (plotAxis* a : all) {
        if (has(o, "axesLabels")) readText(a->label, o["axesLabels"].toObject());
        if (has(o, "axesNumbers")) readText(a->numbers, o["axesNumbers"].toObject());
        if (has(o, "axesLine")) readLine(a->axisLine, o["axesLine"].toObject());
    }
    // Must follow the loop above: an axis's own label, numbers and line are laid over the shared
    // ones. With a shared font size of 10 and 14 on one axis, that axis ends with 14 and the
    // others with 10.
    for (const QJsonValue& v : o["axes"].toArray()) {
        const QJsonObject ao = v.toObject();
        if (plotAxis* a = axisFor(g, ao)) readAxis(*a, ao);
    }
}

QPointF readPoint(const QJsonObject& o) { return {readNumber(o, "x", 0), readNumber(o, "y", 0)}; }
QSizeF readSize(const QJsonObject& o) { return {readNumber(o, "w", 0), readNumber(o, "h", 0)}; }

// Fills two places: the legend's on/off switch goes into the graph record, the rest into the scene
// settings. A missing key leaves the setting at its initial value.
void readPlacement(qwtGraph& g, SceneSettings& s, const QJsonObject& o) {
    const QJsonObject p = o["scene"].toObject();
    if (has(p, "zOrder")) s.zOrder = readNumber(p, "zOrder", -1);
    if (has(p, "pairId")) s.pairId = readInt(p, "pairId", 0);
    if (has(p, "position")) {
        const QJsonObject pos = p["position"].toObject();
        s.position = readPoint(pos);
        // Position and size share one object, with x and y beside w and h.
        s.size = readSize(pos);
    }
    if (has(p, "legend-position")) {
        const QJsonObject l = p["legend-position"].toObject();
        g.legendEnabled = readInt(l, "en", 0);
        // a corner the saving window chose is chosen again for this window's size
        if (readInt(l, "auto", 0) != 1) {
            s.legendPosition = readPoint(l);
            s.legendSize = readSize(l);
        }
    }
}

} // namespace

namespace {

void readCurve(qwtCurve& c, const QJsonObject& o, double* (*numbers)(const QJsonArray&),
               char** (*texts)(const QJsonArray&)) {
    // The record comes zeroed from readGraphs, so the pointers and lengths not set below are null
    // and 0.
    c.graphType = readInt(o, "graphType", 0);
    c.groupId = readShort(o, "groupId", 0);
    readField(c.legText, o["legText"]);
    readField(c.lineColor, o["lineColor"]);
    readField(c.fillColor, o["fillColor"]);
    c.fillPattern = readShort(o, "fillPattern", 0);
    c.fillOpacity = readShort(o, "fillOpacity", 0);
    c.lineThickness = readShort(o, "lineThick", 0);
    c.lineStyle = readShort(o, "lineStyle", 0);
    c.symbol = readShort(o, "lineSymbol", 0);
    c.symbolSize = readShort(o, "symbolSize", 0);
    readField(c.symbolLineColor, o["symbolLineColor"]);
    c.symbolThickness = readShort(o, "symbolThick", 0);
    c.barStacked = readShort(o, "barStacked", 0);
    c.barWidth = readNumber(o, "barWidth", 0);
    c.jitterRange = readNumber(o, "jitterRange", 0);
    c.boxGroupSpacing = readNumber(o, "boxGroupSpacing", 0);
    // The one fallback here that is not 0 or empty: a file without the key shows the gaps.
    c.showMissingGap = readShort(o, "showMissGap", 1);
    c.timeSeriesUnit = readShort(o, "tsTimeUnit", 0);
    c.yAxis = readShort(o, "whichYAxis", 0);
    c.xAxis = readShort(o, "whichXAxis", 0);
    c.stringLabelsX = readShort(o, "useStringLabelsX", 0);
    c.stringLabelsY = readShort(o, "useStringLabelsY", 0);
    if (has(o, "groupingBehavior")) c.groupingBehavior = readShort(o, "groupingBehavior", 0);
    // The two label flags have to be read before this, because they decide whether "data" is
    // stored as strings or as numbers.
    readXY(c.x, c.xLength, o["x"].toObject(), c.stringLabelsX != 0, numbers, texts);
    readXY(c.y, c.yLength, o["y"].toObject(), c.stringLabelsY != 0, numbers, texts);
    c.z = readZV(c.zLength, o["z"].toObject(), numbers);
    c.v = readZV(c.vLength, o["v"].toObject(), numbers);
}

} // namespace

QList<GraphJSONLoader::Entry> GraphJSONLoader::readGraphs(const QJsonArray& graphs, int /*version*/) const {
    QList<Entry> result;
    for (const QJsonValue& v : graphs) {
        const QJsonObject o = v.toObject();
        // An element that is no object reads as an empty one and still gives a graph, made of the
        // fallbacks.
        qwtGraph* g = GraphicsUtil::createGraph(0);
        // When a record cannot be allocated the reading stops, and the graphs read so far are
        // returned.
        if (!g) break;
        SceneSettings s;
        readGraphHeader(*g, o);
        const QJsonArray levels = o["zLevels"].toArray();
        if (!levels.isEmpty()) {
            g->zLevels = readData(levels);
            // The count follows the array and not "zLevelCount": a file that says 10 but holds 4
            // levels gives 4, and a failed allocation gives 0, so it never goes past the block.
            g->zLevelCount = g->zLevels ? levels.size() : 0;
        }
        readGraphSurface(*g, o);
        const QJsonArray colors = o["zColors"].toArray();
        if (!colors.isEmpty()) {
            g->zColors = readLabels(colors);
            g->zColorCount = g->zColors ? colors.size() : 0;
        }
        if (has(o, "title")) readText(g->title, o["title"].toObject());
        readGraphLegend(*g, o);
        readGraphAxes(*g, o);
        readPlacement(*g, s, o);
        // The count never exceeds the objects present: a hostile "curveCount" allocates nothing.
        const QJsonArray curves = o["curves"].toArray();
        const int count = std::min(readInt(o, "curveCount", 0), static_cast<int>(curves.size()));
        if (count > 0) {
            // calloc matters here: readXY returns early for a vector without data and leaves its
            // pointer as it finds it, which must be null.
            g->curves = static_cast<qwtCurve*>(std::calloc(static_cast<std::size_t>(count), sizeof(qwtCurve)));
            if (g->curves) {
                // Set after the allocation has succeeded, so the count does not promise curves
                // that have no memory.
                g->curveCount = count;
                for (int i = 0; i < count; ++i) readCurve(g->curves[i], curves[i].toObject(), readData, readLabels);
            }
        }
        // The entry carries the plain pointer, so the graph and the blocks hanging from it pass to
        // the caller with the list.
        result.append({g, s});
    }
    return result;
}
