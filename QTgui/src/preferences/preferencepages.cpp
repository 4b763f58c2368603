// The general preference pages: their table and the builders that turn it into tab pages of group boxes.
// Not loading or applying: the dialog moves values by widget kind (orvexpreferences.cpp).
#include "preferences/preferencepages.h"

#include "preferences/orvexpreferences.h"
#include "preferences/preferencesdata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextCodec>

#include <algorithm>

using P = PreferencesData;
using K = PrefFieldKind;

namespace {

// The widths of short numeric fields and of the buffer size.
constexpr int kShortField = 40;
constexpr int kBufferField = 100;
// "Precision:" holds at most two digits, and its text before the first load.
constexpr int kPrecisionLength = 2;
const char* const kPrecisionInitial = "6";
// The codec combo box stays readable with long codec names.
constexpr int kEncodingContentsLength = 20;

} // namespace

// Built on the first call and shared from then on. Row order matters: prefGroupOf() creates tabs
// and groups in the order in which their first rows appear, and rows follow each other in a group
// as they do here. createGeneralField() looks a row up by its preference and takes the first
// match, so each preference needs exactly one row. No row has page 4.
const std::vector<PrefFieldRow>& preferenceFieldTable()
{
    using enum PrefPolicy;
    // A combo choice pairs its text with the number it stands for, so list position and number may
    // differ: "ORVEX Library" is the second source in the list but carries 3. Reordering choices
    // is harmless to stored values, while changing their numbers is not. Labels stay untranslated
    // here and pass through prefTr() when the widgets are built.
    static const std::vector<PrefFieldRow> table = {
        {P::CmdBufferSize, 0, "Interface", "General", false, "Output Buffer Size (lines):", K::Text, {}, kBufferField},
        {P::CmdSwitchPageOnExecute, 0, "Interface", "General", false, "Focus Output on I/O:", K::Check},
        {P::CmdAutocompleteManual, 0, "Interface", "Autocompletion", false, "Manual only (Ctrl+Space)", K::Check},
        {P::CmdAutocompleteThreshold, 0, "Interface", "Autocompletion", false, "Threshold:", K::Text, {}, kShortField,
         Fixed},
        {P::CmdSaveFilesBehavior, 0, "Interface", "Behavior", false, "When executing a program, save these files:",
         K::Combo, {{"None", 0}, {"The current file", 1}, {"All unsaved files", 2}}, 0, Maximum},
        {P::CmdRunDebugButtonBehavior, 0, "Interface", "Behavior", false, "Clicking the Run or Debug toolbar buttons:",
         K::Combo, {{"Runs the current file", 0}, {"Runs the last executed file", 1}}, 0, Maximum},
        {P::CmdNotifyWaitForInput, 0, "Notifications", "Show Alert", true, "Waiting on input", K::Check},
        {P::CmdNotifyError, 0, "Notifications", "Show Alert", true, "On Error", K::Check},
        {P::CmdNotifyEndJob, 0, "Notifications", "Show Alert", true, "End of Program", K::Check},
        {P::CmdSoundWaitForInput, 0, "Notifications", "Play Sound Effect", true, "Waiting on input", K::Check},
        {P::CmdSoundError, 0, "Notifications", "Play Sound Effect", true, "On Error", K::Check},
        {P::CmdSoundEndJob, 0, "Notifications", "Play Sound Effect", true, "End of Program", K::Check},
        {P::CmdOrvexHome, 0, nullptr, nullptr, false, nullptr, K::Hidden, {}, 0, MinimumExpanding},

        {P::SrcTabSize, 1, "Editor", "General", false, "Tab Size:", K::Number, {}, kShortField, Fixed},
        {P::SrcUseTabs, 1, "Editor", "General", false, "Use Tabs for Indentation:", K::Check},
        {P::SrcAutoIndent, 1, "Editor", "General", false, "Auto Indentation:", K::Check},
        {P::SrcLineNumbers, 1, "Editor", "General", false, "Show Line Numbers:", K::Check},
        {P::SrcLineHighlight, 1, "Editor", "General", false, "Highlight Current Line:", K::Check},
        {P::SrcSafeWrite, 1, "Editor", "General", false, "Safe Write:", K::Check, {}, 0, Default, 0,
         "Use safe writing when saving file. Disable if having problems with Dropbox/OneDrive/Google Drive, or other "
         "network shares."},
        {P::SrcDefaultTextEncoding, 1, "Editor", "General", false, "Default Encoding:", K::Encoding},
        {P::SrcFileOpenBehavior, 1, "Editor", "General", false, "Directory on <b>File > Open</b>:", K::Combo,
         {{"Current File Directory", 0}, {"Current Working Directory", 1}}, 0, Maximum},
        {P::SrcAutocompleteSource, 1, "Editor", "Autocompletion", false, "Use source:", K::Combo,
         {{"All", 1}, {"ORVEX Library", 3}, {"Current Document", 2}}, 0, Maximum},
        {P::SrcAutocompleteManual, 1, "Editor", "Autocompletion", false, "Manual only (Ctrl+Space)", K::Check},
        {P::SrcAutocompleteThreshold, 1, "Editor", "Autocompletion", false, "Threshold:", K::Number, {}, kShortField,
         Fixed},
        {P::SrcColorCurrentLine, 1, "Colors", "Colors", false, "Current Line:", K::Colour},
        {P::SrcColorForeground, 1, "Colors", "Colors", false, "Default Text:", K::Colour},
        {P::SrcColorBackground, 1, "Colors", "Colors", false, "Background:", K::Colour},
        {P::SrcColorKeywords, 1, "Colors", "Colors", false, "Keywords:", K::Colour},
        {P::SrcColorComments, 1, "Colors", "Colors", false, "Comments:", K::Colour},
        {P::SrcColorFindHighlight, 1, "Colors", "Colors", false, "Find in Selection BG:", K::Colour},
        {P::SrcColorWordHighlight, 1, "Colors", "Colors", false, "Word Highlight:", K::Colour},
        {P::SrcColorNumbers, 1, "Colors", "Colors", false, "Numbers:", K::Colour},
        {P::SrcColorOperator, 1, "Colors", "Colors", false, "Operators:", K::Colour},
        {P::SrcColorStrings, 1, "Colors", "Colors", false, "Strings:", K::Colour},
        {P::SrcColorFunctions, 1, "Colors", "Colors", false, "Functions:", K::Colour},
        {P::SrcColorPreProcessor, 1, "Colors", "Colors", false, "Preprocessor:", K::Colour},
        {P::SrcColorSelBackground, 1, "Colors", "Colors", false, "Selection BG:", K::Colour},
        {P::SrcColorFindMatchBackground, 1, "Colors", "Colors", false, "Find Match:", K::Colour},
        {P::SrcColorFunctionsBold, 1, "Colors", "Colors", false, "Bold function definitions:", K::Check},
        {P::SrcProjectViewWatcherRefreshDelay, 1, "Project View", "General", false, "Watcher refresh delay (ms):",
         K::Text},
        {P::SrcProjectViewWatcherAuditDelay, 1, "Project View", "General", false, "Watcher audit delay (ms):", K::Text},
        {P::SrcProjectViewShowCurrentWorkingDir, 1, "Project View", "General", false,
         "Show current working directory node:", K::Check},
        {P::SrcProjectViewFilters, 1, "Project View", "General", false, "File extensions to show:", K::Text},
        {P::SrcProjectViewLocateMaxItems, 1, "Project View", "Locate", false, "Maximum file count (0 is unlimited):",
         K::Text},
        {P::SrcProjectViewLocateTimeout, 1, "Project View", "Locate", false, "Background file worker timeout (ms):",
         K::Text},

        {P::MtxFormat, 2, "General", "General", false, "Cell Format:", K::Combo,
         {{"Decimal", 1}, {"Scientific", 2}, {"Compact", 3}, {"String", 4}}, 0, Maximum},
        {P::MtxPrecision, 2, "General", "General", false, "Precision:", K::Number, {}, kShortField, Default,
         kPrecisionLength},

        {P::DbgCenterEditor, 3, "General", "General", false, "Keep editor centered when stepping:", K::Check},
        {P::DbgCloseTempSourceFiles, 3, "General", "General", false, "Close temporary source files on debugging exit:",
         K::Check},
        {P::DbgUseTooltips, 3, "General", "General", false, "Use tooltips while debugging:", K::Check},
        {P::DbgRevertMode, 3, "General", "General", false, "Revert to source mode after debugging:", K::Check},
        {P::DbgColorCurrentLine, 3, "Colors", "Colors", false, "Active Line:", K::Colour},

        {P::OptAutoLoad, 5, "Compiler", "General", false, "Auto Load:", K::Check},
        {P::OptAutoDelete, 5, "Compiler", "General", false, "Auto Delete:", K::Check},
        {P::OptOrvexLib, 5, "Compiler", "General", false, "Load ORVEX Library:", K::Check},
        {P::OptUserLib, 5, "Compiler", "General", false, "Load User Library:", K::Check},
        {P::OptDeclareWarn, 5, "Compiler", "General", false, "Declare Warnings:", K::Check},
        {P::OptLineDebug, 5, "Compiler", "General", false, "Line Number Tracking:", K::Check},
        {P::OptTrace, 5, "Compiler", "General", false, "Trace:", K::Combo,
         {{"Off", 0}, {"File", 1}, {"Line", 2}, {"Symbol", 3}}, 0, Maximum},
        {P::OptTranslate, 5, "Compiler", "Dataloop Translation", false, "Enable:", K::Check},
        {P::OptUseSystemProxy, 5, "Network", "General", false, "Use System Proxy:", K::Check},
        {P::OptCondaHome, 5, "Package Manager", "Package Manager", false, "Conda Path:", K::CondaPath},
        {P::OptCondaAutoClearCache, 5, "Package Manager", "Package Manager", false, "Auto Clear Cache:", K::Check},
    };
    return table;
}

