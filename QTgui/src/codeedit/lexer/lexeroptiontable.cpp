// The lexer's option table, built from lexeroptions.def, and the storing of property texts.
// Not the description of word lists or styles.
#include "codeedit/lexer/lexeroptiontable.h"

#include <cstdlib>
#include <cstring>

namespace {

// Ties each row of lexeroptions.def to its OptionsORVEX field by a member pointer, through which
// lexOptionStore later writes. The row macro pastes the type column onto lexOptionRow, so a type
// must be Bool or String. The table is built on first use and stays, so pointers from
// lexOptionFind remain valid.
LexOptionORVEX lexOptionRowBool(const char* name, const char* def, const char* description,
                                bool OptionsORVEX::*flag)
{
    return LexOptionORVEX{name, false, def, description, flag, nullptr};
}

LexOptionORVEX lexOptionRowString(const char* name, const char* def, const char* description,
                                  std::string OptionsORVEX::*text)
{
    return LexOptionORVEX{name, true, def, description, nullptr, text};
}

} // namespace

const std::vector<LexOptionORVEX>& lexOptionTable()
{
#define ORVEX_LEXER_OPTION(field, name, type, def, description) \
    lexOptionRow##type(name, def, description, &OptionsORVEX::field),
    static const std::vector<LexOptionORVEX> table = {
#include "codeedit/lexer/lexeroptions.def"
    };
#undef ORVEX_LEXER_OPTION
    return table;
}

const LexOptionORVEX* lexOptionFind(const char* name)
{
    if (!name) return nullptr;
    for (const LexOptionORVEX& o : lexOptionTable())
        if (std::strcmp(o.name, name) == 0) return &o;
    return nullptr;
}

// The value must not be null; PropertySet passes an empty text instead.
bool lexOptionStore(OptionsORVEX& options, const LexOptionORVEX& option, const char* value)
{
    if (option.isString) {
        std::string& field = options.*option.text;
        if (field == value) return false;
        field = value;
        return true;
    }
    bool& field = options.*option.flag;
    // An empty text, "0" and a word such as "true" all give false, since no number other than 0 is
    // read; "2" gives true.
    const bool on = std::strtol(value, nullptr, 10) != 0;
    if (field == on) return false;
    field = on;
    return true;
}
