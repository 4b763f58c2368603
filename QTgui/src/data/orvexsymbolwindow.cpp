// The symbol window: construction and layout, number formats, plane selectors, status labels,
// structure navigation, focus and closing. Not the Manage and Filter pane (symbolwindowmanage.cpp).
#include "data/orvexsymbolwindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include <memory>

#include "common/guiutils.h"
#include "data/datacontext.h"
#include "data/matrixeditor.h"
#include "data/symbolfilterengine.h"
#include "data/symbolfilterpanels.h"
#include "data/symboltreewidget.h"
#include "framework/actionmanager/keytext.h"
#include "framework/objectregistry.h"
#include "icons/iconfactory.h"
#include "pages/ovdockwidget.h"
#include "symbols/orvextablemodel.h"
#include "symbols/orvextableview.h"
#include "symbols/symbolfiltermodel.h"
#include "symbols/symbolfiltersortfilterproxymodel.h"

namespace {

constexpr int PRECISION_ENTRIES = 15;  // digits offered by each format's submenu
constexpr int STATUS_MESSAGE_MS = 5000;
constexpr int BUTTON_MAX_HEIGHT = 30;
constexpr int FORMAT_BUTTON_MAX_WIDTH = 100;
constexpr int SELECTOR_WIDTH = 50;
constexpr int SELECTOR_MAX_HEIGHT = 23;
constexpr int LABEL_MIN_WIDTH = 100;
constexpr int SCOPE_LABEL_MIN_WIDTH = 75;
constexpr int LABEL_TEXT_PADDING = 20;
constexpr int TABLE_STRETCH = 32;
constexpr int TABLE_SIDE_STRETCH = 3, PANE_SIDE_STRETCH = 2;
constexpr char INDEX_PROPERTY[] = "index";

QLabel* statusLabel(const QString& tip, int minimumWidth)
{
    auto* label = new QLabel;
    label->setToolTip(tip);
    label->setMinimumWidth(minimumWidth);
    label->setFrameStyle(int(QFrame::Panel) | int(QFrame::Sunken));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QPushButton* stepButton(IconFactory::IconId icon, const QString& tip)
{
    auto* button = new QPushButton;
    button->setIcon(IconFactory::icon(icon));
    button->setToolTip(tip);
    button->setMaximumHeight(BUTTON_MAX_HEIGHT);
    return button;
}

} // namespace

OrvexSymbolWindow::OrvexSymbolWindow(SymbolData* record, QWidget* parent) : QMainWindow(parent)
{
    setWindowIcon(QIcon(QStringLiteral(":/images/orvex11_appicon.png")));
    setAttribute(Qt::WA_DeleteOnClose);
    symbolName = record ? record->name : QString();
    if (record && record->local) procedure = record->frameProcedure;
    model = new OrvexTableModel(nullptr, this);
    if (!procedure.isEmpty())
        model->setSymbolLookup([this](const QString& path) { return openShownSymbol(path, procedure); });
    filterEngine = new SymbolFilterEngine(model, this);
    model->setSymbolData(record);
    view = new OrvexTableView(model, filterEngine->proxyModel(), this);
    connect(view, &OrvexTableView::showStatusMessage, this, &OrvexSymbolWindow::setStatusLabel);
    connect(view, &OrvexTableView::captionChanged, this, &OrvexSymbolWindow::captionChanged);
    connect(view, &OrvexTableView::receivingFocus, this, &OrvexSymbolWindow::updateActiveSymbol);
    connect(view, &OrvexTableView::stateChanged, this, &OrvexSymbolWindow::updateSymbolInfo);
    connect(model, &OrvexTableModel::dimensionsChanged, this, &OrvexSymbolWindow::updateDimensions);
    connect(view->model(), &QAbstractItemModel::modelAboutToBeReset, this, &OrvexSymbolWindow::keepCellsOverReset);
    connect(view->model(), &QAbstractItemModel::modelReset, this, &OrvexSymbolWindow::restoreCellsAfterReset);
    connect(view, &OrvexTableView::requestClose, this, [this] {
        if (isFloating()) close();
    });
    setFocusProxy(view);
    setFocusPolicy(Qt::WheelFocus);
    buildManagePane();
    auto* tableSide = new QWidget;
    auto* column = new QVBoxLayout(tableSide);
    column->addWidget(buildToolbarRow());
    view->setContentsMargins(view->contentsMargins().left(), 0, view->contentsMargins().right(),
                             view->contentsMargins().bottom());
    column->addWidget(view, TABLE_STRETCH);
    buildStatusLabels();
    splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("symbolWindowSplitter"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(tableSide);
    splitter->addWidget(managePane);
    splitter->setStretchFactor(0, TABLE_SIDE_STRETCH);
    splitter->setStretchFactor(1, PANE_SIDE_STRETCH);
    managePane->hide();
    setCentralWidget(splitter);
    connectManageSignals();
    buildNavigator();
    rebuildNavigator();
    updateSymbolInfo();
}

OrvexSymbolWindow::~OrvexSymbolWindow() = default;

QPushButton* OrvexSymbolWindow::buildFormatButton()
{
    auto* menu = new QMenu(tr("Format"), this);
    const struct {
        const char* text;
        void (OrvexSymbolWindow::*slot)(QAction*);
    } formats[] = {{"&Decimal", &OrvexSymbolWindow::formatCellsDec},
                   {"Scienti&fic", &OrvexSymbolWindow::formatCellsSci},
                   {"&Compact", &OrvexSymbolWindow::formatCellsCompact}};
    for (const auto& f : formats) {
        QMenu* digits = menu->addMenu(tr(f.text));
        for (int i = 1; i <= PRECISION_ENTRIES; ++i) digits->addAction(QString::number(i));
        connect(digits, &QMenu::triggered, this, f.slot);
    }
    connect(menu->addAction(tr("&String")), &QAction::triggered, this, &OrvexSymbolWindow::formatCellsChar);
    auto* button = new QPushButton(tr("Format"));
    button->setMaximumWidth(FORMAT_BUTTON_MAX_WIDTH);
    button->setMaximumHeight(BUTTON_MAX_HEIGHT);
    button->setMenu(menu);
    return button;
}

QWidget* OrvexSymbolWindow::buildToolbarRow()
{
    auto* floatButton = new QPushButton;
    floatButton->setIcon(IconFactory::icon(IconFactory::Undockpage));
    floatButton->setIconSize(QSize(16, 16));
    floatButton->setStatusTip(tr("Toggle floating"));
    floatButton->setMaximumHeight(BUTTON_MAX_HEIGHT);
    connect(floatButton, &QPushButton::clicked, this, &OrvexSymbolWindow::toggleFloating);
    decrementButton = stepButton(IconFactory::FindPrev63,
                                 tr("Decrement Dimension (%1)").arg(Core::keySequenceText(QStringLiteral("Ctrl+Down"))));
    incrementButton = stepButton(IconFactory::FindNext62,
                                 tr("Increment Dimension (%1)").arg(Core::keySequenceText(QStringLiteral("Ctrl+Up"))));
    connect(decrementButton, &QPushButton::clicked, this, [this] { model->previousPlane(); });
    connect(incrementButton, &QPushButton::clicked, this, [this] { model->nextPlane(); });

    auto* row = new QHBoxLayout;
    row->setAlignment(Qt::AlignVCenter);
    row->setContentsMargins(0, 0, 0, 0);
    auto* left = new QHBoxLayout;
    left->setAlignment(Qt::AlignLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(2);
    left->addWidget(floatButton);
    left->addWidget(buildFormatButton());
    row->addLayout(left);
    row->addSpacing(1);
    auto* planes = new QHBoxLayout;
    planes->setAlignment(Qt::AlignLeft);
    planes->setContentsMargins(0, 0, 0, 0);
    planes->setSpacing(5);
    planes->addWidget(decrementButton, 0, Qt::AlignLeft);
    dimensionsLayout = new QHBoxLayout;
    dimensionsLayout->setContentsMargins(0, 0, 0, 0);
    dimensionsLayout->setSpacing(1);
    planes->addLayout(dimensionsLayout);
    planes->addWidget(incrementButton, 0, Qt::AlignLeft);
    row->addLayout(planes);
    row->addSpacing(1);
    auto* right = new QHBoxLayout;
    right->setAlignment(Qt::AlignRight);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(manageButton, 0, Qt::AlignLeft);
    row->addLayout(right);
    auto* holder = new QWidget;
    holder->setLayout(row);
    return holder;
}

void OrvexSymbolWindow::buildStatusLabels()
{
    scopeLabel = statusLabel(tr("Scope"), SCOPE_LABEL_MIN_WIDTH);
    typeLabel = statusLabel(tr("Type"), LABEL_MIN_WIDTH);
    dimensionsLabel = statusLabel(tr("Dimensions"), LABEL_MIN_WIDTH);
    for (QLabel* label : {scopeLabel, typeLabel, dimensionsLabel}) statusBar()->addPermanentWidget(label, 0);
}

bool OrvexSymbolWindow::isDataframe() const
{
    const SymbolData* record = model->symbolData();
    return record && record->metainfoRef().isValid();
}

void OrvexSymbolWindow::setNavigatorVisible(bool visible) { navigatorDock->setVisible(visible); }

// A disabled model shows nothing; what was painted meanwhile (a dock that opened during the run
// made room for itself) is painted again when it shows its values.
void OrvexSymbolWindow::setModelDisabled(bool disabled)
{
    model->blockSignals(disabled);
    filterEngine->symbolFilterModel()->blockSignals(disabled);
    if (!disabled)
        for (QAbstractItemView* shown : findChildren<QAbstractItemView*>()) shown->viewport()->update(); // headers too
}

void OrvexSymbolWindow::setStatusLabel(const QString& text) { statusBar()->showMessage(text, STATUS_MESSAGE_MS); }

void OrvexSymbolWindow::updateActiveSymbol() { emit receivingFocus(this); }

void OrvexSymbolWindow::formatCellsDec(QAction* action) { view->formatCells(FormatDecimal, action->text().toInt()); }

void OrvexSymbolWindow::formatCellsSci(QAction* action)
{
    view->formatCells(FormatScientific, action->text().toInt());
}

void OrvexSymbolWindow::formatCellsCompact(QAction* action)
{
    view->formatCells(FormatCompact, action->text().toInt());
}

void OrvexSymbolWindow::formatCellsChar() { view->formatCells(FormatCharacters, -1); }

void OrvexSymbolWindow::updateDimensions()
{
    while (QLayoutItem* item = dimensionsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    decrementButton->hide();
    incrementButton->hide();
    const SymbolData* record = model->symbolData();
    if (!record || record->type != SymArray) return;
    const QList<int> orders = model->leadingOrders();
    const QList<int> current = model->planeIndexes();
    for (int i = 0; i < orders.size(); ++i) {
        auto* selector = new QComboBox;
        selector->setProperty(INDEX_PROPERTY, i);
        selector->setFixedWidth(SELECTOR_WIDTH);
        selector->setMaximumHeight(SELECTOR_MAX_HEIGHT);
        for (int k = 1; k <= orders[i]; ++k) selector->addItem(QString::number(k));
        selector->setCurrentIndex(current.value(i, 1) - 1);
        connect(selector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &OrvexSymbolWindow::handleDimensionsChanged);
        dimensionsLayout->addWidget(selector);
        dimensionsLayout->addWidget(new QLabel(QStringLiteral("x")));
    }
    if (orders.isEmpty()) return;
    dimensionsLayout->addWidget(new QLabel(QString::number(record->rows)));
    dimensionsLayout->addWidget(new QLabel(QStringLiteral("x")));
    dimensionsLayout->addWidget(new QLabel(QString::number(record->cols)));
    decrementButton->show();
    incrementButton->show();
}

void OrvexSymbolWindow::handleDimensionsChanged()
{
    auto* selector = qobject_cast<QComboBox*>(sender());
    if (!selector) return;
    const int dimension = selector->property(INDEX_PROPERTY).toInt();
    disconnect(model, &OrvexTableModel::dimensionsChanged, this, &OrvexSymbolWindow::updateDimensions);
    model->setPlaneIndex(dimension, selector->currentIndex() + 1);
    connect(model, &OrvexTableModel::dimensionsChanged, this, &OrvexSymbolWindow::updateDimensions);
}

void OrvexSymbolWindow::updateSymbolInfo()
{
    for (QLabel* label : {scopeLabel, typeLabel, dimensionsLabel}) label->hide();
    updateDimensions();
    const SymbolData* record = model->symbolData();
    if (!record) {
        managePane->hide();
        return;
    }
    scopeLabel->show();
    typeLabel->show();
    const SymbolRowTexts texts = symbolRowTexts(record);
    QString title = texts.name;
    if (record->local && !record->frameProcedure.isEmpty())
        title += QStringLiteral(" [%1::%2]").arg(QFileInfo(record->frameFile).fileName(), record->frameProcedure);
    setWindowTitle(title + QStringLiteral("[*]"));
    scopeLabel->setText(texts.scope);
    typeLabel->setText(texts.type);
    if (!texts.dimensions.isEmpty()) {
        dimensionsLabel->setText(texts.dimensions);
        const int textWidth = dimensionsLabel->fontMetrics().boundingRect(texts.dimensions).width();
        dimensionsLabel->setFixedWidth(qMax(LABEL_MIN_WIDTH, textWidth + LABEL_TEXT_PADDING));
        dimensionsLabel->show();
    }
    manageButton->setEnabled(isDataframe());
    setMinimumWidth(sizeHint().width());
}

void OrvexSymbolWindow::buildNavigator()
{
    navigator = new SymbolTreeWidget(this);
    navigatorDock = new OVDockWidget(tr("Navigate"), this);
    navigatorDock->setWidget(navigator);
    addDockWidget(Qt::RightDockWidgetArea, navigatorDock, Qt::Vertical);
    navigatorDock->hide();
    connect(navigator, &QTreeWidget::itemSelectionChanged, this, &OrvexSymbolWindow::showCurrentSymbol);
    navigator->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(navigator, &QWidget::customContextMenuRequested, this, &OrvexSymbolWindow::showStructContextMenu);
}

void OrvexSymbolWindow::rebuildNavigator()
{
    setWindowTitle(symbolName + QStringLiteral("[*]"));
    const QList<QTreeWidgetItem*> selected = navigator->selectedItems();
    const QString remembered = selected.isEmpty() ? QString() : SymbolTreeWidget::itemPath(selected.first());
    const std::unique_ptr<SymbolData> record(openShownSymbol(symbolName, procedure));
    const int scroll = navigator->verticalScrollBar()->value();
    const bool blocked = navigator->blockSignals(true);
    navigator->clearItems();
    navigator->blockSignals(blocked);
    if (!record || !isStructType(record->type)) {
        structure = false;
        model->setSymbolName(symbolName);
        navigatorDock->hide();
        return;
    }
    structure = true;
    navigatorDock->setVisible(isFloating());
    if (model->symbolName().isEmpty()) model->setSymbolName(symbolName);
    auto* top = new QTreeWidgetItem(navigator, QStringList{record->name});
    SymbolTreeWidget::setItemPath(top, record->name);
    SymbolTreeWidget::setItemType(top, int(record->type));
    navigator->addStructContents(record->cell, top);
    navigator->topLevelItem(0)->setExpanded(true);
    if (isFloating() && (remembered.isEmpty() || !navigator->selectItem(remembered)))
        if (QTreeWidgetItem* leaf = navigator->firstLeafItem()) openSymbol(leaf);
    navigator->resizeColumnToContents(0);
    navigator->restoreExpansion();
    navigator->verticalScrollBar()->setValue(scroll);
}

void OrvexSymbolWindow::reloadSymbol()
{
    rebuildNavigator();
    if (!model->refreshSymbol() && view->isVisible()) view->viewport()->update(); // elements written in place
    view->followProgramWrites();
}

void OrvexSymbolWindow::showSymbol(const QString& path)
{
    SymbolData* record = openShownSymbol(path, procedure);
    if (!record) {
        QMessageBox::critical(this, orvexTitle(), tr("Could not open symbol %1").arg(path), QMessageBox::Ok);
        return;
    }
    const bool structValue = isStructType(record->type);
    model->setSymbolData(record);
    if (structValue) model->setSymbolName(path);
    QTreeWidgetItem* item = navigator->findItem(path);
    if (structValue && isFloating()) {
        QTreeWidgetItem* leaf = item ? navigator->firstLeafItem(item) : nullptr;
        if (leaf && navigator->selectItem(SymbolTreeWidget::itemPath(leaf), item)) openSymbol(leaf);
        return;
    }
    if (navigator->topLevelItemCount() > 0 && item != navigator->currentItem()) navigator->selectItem(path);
}

void OrvexSymbolWindow::openSymbol(QTreeWidgetItem* item)
{
    if (!item || isStructType(uint32_t(SymbolTreeWidget::itemType(item)))) return;
    showSymbol(SymbolTreeWidget::itemPath(item));
}

void OrvexSymbolWindow::showCurrentSymbol()
{
    const QList<QTreeWidgetItem*> selected = navigator->selectedItems();
    if (selected.size() == 1) openSymbol(selected.first());
}

void OrvexSymbolWindow::toggleFloating()
{
    emit reparented();
    if (navigator->topLevelItemCount() == 0) return;
    if (isFloating()) {
        navigatorDock->show();
        if (navigator->selectedItems().isEmpty()) navigator->selectItem(model->symbolName());
    } else {
        navigatorDock->hide();
    }
}

void OrvexSymbolWindow::showStructContextMenu(const QPoint& pos)
{
    if (!structure || !isFloating() || navigator->topLevelItemCount() == 0
        || navigator->topLevelItem(0)->childCount() == 1)
        return;
    QTreeWidgetItem* current = navigator->currentItem();
    const QString path = SymbolTreeWidget::itemPath(current);
    QTreeWidgetItem* leaf = navigator->lastLeafItem();
    if (!current || path.isEmpty() || !leaf) return;
    QMenu menu;
    QAction* open = menu.addAction(IconFactory::icon(IconFactory::Openinnewwindow), tr("&Open in New Window"));
    open->setShortcut(QKeySequence());
    if (menu.exec(navigator->mapToGlobal(pos)) != open) return;
    const bool blocked = navigator->blockSignals(true);
    navigator->setCurrentItem(leaf);
    navigator->blockSignals(blocked);
    navigator->scrollToItem(leaf);
    if (auto* page = registeredObject<MatrixEditor>())
        page->openSymbol(path, true);
}

void OrvexSymbolWindow::focusInEvent(QFocusEvent* event)
{
    emit receivingFocus(this);
    QMainWindow::focusInEvent(event);
}

void OrvexSymbolWindow::closeEvent(QCloseEvent* event)
{
    emit windowClosing();
    QMainWindow::closeEvent(event);
}
