#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

#include <string>

namespace Engine {

/// How an image is drawn: whole, or only the part given by its fill amount.
enum class ImageType
{
    Simple,
    Filled
};
/// Which way a filled image fills.
enum class FillMethod
{
    Horizontal,
    Vertical,
    Radial90,
    Radial180,
    Radial360
};

/// A sprite drawn in its RectTransform, tinted by `color`. A filled image shows the
/// fraction `fillAmount()` of itself, always within 0..1.
class Image : public Component
{
public:
    std::string sprite;
    Color color;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;

    float fillAmount() const { return fillAmount_; }
    /// Clamps to 0..1; a value that is not a number leaves the fill as it was.
    void SetFillAmount(float amount);

    /// Sizes the RectTransform to the sprite's native size from the sprite atlas. An
    /// unknown sprite (or no RectTransform) keeps the size and logs a warning; false then.
    bool SetNativeSize();

private:
    float fillAmount_ = 1;
};

} // namespace Engine
