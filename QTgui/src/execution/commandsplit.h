// The statements of a command line as the executor looks for run, edit and debug in them.
// Not the interpreter's statement reader: only where the ";" between statements stand.
#pragma once

#include <QString>
#include <QStringList>

// The parts between the ";" that end statements: outside string literals, comments ("//" to the
// line end, "/* */" nested, "@ @") and braces. Empty parts are kept; the text is not trimmed.
QStringList splitCommandStatements(const QString& command);
