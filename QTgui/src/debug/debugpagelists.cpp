// The debugger page's lists: breakpoints between the margin, the list, the settings and the back
// end; the call stack and the locals of the selected level; the watch list.
// Not the session's start, requests and end (debugpage.cpp).
#include "debug/debugpage.h"

#include "common/appsettings.h"
#include "common/guiutils.h"
#include "debug/debugeventthread.h"
#include "debug/watchvarslist.h"
#include "editor/page/editorwindow.h"
#include "editor/sourcewindow.h"
#include "engine/orvexhost.h"
#include "execution/commandaction.h"
#include "framework/objectregistry.h"
#include "symbols/symboldata.h"

#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QScopedPointer>
#include <QSettings>
#include <QToolTip>
#include <QTreeWidget>

namespace {

constexpr int ClearBreakpointsAction = OrvexPage::Action59;
constexpr int TEXT_COLUMNS = 4; // name, value, size, type

// Values that are code, not data: not shown as locals.
bool isCodeType(int32_t type) { return type == SymKeyword || type == SymProc || type == SymFn; }

bool holdsCode(const SymbolData* record)
{
    int32_t type = 0;
    return record->cell && ORVEX_ValueType(record->cell, &type) == 0 && isCodeType(type);
}


QTreeWidgetItem* textItem(const QString& name, const QStringList& texts)
{
    auto* item = new QTreeWidgetItem(texts);
    item->setData(0, Qt::UserRole, name);
    for (int c = 0; c < texts.size(); ++c)
        item->setToolTip(c, texts[c]);
    return item;
}

} // namespace

// Breakpoints.

int DebugPage::setBreakpoint(const Breakpoint& breakpoint) { return worker->session().setBreakpoint(breakpoint); }

int DebugPage::clearBreakpoint(const Breakpoint& breakpoint) { return worker->session().clearBreakpoint(breakpoint); }

bool DebugPage::toggleBreakpoint(SourceDocument* file, int row)
{
    if (!file)
        return false;
    if (row < 0)
        row = file->currentLine();
    if (!breakpoints.toggleMark(file, row))
        return false;
    if (state() != DebugInactive) {
        const Breakpoint breakpoint(file->path(), row);
        if (breakpoints.contains(breakpoint))
            setBreakpoint(breakpoint);
        else
            clearBreakpoint(breakpoint);
    }
    setPageAction(ClearBreakpointsAction, !breakpoints.marksForFile(QString()).isEmpty());
    return true;
}

bool DebugPage::toggleBreakpoint()
{
    EditorWindow* page = editorPage();
    return toggleBreakpoint(page ? page->activeDocument(true) : nullptr);
}

void DebugPage::handleMarginBreakpoint(SourceDocument* document, int, int line)
{
    if (document)
        toggleBreakpoint(document, line);
}

void DebugPage::clearAllBreakpoints()
{
    worker->session().clearAllBreakpoints();
    breakpoints.view->selectAll();
    breakpoints.removeSelected();
    setPageAction(ClearBreakpointsAction, false);
    emit clearBreakpoints();
}

void DebugPage::rebuildBreakpointList() { worker->session().rebuildBreakpoints(breakpoints.marksForFile(QString())); }

// The removed breakpoints leave the back end too (while it may be told) and the open documents' margins.
void DebugPage::deleteSelectedBreakpointItems()
{
    const QList<Breakpoint> before = breakpoints.marksForFile(QString());
    breakpoints.removeSelected();
    const QList<Breakpoint> after = breakpoints.marksForFile(QString());
    for (const Breakpoint& breakpoint : before)
        if (!after.contains(breakpoint))
            clearBreakpoint(breakpoint);
    if (EditorWindow* page = editorPage())
        for (SourceWindow* window : page->sourceWindows())
            displayBreakpoints(window->primaryDocument());
    setPageAction(ClearBreakpointsAction, !after.isEmpty());
}

void DebugPage::addNewBreakpointItem()
{
    EditorWindow* page = editorPage();
    SourceDocument* document = page ? page->activeDocument(true) : nullptr;
    if (!document)
        return;
    bool ok = false;
    const int line = QInputDialog::getInt(dialogParent(), tr("New Breakpoint"), tr("Line: "), document->currentLine() + 1, 1,
                                          document->lines(), 1, &ok);
    if (ok && !breakpoints.contains(Breakpoint(document->path(), line - 1)))
        breakpoints.addMarkAtLine(document, line);
}

void DebugPage::jumpToBreakpoint(QModelIndex index)
{
    const Breakpoint breakpoint = breakpoints.markAt(index);
    EditorWindow* page = editorPage();
    if (!page || breakpoint.file.isEmpty())
        return;
    page->open(breakpoint.file, true);
    if (SourceWindow* window = page->findDocument(breakpoint.file))
        window->primaryDocument()->goToLine(breakpoint.line + 1);
}

