// The date format dialog's models (ready-made formats, the specifier reference and its category
// filter), its two views and its body. Not the frame's chooser and buttons.
#include "data/dateformatdialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

#include "common/textcolorproxymodel.h"
#include "engine/orveximport.h"
#include "symbols/symboldates.h"

namespace {

constexpr int DIALOG_WIDTH = 600; // the reference's descriptions need the width
constexpr int DIALOG_HEIGHT = 400;

struct SpecifierRow {
    const char* specifier;
    int categories;
    const char* description; // UTF-8: typographic quotes are part of the text
};

// Category bits: 1 year, 2 month, 4 day, 8 week, 16 full date, 32 other date fields, 64 hour,
// 128 minute, 256 second, 512 full time, 1024 other time fields, 2048 extra characters.
constexpr SpecifierRow specifierRows[] = {
    {"%A", 8, "The full weekday name."},
    {"%a", 8, "The abbreviated weekday name."},
    {"%B", 2, "The full month name."},
    {"%b", 2, "The abbreviated month name."},
    {"%h", 2, "The abbreviated month name."},
    {"%C", 32, "The century (a year divided by 100 and truncated to an integer) as a decimal number (00-99)."},
    {"%c", 528, "The locale\u2019s appropriate date and time representation."},
    {"%D", 16, "The date format \u201c%m/%d/%y\u201d."},
    {"%d", 4, "The day of month as a decimal number (01-31)."},
    {"%e", 4, "The day of month as a decimal number (1-31); single digits are preceded by a blank."},
    {"%F", 16, "The date format \u201c%Y-%m-%d\u201d."},
    {"%H", 64, "The hour (24-hour clock) as a decimal number (00-23)."},
    {"%I", 64, "The hour (12-hour clock) as a decimal number (01-12)."},
    {"%j", 5, "The day of the year as a decimal number (001-366)."},
    {"%k", 64, "The hour (24-hour clock) as a decimal number (0-23); single digits are preeded by a blank."},
    {"%l", 64, "The hour (12-hour clock) as a decimal number (1-12); single digits are preeded by a blank."},
    {"%M", 128, "The minute as a decimal number (00-59)."},
    {"%m", 2, "The month as a decimal number (01-12)."},
    {"%n", 2048, "A newline."},
    {"%p", 1024, "The locale\u2019s equivalent of either \u201cAM\u201d or \u201cPM\u201d."},
    {"%R", 512, "The time in the format \u201c%H:%M\u201d."},
    {"%r", 1024, "The locale\u2019s representation of 12-hour clock time using AM/PM notation."},
    {"%S", 256, "The second as a decimal number (00-60). The range of seconds is (00-60) instead of (00-59) to "
                "allow for the periodic occurrence of leap seconds."},
    {"%L", 1280, "The millisecond as a decimal number (000-999)."},
    {"%s", 1840, "The number of seconds since the Epoch, UTC."},
    {"%T", 512, "The time in the format \u201c%H:%M:%S\u201d."},
    {"%t", 2048, "A tab."},
    {"%U", 8, "The week number of the year (Sunday as the first day of the week) as a decimal number (00-53)."},
    {"%u", 8, "The weekday (Monday as the first day of the week) as a decimal number (1-7)."},
    {"%V", 8, "The week number of the year (Monday as the first day of the week) as a decimal number (01-53). If "
              "the week containing January 1 has four or more days in the new year, then it is week 1; otherwise "
              "it is week 53 of the previous year, and the next week is week 1."},
    {"%v", 16, "The date in the format \u201c%e-%b-%Y\u201d."},
    {"%W", 8, "The week number of the year (Monday as the first day of the week) as a decimal number (00-53)."},
    {"%w", 8, "The weekday (Sunday as the first day of the week) as a decimal number (0-6)."},
    {"%X", 512, "The locale\u2019s appropriate time representation."},
    {"%x", 16, "The locale\u2019s appropriate date representation."},
    {"%Y", 1, "The year with century as a decimal number."},
    {"%y", 1, "The year without century as a decimal number (00-99)."},
    {"%Z", 1024, "The time zone name, or by the empty string if this is not determinable."},
    {"%%", 2048, "The \u2018%\u2019 sign."},
};
constexpr int SPECIFIER_COUNT = 39;
static_assert(sizeof(specifierRows) / sizeof(specifierRows[0]) == SPECIFIER_COUNT, "one row per specifier");

struct CategoryItem {
    const char* text;
    int mask;
};
constexpr CategoryItem categoryItems[] = {
    {"All", 4095}, {"Date", 63}, {"    Year", 1}, {"    Month", 2}, {"    Day", 4}, {"    Week", 8},
    {"    Misc", 32}, {"Time", 1984}, {"    Hour", 64}, {"    Minute", 128}, {"    Second", 256},
    {"    Misc", 1024}, {"Full Datetime", 528}, {"    Full Date", 16}, {"    Full Time", 512}, {"Extra", 2048},
};

constexpr Qt::ItemFlags ITEM_FLAGS = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;

bool isShownRole(int role) { return role == Qt::DisplayRole || role == Qt::ToolTipRole; }

QVariant headerOf(const QStringList& captions, int section, Qt::Orientation orientation, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= captions.size())
        return QVariant();
    return captions[section];
}

