// The key-code table (commandkeys.def) looked up by key and modifiers.
// Not the type-ahead buffer that keeps the codes (commandpage.cpp).
#include "command/commandkeys.h"

#include <array>

namespace {

constexpr int KEY = -1; // the key's own code
constexpr int KEY_CODE_MASK = 0xffff;

struct CommandKey {
    int key;
    std::array<int, 4> codes; // none, Shift, Ctrl, Alt
};

constexpr CommandKey COMMAND_KEYS[] = {
#define COMMAND_KEY(key, none, shift, ctrl, alt) {key, {none, shift, ctrl, alt}},
#include "command/commandkeys.def"
#undef COMMAND_KEY
};

int modifierColumn(Qt::KeyboardModifiers modifiers)
{
    switch (modifiers) {
    case Qt::ShiftModifier: return 1;
    case Qt::ControlModifier: return 2;
    case Qt::AltModifier: return 3;
    default: return 0;
    }
}

} // namespace

int commandKeyCode(int key, Qt::KeyboardModifiers modifiers)
{
    const int own = key & KEY_CODE_MASK;
    for (const CommandKey& row : COMMAND_KEYS)
        if (row.key == key) {
            const int code = row.codes[modifierColumn(modifiers)];
            return code == KEY ? own : code;
        }
    return own;
}
