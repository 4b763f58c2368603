// The call stack as the debugger page shows it: one StackFrame per active call level, innermost
// first, over the back end's frame record, and the tree that lists them.
// Not the locals tree nor the values (debugpage.cpp reads them through the symbol data record).
#pragma once

#include <QList>
#include "engine/orvexhost.h"
#include <QString>
#include <QStringList>

class QTreeWidget;
struct CallStackLevel;
struct CallStackSnapshot;
struct uidebugSession;

struct StackFrame {
    StackFrame(const CallStackLevel* entry = nullptr, int level = -1);

    int returns = -1;
    QStringList arguments;
    QStringList locals;
    QString procedure;
    QString file;
    int line = -1;
    int level = -1;
    const CallStackLevel* entry = nullptr;

    QString signature() const;
    // Whether the name, cut at its first "[", "." or "->", is an argument or local (any case).
    bool hasSymbol(const QString& name) const;
    // The part of a name before its first "[", "." or "->".
    static QString baseName(const QString& name);
};

class CallStack
{
public:
    CallStack() = default;
    ~CallStack() { clear(); }
    CallStack(const CallStack&) = delete;
    CallStack& operator=(const CallStack&) = delete;

    void reload(uidebugSession* record);
    void clear();
    void setFrames(CallStackSnapshot* snapshot);
    StackFrame currentFrame() const;
    StackFrame select(int row);
    bool isEmpty() const { return frames.isEmpty(); }
    bool isOutermostSelected() const { return !frames.isEmpty() && selected == frames.size() - 1; }
    int size() const { return frames.size(); }
    void setTreeWidget(QTreeWidget* tree) { this->tree = tree; }
    CallStackSnapshot* snapshot() const { return record; }

private:
    void fillTree();

    QList<StackFrame> frames;
    CallStackSnapshot* record = nullptr;
    int selected = 0;
    QTreeWidget* tree = nullptr;
};