void DebugPage::showBreakpointContextMenu(QPoint pos) { breakpointMenu->exec(breakpoints.view->mapToGlobal(pos)); }

void DebugPage::displayBreakpoints(SourceDocument* document)
{
    if (document)
        breakpoints.markDocument(document, QList<Breakpoint>());
}

void DebugPage::handleFileRenamed(const QString& oldFile, const QString& newFile)
{
    const QString resolved = CommandAction::instance()->resolveFilePath(newFile);
    if (resolved.isEmpty())
        return;
    const bool tell = state() == DebugPaused;
    if (tell)
        for (const Breakpoint& breakpoint : breakpoints.marksForFile(oldFile))
            clearBreakpoint(breakpoint);
    breakpoints.renameFile(oldFile, resolved);
    if (tell)
        for (const Breakpoint& breakpoint : breakpoints.marksForFile(resolved))
            setBreakpoint(breakpoint);
}

void DebugPage::readCustomSettings()
{
    SettingsHandle settings = createSettings();
    QList<Breakpoint> list;
    const int count = settings->beginReadArray(settingsKey(Breakpoint::arrayKey()));
    for (int i = 0; i < count; ++i) {
        settings->setArrayIndex(i);
        const Breakpoint breakpoint = Breakpoint::readEntry(*settings);
        if (breakpoint.isValid())
            list << breakpoint;
    }
    settings->endArray();
    breakpoints.restoreMarks(list);
}

void DebugPage::writeCustomSettings()
{
    if (CommandAction::instance()->settingsReset)
        return;
    SettingsHandle settings = createSettings();
    const QList<Breakpoint> list = breakpoints.marksForFile(QString());
    settings->beginWriteArray(settingsKey(Breakpoint::arrayKey()), list.size());
    for (int i = 0; i < list.size(); ++i) {
        settings->setArrayIndex(i);
        list[i].writeEntry(*settings);
    }
    settings->endArray();
    syncSettings(*settings);
}

// Call stack and locals.

SymbolData* DebugPage::frameLocal(const QString& name)
{
    if (state() == DebugInactive || stack.isEmpty())
        return nullptr;
    const StackFrame frame = stack.currentFrame();
    if (!frame.hasSymbol(name) || stack.isOutermostSelected())
        return nullptr;
    int32_t member = 0;
    const QByteArray path = name.toLatin1();
    ValueCell* cell = uidebugCallStackLocal(stack.snapshot(), frame.level, path.constData(), &member);
    int32_t type = 0;
    if (!cell || ORVEX_ValueType(cell, &type) != 0 || isCodeType(type))
        return nullptr;
    auto* record = new SymbolData(name, cell, true, member != 0,
                                  SymbolContext{CommandAction::instance()->debugSession, mainWorkspace()});
    record->frameFile = frame.file;
    record->frameProcedure = frame.procedure;
    return record;
}

SymbolData* DebugPage::localSymbolData(const QString& path)
{
    QString name = path;
    name.replace(QLatin1String("->"), QLatin1String("."));
    return frameLocal(name);
}

SymbolData* DebugPage::symbolByName(const QString& name)
{
    if (SymbolData* local = localSymbolData(name))
        return local;
    return openSymbolByName(SymbolContext{CommandAction::instance()->debugSession, mainWorkspace()}, name);
}

QStringList DebugPage::symbolTexts(const QString& name)
{
    QScopedPointer<SymbolData> record(symbolByName(name));
    return record ? recordTexts(name, record.data()) : QStringList();
}

QStringList DebugPage::recordTexts(const QString& name, const SymbolData* record)
{
    const SymbolRowTexts row = symbolRowTexts(record);
    if (row.name.isEmpty())
        return {};
    return {name, record->valueSummary(), row.dimensions, row.type};
}

QTreeWidgetItem* DebugPage::localItem(const QString& path, const QString& label)
{
    QScopedPointer<SymbolData> record(symbolByName(path));
    if (!record || holdsCode(record.data()))
        return nullptr;
    const QStringList texts = recordTexts(path, record.data());
    if (texts.isEmpty())
        return nullptr;
    QTreeWidgetItem* item = textItem(path, texts);
    item->setText(0, label);
    if (record->type == SymStruct)
        addStructMembers(item, path, record->cell);
    return item;
}

