// Removal of the mnemonic marks from action texts.
// Not a translation of the marks into key names.
#include "framework/utils/mnemonics.h"

namespace Utils {

QString stripMnemonics(const QString& text)
{
    QString stripped = text;
    for (int i = stripped.indexOf(QLatin1Char('&')); i >= 0; i = stripped.indexOf(QLatin1Char('&'), i + 1))
        stripped.remove(i, 1); // the character that followed is kept and skipped
    return stripped;
}

} // namespace Utils
