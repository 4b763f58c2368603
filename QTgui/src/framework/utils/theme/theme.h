// Utils::Theme: the colours, gradients, image files and drawing switches of one theme file,
// and the current theme of the process. Not a theme editor: themes are read, never written.
#pragma once

#include "framework/id.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPalette>
#include <QSettings>
#include <QStringList>

#include <memory>

namespace Utils {

namespace Internal {
struct ThemePrivate;
}

class Theme : public QObject
{
    Q_OBJECT

public:
    // The keys of the group "Colors"; the block PaletteWindow..PaletteShadowDisabled feeds the palette.
    enum Color {
        BackgroundColorAlternate, BackgroundColorDark, BackgroundColorHover, BackgroundColorNormal,
        BackgroundColorSelected, BackgroundColorDisabled, BadgeLabelBackgroundColorChecked,
        BadgeLabelBackgroundColorUnchecked, BadgeLabelTextColorChecked, BadgeLabelTextColorUnchecked,
        CanceledSearchTextColor, ComboBoxArrowColor, ComboBoxArrowColorDisabled, ComboBoxTextColor,
        DetailsButtonBackgroundColorHover, DetailsWidgetBackgroundColor, DockWidgetResizeHandleColor,
        DoubleTabWidget1stSeparatorColor, DoubleTabWidget1stTabActiveTextColor,
        DoubleTabWidget1stTabBackgroundColor, DoubleTabWidget1stTabInactiveTextColor,
        DoubleTabWidget2ndSeparatorColor, DoubleTabWidget2ndTabActiveTextColor,
        DoubleTabWidget2ndTabBackgroundColor, DoubleTabWidget2ndTabInactiveTextColor,
        EditorPlaceholderColor, FancyToolBarSeparatorColor, FancyTabBarBackgroundColor,
        FancyTabWidgetDisabledSelectedTextColor, FancyTabWidgetDisabledUnselectedTextColor,
        FancyTabWidgetEnabledSelectedTextColor, FancyTabWidgetEnabledUnselectedTextColor,
        FancyToolButtonHoverColor, FancyToolButtonSelectedColor, FutureProgressBackgroundColor,
        InfoBarBackground, InfoBarText, MenuBarEmptyAreaBackgroundColor, MenuBarItemBackgroundColor,
        MenuBarItemTextColorDisabled, MenuBarItemTextColorNormal, MenuItemTextColorDisabled,
        MenuItemTextColorNormal, MiniProjectTargetSelectorBackgroundColor,
        MiniProjectTargetSelectorBorderColor, MiniProjectTargetSelectorSummaryBackgroundColor,
        MiniProjectTargetSelectorTextColor, OutputPaneButtonFlashColor,
        OutputPaneToggleButtonTextColorChecked, OutputPaneToggleButtonTextColorUnchecked,
        PanelStatusBarBackgroundColor, PanelsWidgetSeparatorLineColor, PanelTextColorDark,
        PanelTextColorMid, PanelTextColorLight, ProgressBarColorError, ProgressBarColorFinished,
        ProgressBarColorNormal, ProgressBarTitleColor, ProgressBarBackgroundColor, SplitterColor,
        TextColorDisabled, TextColorError, TextColorHighlight, TextColorHighlightBackground,
        TextColorLink, TextColorLinkVisited, TextColorNormal, ToggleButtonBackgroundColor,
        ToolBarBackgroundColor, TreeViewArrowColorNormal, TreeViewArrowColorSelected,
        PaletteWindow, PaletteWindowText, PaletteBase, PaletteAlternateBase, PaletteToolTipBase,
        PaletteToolTipText, PaletteText, PaletteButton, PaletteButtonText, PaletteBrightText,
        PaletteHighlight, PaletteHighlightedText, PaletteLink, PaletteLinkVisited, PaletteLight,
        PaletteMidlight, PaletteDark, PaletteMid, PaletteShadow, PaletteWindowDisabled,
        PaletteWindowTextDisabled, PaletteBaseDisabled, PaletteAlternateBaseDisabled,
        PaletteToolTipBaseDisabled, PaletteToolTipTextDisabled, PaletteTextDisabled,
        PaletteButtonDisabled, PaletteButtonTextDisabled, PaletteBrightTextDisabled,
        PaletteHighlightDisabled, PaletteHighlightedTextDisabled, PaletteLinkDisabled,
        PaletteLinkVisitedDisabled, PaletteLightDisabled, PaletteMidlightDisabled, PaletteDarkDisabled,
        PaletteMidDisabled, PaletteShadowDisabled,
        IconsBaseColor, IconsDisabledColor, IconsInfoColor, IconsInfoToolBarColor, IconsWarningColor,
        IconsWarningToolBarColor, IconsErrorColor, IconsErrorToolBarColor, IconsRunColor,
        IconsRunToolBarColor, IconsStopColor, IconsStopToolBarColor, IconsInterruptColor,
        IconsInterruptToolBarColor, IconsDebugColor, IconsNavigationArrowsColor,
        IconsBuildHammerHandleColor, IconsBuildHammerHeadColor, IconsModeCommandActiveColor,
        IconsModeEditActiveColor, IconsModeDataActiveColor, IconsModeDebugActiveColor,
        IconsModeGraphicsActiveColor, IconsModeHelpActiveColor, IconsModeAnalyzeActiveColor,
        IconsCodeModelKeywordColor, IconsCodeModelClassColor, IconsCodeModelStructColor,
        IconsCodeModelFunctionColor, IconsCodeModelVariableColor, IconsCodeModelEnumColor,
        IconsCodeModelMacroColor, IconsCodeModelAttributeColor, IconsCodeModelUniformColor,
        IconsCodeModelVaryingColor, IconsCodeModelOverlayBackgroundColor,
        IconsCodeModelOverlayForegroundColor,
        OutputPanes_DebugTextColor, OutputPanes_ErrorMessageTextColor, OutputPanes_MessageOutput,
        OutputPanes_NormalMessageTextColor, OutputPanes_StdErrTextColor, OutputPanes_StdOutTextColor,
        OutputPanes_WarningMessageTextColor, OutputPanes_TestPassTextColor,
        OutputPanes_TestFailTextColor, OutputPanes_TestXFailTextColor, OutputPanes_TestXPassTextColor,
        OutputPanes_TestSkipTextColor, OutputPanes_TestWarnTextColor, OutputPanes_TestFatalTextColor,
        OutputPanes_TestDebugTextColor, Debugger_LogWindow_LogInput, Debugger_LogWindow_LogStatus,
        Debugger_LogWindow_LogTime, Debugger_WatchItem_ValueNormal, Debugger_WatchItem_ValueInvalid,
        Debugger_WatchItem_ValueChanged, VcsBase_FileStatusUnknown_TextColor,
        VcsBase_FileAdded_TextColor, VcsBase_FileModified_TextColor, VcsBase_FileDeleted_TextColor,
        VcsBase_FileRenamed_TextColor, VcsBase_FileUnmerged_TextColor, Bookmarks_TextMarkColor,
        TextEditor_SearchResult_ScrollBarColor, TextEditor_CurrentLine_ScrollBarColor,
        Debugger_Breakpoint_TextMarkColor, ProjectExplorer_TaskError_TextMarkColor,
        ProjectExplorer_TaskWarn_TextMarkColor
    };
    Q_ENUM(Color)

