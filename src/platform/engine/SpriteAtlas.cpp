#include "platform/engine/SpriteAtlas.h"

#include "platform/engine/Application.h"

namespace Engine {

SpriteAtlas& SpriteAtlas::Get()
{
    return Application::Current().Context<SpriteAtlas>();
}

std::optional<Vec2> SpriteAtlas::SizeOf(std::string_view name) const
{
    auto it = sizes_.find(name);
    if (it == sizes_.end()) return std::nullopt;
    return it->second;
}

} // namespace Engine
