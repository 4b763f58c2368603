// One kind of margin mark tied together: its model, its side list and the Scintilla marker that shows its
// marks in the documents; marks follow edits through the markers, whose handles the manager keeps.
// Not the pages' docks, menus and dialogs.
#pragma once

#include "common/guiutils.h"
#include "editor/document/linemarker.h"
#include "editor/document/sourcedocument.h"
#include "editor/marginmodel.h"
#include "editor/margintree.h"
#include "execution/commandaction.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <type_traits>

template <typename T>
class MarginManager
{
public:
    MarginManager() : view(new MarginTree), model(new MarginModel<T>(view))
    {
        view->setMarginModel(model);
    }
    ~MarginManager() { delete view; }
    MarginManager(const MarginManager&) = delete;
    MarginManager& operator=(const MarginManager&) = delete;

    // lineNumber as the user entered it (1-based); no check of the line or the file.
    bool addMarkAtLine(SourceDocument* doc, int lineNumber)
    {
        if (!doc || !model->addMark(T(markPath(doc), lineNumber - 1))) return false;
        markDocument(doc, QList<T>());
        return true;
    }

    // The marks of the selected rows, each once; the documents' markers are left to the page.
    void removeSelected()
    {
        QList<T> chosen;
        for (const QModelIndex& index : view->selectedIndexes()) {
            const T mark = model->markAt(index);
            if (!chosen.contains(mark)) chosen.append(mark);
        }
        for (const T& mark : chosen) model->removeMark(mark);
    }

    // The document's markers set from the list, or from its file's marks when the list is empty (none when
    // the file cannot be resolved); how many were set.
    int markDocument(SourceDocument* doc, QList<T> list)
    {
        if (!doc) return 0;
        doc->markerDeleteAll(markerNumber);
        DocumentMarks& held = handlesOf(doc);
        held.clear();
        if (list.isEmpty()) {
            const QString path = CommandAction::instance()->resolveFilePath(markPath(doc));
            if (path.isEmpty()) return 0;
            list = model->marksForFile(path);
        }
        int set = 0;
        for (const T& mark : list) {
            if (mark.line < 0) continue;
            const int handle = doc->markerAdd(mark.line, markerNumber);
            if (handle >= 0) held.insert(handle, mark);
            ++set;
        }
        return set;
    }

    bool contains(const T& mark) const { return model->findMark(mark, 0).isValid(); }
    T markAt(const QModelIndex& index) const { return model->markAt(index); }
    QList<T> marksForFile(const QString& path) const { return model->marksForFile(path); }

    // The line of the next marker below the caret's line, wrapping to the top; -1 without markers.
    int nextMarkLine(SourceDocument* doc) const
    {
        if (!doc) return -1;
        const int mask = 1 << markerNumber;
        const int caret = doc->currentLine();
        int n = doc->markerFindNext(caret, mask);
        if (n == caret) n = doc->markerFindNext(qMin(n + 1, doc->lines() - 1), mask);
        if (n < 0) n = doc->markerFindNext(0, mask);
        return n;
    }

    void restoreMarks(const QList<T>& list)
    {
        if (!list.isEmpty()) model->replaceMarks(list, QString());
    }

    // Removes the line's mark with its marker, or adds one on a line with text in a document with a file.
    bool toggleMark(SourceDocument* doc, int line)
    {
        if (!doc) return false;
        const T mark(markPath(doc), line);
        if (contains(mark)) {
            const bool removed = model->removeMarkAt(model->findMark(mark, 1).row());
            if (line >= 0) doc->markerDelete(line, markerNumber);
            return removed;
        }
        if (line < 0) return false;
        if (doc->text(line).trimmed().isEmpty() || nativeFilePath(mark.file).isEmpty()) return false;
        const bool added = model->addMark(mark);
        if (added) {
            const int handle = doc->markerAdd(line, markerNumber);
            if (handle >= 0) handlesOf(doc).insert(handle, mark);
        }
        return added;
    }

    void renameFile(const QString& oldPath, const QString& newPath) { model->renameFile(oldPath, newPath); }

    // The file's marks rebuilt from the lines that carry the marker: a marker the manager set keeps its
    // mark (a breakpoint its pass count) on its new line; a line marked otherwise gets a new mark.
    void refreshFromDocument(SourceDocument* doc)
    {
        if (!doc) return;
        const QString path = markPath(doc);
        const DocumentMarks held = handlesOf(doc);
        QHash<int, T> byLine;
        for (auto it = held.begin(); it != held.end(); ++it) {
            const int line = doc->markerLine(it.key());
            if (line >= 0 && !byLine.contains(line)) byLine.insert(line, it.value());
        }
        QList<T> list;
        const int mask = 1 << markerNumber;
        for (int n = doc->markerFindNext(0, mask); n >= 0; n = doc->markerFindNext(n + 1, mask)) {
            T mark = byLine.value(n, T());
            mark.file = path;
            mark.line = n;
            list.append(mark);
        }
        model->replaceMarks(list, path);
        markDocument(doc, list);
    }

    MarginTree* view;
    MarginModel<T>* model; // a child of the view
    const int markerNumber = std::is_same_v<T, Breakpoint> ? BreakpointMarker : BookmarkMarker;

private:
    using DocumentMarks = QHash<int, T>; // marker handle -> the mark it shows

    // The path marks of the document carry: empty for a document never saved to a file.
    static QString markPath(SourceDocument* doc) { return doc->data().isNew ? QString() : doc->path(); }

    DocumentMarks& handlesOf(SourceDocument* doc)
    {
        if (!handles.contains(doc))
            QObject::connect(doc, &QObject::destroyed, view, [this, doc] { handles.remove(doc); });
        return handles[doc];
    }

    QHash<const SourceDocument*, DocumentMarks> handles;
};
