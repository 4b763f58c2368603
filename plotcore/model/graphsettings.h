// The settings that graph windows, charts, scene views, shapes and text boxes apply, as one enum
// with its names (from graphsettingsfield.def). Not the windows that route them (windows/gfxwindow.h).
#pragma once

#include <QObject>

class GraphSettings {
    Q_GADGET
public:
    enum GraphSettingsField {
#define GRAPH_SETTING(name, value) name = value,
#include "model/graphsettingsfield.def"
#undef GRAPH_SETTING
    };
    Q_ENUM(GraphSettingsField)
};
