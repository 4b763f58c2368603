// The desktop's shared constants, built during static initialisation and never changed.
// Not their readers' rules (the editor decides how symbol kinds match).
#include "common/appconstants.h"

#include "framework/utils/theme/theme.h"

#include <QHash>

namespace {

// Registered before main, so settings holding documents read back from the first page on.
[[maybe_unused]] const int documentStateTypeId = [] {
    qRegisterMetaTypeStreamOperators<DocumentState>("DocumentState");
    return qRegisterMetaType<DocumentState>("DocumentState");
}();

// Tint, drop shadow and punched edges together: the flat mode icons' style.
constexpr int FLAT_MODE_STYLE = Utils::ThemedIcon::Tinted | Utils::ThemedIcon::Shadowed | Utils::ThemedIcon::CutOutline;

struct ModeImages
{
    const char* classic;
    const char* mask;
    int activeRole;
};

// By DesktopMode.
const ModeImages MODE_IMAGES[] = {
    {":/images/command.png", ":/images/command.png", Utils::Theme::IconsModeCommandActiveColor},
    {":/utils/images/qtc/mode/mode_edit.png", ":/utils/images/qtc/mode/mode_edit_mask.png",
     Utils::Theme::IconsModeEditActiveColor},
    {":/images/data_page.png", ":/images/data_page.png", Utils::Theme::IconsModeDataActiveColor},
    {":/utils/images/qtc/mode/mode_debug.png", ":/utils/images/qtc/mode/mode_debug_mask.png",
     Utils::Theme::IconsModeDebugActiveColor},
    {":/images/graph.png", ":/images/graph.png", Utils::Theme::IconsModeGraphicsActiveColor},
    {":/utils/images/qtc/mode/mode_help.png", ":/utils/images/qtc/mode/mode_help_mask.png",
     Utils::Theme::IconsModeHelpActiveColor},
};

ModeIcons buildModeIcons(const ModeImages& images)
{
    const QString mask = QLatin1String(images.mask);
    return {Utils::ThemedIcon(QLatin1String(images.classic)),
            Utils::ThemedIcon({{mask, Utils::Theme::IconsBaseColor}}, FLAT_MODE_STYLE),
            Utils::ThemedIcon({{mask, images.activeRole}}, FLAT_MODE_STYLE)};
}

const QVector<ModeIcons> MODE_ICONS = [] {
    QVector<ModeIcons> icons;
    for (const ModeImages& images : MODE_IMAGES) icons.append(buildModeIcons(images));
    return icons;
}();

} // namespace

QDataStream& operator<<(QDataStream& out, const DocumentState& state)
{
    return out << state.file << state.line;
}

QDataStream& operator>>(QDataStream& in, DocumentState& state)
{
    return in >> state.file >> state.line;
}

// 37 stands twice; the list is only searched.
const QVector<int> symbolItemKinds = {1, 32, 29, 35, 30, 37, 5, 38, 33, 36, 37, 39, 40, 34, 41};

const QString findHighlightColor = QStringLiteral("#ffffaa");

const QStringList sourceFileSuffixes = {QStringLiteral("src"), QStringLiteral("sdf"), QStringLiteral("dec"),
                                        QStringLiteral("ovs"), QStringLiteral("v"),   QStringLiteral("prg"),
                                        QStringLiteral("ext"), QStringLiteral("e")};

QStringList openableFileSuffixes(const QStringList& importSuffixes)
{
    return sourceFileSuffixes + importSuffixes + QStringList{QStringLiteral("plot"), QStringLiteral("ocg")};
}

const ModeIcons& modeIcons(DesktopMode mode)
{
    return MODE_ICONS[static_cast<int>(mode)];
}

QIcon modeIcon(DesktopMode mode)
{
    const ModeIcons& icons = modeIcons(mode);
    return Utils::createModeIcon(icons.classic, icons.flat, icons.flatActive);
}
