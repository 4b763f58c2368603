// Reading theme files (INI), the palette a theme derives, theme discovery and the current theme.
// Not hardened by trust: theme files are outside input; unknown keys are skipped, bad values defaulted.
#include "framework/utils/theme/theme.h"

#include "framework/utils/softassert.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QMetaEnum>
#include <QVector>

#include <algorithm>

// Stays outside the namespaces because Q_INIT_RESOURCE declares a function and does not work
// inside one.
static void themeInitResources() { Q_INIT_RESOURCE(theme); } // the built-in default theme

namespace Utils {

namespace Internal {

// The values of one theme. The vectors are indexed by enumerator value, and the constructor sizes
// them before anything is read.
struct ThemePrivate
{
    QString id;
    QString fileName;
    QString displayName;
    QStringList preferredStyles;
    QString defaultTextEditorColorScheme;
    // The resolved colour and the palette name it came from; the name is empty for a literal
    // colour.
    QVector<QPair<QColor, QString>> colors;
    QVector<QString> imageFiles;
    QVector<Theme::GradientStops> gradients;
    QVector<bool> flags;
    // Named colours of the file, needed while the other colours are resolved.
    QMap<QString, QColor> palette;
};

} // namespace Internal

namespace {

// A gradient is a handful of stops; a hostile "size" must not make the reader loop for ages.
constexpr int kMaxGradientStops = 64;

const char kThemeSuffixPattern[] = "*.orvextheme";
const char kDefaultThemeId[] = "default";

// Works for enums registered with Qt's meta-object system; their key names double as the key names
// in the theme file.
template <typename E>
QMetaEnum themeEnum()
{
    return QMetaEnum::fromType<E>();
}

// Owned here: setCurrentTheme deletes the old theme when another one replaces it.
Theme* theCurrentTheme = nullptr;

// "true"/"false" (any case) or 1/0; anything else keeps the default.
bool themeParseFlag(const QVariant& value, bool fallback)
{
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback;
}

// Worked out once; the first call needs the application object, which knows the program's folder.
QString themeFolder()
{
    static const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/themes");
    return folder;
}

} // namespace

// Vectors are sized by the number of keys but indexed by enumerator value, so the enumerators must
// run from 0 without gaps. Until a file is read, colours are invalid, names empty and flags false.
Theme::Theme(const QString& id, QObject* parent) : QObject(parent), d(new Internal::ThemePrivate)
{
    d->id = id;
    d->colors.resize(themeEnum<Color>().keyCount());
    d->imageFiles.resize(themeEnum<ImageFile>().keyCount());
    d->gradients.resize(themeEnum<Gradient>().keyCount());
    d->flags.resize(themeEnum<Flag>().keyCount());
}

Theme::~Theme() = default;

// An index out of range gives an invalid colour, the same answer as for a colour the theme does
// not set.
QColor Theme::color(Color role) const
{
    return role >= 0 && role < d->colors.size() ? d->colors.at(role).first : QColor();
}

bool Theme::flag(Flag f) const { return f >= 0 && f < d->flags.size() && d->flags.at(f); }

QString Theme::imageFile(ImageFile file) const
{
    return file >= 0 && file < d->imageFiles.size() ? d->imageFiles.at(file) : QString();
}

Theme::GradientStops Theme::gradient(Gradient role) const
{
    return role >= 0 && role < d->gradients.size() ? d->gradients.at(role) : GradientStops();
}

QString Theme::id() const { return d->id; }
QString Theme::fileName() const { return d->fileName; }
QString Theme::displayName() const { return d->displayName; }
QStringList Theme::preferredStyles() const { return d->preferredStyles; }
QString Theme::defaultTextEditorColorScheme() const { return d->defaultTextEditorColorScheme; }

// Tries a palette name first, then the word "style", then hex digits without the "#". "ff0000"
// gives red, and eight digits start with the alpha. Text that is none of these becomes black.
QPair<QColor, QString> Theme::resolveColorValue(const QString& text) const
{
    const auto named = d->palette.constFind(text);
    if (named != d->palette.constEnd())
        return {named.value(), text};
    // The invalid colour means "leave it to the style"; derivedPalette skips such entries.
    if (text == QLatin1String("style"))
        return {QColor(), QString()};
    const QColor colour(QLatin1Char('#') + text);
    return {colour.isValid() ? colour : QColor(Qt::black), QString()};
}

namespace {

// An entry may name another palette entry, but only one already stored at that moment resolves;
// otherwise the text is read as hex digits.
void themeReadPalette(QSettings& settings, QMap<QString, QColor>& palette, const Theme& theme)
{
    settings.beginGroup(QStringLiteral("Palette"));
    for (const QString& key : settings.childKeys())
        palette[key] = theme.resolveColorValue(settings.value(key).toString()).first;
    settings.endGroup();
}

// Walks the enum rather than the file, so unknown keys are never looked at and a missing key keeps
// its invalid colour.
void themeReadColors(QSettings& settings, QVector<QPair<QColor, QString>>& colors, const Theme& theme)
{
    const QMetaEnum e = themeEnum<Theme::Color>();
    settings.beginGroup(QStringLiteral("Colors"));
    for (int i = 0; i < e.keyCount(); ++i) {
        const QString key = QLatin1String(e.key(i));
        if (settings.contains(key))
            colors[e.value(i)] = theme.resolveColorValue(settings.value(key).toString());
    }
    settings.endGroup();
}

// A missing key stores an empty name.
void themeReadImageFiles(QSettings& settings, QVector<QString>& files)
{
    const QMetaEnum e = themeEnum<Theme::ImageFile>();
    settings.beginGroup(QStringLiteral("ImageFiles"));
    for (int i = 0; i < e.keyCount(); ++i)
        files[e.value(i)] = settings.value(QLatin1String(e.key(i))).toString();
    settings.endGroup();
}

// One gradient's stops; false when an element lacks pos or color (reading stops there).
bool themeReadGradient(QSettings& settings, const QString& name, Theme::GradientStops& stops)
{
    // A missing array has size 0 and gives an empty but complete gradient; a size of 1000 is cut
    // to 64.
    const int size = std::min(settings.beginReadArray(name), kMaxGradientStops);
    bool complete = true;
    for (int i = 0; i < size && complete; ++i) {
        settings.setArrayIndex(i);
        QTC_ASSERT(settings.contains(QLatin1String("pos")), complete = false; break);
        QTC_ASSERT(settings.contains(QLatin1String("color")), complete = false; break);
        stops.append({settings.value(QStringLiteral("pos")).toDouble(),
                      QColor(QLatin1Char('#') + settings.value(QStringLiteral("color")).toString())});
    }
    // Reached after an early break as well, so the settings' group nesting stays balanced for the
    // next read.
    settings.endArray();
    return complete;
}

// Stops at the first incomplete gradient. Its partial stops are dropped, while gradients read
// before it are kept.
bool themeReadGradients(QSettings& settings, QVector<Theme::GradientStops>& gradients)
{
    const QMetaEnum e = themeEnum<Theme::Gradient>();
    settings.beginGroup(QStringLiteral("Gradients"));
    bool complete = true;
    for (int i = 0; i < e.keyCount() && complete; ++i) {
        Theme::GradientStops stops;
        complete = themeReadGradient(settings, QLatin1String(e.key(i)), stops);
        if (complete)
            gradients[e.value(i)] = stops;
    }
    settings.endGroup();
    return complete;
}

// Expects a key for each flag and stops at the first one missing; that flag and those after it
// keep their earlier values.
void themeReadFlags(QSettings& settings, QVector<bool>& flags)
{
    const QMetaEnum e = themeEnum<Theme::Flag>();
    settings.beginGroup(QStringLiteral("Flags"));
    for (int i = 0; i < e.keyCount(); ++i) {
        const QString key = QLatin1String(e.key(i));
        QTC_ASSERT(settings.contains(key), break);
        flags[e.value(i)] = themeParseFlag(settings.value(key), flags[e.value(i)]);
    }
    settings.endGroup();
}

} // namespace

// Fills the values section by section. A broken gradient ends the reading before the flags, which
// then stay false in a fresh theme.
void Theme::readThemeFile(QSettings& settings)
{
    d->fileName = settings.fileName();
    d->displayName = settings.value(QStringLiteral("ThemeName"), QStringLiteral("unnamed")).toString();
    d->preferredStyles = settings.value(QStringLiteral("PreferredStyles")).toStringList();
    // An empty entry in the file reads as a list holding one empty string.
    d->preferredStyles.removeAll(QString());
    d->defaultTextEditorColorScheme = settings.value(QStringLiteral("DefaultTextEditorColorScheme")).toString();
    // Must come before the colours, which are looked up by name in this palette.
    themeReadPalette(settings, d->palette, *this);
    themeReadColors(settings, d->colors, *this);
    themeReadImageFiles(settings, d->imageFiles);
    if (themeReadGradients(settings, d->gradients))
        themeReadFlags(settings, d->flags);
}

namespace {

// Ties a Qt palette role to the theme colour for all its groups and the one for the disabled
// group.
struct PaletteRow
{
    QPalette::ColorRole role;
    Theme::Color all;
    Theme::Color disabled;
};

const PaletteRow kPaletteRows[] = {
    {QPalette::Window, Theme::PaletteWindow, Theme::PaletteWindowDisabled},
    {QPalette::WindowText, Theme::PaletteWindowText, Theme::PaletteWindowTextDisabled},
    {QPalette::Base, Theme::PaletteBase, Theme::PaletteBaseDisabled},
    {QPalette::AlternateBase, Theme::PaletteAlternateBase, Theme::PaletteAlternateBaseDisabled},
    {QPalette::ToolTipBase, Theme::PaletteToolTipBase, Theme::PaletteToolTipBaseDisabled},
    {QPalette::ToolTipText, Theme::PaletteToolTipText, Theme::PaletteToolTipTextDisabled},
    {QPalette::Text, Theme::PaletteText, Theme::PaletteTextDisabled},
    {QPalette::Button, Theme::PaletteButton, Theme::PaletteButtonDisabled},
    {QPalette::ButtonText, Theme::PaletteButtonText, Theme::PaletteButtonTextDisabled},
    {QPalette::BrightText, Theme::PaletteBrightText, Theme::PaletteBrightTextDisabled},
    {QPalette::Highlight, Theme::PaletteHighlight, Theme::PaletteHighlightDisabled},
    {QPalette::HighlightedText, Theme::PaletteHighlightedText, Theme::PaletteHighlightedTextDisabled},
    {QPalette::Link, Theme::PaletteLink, Theme::PaletteLinkDisabled},
    {QPalette::LinkVisited, Theme::PaletteLinkVisited, Theme::PaletteLinkVisitedDisabled},
    {QPalette::Light, Theme::PaletteLight, Theme::PaletteLightDisabled},
    {QPalette::Midlight, Theme::PaletteMidlight, Theme::PaletteMidlightDisabled},
    {QPalette::Dark, Theme::PaletteDark, Theme::PaletteDarkDisabled},
    {QPalette::Mid, Theme::PaletteMid, Theme::PaletteMidDisabled},
    {QPalette::Shadow, Theme::PaletteShadow, Theme::PaletteShadowDisabled},
};

} // namespace

// Starts from the application's original palette and replaces just the roles for which the theme
// has a valid colour. Without DerivePaletteFromTheme the original comes back unchanged.
QPalette Theme::derivedPalette() const
{
    // Captured on the first call, so that call has to come before a theme's palette is applied to
    // the application.
    static const QPalette initial = QApplication::palette(); // the palette before any theme
    QPalette palette = initial;
    if (!flag(DerivePaletteFromTheme))
        return palette;
    for (const PaletteRow& row : kPaletteRows) {
        // Setting a role without a group covers the disabled group too, so the disabled colour has
        // to follow it.
        if (color(row.all).isValid())
            palette.setBrush(row.role, color(row.all));
        if (color(row.disabled).isValid())
            palette.setBrush(QPalette::Disabled, row.role, color(row.disabled));
    }
    return palette;
}

namespace Internal {

// One entry per theme file, with the file name less its last suffix as id. Sorted by name ignoring
// case, except that the default theme moves to the front: dark, default, light becomes default,
// dark, light.
QList<ThemeEntry> themeEntriesIn(const QString& folder)
{
    QList<ThemeEntry> entries;
    const QFileInfoList files = QDir(folder).entryInfoList(
        {QLatin1String(kThemeSuffixPattern)}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files)
        entries.append({Core::Id::fromString(file.completeBaseName()), file.absoluteFilePath()});
    const auto isDefault = [](const ThemeEntry& e) { return e.id == Core::Id(kDefaultThemeId); };
    const auto found = std::find_if(entries.begin(), entries.end(), isDefault);
    if (found != entries.end() && found != entries.begin())
        entries.move(int(found - entries.begin()), 0);
    return entries;
}

// The resource has to be registered before the path can be opened, so this function does both.
QString builtInDefaultThemePath()
{
    themeInitResources();
    return QStringLiteral(":/orvex/themes/default.orvextheme");
}

} // namespace Internal

QList<ThemeEntry> availableThemes() { return Internal::themeEntriesIn(themeFolder()); }

namespace {

// The theme of path, or null when the file cannot be read as INI settings.
Theme* themeReadFrom(const QString& path, Core::Id id)
{
    // Needed because QSettings treats a file that does not exist as empty settings and reports no
    // error.
    if (!QFileInfo(path).isReadable())
        return nullptr;
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return nullptr;
    auto* theme = new Theme(id.toString());
    theme->readThemeFile(settings);
    return theme;
}

} // namespace

// Returns a new theme that the caller owns until it is passed to setCurrentTheme, or null for an
// invalid, unknown or unreadable id. Only the default id falls back to the built-in file.
Theme* loadTheme(Core::Id id)
{
    if (!id.isValid())
        return nullptr;
    const QList<ThemeEntry> entries = availableThemes();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [id](const ThemeEntry& e) { return e.id == id; });
    Theme* theme = found != entries.end() ? themeReadFrom(found->filePath, id) : nullptr;
    if (!theme && id == Core::Id(kDefaultThemeId)) // the program never runs without a theme
        theme = themeReadFrom(Internal::builtInDefaultThemePath(), id);
    return theme;
}

// Null until a theme is set. The pointer is valid only until the next change of theme, so it is
// not one to keep.
Theme* currentTheme() { return theCurrentTheme; }

// Takes ownership of theme; null leaves the program without a current theme.
void setCurrentTheme(Theme* theme)
{
    // Without this test, setting the same theme again would delete it and then keep the dead
    // pointer.
    if (theme == theCurrentTheme)
        return;
    delete theCurrentTheme;
    theCurrentTheme = theme;
    // The palette is derived before it is applied, so the first theme set this way still sees the
    // application's original palette.
    if (theme && theme->flag(Theme::ApplyThemePaletteGlobally))
        QApplication::setPalette(theme->derivedPalette());
}

} // namespace Utils