    enum Gradient { DetailsWidgetHeaderGradient };
    Q_ENUM(Gradient)

    enum ImageFile {
        IconOverlayCSource, IconOverlayCppHeader, IconOverlayCppSource, IconOverlayPri,
        IconOverlayPrf, IconOverlayPro, StandardPixmapFileIcon, StandardPixmapDirIcon
    };
    Q_ENUM(ImageFile)

    enum Flag {
        DrawTargetSelectorBottom, DrawSearchResultWidgetFrame, DrawIndicatorBranch,
        DrawToolBarHighlights, DrawToolBarBorders, ComboBoxDrawTextShadow, DerivePaletteFromTheme,
        ApplyThemePaletteGlobally, FlatToolBars, FlatSideBarIcons, FlatProjectsMode, FlatMenuBar,
        ToolBarIconShadow, WindowColorAsBase
    };
    Q_ENUM(Flag)

    using GradientStops = QList<QPair<double, QColor>>;

    explicit Theme(const QString& id, QObject* parent = nullptr);
    ~Theme() override;

    Q_INVOKABLE QColor color(Color role) const;
    Q_INVOKABLE bool flag(Flag f) const;
    QString imageFile(ImageFile file) const;
    GradientStops gradient(Gradient role) const;

    QString id() const;
    QString fileName() const;
    QString displayName() const;
    QStringList preferredStyles() const;
    QString defaultTextEditorColorScheme() const;

    void readThemeFile(QSettings& settings);
    QPair<QColor, QString> resolveColorValue(const QString& text) const;
    QPalette derivedPalette() const;

private:
    std::unique_ptr<Internal::ThemePrivate> d;
};

// A theme file found on disk: the Id of its complete base name and its absolute path.
struct ThemeEntry
{
    Core::Id id;
    QString filePath;
};

QList<ThemeEntry> availableThemes();
Theme* loadTheme(Core::Id id); // owned by the caller; null when there is no such theme
Theme* currentTheme();
void setCurrentTheme(Theme* theme); // takes ownership

namespace Internal {
// The theme files of folder, sorted by name ignoring case, with "default" moved to the front.
QList<ThemeEntry> themeEntriesIn(const QString& folder);
// The theme built into the program, for a missing or unreadable "default" file.
QString builtInDefaultThemePath();
} // namespace Internal

} // namespace Utils
