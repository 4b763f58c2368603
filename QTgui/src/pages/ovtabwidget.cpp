// The tab group's list button and menu, context menu request, corner containers and dragging.
// Not the page's handling of the signals (tabbedpage.cpp).
#include "pages/ovtabwidget.h"

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMap>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>

namespace {

constexpr int LIST_BUTTON_PADDING = 35; // room for the menu arrow beside the count

QWidget* makeCornerContainer(QWidget* parent)
{
    auto* container = new QWidget(parent);
    auto* layout = new QHBoxLayout(container);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return container;
}

int draggedIndex(const QMimeData* data)
{
    QByteArray bytes = data->data(QString::fromLatin1(OVTabWidget::TabMimeType));
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    qint32 index = -1;
    stream >> index;
    return index;
}

} // namespace

QString tabLabelWithoutMark(const QString& label)
{
    return label.endsWith(QLatin1Char('*')) ? label.left(label.size() - 1) : label;
}

OVTabBar::OVTabBar(QWidget* parent) : QTabBar(parent) { setUsesScrollButtons(true); }

void OVTabBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        dragStartPosition = event->pos();
    QTabBar::mousePressEvent(event);
}

void OVTabBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)
        || (event->pos() - dragStartPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    const int index = tabAt(dragStartPosition);
    if (index >= 0)
        emit requestDrag(index);
    QTabBar::mouseMoveEvent(event);
}

OVTabWidget::OVTabWidget(QWidget* parent)
    : QTabWidget(parent), bar(new OVTabBar), tabListButton(new QPushButton), tabListMenu(new QMenu)
{
    bar->setSelectionBehaviorOnRemove(QTabBar::SelectPreviousTab);
    connect(bar, &OVTabBar::requestDrag, this, &OVTabWidget::startDrag);
    setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid grey; border-radius: 2px; }")
                      .arg(bar->palette().color(QPalette::Window).name(QColor::HexArgb)));
    setTabBar(bar);
    setTabsClosable(true);
    setAcceptDrops(true);
    setDocumentMode(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setElideMode(Qt::ElideNone);
    tabListButton->setParent(this);
    tabListMenu->setParent(this, tabListMenu->windowFlags());
    tabListButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::MinimumExpanding);
    tabListMenu->setStyleSheet(QStringLiteral("* { menu-scrollable: 1 }"));
    tabListButton->setMenu(tabListMenu);
    QWidget* right = makeCornerContainer(this);
    right->layout()->addWidget(tabListButton);
    setCornerWidget(right, Qt::TopRightCorner);
    QWidget* left = makeCornerContainer(this);
    setCornerWidget(left, Qt::TopLeftCorner);
    left->hide();
    connect(tabListMenu, &QMenu::triggered, this, &OVTabWidget::changeActiveTab);
    connect(this, &QWidget::customContextMenuRequested, this, &OVTabWidget::showContextMenu);
    connect(this, &QTabWidget::tabCloseRequested, this, &OVTabWidget::doRemoveTab);
    connect(this, &QTabWidget::currentChanged, this, &OVTabWidget::tabChangedEnsureFocus);
}

int OVTabWidget::addTab(QWidget* widget, const QString& label)
{
    const int index = QTabWidget::addTab(widget, label);
    refreshTabList();
    return index;
}

int OVTabWidget::insertTab(int index, QWidget* widget, const QString& label)
{
    const int at = QTabWidget::insertTab(index, widget, label);
    refreshTabList();
    return at;
}

void OVTabWidget::setTabText(int index, const QString& label)
{
    QTabWidget::setTabText(index, label);
    refreshTabList();
}

void OVTabWidget::emptyLeftCorner()
{
    QWidget* left = cornerWidget(Qt::TopLeftCorner);
    if (!left || !left->layout())
        return;
    while (QLayoutItem* item = left->layout()->takeAt(0)) {
        if (QWidget* held = item->widget()) {
            held->hide();
            held->setParent(nullptr);
        }
        delete item;
    }
}

void OVTabWidget::removeTab(int index)
{
    emptyLeftCorner();
    QTabWidget::removeTab(index);
}

// After every removal, also of a document that another group took over.
void OVTabWidget::tabRemoved(int index)
{
    refreshTabList();
    emit tabDeleted(index);
}

