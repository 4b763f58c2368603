// Checked reading and writing of scene values in graph-file objects.
// Not the keys of any one item (the items' readJson and writeJson).
#include "scene/scenejson.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace SceneJson {

namespace {
QString nanKey(const QString& key) { return key + QStringLiteral("-nan"); }
} // namespace

int readInt(const QJsonObject& o, const QString& key, int fallback, int min, int max) {
    const double v = readDouble(o, key, fallback, min, max);
    return v == std::trunc(v) ? int(v) : fallback;
}

double readDouble(const QJsonObject& o, const QString& key, double fallback, double min, double max) {
    const QJsonValue v = o.value(key);
    if (!v.isDouble()) return fallback;
    const double d = v.toDouble();
    return std::isfinite(d) && d >= min && d <= max ? d : fallback;
}

bool readBool(const QJsonObject& o, const QString& key, bool fallback) {
    const QJsonValue v = o.value(key);
    return v.isBool() ? v.toBool() : fallback;
}

QColor readColor(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    return v.isString() ? QColor(v.toString()) : QColor();
}

QString readString(const QJsonObject& o, const QString& key) { return o.value(key).toString(); }

QJsonObject readObject(const QJsonObject& o, const QString& key) { return o.value(key).toObject(); }

QString colorText(const QColor& c) { return c.name(QColor::HexArgb); }

void writeCoordinate(QJsonObject& o, const QString& key, double value) {
    if (!std::isfinite(value)) { // JSON has no NaN or infinity
        o.insert(key, 0.0);
        o.insert(nanKey(key), true);
    } else {
        o.insert(key, value);
    }
}

double readCoordinate(const QJsonObject& o, const QString& key) {
    if (readBool(o, nanKey(key), false)) return std::numeric_limits<double>::quiet_NaN();
    const double big = std::numeric_limits<double>::max();
    return readDouble(o, key, 0.0, -big, big);
}

} // namespace SceneJson
