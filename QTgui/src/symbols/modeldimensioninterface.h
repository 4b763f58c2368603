// The plane of an N-dimensional array that a table model shows: leading dimensions, their
// current 1-based indexes and the plane's element offset. Not a QObject; the model emits the signals.
#pragma once

#include <QList>
#include <QtPlugin>

#include <cstdint>

class SymbolData;

class ModelDimensionInterface
{
public:
    ModelDimensionInterface() = default;
    virtual ~ModelDimensionInterface() = default;

    virtual void dimensionsAboutToChange() = 0;
    virtual void dimensionsChanged() = 0;
    virtual SymbolData* symbolData() const = 0;

    void initDimensions();
    void clearDimensions();
    void nextPlane();
    void previousPlane();
    void stepPlane(bool forward);
    void setPlaneIndex(int dimension, int index);
    void setPlaneIndexes(const QList<int>& indexes);
    QList<int> planeIndexes() const { return indexes; }
    QList<int> leadingOrders() const { return orders; }
    int64_t planeCount() const;
    int64_t currentPlaneOffset() const { return planeOffset; }
    void updatePlaneOffset();

protected:
    int32_t leadDimensionCount = 0;
    int64_t planeOffset = 0;
    QList<int> indexes;
    QList<int> orders;
};

#define ModelDimensionInterface_iid "org.orvex.desktop.ModelDimensionInterface"
Q_DECLARE_INTERFACE(ModelDimensionInterface, ModelDimensionInterface_iid)
