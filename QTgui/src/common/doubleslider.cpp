// The double slider: positions truncated toward zero, the value's tool tip kept up to date.
// Not a range check: the caller sets the integer range for the values it allows.
#include "common/doubleslider.h"

namespace {

constexpr int kToolTipDigits = 2; // significant digits of the value in the tool tip

} // namespace

DoubleSlider::DoubleSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    connect(this, &QSlider::valueChanged, this, &DoubleSlider::notifyValueChanged);
}

void DoubleSlider::setFactor(int factor) { m_factor = factor; }

void DoubleSlider::notifyValueChanged(int position)
{
    const double x = double(position) / m_factor;
    setToolTip(QString::number(x, 'g', kToolTipDigits));
    emit doubleValueChanged(x);
}

void DoubleSlider::setDoubleValue(double x)
{
    setValue(int(m_factor * x));
    if (signalsBlocked())
        notifyValueChanged(value()); // the tool tip follows; the signal itself stays blocked
}

double DoubleSlider::doubleValue() const { return double(value()) / m_factor; }