namespace {

// Translates in the fixed context "OrvexPreferences", so these free functions share the context of
// the dialog class's own tr() calls.
QString prefTr(const char* text) { return QCoreApplication::translate("OrvexPreferences", text); }

// Changes the horizontal policy only; the widget's vertical policy is read back and set again.
void prefSetPolicy(QWidget* widget, PrefPolicy policy)
{
    // Indexed by the enum's number, so the order must match PrefPolicy: Fixed is 1 and picks
    // QSizePolicy::Fixed. The first entry only holds the place of Default, which never reaches the
    // lookup.
    static const QSizePolicy::Policy policies[] = {QSizePolicy::Preferred, QSizePolicy::Fixed, QSizePolicy::Maximum,
                                                   QSizePolicy::MinimumExpanding};
    if (policy != PrefPolicy::Default)
        widget->setSizePolicy(policies[static_cast<int>(policy)], widget->sizePolicy().verticalPolicy());
}

// Builds one label per codec from its name and aliases: a codec A with aliases B and C is shown as
// "A / B / C". The choice is stored by text, and PreferencesData::textCodec() passes that text
// through codecNameFromLabel(), so a change to the label format has to be matched there and
// affects settings already saved.
QComboBox* prefEncodingCombo()
{
    auto* combo = new QComboBox;
    // Sizes the box by the minimum contents length instead of the longest label, which a codec
    // with many aliases would otherwise stretch across the page.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(kEncodingContentsLength);
    combo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QStringList labels;
    for (QTextCodec* codec : P::instance().availableCodecs()) {
        QString label = QString::fromLatin1(codec->name());
        for (const QByteArray& alias : codec->aliases())
            label += QStringLiteral(" / ") + QString::fromLatin1(alias);
        labels << label;
    }
    // "System" goes first, as the choice for which textCodec() falls back to the locale's codec.
    // The test compares whole labels and keeps the entry from appearing twice when a codec already
    // has exactly that label.
    if (!labels.contains(QStringLiteral("System")))
        labels.prepend(QStringLiteral("System"));
    combo->addItems(labels);
    return combo;
}

// Makes the bare widget for a row, without a parent; width limit, size policy and tool tip are
// added by createGeneralField(). Colour rows do not come here, because their button is made by a
// member of the dialog.
QWidget* prefCreateWidget(const PrefFieldRow& row)
{
    switch (row.kind) {
    case K::Check:
        // In a form the label stands in its own column, so the box has no text. In a side-by-side
        // group there is no such column, and the box has to carry the label itself.
        return new QCheckBox(row.rowGroup ? prefTr(row.label) : QString());
    case K::Combo: {
        auto* combo = new QComboBox;
        for (const PrefChoice& c : row.choices)
            combo->addItem(prefTr(c.text), c.data);
        return combo;
    }
    case K::Encoding:
        return prefEncodingCombo();
    // Text, Number, Hidden and CondaPath rows all edit through a plain line edit.
    default: {
        auto* edit = new QLineEdit;
        // A limit in the table marks a short digit field, in the present rows only "Precision:"
        // with 2. setMaxLength() holds the text to that length, while the digits hint is advice to
        // the input method, such as an on-screen keyboard. Another row given a limit would also
        // start with the precision's initial text.
        if (row.maxLength > 0) {
            edit->setMaxLength(row.maxLength);
            edit->setInputMethodHints(Qt::ImhDigitsOnly);
            edit->setText(QString::fromLatin1(kPrecisionInitial));
        }
        return edit;
    }
    }
}

// The ordered tabs of one page, each an ordered list of groups with their rows.
struct PrefGroup {
    QString title;
    // Taken from the row that creates the group; the flags of later rows in the same group are not
    // looked at here, so all rows of a group should agree.
    bool rowGroup;
    QVector<FormRow> rows;
};
using PrefTabs = QList<QPair<QString, QList<PrefGroup>>>;

// Finds the row's tab and group, appending whichever is not there yet, so first appearance fixes
// the order. Groups are searched within their tab only: "General" under "Editor" and "General"
// under "Project View" stay separate. The reference points into lists that a later call may grow,
// so use it at once and do not keep it. The row needs tab and group names, which a hidden row
// lacks.
PrefGroup& prefGroupOf(PrefTabs& tabs, const PrefFieldRow& row)
{
    auto tab = std::find_if(tabs.begin(), tabs.end(), [&](const auto& t) { return t.first == row.tab; });
    if (tab == tabs.end())
        tab = tabs.insert(tabs.end(), {QString::fromLatin1(row.tab), {}});
    auto group = std::find_if(tab->second.begin(), tab->second.end(),
                              [&](const PrefGroup& g) { return g.title == row.group; });
    if (group == tab->second.end())
        group = tab->second.insert(tab->second.end(), {QString::fromLatin1(row.group), row.rowGroup, {}});
    return *group;
}

// Lays the group out as a form or, for a side-by-side group, as one horizontal line. The line
// drops the row labels, which are empty there because the check boxes show the text.
QGroupBox* prefGroupBox(const PrefGroup& group)
{
    auto* box = new QGroupBox(group.title);
    if (!group.rowGroup)
        return createFormGroupBox(group.rows, box);
    QList<QWidget*> widgets;
    for (const FormRow& r : group.rows)
        widgets << r.field;
    return createHBoxGroupBox(widgets, box);
}

} // namespace

