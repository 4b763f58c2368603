// The definitions of the shared icon set, built before main from the table utilsicons.def.
// Not dependent on the theme: colours are resolved only when a definition is rendered.
#include "framework/utils/utilsicons.h"

namespace Utils::Icons {

#define QTC(image) ":/utils/images/qtc/" image ".png"
#define LAYER(path, role) IconLayer{QStringLiteral(path), Theme::role}
#define PLAIN_LAYER(path) IconLayer{QStringLiteral(path), -1}
#define ICON(name, style, ...) const ThemedIcon name(QVector<IconLayer>{__VA_ARGS__}, style);
#include "framework/utils/utilsicons.def"
#undef ICON

const QVector<IconDefinition>& allIcons()
{
#define ICON(name, style, ...) {#name, &name},
    static const QVector<IconDefinition> table{
#include "framework/utils/utilsicons.def"
    };
#undef ICON
    return table;
}

} // namespace Utils::Icons
