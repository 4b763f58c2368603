// Removal of the mnemonic marks ("&") from action and menu texts.
// Not a rich-text converter: only ampersands are touched.
#pragma once

#include <QString>

namespace Utils {

// Drops every single "&"; "&&" leaves one "&".
QString stripMnemonics(const QString& text);

} // namespace Utils