// Makes the widget for one preference, applies the limits from its row and registers it in
// prefFields, where connectAutoLoad() later finds its check boxes. The preference must have a row
// in the table, since the search result is used directly. The widget is returned without being
// placed in a layout, which is left to the caller.
QWidget* OrvexPreferences::createGeneralField(int preference)
{
    const auto& table = preferenceFieldTable();
    const auto row = std::find_if(table.begin(), table.end(), [&](const auto& r) { return r.preference == preference; });
    QWidget* widget = row->kind == K::Colour ? createColorButton() : prefCreateWidget(*row);
    // 0 stands for no limit and must be skipped, because a maximum width of 0 would squeeze the
    // widget to nothing.
    if (row->maxWidth > 0)
        widget->setMaximumWidth(row->maxWidth);
    prefSetPolicy(widget, row->policy);
    if (row->toolTip)
        widget->setToolTip(QString::fromLatin1(row->toolTip));
    prefFields.insert(preference, widget);
    return widget;
}

QWidget* OrvexPreferences::commandHomeWidgets()
{
    // Kept off every layout: the preference passes through load and apply unchanged.
    QWidget* edit = createGeneralField(P::CmdOrvexHome);
    auto* browse = new QPushButton(tr("&Browse"), this);
    // No layout will adopt this field, so the dialog is made its parent here and deletes it along
    // with its other children.
    edit->setParent(this);
    // Children that were not hidden explicitly appear together with their parent, so both widgets
    // are hidden before the dialog is shown.
    edit->hide();
    browse->hide();
    connect(browse, &QPushButton::clicked, this, [this] { setCmdOrvexHome(); });
    return edit;
}

