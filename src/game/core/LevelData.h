#pragma once

#include "game/core/EnvironmentSettings.h"
#include "game/core/SpacialItem.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

#include <string>
#include <vector>

/// A level's record, carried by each level template.
struct LevelDataManager
{
    std::string name;
    std::string levelIcon;
    /// The three outfit options A, B, C; child k of `Choice[c]` is option c's garment for slot k.
    std::vector<Engine::Ref<Engine::GameObject>> Choice;
    int bgSettingIndex = 0;
    bool accessory = false;
    SpacialItem spacialItem = SpacialItem::none;
};

/// The button images of the three options at each gate of one level.
struct LevelBtns
{
    std::string lvlName;
    std::vector<std::string> optionA, optionB, optionC;
};

/// An outfit of the meta dress-up screen.
struct MetaPlayerDresses
{
    std::string name;
    Engine::Ref<Engine::GameObject> dress;
};

/// The scene's level data: the level records (only their count is used) and the backdrops.
class LevelData : public Engine::Component
{
public:
    std::vector<LevelDataManager> level;
    std::vector<EnvironmentSettings> levelBgSetting;
};
