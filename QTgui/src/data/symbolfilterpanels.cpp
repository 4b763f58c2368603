// The column list panel and the condition panel: their layouts, the literal text filter and the
// two switches. Not the proxy that the switches drive.
#include "data/symbolfilterpanels.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

#include "data/filterdatamodel.h"
#include "data/filterdataview.h"
#include "data/symbolfilterview.h"
#include "symbols/symbolfiltermodel.h"

SymbolFilter::SymbolFilter(SymbolFilterModel* model, QWidget* parent)
    : QWidget(parent), view_(new SymbolFilterView), model(model), textProxy(new QSortFilterProxyModel(this)),
      line(new QLineEdit)
{
    textProxy->setFilterKeyColumn(-1);
    textProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    textProxy->setSourceModel(model);
    view_->setModel(textProxy);
    line->setPlaceholderText(QStringLiteral("Type to filter variables"));
    line->setClearButtonEnabled(true);
    connect(line, &QLineEdit::textChanged, this, [this](const QString& text) {
        textProxy->setFilterRegExp(QRegExp(text, Qt::CaseInsensitive, QRegExp::FixedString));
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    layout->addWidget(line);
}

SymbolFilterDataFilter::SymbolFilterDataFilter(SymbolFilterModel* model, QWidget* parent)
    : QWidget(parent), symbolFilterModel(model), filterModel_(new FilterDataModel(model, this)),
      livePreview(new QCheckBox(QStringLiteral("Live Preview"))),
      hideFiltered(new QCheckBox(QStringLiteral("Hide Filtered Rows/Columns"))), view_(new FilterDataView)
{
    livePreview->setChecked(true);
    connect(livePreview, &QCheckBox::toggled, this, &SymbolFilterDataFilter::onLivePreviewToggled);
    connect(hideFiltered, &QCheckBox::toggled, this, &SymbolFilterDataFilter::onHideFilteredToggled);
    connect(filterModel_, &FilterDataModel::filterModified, this, &SymbolFilterDataFilter::filtersModified);
    view_->setModel(filterModel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(livePreview);
    layout->addWidget(hideFiltered);
    layout->addWidget(view_);
}

// Only the entry row, or no row at all when the table has no columns.
bool SymbolFilterDataFilter::isEmpty() const { return filterModel_->rowCount(QModelIndex()) <= 1; }
void SymbolFilterDataFilter::clear() { filterModel_->clear(); }

void SymbolFilterDataFilter::onLivePreviewToggled(bool on)
{
    hideFiltered->setEnabled(on);
    emit livePreviewModified(on);
}

void SymbolFilterDataFilter::onHideFilteredToggled(bool on) { emit hideFilteredModified(on); }
