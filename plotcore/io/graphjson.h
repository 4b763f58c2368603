// The graph objects of a .plot file: writing a graph record as JSON and reading the "graphs"
// array back into newly allocated records, treating the file as hostile. Not the scene items.
//
// Graph file (.plot), compact JSON, keys ascending, "version" 2:
//   {"graphs": [graph...], "items": {"labels": [...], "shapes": [...]}, "scene": view, "version": 2}
//   graph: bkgColor, contour{...}, curveCount, curves[curve], legend{...}, scene placement,
//          surface{...}, title text, axes[x0, y0, x1, y1, z], zColors[], zLevelCount, zLevels[]
//   curve: the curve record's fields plus data objects "x", "y", "z", "v": {"data": [...], "length": n}
//   text: font-face, font-size, color, interpreter, text; line: style, width, color
// A missing value in numeric data is written as null. An empty container writes {}.
#pragma once

#include "graphrecords.h"
#include "io/scenesettings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QVariant>

// The current format version, written as "version".
inline constexpr int GRAPH_FILE_VERSION = 2;

// Adds the graph keys of graph to object (the window's writeJson delegates here).
void graphJsonWrite(const qwtGraph& graph, QJsonObject& object);

// The document in compact form: one line, keys ascending.
QByteArray graphJsonDocument(const QJsonObject& root);

// Writes data to path through a temporary file in the same folder renamed over the target
// after a checked write and flush; on failure the old file stays and error holds the reason.
// opened tells whether the temporary file could be created at all. A device, pipe or socket is
// written in place, never renamed over (a pipe only while a reader has it open).
bool graphFileWriteAtomic(const QString& path, const QByteArray& data, QString* error, bool* opened = nullptr);
// The message of a failed write: the file, whether it could be opened, and the reason.
QString graphFileWriteMessage(const QString& path, const QString& reason, bool opened);

class GraphJSONLoader : public QObject {
    Q_OBJECT
public:
    using Entry = QPair<qwtGraph*, SceneSettings>;
    explicit GraphJSONLoader(QObject* parent = nullptr) : QObject(parent) {}
    ~GraphJSONLoader() override = default;

    // One entry per element; the caller frees each record with GraphicsUtil::clearGraph.
    QList<Entry> readGraphs(const QJsonArray& graphs, int version) const;
    static QVariant objectValue(const QJsonObject& object, const QString& key, const QVariant& defaultValue);

private:
    static double* readData(const QJsonArray& array);
    static char** readLabels(const QJsonArray& array);
};