// A row per member under a structure; under one of several elements, a row per element first.
void DebugPage::addStructMembers(QTreeWidgetItem* item, const QString& path, const ValueCell* cell)
{
    ORVEX_ValueShape_s shape{};
    uint32_t count = 0;
    if (!cell || ORVEX_ValueGetShape(cell, &shape) != 0 || ORVEX_ValueStructMemberCount(cell, &count) != 0)
        return;
    const bool several = shape.rows * shape.cols > 1;
    for (int64_t element = 0; element < shape.rows * shape.cols; ++element) {
        QTreeWidgetItem* parent = item;
        QString base = path;
        if (several) {
            const QString index = QStringLiteral("[%1,%2]").arg(element / shape.cols + 1).arg(element % shape.cols + 1);
            base += index;
            parent = new QTreeWidgetItem(item, QStringList{index});
            parent->setData(0, Qt::UserRole, base);
        }
        for (uint32_t k = 0; k < count; ++k) {
            const ValueCell* member = nullptr;
            const char* name = nullptr;
            int32_t type = 0;
            if (ORVEX_ValueStructMember(cell, uint64_t(element), k, &member, &name, &type) != 0 || !name)
                continue;
            const QString memberName = QString::fromLatin1(name);
            if (QTreeWidgetItem* child = localItem(base + QLatin1Char('.') + memberName, memberName))
                parent->addChild(child);
        }
    }
}

void DebugPage::showSymbolValueTooltip(const QString& name, const QPoint& globalPos)
{
    QScopedPointer<SymbolData> record(symbolByName(name));
    if (record)
        QToolTip::showText(globalPos, record->toolTipHtml());
}

void DebugPage::jumpToStackFrame(QModelIndex index)
{
    if (!index.isValid()) {
        QMessageBox::critical(dialogParent(), orvexTitle(), tr("Invalid stack frame"));
        return;
    }
    const StackFrame frame = stack.select(index.row());
    loadStackFrameLocals(frame);
    if (auto* data = registeredInterface<DataPageInterface>())
        data->reloadSymbols();
    reloadWatchVars();
    showSourceLine(frame.file, frame.line);
}

void DebugPage::loadStackFrameLocals(StackFrame frame)
{
    locals->clear();
    for (const QString& name : frame.arguments + frame.locals)
        if (QTreeWidgetItem* item = localItem(name, name))
            locals->addTopLevelItem(item);
}

void DebugPage::showLocalVarsContextMenu(QPoint pos) { localsMenu->exec(locals->mapToGlobal(pos)); }

void DebugPage::editSelectedVariable(QTreeWidgetItem* item, int)
{
    if (!item)
        return;
    const QString path = item->data(0, Qt::UserRole).toString();
    QScopedPointer<SymbolData> local(localSymbolData(path));
    if (auto* data = registeredInterface<DataPageInterface>())
        data->openSymbolWindow(path, local ? local->frameProcedure : QString());
}

void DebugPage::reloadWatchAndStack()
{
    stack.reload(CommandAction::instance()->debugSession);
    widenStackDock();
    if (!stack.isEmpty())
        loadStackFrameLocals(stack.currentFrame());
    reloadWatchVars();
    for (int c = 0; c < TEXT_COLUMNS; ++c) {
        locals->resizeColumnToContents(c);
        watches->resizeColumnToContents(c);
    }
}

void DebugPage::reloadSymbolWatch()
{
    emit interactionBlocked(false);
    reloadWatchAndStack();
    if (auto* data = registeredInterface<DataPageInterface>())
        data->populateSymbolTree(false);
    emit interactionBlocked(true);
}

void DebugPage::reloadStackFrame()
{
    stack.reload(CommandAction::instance()->debugSession);
    loadStackFrameLocals(stack.currentFrame());
}

// Watches.

void DebugPage::addNewWatchItem(QString symbol)
{
    if (symbol.isEmpty())
        symbol = QInputDialog::getText(dialogParent(), orvexTitle(), tr("Symbol Name")).trimmed();
    if (symbol.isEmpty())
        return;
    QStringList texts = symbolTexts(symbol);
    if (texts.isEmpty())
        texts = QStringList{symbol, QString(), QStringLiteral("<unknown>"), QStringLiteral("<out-of-scope>")};
    addWatchItem(textItem(symbol, texts));
}

void DebugPage::addWatchItem(QTreeWidgetItem* item)
{
    const QString name = item->data(0, Qt::UserRole).toString().toLower();
    for (int i = 0; i < watches->topLevelItemCount(); ++i)
        if (watches->topLevelItem(i)->data(0, Qt::UserRole).toString().toLower().trimmed() == name) {
            delete item;
            return;
        }
    watches->addTopLevelItem(item);
}

void DebugPage::addLocalToWatch()
{
    if (QTreeWidgetItem* current = locals->currentItem())
        addWatchItem(current->clone());
}

void DebugPage::deleteSelectedWatchItems() { qDeleteAll(watches->selectedItems()); }

void DebugPage::showWatchVarsContextMenu(QPoint pos) { watchMenu->exec(watches->mapToGlobal(pos)); }

void DebugPage::reloadWatchVars()
{
    for (int i = 0; i < watches->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = watches->topLevelItem(i);
        const QStringList texts = symbolTexts(item->data(0, Qt::UserRole).toString());
        if (texts.isEmpty()) {
            item->setText(2, QStringLiteral("<out of scope>"));
            continue;
        }
        for (int c = 0; c < TEXT_COLUMNS; ++c)
            item->setText(c, texts[c]);
    }
}
