// The table of the general preference pages (Command, Edit, Data, Debug, Advanced): every widget, its place,
// its limits and the preference it edits. Not the Graphics page, which builds its own widgets.
#pragma once

#include <vector>

enum class PrefFieldKind {
    Text,      // line edit holding the preference's text
    Number,    // line edit showing the preference's number
    Check,     // check box; a form row's label names it, a "row" group's box carries it as text
    Combo,     // combo box whose items carry numbers
    Encoding,  // the codec combo box, selected and stored by text
    Colour,    // colour button
    Hidden,    // line edit kept off every layout, so the preference passes through unchanged
    CondaPath, // line edit beside a "&Browse" button
};

// Horizontal size policies that the pages set; Default keeps the widget's own.
enum class PrefPolicy { Default, Fixed, Maximum, MinimumExpanding };

struct PrefChoice {
    const char* text;
    int data;
};

struct PrefFieldRow {
    int preference;      // PreferencesData::PreferenceProperty
    int page;            // its page index, the store's group
    const char* tab;     // null for a hidden field
    const char* group;
    bool rowGroup;       // a side-by-side group instead of a form
    const char* label;
    PrefFieldKind kind;
    std::vector<PrefChoice> choices = {};
    int maxWidth = 0;    // 0: no limit
    PrefPolicy policy = PrefPolicy::Default;
    int maxLength = 0;   // 0: the line edit's own
    const char* toolTip = nullptr;
};

const std::vector<PrefFieldRow>& preferenceFieldTable();
