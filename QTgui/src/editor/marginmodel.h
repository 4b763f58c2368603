// The list model of one kind of margin mark (bookmarks or breakpoints) over every file, sorted by file and
// line, in two columns File and Line; and the marks' stored arrays in the settings.
// Not the markers in the documents nor the side list (marginmanager.h, margintree.h).
#pragma once

#include "common/appsettings.h"
#include "editor/bookmark.h"

#include <QAbstractItemModel>
#include <QList>

#include <algorithm>
#include <memory>

template <typename T>
class MarginModel : public QAbstractItemModel
{
public:
    using QAbstractItemModel::QAbstractItemModel;

    QModelIndex index(int row, int column, const QModelIndex& = QModelIndex()) const override
    {
        return row >= 0 && row < marks.size() && column >= 0 && column < COLUMNS ? createIndex(row, column)
                                                                                  : QModelIndex();
    }
    QModelIndex parent(const QModelIndex&) const override { return QModelIndex(); }
    int rowCount(const QModelIndex& = QModelIndex()) const override { return marks.size(); }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return COLUMNS; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!inRange(index.row()) || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return QVariant();
        return marks.at(index.row()).data(index.column() != 0, role);
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !inRange(index.row()) || !marks.at(index.row()).isEditable()) return false;
        T& mark = marks[index.row()];
        if (index.column() != 0) mark.line = value.toInt();
        else mark.file = value.toString();
        emit dataChanged(index, index);
        return true;
    }

    QVariant headerData(int section, Qt::Orientation, int role) const override
    {
        if (role != Qt::DisplayRole) return QVariant();
        return section == 0 ? QStringLiteral("File") : QStringLiteral("Line");
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return QAbstractItemModel::flags(index) | Qt::ItemNeverHasChildren;
    }

    bool addMark(const T& mark)
    {
        if (marks.contains(mark)) return false;
        beginResetModel();
        marks.append(mark);
        sortMarks();
        endResetModel();
        return true;
    }

    bool removeMark(const T& mark)
    {
        const int row = marks.indexOf(mark);
        return row >= 0 && removeMarkAt(row);
    }

    bool removeMarkAt(int row)
    {
        if (!inRange(row)) return false;
        beginResetModel();
        marks.removeAt(row);
        endResetModel();
        return true;
    }

    QModelIndex findMark(const T& mark, int column) const { return index(marks.indexOf(mark), column); }
    T markAt(const QModelIndex& index) const { return inRange(index.row()) ? marks.at(index.row()) : T(); }

    // Every mark for an empty path, else the marks of that file, in list order.
    QList<T> marksForFile(const QString& path) const
    {
        if (path.isEmpty()) return marks;
        QList<T> out;
        for (const T& m : marks)
            if (m.file == path) out.append(m);
        return out;
    }

    // The file's marks (every mark for an empty path) replaced by the list, then sorted.
    void replaceMarks(const QList<T>& list, const QString& path)
    {
        beginResetModel();
        if (path.isEmpty()) marks.clear();
        else marks.erase(std::remove_if(marks.begin(), marks.end(), [&](const T& m) { return m.file == path; }),
                         marks.end());
        marks.append(list);
        sortMarks();
        endResetModel();
    }

    // The editable marks of the old path move to the new one and keep their places until the next sort.
    void renameFile(const QString& oldPath, const QString& newPath)
    {
        beginResetModel();
        for (T& m : marks)
            if (m.isEditable() && m.file == oldPath) m.file = newPath;
        endResetModel();
    }

private:
    static constexpr int COLUMNS = 2; // File, Line

    bool inRange(int row) const { return row >= 0 && row < marks.size(); }
    void sortMarks() { std::stable_sort(marks.begin(), marks.end()); }

    QList<T> marks;
};

// The marks as the stored array of their kind, entry i at index i, then synchronised.
template <typename T>
void writeStoredMarks(const QList<T>& marks)
{
    const SettingsHandle settings = createSettings();
    settings->beginWriteArray(settingsKey(T::arrayKey()), marks.size());
    for (int i = 0; i < marks.size(); ++i) {
        settings->setArrayIndex(i);
        marks.at(i).writeEntry(*settings);
    }
    settings->endArray();
    syncSettings(*settings);
}

// The valid entries of the stored array of their kind (no file, or a negative line, are dropped).
template <typename T>
QList<T> readStoredMarks()
{
    const SettingsHandle settings = createSettings();
    QList<T> marks;
    const int n = settings->beginReadArray(settingsKey(T::arrayKey()));
    for (int i = 0; i < n; ++i) {
        settings->setArrayIndex(i);
        const T mark = T::readEntry(*settings);
        if (mark.isValid()) marks.append(mark);
    }
    settings->endArray();
    return marks;
}
