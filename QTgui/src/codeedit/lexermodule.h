// The catalogue entry of the language's lexer: language id 199, the name "orvex", the factory of the lexer
// core and its word-list descriptions. Not the lexer: LexerORVEX styles, QsciLexerORVEX hosts it in an editor.
#pragma once

#include <QStringList>

class LexerORVEX;

struct OrvexLexerModule {
    int language;
    const char* name;
    LexerORVEX* (*factory)();
    QStringList wordListDescriptions() const;
};

extern const OrvexLexerModule lmORVEX;

// The modules of the catalogue by language id or by name; null when none is listed.
const OrvexLexerModule* findLexerModule(int language);
const OrvexLexerModule* findLexerModule(const char* name);
