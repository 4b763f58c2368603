// The statements of a command line as the executor looks for run, edit and debug in them, and the
// lines in the keys typed during a run. Not the interpreter's statement reader: only where the ";"
// between statements stand.
#pragma once

#include <QString>
#include <QStringList>

// The parts between the ";" that end statements: outside string literals, comments ("//" to the
// line end, "/* */" nested, "@ @") and braces. Empty parts are kept; the text is not trimmed.
QStringList splitCommandStatements(const QString& command);

// The keys typed during a run that the program did not read, as the command line takes them: the
// lines ended by Return (code 13, Ctrl+Return 10), then the unended rest. Backspace (8) takes back
// the character before it; other control and special-key codes have no text and are left out.
struct TypedAhead {
    QStringList lines;
    QString rest;
};
TypedAhead splitTypedAhead(const QString& keys);
