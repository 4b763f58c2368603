// A slider over floating-point values: integer positions are the values times a scale factor.
// Not a spin box: the value shows only in the tool tip.
#pragma once

#include <QSlider>

class DoubleSlider : public QSlider
{
    Q_OBJECT

public:
    explicit DoubleSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    void setFactor(int factor);
    virtual void setDoubleValue(double value);
    virtual double doubleValue() const;

signals:
    void doubleValueChanged(double value);

public slots:
    void notifyValueChanged(int position);

private:
    int m_factor = 1;
};
