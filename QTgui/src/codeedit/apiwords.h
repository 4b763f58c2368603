// The built-in completion entries of the language (functions, constants, statements), read once per process
// from the resource ":/ORVEX.api". Not the document's own symbols: the editors merge those in.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

struct ApiWords {
    QStringList lines;    // every entry in file order
    QSet<QString> names;  // each entry's name (apiEntryName)
};

// The process-wide list, built on the first call; empty when the resource cannot be read.
ApiWords& apiWords();
QStringList builtInApiLines();
// Removes, in place, every entry whose name is a built-in one.
void removeBuiltInNames(QStringList& entries);
// Reads entries up to the first empty line or the end; the names as apiEntryName gives them.
ApiWords readApiWords(const QString& resourcePath);
