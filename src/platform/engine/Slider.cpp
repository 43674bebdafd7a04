#include "platform/engine/Slider.h"

#include <algorithm>
#include <cmath>

namespace Engine {

float Slider::Constrain(float value) const
{
    float v = std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float value)
{
    if (std::isnan(value)) return;
    const float before = this->value();
    value_ = Constrain(value);
    if (value_ != before) onValueChanged.Raise(value_);
}

void Slider::SetValueWithoutNotify(float value)
{
    if (!std::isnan(value)) value_ = Constrain(value);
}

float Slider::normalizedValue() const
{
    return maxValue == minValue ? 0.0f : (value() - minValue) / (maxValue - minValue);
}

void Slider::SetNormalizedValue(float fraction)
{
    SetValue(minValue + (maxValue - minValue) * fraction);
}

} // namespace Engine