void setTreeLook(QTreeView* view)
{
    view->header()->setStretchLastSection(true);
    view->setAllColumnsShowFocus(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
}

} // namespace

DateFormatModel::DateFormatModel(QObject* parent) : QAbstractTableModel(parent), sample(QDateTime::currentDateTime())
{
    for (const auto& row : dateFormatTable()) formats << QString::fromStdString(row.second);
}

int DateFormatModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : formats.size(); }
int DateFormatModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant DateFormatModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= formats.size() || !(isShownRole(role) || role == Qt::EditRole)) return QVariant();
    const QString& format = formats[index.row()];
    return index.column() == 0 ? format : formatDateTime(sample, format);
}

QVariant DateFormatModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return headerOf({QStringLiteral("Format"), QStringLiteral("Sample")}, section, orientation, role);
}

Qt::ItemFlags DateFormatModel::flags(const QModelIndex& index) const { return index.isValid() ? ITEM_FLAGS : Qt::NoItemFlags; }

DateFormatHelpModel::DateFormatHelpModel(QObject* parent) : QAbstractTableModel(parent), sample(QDateTime::currentDateTime())
{
    for (const SpecifierRow& r : specifierRows)
        specifiers.append({QString::fromLatin1(r.specifier), QString::fromUtf8(r.description), r.categories});
}

int DateFormatHelpModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : specifiers.size(); }
int DateFormatHelpModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant DateFormatHelpModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= specifiers.size()) return QVariant();
    const Specifier& s = specifiers[index.row()];
    if (role == CategoriesRole) return s.categories;
    if (!isShownRole(role)) return QVariant();
    switch (index.column()) {
    case 0: return s.specifier;
    case 1: // control characters shown as their escapes
        return formatDateTime(sample, s.specifier).replace('\n', QLatin1String("\\n")).replace('\t', QLatin1String("\\t"));
    case 2: return s.description;
    default: return QVariant();
    }
}

QVariant DateFormatHelpModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return headerOf({QStringLiteral("Format"), QStringLiteral("Sample"), QStringLiteral("Description")}, section,
                    orientation, role);
}

Qt::ItemFlags DateFormatHelpModel::flags(const QModelIndex& index) const { return index.isValid() ? ITEM_FLAGS : Qt::NoItemFlags; }

bool DateFormatHelpSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const int categories =
        sourceModel()->index(sourceRow, 0, sourceParent).data(DateFormatHelpModel::CategoriesRole).toInt();
    return (categories & categoryMask) == categories;
}

