// The locate line edit, its completer and popup, and the file kinds that decide what picking a file does.
// Not the located list itself (LocateTreeModel).
#include "project/projectviewfilter.h"

#include "framework/actionmanager/keytext.h"
#include "project/locatetreemodel.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QTreeView>

namespace {

// The popup's widths: at most this wide, the name column this wide, and this much room beside the path.
constexpr int PopupMaxWidth = 900;
// Typing narrows the list of located files, and the row picked becomes an openFile signal. The
// line edit drives the completer by hand: a key changes the text, updateCompletion passes it on as
// the prefix, chooses the current row and shows the popup. A pick comes back through the
// completer's activated signal to insertCompletion, which reads the path and lets classifyFile
// decide the action. While the popup is open, keys the line edit ignores are handled by the
// completer.
constexpr int PopupNameColumnWidth = 300;
constexpr int PopupExtraWidth = 300;

// Qt finds a signal's argument type by its name as text, so the enum is registered under both its
// short and its qualified spelling.
const int completeActionTypeId = [] {
    qRegisterMetaType<ProjectViewFilter::CompleteAction>("CompleteAction");
    return qRegisterMetaType<ProjectViewFilter::CompleteAction>("ProjectViewFilter::CompleteAction");
}();

} // namespace

// The two fixed suffixes are tested before the import list, so "plot" stays a graph even if the
// import accepts it. The suffix is lower-cased and the list compared as it is: Data.CSV matches an
// entry "csv" but not "CSV". A name without a dot opens as text.
ProjectViewFilter::CompleteAction classifyFile(const QString& path, const QStringList& importSuffixes)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("plot")) return ProjectViewFilter::GraphAction;
    if (suffix == QLatin1String("ocg")) return ProjectViewFilter::RunAction;
    if (!suffix.isEmpty() && importSuffixes.contains(suffix)) return ProjectViewFilter::ImportAction;
    return ProjectViewFilter::OpenAction;
}

ProjectViewCompleter::ProjectViewCompleter(QLineEdit* lineEdit) : QCompleter(lineEdit), popupTree(new QTreeView)
{
    // setWidget, unlike QLineEdit::setCompleter, leaves the line edit unconnected, so a pick does
    // not write the path into it.
    setWidget(lineEdit);
    setFilterMode(Qt::MatchContains);
    setCompletionRole(LocateCompletionRole);
    setCompletionColumn(1);
    setCaseSensitivity(Qt::CaseInsensitive);
    setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    popupTree->setMaximumWidth(PopupMaxWidth);
    popupTree->header()->hide();
    popupTree->header()->setStretchLastSection(true);
    popupTree->setAllColumnsShowFocus(true);
    popupTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    popupTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    popupTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    popupTree->setSelectionMode(QAbstractItemView::SingleSelection);
    popupTree->setRootIsDecorated(false);
    popupTree->setUniformRowHeights(true);
    popupTree->setWindowFlags(Qt::Popup);
    setPopup(popupTree); // the completer owns it from here
    popupTree->viewport()->installEventFilter(this); // tool tips arrive at the viewport
}

// A header has no sections to size until there is a model, so the name column gets its width here
// rather than in the constructor. QCompleter::setModel is not virtual: a call through a QCompleter
// pointer skips this.
void ProjectViewCompleter::setModel(QAbstractItemModel* model)
{
    QCompleter::setModel(model);
    popupTree->setColumnWidth(0, PopupNameColumnWidth);
}

void ProjectViewCompleter::complete()
{
    QRect rect = widget()->rect();
    const int pathWidth = static_cast<QAbstractItemView*>(popupTree)->sizeHintForColumn(1); // public there
    // With a path hint of 400 and a scroll bar of 16 the popup is 400 + 16 + 300 = 716 wide. A
    // hint of 700 gives 1016, which the maximum width cuts to 900.
    rect.setWidth(pathWidth + popupTree->verticalScrollBar()->sizeHint().width() + PopupExtraWidth);
    QCompleter::complete(rect);
}

bool ProjectViewCompleter::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = popupTree->indexAt(popupTree->viewport()->mapFromGlobal(help->globalPos()));
        if (index.isValid()) QToolTip::showText(help->globalPos(), index.data(Qt::ToolTipRole).toString(), popupTree);
    }
    return QCompleter::eventFilter(object, event);
}

ProjectViewFilter::ProjectViewFilter(const QStringList& importSuffixes)
    : completer(new ProjectViewCompleter(this)), importSuffixes(importSuffixes)
{
    setPlaceholderText(tr("Type to locate (%1K)").arg(Core::keyText(Qt::CTRL)));
    connect(completer, QOverload<const QModelIndex&>::of(&QCompleter::activated), this,
            &ProjectViewFilter::insertCompletion);
    (void)completeActionTypeId;
}

// The popup is a window of its own. The completer is a child, deleted later by the QObject
// destructor, so it is still valid here.
ProjectViewFilter::~ProjectViewFilter() { completer->popup()->hide(); }

void ProjectViewFilter::updateCompletion()
{
    // With the text unchanged, as when the focus returns, the prefix and the chosen row are kept
    // and the popup is just shown again.
    if (text() != completer->completionPrefix()) {
        completer->setCompletionPrefix(text());
        QAbstractItemModel* matches = completer->completionModel();
        int current = 0;
        // The match covers the whole path, but a name that begins with the text is the likelier
        // pick. For "rep", with myreport.txt before Report.txt, row 1 becomes current; without
        // such a name it is row 0.
        for (int row = 0; row < matches->rowCount(); ++row)
            if (matches->index(row, 0).data(Qt::DisplayRole).toString().startsWith(text(), Qt::CaseInsensitive)) {
                current = row;
                break;
            }
        completer->popup()->setCurrentIndex(matches->index(current, 0));
    }
    completer->complete();
}

void ProjectViewFilter::keyPressEvent(QKeyEvent* event)
{
    if (completer->popup()->isVisible()) {
        switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->ignore(); // the completer picks the row or closes the popup
            return;
        default:
            break;
        }
    }
    QLineEdit::keyPressEvent(event);
    // Backspace carries text and so refreshes the list, while a key without text, such as Left,
    // closes the popup.
    if (!event->text().isEmpty())
        updateCompletion();
    else
        completer->popup()->hide();
}

void ProjectViewFilter::focusInEvent(QFocusEvent* event)
{
    updateCompletion();
    QLineEdit::focusInEvent(event);
}

bool ProjectViewFilter::focusNextPrevChild(bool next)
{
    return !completer->popup()->isVisible() && QLineEdit::focusNextPrevChild(next);
}

void ProjectViewFilter::setFocusFromShortcut()
{
    selectAll();
    setFocus(Qt::OtherFocusReason);
}

void ProjectViewFilter::insertCompletion(const QModelIndex& index)
{
    clearFocus();
    // The pick may come from either column, so the path is read from column 0 of its row.
    const QString path = index.sibling(index.row(), 0).data(LocateCompletionRole).toString();
    emit openFile(path, classifyFile(path, importSuffixes));
}
