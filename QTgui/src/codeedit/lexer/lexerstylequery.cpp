// The two style queries through the one cast to the language's lexer object.
// Not the style lists: QsciLexerORVEX holds them.
#include "codeedit/lexer/lexerstylequery.h"

#include "codeedit/lexer/qscilexerorvex.h"

namespace {

const QsciLexerORVEX* orvexLexerOf(const QsciLexer* lexer) { return dynamic_cast<const QsciLexerORVEX*>(lexer); }

} // namespace

bool lexerIsCommentStyle(const QsciLexer* lexer, int style)
{
    const QsciLexerORVEX* orvex = orvexLexerOf(lexer);
    return orvex && orvex->isCommentStyle(style);
}

bool lexerIsStringStyle(const QsciLexer* lexer, int style)
{
    const QsciLexerORVEX* orvex = orvexLexerOf(lexer);
    return orvex && orvex->isStringStyle(style);
}
