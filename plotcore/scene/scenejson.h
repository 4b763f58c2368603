// Checked reading of the scene's graph-file objects: a value of the wrong type or outside its
// range reads as the fallback, so a damaged file never reaches an item. Not the file itself.
#pragma once

#include <QColor>
#include <QJsonObject>
#include <QString>

namespace SceneJson {

// Widest pen, arrow head and border that a file may ask for, in pixels; beyond it the file is damaged.
inline constexpr int MAX_PIXEL_SIZE = 10000;

int readInt(const QJsonObject& o, const QString& key, int fallback, int min, int max);
// Finite numbers only (absent, null, text or out of range give the fallback).
double readDouble(const QJsonObject& o, const QString& key, double fallback, double min, double max);
bool readBool(const QJsonObject& o, const QString& key, bool fallback);
// A colour text; absent or not text gives an invalid colour.
QColor readColor(const QJsonObject& o, const QString& key);
QString readString(const QJsonObject& o, const QString& key);
QJsonObject readObject(const QJsonObject& o, const QString& key);
// "#aarrggbb" in lower case.
QString colorText(const QColor& c);

// A coordinate that may be NaN (an axis edge): written as 0 with the flag key "<key>-nan" true,
// read back as NaN; a null or absent coordinate reads as 0.
void writeCoordinate(QJsonObject& o, const QString& key, double value);
double readCoordinate(const QJsonObject& o, const QString& key);

} // namespace SceneJson
