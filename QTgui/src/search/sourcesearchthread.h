// The search worker: walks the folders and files of a SearchRequest on a thread of its own, matches each
// text line by line through the smart reader and hands one ready-built tree item per matching file to the
// source browser.
// Not the browser's form, flow or replace (sourcebrowser.h); items are never attached to a tree here.
#pragma once

#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>

#include "codeedit/smartreader.h"
#include "search/searchrequest.h"

class QTreeWidgetItem;

// Where the match record (line, column, length as decimal strings) and the matched text sit on a match
// item, and the searched bytes' digest on a file item read from disk.
constexpr int SearchRecordRole = Qt::UserRole;
constexpr int SearchMatchTextRole = Qt::UserRole + 1;
constexpr int SearchFileDigestRole = Qt::UserRole + 2;

// Lines longer than this are matched in their first MaxMatchedLineLength characters only, so that one
// huge line (a data dump) cannot hold a backtracking expression for minutes.
constexpr int MaxMatchedLineLength = 100000;

struct SearchMatchRecord {
    int line = 0, column = 0, length = 0;
    QStringList toStrings() const;
    // False when the list is not three numbers.
    static bool fromStrings(const QStringList& list, SearchMatchRecord& record);
};

class SourceSearchThread : public QThread
{
    Q_OBJECT

public:
    SourceSearchThread() = default;

    static const QStringList& binaryExtensions();
    static QString matchLineHtml(const QString& line, int column, int length);
    // Creates fileItem for path on first use and appends one match item; lineText is the undisturbed line.
    static void addMatchItem(QTreeWidgetItem*& fileItem, const QString& path, const QString& lineText,
                             const SearchMatchRecord& record);
    // Lines of the last search that were longer than MaxMatchedLineLength.
    int longLinesCut();

public slots:
    void startSearch(SearchRequest request);
    void searchFiles(QVector<QString> files, QSet<QString> openEditorFiles);
    void stopSearch();

signals:
    void addMatch(QTreeWidgetItem* item);
    void searchingPath(QString path);
    void searchOver();

private:
    bool stopRequested();
    void searchEntry(const QString& entry);
    void walkFolder(const QString& folder);
    QVector<QString> folderFiles(const QString& folder, const QStringList& filters, const QStringList& skip,
                                 qint64 sizeLimit) const;
    void listFile(const QString& path);
    void searchFile(const QString& path);
    void searchText(const QString& path, const QByteArray& bytes, bool fromDisk);
    void matchExpressions(QTreeWidgetItem*& fileItem, const QString& path, const QString& line, int index);
    void matchTerm(QTreeWidgetItem*& fileItem, const QString& path, const QString& line, int index);

    SmartReader reader;
    SearchRequest request;
    QMutex stopLock;
    bool stopFlag = false;
    int longLines = 0; // under stopLock
};
