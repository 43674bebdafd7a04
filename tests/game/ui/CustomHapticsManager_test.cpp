/*
 * Checks that haptics pass through to the list of played types only while the GameConstants switch
 * is on, and that None is not recorded even then.
 */
#include "game/core/GameConstants.h"
#include "game/ui/CustomHapticsManager.h"
#include "platform/engine/Application.h"

#include <gtest/gtest.h>

namespace {
// None has to stay last: the switched-on test builds its expected list by dropping the final
// entry.
constexpr HapticTypes kAll[] = {
    HapticTypes::Selection,   HapticTypes::Success,      HapticTypes::Warning,     HapticTypes::Failure,
    HapticTypes::LightImpact, HapticTypes::MediumImpact, HapticTypes::HeavyImpact, HapticTypes::RigidImpact,
    HapticTypes::SoftImpact,  HapticTypes::None,
};
} // namespace

TEST(CustomHaptics, SwitchedOffPlaysNothingForAnyType)
{
    Engine::Application app;
    GameConstants::Instance().isHypticsOn = false;
    for (auto type : kAll)
        CustomHapticsManager::DOHaptics(type);
    EXPECT_TRUE(CustomHapticsManager::Played().empty());
}

TEST(CustomHaptics, SwitchedOnPlaysEveryTypeButNone)
{
    Engine::Application app;
    ASSERT_TRUE(GameConstants::Instance().isHypticsOn); // a fresh record has haptics on
    for (auto type : kAll)
        CustomHapticsManager::DOHaptics(type);
    std::vector<HapticTypes> expected(std::begin(kAll), std::end(kAll) - 1);
    EXPECT_EQ(CustomHapticsManager::Played(), expected);

    // The switch is read at every call, so turning it off mid-run silences the next one.
    GameConstants::Instance().isHypticsOn = false;
    // Nine of the ten types were recorded above, and the count must still be nine after this call.
    CustomHapticsManager::DOHaptics(HapticTypes::HeavyImpact);
    EXPECT_EQ(CustomHapticsManager::Played().size(), expected.size());
}
