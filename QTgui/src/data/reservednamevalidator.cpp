// Reserved-name checks and the numbered fix-up. Not the table model's own name clean-up.
#include "data/reservednamevalidator.h"

#include <QRegularExpression>

bool isLanguageName(const QString& text)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return name.match(text).hasMatch();
}

bool ReservedNameValidator::isReserved(const QString& text) const
{
    return !reservedNames.isEmpty() && !text.isEmpty() && reservedNames.contains(text, Qt::CaseInsensitive);
}

QValidator::State ReservedNameValidator::validate(QString& text, int&) const
{
    if (isReserved(text)) return Intermediate;
    return text.isEmpty() || isLanguageName(text) ? Acceptable : Intermediate;
}

void ReservedNameValidator::fixup(QString& text) const
{
    if (!isReserved(text)) return;
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1%2").arg(text).arg(n);
        if (!reservedNames.contains(candidate, Qt::CaseInsensitive)) {
            text = candidate;
            return;
        }
    }
}