DateFormatView::DateFormatView(QWidget* parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    setTreeLook(this);
    auto* proxy = new TextColorProxyModel(this);
    formats = new DateFormatModel(proxy);
    proxy->setSourceModel(formats);
    setModel(proxy);
    resizeColumnToContents(0);
}

DateFormatHelpView::DateFormatHelpView(QWidget* parent) : QTreeView(parent)
{
    setTreeLook(this);
    proxy = new DateFormatHelpSortFilterProxyModel(this);
    proxy->setSourceModel(new DateFormatHelpModel(proxy));
    setModel(proxy);
    resizeColumnToContents(0);
}

void DateFormatHelpView::setCategoryFilter(int mask)
{
    proxy->categoryMask = mask;
    proxy->invalidate();
}

DateFormatDialog::DateFormatDialog(const QString& format, QWidget* parent) : AbstractMetadataSettingsDialog(parent)
{
    setupUi();
    adjustSize();
    if (!format.isEmpty()) formatCombo->setEditText(format);
    setWindowTitle(QStringLiteral("Specify Date Format"));
    resize(DIALOG_WIDTH, DIALOG_HEIGHT);
}

QString DateFormatDialog::dateFormat() const { return formatCombo->currentText(); }

void DateFormatDialog::useDisplayLabels()
{
    formatLabel->setText(QStringLiteral("Date Display:"));
    sampleCaption->setText(QStringLiteral("Sample Display:"));
}

void DateFormatDialog::buildFormatRow()
{
    formatCombo = new QComboBox;
    formatCombo->setEditable(true);
    formatCombo->setInsertPolicy(QComboBox::NoInsert);
    formatCombo->lineEdit()->setPlaceholderText(QStringLiteral("Select format"));
    formatCombo->setCompleter(nullptr);
    formatView = new DateFormatView;
    formatCombo->setModel(formatView->model());
    formatCombo->setView(formatView);
    connect(formatView, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        formatCombo->setEditText(index.sibling(index.row(), 0).data().toString());
    });
    sampleLabel = new QLabel;
    connect(formatCombo->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        // no format, no sample (the formatter would write its default format)
        sampleLabel->setText(text.isEmpty() ? QString() : formatDateTime(formatView->sampleDateTime(), text));
    });
}

void DateFormatDialog::buildReference()
{
    helpView = new DateFormatHelpView;
    connect(helpView, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        formatCombo->lineEdit()->insert(index.sibling(index.row(), 0).data().toString());
    });
    categoryCombo = new QComboBox;
    for (const CategoryItem& item : categoryItems) categoryCombo->addItem(QIcon(), QString::fromLatin1(item.text), item.mask);
    connect(categoryCombo, QOverload<int>::of(&QComboBox::activated), this,
            [this] { helpView->setCategoryFilter(categoryCombo->currentData(Qt::UserRole).toInt()); });
}

QLayout* DateFormatDialog::createBodyLayout()
{
    buildFormatRow();
    buildReference();
    auto* top = new QFormLayout;
    top->setLabelAlignment(Qt::AlignRight);
    top->addRow(QStringLiteral("Sample Display Date:"),
                new QLabel(formatDateTime(formatView->sampleDateTime(), QStringLiteral("%B %d, %Y at %T %p"))));
    formatLabel = new QLabel(QStringLiteral("Date Format:"));
    sampleCaption = new QLabel(QStringLiteral("Sample Date:"));
    top->addRow(formatLabel, formatCombo);
    top->addRow(sampleCaption, sampleLabel);
    auto* filterRow = new QFormLayout;
    filterRow->setLabelAlignment(Qt::AlignRight);
    filterRow->addRow(QStringLiteral("Filter"), categoryCombo);
    auto* group = new QGroupBox(QStringLiteral("Format Options"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(filterRow);
    groupLayout->addWidget(helpView);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* body = new QVBoxLayout;
    body->addLayout(top);
    body->addWidget(line);
    body->addWidget(group);
    formatCombo->setCurrentText(QString());
    return body;
}
