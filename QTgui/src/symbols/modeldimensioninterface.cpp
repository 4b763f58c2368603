// Plane selection: the leading dimensions of an array, an odometer over them and the offset.
// Not the table model that adds the offset to its cell addresses.
#include "symbols/modeldimensioninterface.h"

#include "symbols/symboldata.h"

// Tracks which plane of an array with more than two dimensions is shown. initDimensions takes the
// orders before the last two and starts at index 1 in each; stepping or setting an index ends in
// updatePlaneOffset, which turns the indexes into an element offset between two notifications to
// the model. indexes and orders keep leadDimensionCount entries each. A symbol that is no array
// leaves the state untouched.
void ModelDimensionInterface::initDimensions()
{
    const SymbolData* r = symbolData();
    if (!r || r->type != SymArray) return;
    planeOffset = 0;
    leadDimensionCount = r->ndims > 2 ? r->ndims - 2 : 0;
    indexes.clear();
    orders.clear();
    const QVector<int64_t> all = r->orders();
    for (int i = 0; i < leadDimensionCount; ++i) {
        indexes.append(1);
        orders.append(int(all.value(i)));
    }
}

void ModelDimensionInterface::clearDimensions()
{
    leadDimensionCount = 0;
    planeOffset = 0;
    indexes.clear();
    orders.clear();
}

void ModelDimensionInterface::nextPlane()
{
    if (symbolData() && symbolData()->ndims != 0) stepPlane(true);
}

void ModelDimensionInterface::previousPlane()
{
    if (symbolData() && symbolData()->ndims != 0) stepPlane(false);
}

void ModelDimensionInterface::stepPlane(bool forward)
{
    if (!symbolData() || symbolData()->ndims == 0) return;
    // Works like an odometer with the last dimension fastest: with orders 2 and 3, a step forward
    // from (1, 3) rolls the 3 over to 1 and raises the first index, giving (2, 1).
    for (int d = leadDimensionCount - 1; d >= 0; --d) {
        const int limit = forward ? orders[d] : 1;
        if (forward ? indexes[d] < limit : indexes[d] > limit) {
            indexes[d] += forward ? 1 : -1;
            break;
        }
        if (d == 0) { // already at the last (first) plane: stay there
            for (int j = 0; j < leadDimensionCount; ++j) indexes[j] = forward ? orders[j] : 1;
            break;
        }
        for (int j = d; j < leadDimensionCount; ++j) indexes[j] = forward ? 1 : orders[j];
    }
    updatePlaneOffset();
}

void ModelDimensionInterface::setPlaneIndex(int dimension, int index)
{
    if (indexes.isEmpty() || dimension < 0 || dimension >= indexes.size()) return;
    if (index < 1 || index > orders[dimension]) return;
    indexes[dimension] = index;
    updatePlaneOffset();
}

void ModelDimensionInterface::setPlaneIndexes(const QList<int>& list)
{
    if (list.size() != leadDimensionCount) return;
    if (&list != &indexes) indexes = list;
    updatePlaneOffset();
}

int64_t ModelDimensionInterface::planeCount() const
{
    // Without leading dimensions the product stays 1: a matrix is a single plane.
    int64_t n = 1;
    for (int o : orders) n *= o;
    return n;
}

void ModelDimensionInterface::updatePlaneOffset()
{
    const SymbolData* r = symbolData();
    if (!r) return;
    // The offset must change between the two notifications, because a model may answer them with
    // the start and end of a reset.
    dimensionsAboutToChange();
    int64_t stride = r->rows * r->cols; // 64-bit, so planes of large arrays are reached
    planeOffset = 0;
    for (int d = leadDimensionCount - 1; d >= 0; --d) {
        // With planes of 4 by 5 and orders 2 and 3, indexes (2, 3) give 2 * 20 + 1 * 60 = 100.
        planeOffset += int64_t(indexes[d] - 1) * stride;
        stride *= orders[d];
    }
    dimensionsChanged();
}
