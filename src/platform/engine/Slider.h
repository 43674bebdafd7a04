#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

namespace Engine {

/// A value between `minValue` and `maxValue` that the player drags. `value()` is always
/// within the current range (rounded when `wholeNumbers`); changing it raises
/// `onValueChanged` with the new value.
class Slider : public Component
{
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    Event<float> onValueChanged;

    float value() const { return Constrain(value_); }
    /// Raises `onValueChanged` when the constrained value differs from the current one.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    /// The value as a fraction of the range: 0 at `minValue`, 1 at `maxValue`.
    float normalizedValue() const;
    void SetNormalizedValue(float fraction);

private:
    float Constrain(float value) const;
    float value_ = 0;
};

} // namespace Engine
