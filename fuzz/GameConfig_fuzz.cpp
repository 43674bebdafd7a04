// Any bytes as the remote "GameConfig": the read never crashes, the level list it leaves
// is never empty and names only existing templates, and a text without a readable record
// leaves the defaults as they were.

#include "RemoteRecordFuzz.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Engine::Application app;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const GameConfigDefaultSO defaults{{false, {"Level_02", "Level_01"}}};
    const GameConfig read = RemoteRecordFuzz::Read("GameConfig", text, defaults).defaultConfig;

    if (read.levelPrefabName.empty()) RemoteRecordFuzz::Fail("GameConfig", "the level list is empty");
    for (const auto& name : read.levelPrefabName)
        if (!RemoteRecordFuzz::Levels().count(name)) RemoteRecordFuzz::Fail("GameConfig", "a level names no template");

    const auto json = nlohmann::json::parse(text, nullptr, false);
    const nlohmann::json* record = RemoteRecordFuzz::RecordOf(json);
    if (!record) {
        if (read.rankingEnabled != defaults.defaultConfig.rankingEnabled ||
            read.levelPrefabName != defaults.defaultConfig.levelPrefabName)
            RemoteRecordFuzz::Fail("GameConfig", "a text without a record changed the defaults");
        return 0;
    }
    const auto ranking = record->find("rankingEnabled");
    const bool expected = ranking != record->end() && ranking->is_boolean() ? ranking->get<bool>()
                                                                            : defaults.defaultConfig.rankingEnabled;
    if (read.rankingEnabled != expected) RemoteRecordFuzz::Fail("GameConfig", "rankingEnabled is not what was sent");
    return 0;
}
