// One search in files as the source browser hands it to the search worker: a value type that travels
// by value through queued signals.
// Not the search itself (sourcesearchthread.h) nor the form that fills it (sourcebrowser.h).
#pragma once

#include <QMetaType>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QVector>

struct SearchRequest {
    // The usage kinds of a usage search.
    enum UsageKind { UsageReferences = 1, UsageAssignments = 2 };

    QString term;                          // empty: list the selected files
    QString directories;                   // folders and files, a path list (joinPathList)
    QString filePatterns;                  // ';'-separated wildcards, blanks ignored
    QVector<QRegularExpression> expressions; // when not empty, used instead of term
    QSet<QString> openEditorFiles;         // lower-cased paths of the open documents
    bool regularExpression = false;
    bool caseSensitive = false;
    bool searchSubdirectories = true;
    bool wholeWord = false;
    bool ignoreBinaries = true;
    int maxFileSizeMB = 1; // below 1: no limit
    int usageKinds = 0;
    bool expandResults = false;
};

Q_DECLARE_METATYPE(SearchRequest)