// Returns the line edit and its button as one widget for the form's field column. prefFields still
// holds the bare line edit, registered by createGeneralField(), so lookups by preference reach the
// text and not the wrapper. The wrapper's margins are removed so that the edit lines up with the
// fields of the other rows.
QWidget* OrvexPreferences::condaPathRow()
{
    QWidget* edit = createGeneralField(P::OptCondaHome);
    auto* browse = new QPushButton(tr("&Browse"));
    browse->setSizePolicy(QSizePolicy::Minimum, browse->sizePolicy().verticalPolicy());
    connect(browse, &QPushButton::clicked, this, [this] { setOptCondaHome(); });
    return withoutMargins(createHBoxWidget({edit, browse}));
}

// Unticking Auto Load also unticks Auto Delete; ticking it leaves Auto Delete as it is. Both boxes
// are fetched once, when the connection is made, so their fields must already have been created.
void OrvexPreferences::connectAutoLoad()
{
    auto* autoLoad = qobject_cast<QCheckBox*>(prefFields.value(P::OptAutoLoad));
    auto* autoDelete = qobject_cast<QCheckBox*>(prefFields.value(P::OptAutoDelete));
    // clicked() is sent for user actions and not for setChecked(), so setting the box from code
    // does not clear Auto Delete.
    connect(autoLoad, &QCheckBox::clicked, this, [autoDelete](bool on) {
        if (!on)
            autoDelete->setChecked(false);
    });
}

