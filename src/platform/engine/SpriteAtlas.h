#pragma once

#include "platform/engine/Math.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

/// The native pixel sizes of the sprites, by name, as the content pack declares them.
/// Process-wide; read by `Image::SetNativeSize`.
class SpriteAtlas
{
public:
    static SpriteAtlas& Get();

    void SetSize(std::string name, Vec2 size) { sizes_[std::move(name)] = size; }
    /// The sprite's size, or nothing for a sprite the atlas does not know.
    std::optional<Vec2> SizeOf(std::string_view name) const;

private:
    std::map<std::string, Vec2, std::less<>> sizes_;
};

} // namespace Engine
