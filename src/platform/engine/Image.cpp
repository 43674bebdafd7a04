#include "platform/engine/Image.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/SpriteAtlas.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void Image::SetFillAmount(float amount)
{
    if (std::isnan(amount)) return;
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

bool Image::SetNativeSize()
{
    auto size = SpriteAtlas::Get().SizeOf(sprite);
    if (!size) {
        Debug::LogWarningFormat("Image on '{}': sprite '{}' is not in the sprite atlas; keeping its size",
                                gameObject().name(), sprite);
        return false;
    }
    auto* rect = GetComponent<RectTransform>();
    if (!rect) {
        Debug::LogWarningFormat("Image on '{}' has no RectTransform to size; add one first",
                                gameObject().name());
        return false;
    }
    rect->sizeDelta = *size;
    return true;
}

} // namespace Engine
