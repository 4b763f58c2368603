// The validator of a new column's name: a name of the language that no column has yet (letter
// case ignored), with the first free numbered form offered as the fix. Not the dialog around it.
#pragma once

#include <QStringList>
#include <QValidator>

class ReservedNameValidator : public QValidator
{
public:
    using QValidator::QValidator;

    // Intermediate for a taken name or text that is no name of the language; never Invalid.
    State validate(QString& text, int& pos) const override;
    // A taken name becomes the name followed by the first number that gives a free one.
    void fixup(QString& text) const override;

    QStringList reservedNames;

private:
    bool isReserved(const QString& text) const;
};

// letter or underscore, then letters, digits and underscores.
bool isLanguageName(const QString& text);