// Works in two passes: the first creates the fields of this page and sorts them into tabs and
// groups, the second turns those into group boxes and tab pages. Page 2, for example, gives one
// "General" tab with one "General" box of two rows. The result is appended to pageStack, so the
// order of calls decides the order of the pages in the stack.
void OrvexPreferences::createGeneralPage(int page)
{
    PrefTabs tabs;
    for (const PrefFieldRow& row : preferenceFieldTable()) {
        if (row.page != page)
            continue;
        // Has to come before prefGroupOf(), because a hidden row has neither tab nor group.
        if (row.kind == K::Hidden) {
            commandHomeWidgets();
            continue;
        }
        QWidget* field = row.kind == K::CondaPath ? condaPathRow() : createGeneralField(row.preference);
        // The field already exists at this point, so the group reference is used and dropped
        // before anything else can grow the lists.
        prefGroupOf(tabs, row).rows.append({row.rowGroup ? QString() : prefTr(row.label), field});
    }
    TabPages pages;
    // Read-only access keeps the loop from detaching the implicitly shared list.
    for (const auto& tab : std::as_const(tabs)) {
        QList<QWidget*> boxes;
        for (const PrefGroup& group : tab.second)
            boxes << prefGroupBox(group);
        // Tab names are translated only here, because prefGroupOf() compares them with the
        // untranslated text of the table.
        pages.append({prefTr(tab.first.toLatin1().constData()), boxes});
    }
    pageStack->addWidget(createTabWidget(pages));
    // connectAutoLoad() looks its boxes up in prefFields, so it must follow the loop that
    // registers them.
    if (page == AdvancedPage)
        connectAutoLoad();
}
