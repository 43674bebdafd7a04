#include "game/core/SpacialItem.h"

#include <array>
#include <utility>

namespace {
constexpr std::array<std::pair<SpacialItem, std::string_view>, 10> kNames{{
    {SpacialItem::none, "none"},
    {SpacialItem::bouquet, "bouquet"},
    {SpacialItem::schoolBag, "schoolBag"},
    {SpacialItem::baceBallStick, "baceBallStick"},
    {SpacialItem::handBag, "handBag"},
    {SpacialItem::tiger, "tiger"},
    {SpacialItem::egyptStick, "egyptStick"},
    {SpacialItem::pistol, "pistol"},
    {SpacialItem::CatptainShield, "CatptainShield"},
    {SpacialItem::fairyStick, "fairyStick"},
}};
} // namespace

std::string_view ToString(SpacialItem item)
{
    for (auto& [value, name] : kNames)
        if (value == item) return name;
    return "none";
}

std::optional<SpacialItem> SpacialItemFromName(std::string_view name)
{
    for (auto& [value, n] : kNames)
        if (n == name) return value;
    return std::nullopt;
}
