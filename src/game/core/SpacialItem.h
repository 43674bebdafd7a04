#pragma once

#include <optional>
#include <string_view>

/// The special hand-held item of a level; `none` for none.
enum class SpacialItem
{
    none = 0,
    bouquet = 1,
    schoolBag = 2,
    baceBallStick = 3,
    handBag = 4,
    tiger = 5,
    egyptStick = 6,
    pistol = 7,
    CatptainShield = 8,
    fairyStick = 9,
};

std::string_view ToString(SpacialItem item);
std::optional<SpacialItem> SpacialItemFromName(std::string_view name);
