// Reading the built-in word list and filtering entries against it.
// Not the resource itself: the interface resources (guiresources/) carry ":/ORVEX.api".
#include "codeedit/apiwords.h"

#include "codeedit/editorwords.h"

#include <QFile>
#include <QTextStream>

// Loads the built-in entries on the first call that needs them and answers later calls from that
// one copy. Names are stored through apiEntryName, and removeBuiltInNames puts its entries through
// the same function, so a match ignores case and whatever follows the first "?".
ApiWords readApiWords(const QString& resourcePath)
{
    ApiWords words;
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return words;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    // At the end of the file readLine gives a null string, which is also empty, so one test covers
    // both ends.
    for (QString line = in.readLine(); !line.isEmpty(); line = in.readLine()) {
        words.lines.append(line);
        words.names.insert(apiEntryName(line));
    }
    return words;
}

ApiWords& apiWords()
{
    static ApiWords words = readApiWords(QStringLiteral(":/ORVEX.api"));
    return words;
}

QStringList builtInApiLines() { return apiWords().lines; }

void removeBuiltInNames(QStringList& entries)
{
    const QSet<QString>& names = apiWords().names;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const QString& e) { return names.contains(apiEntryName(e)); }),
                  entries.end());
}
