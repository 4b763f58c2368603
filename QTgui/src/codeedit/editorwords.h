// Plain text rules of the code editors: the word or member expression around an index, the debugger's
// expression of such a word, and the name of a completion entry. Not the editor widget that calls them.
#pragma once

#include <QString>

// The word around index; with members also ".", "->" and bracketed indexes. *start gets the word's start.
QString editorWordAt(const QString& text, int index, bool members, int* start = nullptr);
// The part of a member word that a debugger can evaluate: indexes by literal numbers only.
QString editorExpressionOfWord(const QString& word);
// An API entry's name: the text before its first "?" (the whole entry without one), lower-cased.
QString apiEntryName(const QString& entry);
