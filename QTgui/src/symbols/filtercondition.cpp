// Filter conditions and the operation tables built once from filteroperations.def.
// Not the code that turns conditions into clauses.
#include "symbols/filtercondition.h"
#include "engine/orveximport.h"

namespace {

// Expands the operation list into rows, sorts them into one map per kind of column, and tells
// whether a condition still lacks its value. Each map is a function-local static, filled on the
// first call and handed out by reference afterwards. The category map is the category group plus
// the text map, so building it builds the text map as well.
enum OperationGroup { Numeric, Category, Text };

struct OperationRow {
    int code;
    const char* caption;
    OperationGroup group;
};

constexpr OperationRow operationRows[] = {
#define FILTER_OPERATION(code, name, caption, group) {code, caption, group},
#include "symbols/filteroperations.def"
#undef FILTER_OPERATION
};

QMap<int, QString> operationsOf(std::initializer_list<OperationGroup> groups)
{
    QMap<int, QString> map;
    // The resulting map is ordered by code, whatever the order of the rows.
    for (const OperationRow& row : operationRows)
        if (std::find(groups.begin(), groups.end(), row.group) != groups.end())
            map.insert(row.code, QString::fromLatin1(row.caption));
    return map;
}

} // namespace

const QMap<int, QString>& numericFilterOperations()
{
    static const QMap<int, QString> map = operationsOf({Numeric});
    return map;
}

const QMap<int, QString>& textFilterOperations()
{
    static const QMap<int, QString> map = operationsOf({Text});
    return map;
}

const QMap<int, QString>& categoryFilterOperations()
{
    static const QMap<int, QString> map = [] {
        QMap<int, QString> m = operationsOf({Category});
        const QMap<int, QString>& text = textFilterOperations();
        for (auto it = text.begin(); it != text.end(); ++it) m.insert(it.key(), it.value());
        return m;
    }();
    return map;
}

FilterCondition::FilterCondition(int columnKind) : d(new Data)
{
    const bool textual = columnKind == COLTYPE_STRING || columnKind == COLTYPE_CATEGORY;
    // Textual columns start with an equality test of their own, with a code from the text range.
    d->operation = textual ? FilterOpEquals : FilterOpEqual;
}

bool FilterCondition::isComplete() const
{
    const int op = d->operation;
    // Both ranges rest on the numbering in the operation list; an operation outside them is
    // complete without a value.
    const bool needsValue = (op >= FilterOpEqual && op <= FilterOpGreaterOrEqual)
                            || (op >= FilterOpEquals && op <= FilterOpDoesNotContain);
    return !needsValue || !d->value.toString().isEmpty();
}
