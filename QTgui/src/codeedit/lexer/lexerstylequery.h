// The editing component's comment and string style queries for any lexer object: only the language's own
// lexer object answers them, every other lexer says false.
// Not a lexer.
#pragma once

class QsciLexer;

bool lexerIsCommentStyle(const QsciLexer* lexer, int style);
bool lexerIsStringStyle(const QsciLexer* lexer, int style);
