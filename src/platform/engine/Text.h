#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

#include <string>

namespace Engine {

/// Where a text sits inside its rectangle.
enum class TextAnchor
{
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// A text label: what it says and how the window draws it inside its RectTransform.
class Text : public Component
{
public:
    std::string text;
    int fontSize = 14;
    Color color{0, 0, 0, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
};

} // namespace Engine
