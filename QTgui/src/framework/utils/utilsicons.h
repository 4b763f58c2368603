// The shared icon set: process-wide themed icon definitions (utilsicons.def) and their table.
// Not rendered here: a definition becomes pixmaps through ThemedIcon with the current theme.
#pragma once

#include "framework/utils/themedicon.h"

#include <QVector>

namespace Utils::Icons {

#define ICON(name, style, ...) extern const ThemedIcon name;
#include "framework/utils/utilsicons.def"
#undef ICON

struct IconDefinition
{
    const char* name;
    const ThemedIcon* icon;
};

// Every definition of the set, in the table's order.
const QVector<IconDefinition>& allIcons();

} // namespace Utils::Icons