void OVTabWidget::refreshTabList()
{
    tabListMenu->clear();
    QMap<QString, QString> labels;
    for (int i = 0; i < count(); ++i) {
        const QString label = tabLabelWithoutMark(tabText(i));
        if (!label.isEmpty())
            labels.insert(label.toLower(), label);
    }
    if (count() > 0) {
        tabListButton->setText(QString::number(labels.size()));
        const int width = int(tabListButton->fontMetrics().horizontalAdvance(tabListButton->text()) + LIST_BUTTON_PADDING);
        tabListButton->setFixedSize(width, bar->sizeHint().height());
    }
    for (const QString& label : labels)
        tabListMenu->addAction(label);
}

void OVTabWidget::changeActiveTab(QAction* action)
{
    for (int i = 0; i < count(); ++i)
        if (tabLabelWithoutMark(tabText(i)) == action->text()) {
            setCurrentIndex(i);
            return;
        }
}

void OVTabWidget::tabChangedEnsureFocus(int index)
{
    if (QWidget* page = widget(index))
        page->setFocus(Qt::OtherFocusReason);
    emit currentTabChanged(this, index);
}

int OVTabWidget::tabAtPosition(const QPoint& position) const
{
    const QWidget* left = cornerWidget(Qt::TopLeftCorner);
    const int shift = left && left->isVisible() ? left->width() : 0;
    return bar->tabAt(bar->mapFrom(this, position - QPoint(shift, 0)));
}

void OVTabWidget::showContextMenu(QPoint position)
{
    const int index = tabAtPosition(position);
    if (index >= 0)
        emit tabContextMenuRequested(this, index, position);
}

void OVTabWidget::startDrag(int index)
{
    if (dragInProgress)
        return;
    dragInProgress = true;
    auto* data = new QMimeData;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(index);
    data->setData(QString::fromLatin1(TabMimeType), bytes);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
    dragInProgress = false;
    emit requestTabDeleteCheck();
}

void OVTabWidget::setHoverColour(int index, bool highlighted)
{
    if (index < 0 || index >= count())
        return;
    bar->setTabTextColor(index, highlighted ? QColor(Qt::darkGreen) : QPalette().color(QPalette::WindowText));
}

void OVTabWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasFormat(QString::fromLatin1(TabMimeType))) {
        event->ignore();
        return;
    }
    hoverIndex = tabAtPosition(event->pos());
    setHoverColour(hoverIndex, true);
    event->acceptProposedAction();
}

void OVTabWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event->mimeData()->hasFormat(QString::fromLatin1(TabMimeType))) {
        event->ignore();
        return;
    }
    const int under = tabAtPosition(event->pos());
    if (under != hoverIndex) {
        setHoverColour(hoverIndex, false);
        if (under >= 0) {
            hoverIndex = under;
            setHoverColour(hoverIndex, true);
        }
    }
    event->acceptProposedAction();
}

void OVTabWidget::dragLeaveEvent(QDragLeaveEvent*) { setHoverColour(hoverIndex, false); }

void OVTabWidget::dropEvent(QDropEvent* event)
{
    const int target = tabAtPosition(event->pos());
    if (!event->mimeData()->hasFormat(QString::fromLatin1(TabMimeType))) {
        event->ignore();
        return;
    }
    setHoverColour(hoverIndex, false);
    const int source = draggedIndex(event->mimeData());
    event->acceptProposedAction();
    emit tabDragEnd(qobject_cast<OVTabWidget*>(event->source()), source, this, target);
}

void setTabCornerWidget(QTabWidget* tabs, QWidget* widget, Qt::Corner corner)
{
    QWidget* container = tabs->cornerWidget(corner);
    if (!container)
        return;
    container->show();
    QLayout* layout = container->layout();
    if (!layout)
        return;
    container->setUpdatesEnabled(false);
    if (layout->count() > 0) {
        QWidget* held = layout->itemAt(0)->widget();
        if (held && held != widget) {
            delete layout->takeAt(0);
            held->hide();
            held->setParent(nullptr);
        }
    }
    if (layout->count() == 0) {
        widget->setParent(tabs);
        layout->addWidget(widget);
        widget->show();
    }
    container->setUpdatesEnabled(true);
}
